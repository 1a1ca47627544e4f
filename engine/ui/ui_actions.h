// Script actions for the widgets. They move fingers through the InputSystem exactly as a
// player's, so every tap goes through hit testing and the EventSystem; nothing calls a handler
// directly. A tap takes real frames: the finger goes down in one, comes up in the next, and the
// action ends once the EventSystem has seen it come up.
//
//   tap PATH                    tap the widget at PATH (as `--dump-tree` prints paths)
//   press PATH / release PATH   hold a finger on a widget, and lift it again
//   drag PATH DX DY SECONDS     put a finger on PATH's centre and move it by (DX, DY) canvas
//                               units (y up) over SECONDS, then lift it
//   tap-bound Class.method [ARG]  tap the first active, interactable widget (in hierarchy
//                               order) whose click or press handlers call that method with
//                               that argument (any argument when none is given)
//   expect active PATH / expect inactive PATH      active in the tree, or not
//   expect text PATH TEXT       the Text on PATH reads TEXT, as written or as shown without
//                               its markup; "\n" in TEXT stands for a line break
//   wait-active PATH [TIMEOUT]  wait until PATH is active in the tree (default 30 s)
//
// A tap or press on a missing, inactive, not interactable or covered widget ends the run with
// exit code 3, saying which.
#pragma once

namespace velmoro::engine {

class ScriptRunner;

void addUiActions(ScriptRunner& runner);

}  // namespace velmoro::engine
