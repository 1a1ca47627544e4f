// Coin sums.
#include "game/progress/coins.h"

#include <algorithm>
#include <limits>

namespace velmoro {

// Adds in 64 bits before clamping to the 32-bit range, so 2147483600 plus 500 gives 2147483647
// instead of wrapping.
std::int32_t addCoins(std::int32_t balance, std::int64_t amount) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{balance} + amount, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

}  // namespace velmoro
