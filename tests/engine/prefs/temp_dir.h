// TempDir: a fresh directory for one test's files, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace velmoro::engine {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmoro-test-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer it is given and creates the directory,
        // so it needs a writable string, and path_ can be taken only afterwards.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp dir");
        path_ = pattern;
    }
    // A copy would remove the directory while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // Selects the overload that reports errors instead of throwing, since an exception leaving
        // a destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace velmoro::engine
