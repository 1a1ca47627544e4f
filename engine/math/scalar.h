// Scalar helpers: clamping, interpolation and angle arithmetic in degrees.
#pragma once

namespace velmoro::engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

float clamp(float value, float low, float high);
float clamp01(float value);
int clampInt(int value, int low, int high);

// Linear interpolation with t clamped to 0..1.
float lerp(float a, float b, float t);
// Linear interpolation with t used as given.
float lerpUnclamped(float a, float b, float t);
// Where value lies between a and b, as 0..1 (clamped); 0 when a == b.
float inverseLerp(float a, float b, float value);

// Moves current toward target by at most maxDelta.
float moveTowards(float current, float target, float maxDelta);

// The shortest signed difference target - current in degrees, in -180..180.
float deltaAngle(float current, float target);
// Interpolates between two angles in degrees along the shortest way.
float lerpAngle(float a, float b, float t);
// An angle in degrees brought into 0..360.
float wrapAngle360(float degrees);

// t repeated over 0..length.
float repeat(float t, float length);

}  // namespace velmoro::engine
