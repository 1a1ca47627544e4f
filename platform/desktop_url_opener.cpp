// Opening store links with the desktop's URL handler.
#include "platform/desktop_url_opener.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "platform/device_simulator.h"

namespace velmoro::platform {

// Hands store links to a launcher after a check of their form, and notes each outcome in the
// device's log. openUrl applies isOpenableUrl first, so a refused address reaches neither the list
// of opened ones nor the launcher.
bool isOpenableUrl(std::string_view url) {
    constexpr std::array<std::string_view, 3> kSchemes{"https://", "http://", "market://"};
    const bool hasScheme = std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view s) {
        return url.size() > s.size() && url.substr(0, s.size()) == s;
    });
    const bool isClean = std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters.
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
    // Listed before the launch, so an address stays here even if xdg-open fails to start.
    opened_.emplace_back(url);
    device_->record(fmt::format("url: open {}", url));
    if (!launcher_) return;
    if (!launcher_({"xdg-open", std::string(url)})) {
        log_.warning(fmt::format("url: could not start xdg-open for {}", url));
    }
}

}  // namespace velmoro::platform
