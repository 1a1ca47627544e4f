// Opening addresses in the browser: a new tab, as a phone's browser opens a store link.
#include "platform/desktop_url_opener.h"

#include <string>
#include <vector>

#include <emscripten/emscripten.h>

// The tab is opened without a way back to the game's page.
EM_JS(void, velmoro_open_in_new_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

namespace velmoro::platform {

ProgramLauncher urlLauncher() {
    return [](const std::vector<std::string>& argv) {
        if (argv.size() != 2) return false;
        velmoro_open_in_new_tab(argv[1].c_str());
        return true;
    };
}

}  // namespace velmoro::platform
