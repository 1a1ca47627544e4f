// What every test program with a real OpenGL context needs under the leak check. Include it in
// exactly one source file of such a program.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Under X11, SDL's D-Bus connection keeps a buffer that libdbus never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace velmoro::testing {

// Mesa's driver holds some memory only through its own globals. SDL unloads the driver when the
// window closes, after which LeakSanitizer counts that memory as leaked and cannot even name it;
// keeping the driver mapped until the process ends lets the leak check see it held.
inline void keepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace velmoro::testing
