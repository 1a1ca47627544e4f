// Runs the velmoro executable as a player or a tool would, and captures what it says.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmoro::testing {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with these arguments; `env` entries are set (an empty value unsets one).
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {});
// Runs velmoro with these arguments.
RunResult runVelmoro(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {});
// The velmoro program under test.
std::string velmoroPath();

// A fresh, empty folder for one test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes a file inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

}  // namespace velmoro::testing
