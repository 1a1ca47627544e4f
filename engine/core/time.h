// Frame and physics-step time.
#pragma once

#include <cstdint>

namespace velmoro::engine {

class Time {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;      // s of scaled time per physics step
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;  // longest frame the game time takes

    // The scaled length of this frame (s); inside a physics step, the step's length.
    float deltaTime() const { return isInPhysicsStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    // Scaled seconds since the run started (the physics steps' time inside a step).
    double time() const { return isInPhysicsStep_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    std::int64_t frameCount() const { return frameCount_; }
    bool isInPhysicsStep() const { return isInPhysicsStep_; }

    // The pause switch: 0 stops physics steps, scaled delays, routines' scaled waits and the
    // game clock; 1 is normal play. Negative values count as 0.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }

  private:
    friend class World;

    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::int64_t frameCount_ = 0;
    bool isInPhysicsStep_ = false;
};

}  // namespace velmoro::engine
