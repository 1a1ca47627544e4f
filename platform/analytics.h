// Analytics as the game calls it: custom events by name with a dictionary of values.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace velmoro::platform {

using AnalyticsValue = std::variant<bool, int, double, std::string>;
using AnalyticsValues = std::map<std::string, AnalyticsValue, std::less<>>;

class Analytics {
  public:
    virtual ~Analytics() = default;

    // Records the event; a service that cannot record it drops it (the game is not told).
    virtual void customEvent(std::string_view name, const AnalyticsValues& values) = 0;
};

}  // namespace velmoro::platform
