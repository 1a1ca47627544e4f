// Coin sums: a balance or a prize total stops at the 32-bit limits instead of wrapping round
// into a negative (or huge) number.
#pragma once

#include <cstdint>

namespace velmoro {

std::int32_t addCoins(std::int32_t balance, std::int64_t amount);

}  // namespace velmoro
