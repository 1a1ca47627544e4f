// Turning the device's axes into the screen's.
#include "engine/input/device_motion.h"

#include <cmath>

namespace velmoro::engine {
namespace {

// Rotates the sensor's reading by the screen angle to get the push along the screen's x axis, then
// negates it and divides by standard gravity to give the pull in g.
constexpr double kStandardGravity = 9.80665;  // m/s²
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

}  // namespace

std::optional<float> tiltFromDeviceMotion(double x, double y, double z, int screenAngleDegrees) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::nullopt;
    if (x == 0.0 && y == 0.0 && z == 0.0) return std::nullopt;
    const double angle = static_cast<double>(screenAngleDegrees % 360) * kRadiansPerDegree;
    // At 90 degrees this comes to -y, so y = 9.80665 gives a tilt of +1.
    const double alongScreenX = x * std::cos(angle) - y * std::sin(angle);
    return static_cast<float>(-alongScreenX / kStandardGravity);
}

}  // namespace velmoro::engine
