// Drawing the overlays through the widgets' 2D painter.
#include "platform/overlay_painter.h"

#include <algorithm>
#include <string_view>

#include "engine/ui/painter_2d.h"

namespace velmoro::platform {
namespace {

constexpr engine::Color kBannerFill{1.0f, 0.78f, 0.15f, 1.0f};
constexpr engine::Color kBannerText{0.1f, 0.1f, 0.1f, 1.0f};
// An alpha of 0.55 leaves the frame visible around the share sheet, while the ad background below
// is opaque and hides it.
constexpr engine::Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr engine::Color kAdBackground{0.08f, 0.09f, 0.12f, 1.0f};
constexpr engine::Color kAdText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kAdMark{1.0f, 0.78f, 0.15f, 1.0f};
constexpr engine::Color kCloseFill{0.85f, 0.2f, 0.2f, 1.0f};
constexpr engine::Color kSheetFill{0.96f, 0.96f, 0.96f, 1.0f};
constexpr engine::Color kSheetText{0.12f, 0.12f, 0.12f, 1.0f};
constexpr engine::Color kCancelFill{0.75f, 0.75f, 0.75f, 1.0f};
constexpr engine::Color kSendFill{0.15f, 0.6f, 0.3f, 1.0f};

// One line centred on a point.
void centeredText(engine::Painter2D& p, std::string_view text, float size, engine::Vec2 center,
                  engine::Color color) {
    // drawText takes the left end and the top of the line, with y growing upward, so half the
    // height is added. Text 100 wide with a line height of 30, centred on (200, 400), starts at
    // (150, 415).
    const float width = p.textWidth(text, size);
    const float height = p.fontMetrics(size).lineHeight();
    p.drawText({center.x - width * 0.5f, center.y + height * 0.5f}, text, size, color);
}

// The label takes half the button's height, up to 24: a button 40 high gets size 20, one 60 high
// gets 24.
void button(engine::Painter2D& p, const engine::UiRect& rect, std::string_view label,
            engine::Color fill, engine::Color text) {
    p.fillRoundedRect(rect, 8.0f, fill);
    centeredText(p, label, std::min(24.0f, rect.height() * 0.5f), rect.center(), text);
}

void paintBanner(engine::Painter2D& p, const BannerLayout& banner) {
    p.fillRect(banner.rect, kBannerFill);
    // A strip 32 high gets size 12.8; at 50 high the size reaches 20 and stays there for taller
    // strips.
    const float size = std::clamp(banner.rect.height() * 0.4f, 10.0f, 20.0f);
    const auto w = static_cast<int>(banner.rect.width());
    const auto h = static_cast<int>(banner.rect.height());
    const std::string text =
        "TEST AD  " + banner.label + "  " + std::to_string(w) + "x" + std::to_string(h);
    centeredText(p, text, size, banner.rect.center(), kBannerText);
}

void paintShareSheet(engine::Painter2D& p, const ShareSheetLayout& s, engine::Vec2 screen) {
    p.fillRect({{0.0f, 0.0f}, screen}, kDim);
    p.fillRect(s.sheet, kSheetFill);
    // Cuts long lines at the sheet's edge. It is cleared after the message so that it does not cut
    // the buttons or an ad painted later in the frame.
    p.setClip(s.sheet);
    const float left = s.sheet.min.x + 24.0f;
    float top = s.sheet.max.y - 20.0f;
    // Draws at top, then moves top down by the line height plus 4, so the calls have to come in
    // reading order.
    const auto line = [&](std::string_view text, float size) {
        p.drawText({left, top}, text, size, kSheetText);
        top -= p.fontMetrics(size).lineHeight() + 4.0f;
    };
    line(s.title, 26.0f);
    line("To: " + s.targetPackage, 18.0f);
    line(s.subject, 20.0f);
    std::string_view rest = s.message;
    // Splits the message at its line breaks. An empty line in the middle still takes up its
    // height, one break at the very end adds no line, and an empty message draws nothing. On the
    // last line find gives npos, and substr then takes all that is left.
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        line(rest.substr(0, end), 18.0f);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    p.clearClip();
    button(p, s.cancelButton, "Cancel", kCancelFill, kSheetText);
    button(p, s.sendButton, "Send", kSendFill, kAdText);
}

void paintFullScreen(engine::Painter2D& p, const FullScreenLayout& f, engine::Vec2 screen) {
    p.fillRect({{0.0f, 0.0f}, screen}, kAdBackground);
    const float x = screen.x * 0.5f;
    // Heights are fractions of the screen measured from the bottom: on a screen 1000 high the
    // three texts are centred at 620, 500 and 380.
    centeredText(p, "TEST AD", 48.0f, {x, screen.y * 0.62f}, kAdMark);
    centeredText(p, f.title, 26.0f, {x, screen.y * 0.5f}, kAdText);
    centeredText(p, f.countdown, 32.0f, {x, screen.y * 0.38f}, kAdText);
    button(p, f.closeButton, "X", kCloseFill, kAdText);
}

}  // namespace

// beginFrame gets the same screen size that the dimming and the ad background fill, so both reach
// its edges.
void paintScreen(engine::Painter2D& painter, const ScreenLayout& screen) {
    painter.beginFrame(screen.screen);
    for (const BannerLayout& banner : screen.banners) paintBanner(painter, banner);
    if (screen.shareSheet) paintShareSheet(painter, *screen.shareSheet, screen.screen);
    if (screen.fullScreen) paintFullScreen(painter, *screen.fullScreen, screen.screen);
    painter.endFrame();
}

}  // namespace velmoro::platform
