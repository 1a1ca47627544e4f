// Keeping and drawing the player's notices.
#include "engine/ui/notice_overlay.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/script/script_runner.h"
#include "engine/ui/ui_system.h"

namespace velmoro::engine {
namespace {

// Keeps an ordered list of keyed notices and paints them as a stack of centred strips. show and
// hide edit the list, input counts down the timed notices and drops those that have run out, and
// render draws the rest in a painter frame of its own. The script expectation reads the same list
// through shown, so it needs no UiSystem.
constexpr Color kStripFill{0.55f, 0.08f, 0.08f, 0.92f};
constexpr Color kStripText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kTextPixels = 22.0f;
constexpr float kPadding = 10.0f;
// A quarter of the way down: below the top banner, the level's clock and hint and the menu's
// top bar, over the 3D picture.
constexpr float kTopFraction = 0.25f;

}  // namespace

// A known key keeps its place in the stack. Its time is replaced too, so a call without seconds
// makes a timed notice stay until hidden.
void NoticeOverlay::show(std::string_view key, std::string_view text,
                         std::optional<double> seconds) {
    const auto it = std::find_if(notices_.begin(), notices_.end(),
                                 [&](const Notice& n) { return n.key == key; });
    if (it != notices_.end()) {
        it->text = text;
        it->seconds = seconds;
        return;
    }
    notices_.push_back({std::string(key), std::string(text), seconds});
}

void NoticeOverlay::hide(std::string_view key) {
    std::erase_if(notices_, [&](const Notice& n) { return n.key == key; });
}

std::vector<std::string> NoticeOverlay::shown() const {
    std::vector<std::string> texts;
    for (const Notice& n : notices_) texts.push_back(n.text);
    return texts;
}

void NoticeOverlay::input(World& world) {
    const double dt = world.time().unscaledDeltaTime();
    for (Notice& n : notices_) {
        if (n.seconds) *n.seconds -= dt;
    }
    // A notice with 0.05 seconds left goes in a step of 0.1, before the next render; one without
    // seconds is passed over.
    std::erase_if(notices_, [](const Notice& n) { return n.seconds && *n.seconds <= 0.0; });
}

void NoticeOverlay::render(World& world) {
    auto* ui = world.subsystem<UiSystem>();
    if (ui == nullptr || notices_.empty()) return;
    const auto* input = world.subsystem<InputSystem>();
    const Vec2 screen = input != nullptr ? input->screenSize() : Vec2{1280.0f, 720.0f};
    Painter2D& p = ui->painter();
    // Every text is requested before the first measurement, so that ImGuiPainter can rebuild its
    // atlas once for them all, before the frame starts.
    for (const Notice& n : notices_) p.requestText(n.text, kTextPixels);
    const float lineHeight = p.fontMetrics(kTextPixels).lineHeight();
    // ImGuiPainter empties its draw list here, so the widgets' own frame must have ended by now.
    p.beginFrame(screen);
    // With y up, a screen 720 high puts the first strip's top at 540, and later strips go below
    // it.
    float top = screen.y * (1.0f - kTopFraction);
    for (const Notice& n : notices_) {
        const float width = p.textWidth(n.text, kTextPixels) + 2.0f * kPadding;
        const float height = lineHeight + 2.0f * kPadding;
        const float left = (screen.x - width) * 0.5f;
        p.fillRoundedRect({{left, top - height}, {left + width, top}}, 8.0f, kStripFill);
        p.drawText({left + kPadding, top - kPadding}, n.text, kTextPixels, kStripText);
        top -= height + 4.0f;
    }
    p.endFrame();
}

void addNoticeActions(ScriptRunner& runner) {
    runner.addExpectation("notice", 1, 1, [](ScriptActionContext& ctx) {
        const auto* overlay = ctx.world().subsystem<NoticeOverlay>();
        // A world without the overlay counts as showing nothing, so "none" is met there.
        const std::vector<std::string> shown =
            overlay != nullptr ? overlay->shown() : std::vector<std::string>{};
        const std::string& wanted = ctx.args()[0];
        // Other wanted texts must equal a whole notice, not a part of one.
        const bool isMet = wanted == "none"
                               ? shown.empty()
                               : std::find(shown.begin(), shown.end(), wanted) != shown.end();
        if (!isMet) {
            ctx.expectFailed("notice", fmt::format("\"{}\"", wanted),
                             shown.empty() ? std::string("none")
                                           : fmt::format("\"{}\"", fmt::join(shown, "\", \"")));
        }
        // The check is made once, at this moment: it does not wait for a notice to appear.
        return ActionStatus::Done;
    });
}

}  // namespace velmoro::engine
