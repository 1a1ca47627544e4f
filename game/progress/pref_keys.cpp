// Formatting the numbered preference keys.
#include "game/progress/pref_keys.h"

#include <fmt/format.h>

namespace velmoro {

std::string vehicleKey(int n) {
    return fmt::format("vehicle{}", n);
}

std::string carColorKey(int n) {
    return fmt::format("CarColor{}", n);
}

std::string levelKey(int n) {
    return fmt::format("level{}", n);
}

}  // namespace velmoro
