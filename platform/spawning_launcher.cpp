// Starting the desktop's programs without a shell, for the URL handler.
#include "platform/desktop_url_opener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace velmoro::platform {
namespace {

// The children a launcher started and has not reaped yet.
class Children {
  public:
    Children() = default;
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    ~Children() { reap(); }

    void add(pid_t pid) { running_.push_back(pid); }
    // Collects the ones that have finished, without waiting for the others.
    void reap() {
        std::erase_if(running_, [](pid_t pid) {
            int status = 0;
            return waitpid(pid, &status, WNOHANG) != 0;
        });
    }

  private:
    std::vector<pid_t> running_;
};

}  // namespace

ProgramLauncher spawningLauncher() {
    auto children = std::make_shared<Children>();
    return [children](const std::vector<std::string>& argv) {
        children->reap();
        if (argv.empty()) return false;
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
        children->add(pid);
        return true;
    };
}

ProgramLauncher urlLauncher() {
    return spawningLauncher();
}

}  // namespace velmoro::platform
