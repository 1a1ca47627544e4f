// Script actions that act as the player on the simulated phone's overlays.
#pragma once

namespace velmoro::engine {
class ScriptRunner;
}

namespace velmoro::platform {

// Publishes, on the world's simulated PlatformServices (a run without one fails the line with
// exit 3):
//   ad watch       the shown full-screen ad runs to its end at once and is closed, as by a
//                  player who watches it all (a rewarded video pays)
//   ad close       the shown full-screen ad is closed now (before its end: no reward)
//   share send     the share sheet sends its message and goes
//   share cancel   the share sheet is dismissed
// With no full-screen ad, or no share sheet, on screen the line fails with exit 3.
void addPlatformActions(engine::ScriptRunner& runner);

}  // namespace velmoro::platform
