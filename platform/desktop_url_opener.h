// DesktopUrlOpener: store links on the desktop. An address is handed to the desktop's URL
// handler as `xdg-open ADDRESS` — an argument vector, never a shell command — and recorded;
// in a headless run it is only recorded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/url_opener.h"

namespace velmoro::engine {
class Log;
}

namespace velmoro::platform {

class DeviceSimulator;

// Starts a program from an argument vector (argv[0] is looked up on the PATH) and does not
// wait for it; false when it could not be started.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// The launcher that really starts programs (posix_spawnp; finished children are reaped on
// later launches and when the launcher goes).
ProgramLauncher spawningLauncher();

// The launcher a windowed game opens its addresses with: spawningLauncher on the desktop; in
// the browser, `xdg-open ADDRESS` opens the address in a new tab (window.open).
ProgramLauncher urlLauncher();

class DesktopUrlOpener final : public UrlOpener {
  public:
    // No launcher: addresses are only recorded.
    DesktopUrlOpener(std::shared_ptr<DeviceSimulator> device, engine::Log& log,
                     ProgramLauncher launcher = {});

    // Only http, https and market addresses without spaces or control characters are opened;
    // anything else is refused with a warning in the log, so that no address can pass for an
    // option of the handler.
    void openUrl(std::string_view url) override;

    // Every address accepted, in order.
    const std::vector<std::string>& openedUrls() const { return opened_; }

  private:
    std::shared_ptr<DeviceSimulator> device_;
    engine::Log& log_;
    ProgramLauncher launcher_;
    std::vector<std::string> opened_;
};

// Whether the address may be opened (see openUrl).
bool isOpenableUrl(std::string_view url);

}  // namespace velmoro::platform
