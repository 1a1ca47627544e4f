// NoticeOverlay: short messages for the player drawn over everything else on screen, in every
// scene ("Progress can't be saved: the disk is full"), each shown until it is taken back or
// for a number of seconds.
//
// Add it after every other subsystem that draws, so that its strip covers the widgets and the
// phone's overlays. Without a UiSystem the notices are only state (shown()).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/subsystem.h"

namespace velmoro::engine {

class ScriptRunner;

class NoticeOverlay final : public Subsystem {
  public:
    // Shows text under key, replacing what that key showed; with seconds, it goes by itself
    // after that much unscaled time.
    void show(std::string_view key, std::string_view text,
              std::optional<double> seconds = std::nullopt);
    void hide(std::string_view key);
    // The texts on screen, oldest first.
    std::vector<std::string> shown() const;

    void input(World& world) override;
    void render(World& world) override;

  private:
    struct Notice {
        std::string key;
        std::string text;
        std::optional<double> seconds;  // left to show, unscaled
    };
    std::vector<Notice> notices_;
};

// "expect notice TEXT|none": a notice with exactly that text is on screen, or none is.
void addNoticeActions(ScriptRunner& runner);

}  // namespace velmoro::engine
