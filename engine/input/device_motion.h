// The tilt a phone's motion sensor gives, as a browser reports it (the devicemotion event).
#pragma once

#include <optional>

namespace velmoro::engine {

// The game's tilt (InputSystem::acceleration().x): the pull of gravity along the screen's x axis,
// in g, positive when the screen's right edge is down. From the sensor's acceleration including
// gravity, m/s² in the device's own axes (x right and y up its natural screen, z out of it; the
// push that holds the device up, so a phone flat on a table reads z = +9.81), and the screen's
// angle, in degrees, counter-clockwise from the natural orientation (screen.orientation.angle).
// Nothing when the browser has no reading (no sensor: missing or all-zero values).
std::optional<float> tiltFromDeviceMotion(double x, double y, double z, int screenAngleDegrees);

}  // namespace velmoro::engine
