// The game's random source.
#include "engine/core/random.h"

namespace velmoro::engine {

float Random::value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(engine_);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(engine_);
}

Vec3 Random::insideUnitSphere() {
    // Rejection sampling keeps the points uniform in the ball.
    for (;;) {
        const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace velmoro::engine
