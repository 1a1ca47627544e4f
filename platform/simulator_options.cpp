// Parsing the simulators' command-line values.
#include "platform/simulator_options.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace velmoro::platform {
namespace {

using Member = FillOutcome AdOutcomes::*;

// Turns the two command-line values into an AdOutcomes and a list of package ids. Both parsers cut
// their text with splitList, check the items from left to right and throw SimulatorOptionError at
// the first bad one, so a caller never gets a half-read result. Ad targets are resolved through a
// table of member pointers, which lets one assignment loop serve a single kind of ad and a whole
// group alike.
struct Target {
    std::string_view name;
    std::vector<Member> members;
};

const std::array<Target, 8>& targets() {
    // Built on the first call and kept until the program ends, so parseAdsOption may hold a
    // pointer to an entry. A new field of AdOutcomes has to be added to "all" and to its network's
    // group as well as getting its own name; otherwise "all=error" would leave it at Fill.
    static const std::array<Target, 8> kTargets{{
        {"all",
         {&AdOutcomes::banner, &AdOutcomes::interstitial, &AdOutcomes::rewarded, &AdOutcomes::video,
          &AdOutcomes::rewardedVideo}},
        {"display", {&AdOutcomes::banner, &AdOutcomes::interstitial, &AdOutcomes::rewarded}},
        {"video", {&AdOutcomes::video, &AdOutcomes::rewardedVideo}},
        {"display.banner", {&AdOutcomes::banner}},
        {"display.interstitial", {&AdOutcomes::interstitial}},
        {"display.rewarded", {&AdOutcomes::rewarded}},
        {"video.video", {&AdOutcomes::video}},
        {"video.rewardedVideo", {&AdOutcomes::rewardedVideo}},
    }};
    return kTargets;
}

constexpr std::array<std::pair<std::string_view, FillOutcome>, 3> kOutcomes{{
    {"fill", FillOutcome::Fill},
    {"nofill", FillOutcome::NoFill},
    {"error", FillOutcome::Error},
}};

// The comma-separated items of a list; the empty text has none.
std::vector<std::string_view> splitList(std::string_view text) {
    std::vector<std::string_view> items;
    if (text.empty()) return items;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // Empty items are kept: "a,,b" gives "a", "" and "b", and a trailing comma gives a last
        // "". Both parsers then refuse the empty item instead of skipping it. The items are views
        // into the caller's text and must not outlive it.
        items.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::string targetNames() {
    std::string names;
    for (const Target& t : targets()) names += (names.empty() ? "" : ", ") + std::string(t.name);
    return names;
}

bool isIdentifier(std::string_view part) {
    if (part.empty()) return false;
    const auto isLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    // A digit may follow but not lead, so "com.2048" is no package id.
    if (!isLetter(part.front())) return false;
    for (char c : part) {
        if (!isLetter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

// Android's rule: two or more dot-separated names, each starting with a letter.
bool isPackageId(std::string_view id) {
    int parts = 0;
    // The count goes up only when a dot was found. "com.whatsapp" checks "com", then "whatsapp"
    // with parts at 1, and 1 + 1 passes; "whatsapp" alone ends with 0 + 1 and fails. After "com."
    // the rest is empty, which isIdentifier refuses.
    for (std::string_view rest = id;; ++parts) {
        const auto dot = rest.find('.');
        if (!isIdentifier(rest.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return parts + 1 >= 2;
        rest = rest.substr(dot + 1);
    }
}

}  // namespace

AdOutcomes parseAdsOption(std::string_view text) {
    // splitList gives no items for the empty text, so without this check an empty --ads would
    // quietly mean that everything fills. parseInstalledApps has no such check, because there an
    // empty list is a valid answer.
    if (text.empty()) {
        throw SimulatorOptionError(
            "expected TARGET=OUTCOME items such as display=fill,video=nofill");
    }
    AdOutcomes outcomes;
    for (const std::string_view item : splitList(text)) {
        // The first equals sign divides the item, so "video=fill=x" has the outcome name "fill=x"
        // and is refused below.
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            throw SimulatorOptionError(
                fmt::format("'{}' is not TARGET=OUTCOME (for example display=nofill)", item));
        }
        const std::string_view targetName = item.substr(0, equals);
        const std::string_view outcomeName = item.substr(equals + 1);
        const Target* target = nullptr;
        for (const Target& t : targets()) {
            if (t.name == targetName) target = &t;
        }
        if (target == nullptr) {
            throw SimulatorOptionError(fmt::format("in '{}': '{}' is not an ad target ({})", item,
                                                   targetName, targetNames()));
        }
        const auto outcome = std::find_if(kOutcomes.begin(), kOutcomes.end(),
                                          [&](const auto& o) { return o.first == outcomeName; });
        if (outcome == kOutcomes.end()) {
            throw SimulatorOptionError(fmt::format(
                "in '{}': '{}' is not an outcome (fill, nofill or error)", item, outcomeName));
        }
        // Only the target's own members are written; the rest keep what they had.
        // "all=nofill,display.banner=fill" sets all five to NoFill, then only the banner back to
        // Fill.
        for (Member m : target->members) outcomes.*m = outcome->second;
    }
    return outcomes;
}

std::vector<std::string> defaultInstalledApps() {
    return {"com.android.chrome", "com.google.android.gm", "com.whatsapp"};
}

std::vector<std::string> parseInstalledApps(std::string_view text) {
    std::vector<std::string> apps;
    for (const std::string_view item : splitList(text)) {
        if (!isPackageId(item)) {
            throw SimulatorOptionError(fmt::format(
                "'{}' is not an Android package id such as com.whatsapp (names of letters, "
                "digits and _ joined by dots)",
                item));
        }
        // Copied into a string, since the item is only a view into the option's text. Order and
        // duplicates stay as given.
        apps.emplace_back(item);
    }
    return apps;
}

}  // namespace velmoro::platform
