// UrlOpener: hands a web address to the device (the store app, a browser), leaving the game.
#pragma once

#include <string_view>

namespace velmoro::platform {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;

    // Opens the address; one that cannot be opened is dropped (the game is not told).
    virtual void openUrl(std::string_view url) = 0;
};

}  // namespace velmoro::platform
