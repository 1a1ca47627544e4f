// Opening store links with the desktop's URL handler.
#include "platform/desktop_url_opener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "platform/device_simulator.h"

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

bool isOpenableUrl(std::string_view url) {
    constexpr std::array<std::string_view, 3> kSchemes{"https://", "http://", "market://"};
    const bool hasScheme = std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view s) {
        return url.size() > s.size() && url.substr(0, s.size()) == s;
    });
    const bool isClean = std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    return hasScheme && isClean;
}

DesktopUrlOpener::DesktopUrlOpener(std::shared_ptr<DeviceSimulator> device, engine::Log& log,
                                   ProgramLauncher launcher)
    : device_(std::move(device)), log_(log), launcher_(std::move(launcher)) {}

void DesktopUrlOpener::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        device_->record(fmt::format("url: refused '{}'", url));
        log_.warning(
            fmt::format("url: '{}' is not an http, https or market address; not opened", url));
        return;
    }
    opened_.emplace_back(url);
    device_->record(fmt::format("url: open {}", url));
    if (!launcher_) return;
    if (!launcher_({"xdg-open", std::string(url)})) {
        log_.warning(fmt::format("url: could not start xdg-open for {}", url));
    }
}

}  // namespace velmoro::platform
