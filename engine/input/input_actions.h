// Script actions that feed the InputSystem, so a scripted run presses keys and tilts the
// device through the same pipeline as a player.
#pragma once

namespace velmoro::engine {

class ScriptRunner;

// Publishes, on the world's InputSystem (a run without one fails the line with exit 3):
//   key-down KEY       a key goes down (names as keyFromName reads them: "Space", "A", ...)
//   key-up KEY         the key goes up
//   axis NAME VALUE    holds a named axis ("Horizontal", ...) at VALUE; "none" lets it go
//   tilt X             holds the device's acceleration x at X g; "none" lets it go
void addInputActions(ScriptRunner& runner);

}  // namespace velmoro::engine
