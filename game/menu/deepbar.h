// deepbar: a bar that rises to world height 0.5 and sinks to world height -0.45 on a timer.
//
// Before its first frame it heads up and schedules UP after 3 s; from then on UP turns it
// round every 7.5 s. It moves at 0.5 units a second, so the 0.95-unit travel takes 1.9 s and
// it rests at the end for the rest of the phase. The heights are world heights, whatever the
// height it starts at; x and z stay where they were at set-up. All waits are in scaled time:
// a paused game (time scale 0) holds the bar and its cycle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"

namespace velmoro {

class deepbar final : public engine::Component {
  public:
    static constexpr float kUpHeight = 0.5f;      // m, world
    static constexpr float kDownHeight = -0.45f;  // m, world
    static constexpr float kSpeed = 0.5f;         // m/s
    static constexpr float kFirstTurn = 3.0f;     // s until the first UP
    static constexpr float kPhase = 7.5f;         // s between UPs

    // --- Set by code at set-up; published so that a dump shows where the bar is heading ----
    engine::Vec3 upV{0.0f};    // the raised position
    engine::Vec3 downV{0.0f};  // the sunken position
    bool isUp = true;          // heading for upV

    // Turns the bar round and schedules itself again after 7.5 s.
    void UP();

    static void describe(engine::ClassBuilder<deepbar>& c);

  protected:
    void start() override;
    void update() override;
};

}  // namespace velmoro
