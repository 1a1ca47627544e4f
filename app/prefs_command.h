// `velmoro prefs`: lists, reads, sets and deletes stored preferences from the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace velmoro {

// Runs one prefs command; args are the words after `velmoro prefs [--data-dir DIR]`:
//   list                              one line of JSON, in key order:
//                                     {"coins": {"type": "int", "value": 250}, ...}
//   get KEY                           the value alone on one line (a float so that it reads back
//                                     exactly)
//   set KEY int|float|string VALUE    an int is a whole 32-bit number, a float a finite number
//   delete KEY
// Returns 0 when done, 1 (printing nothing) when get or delete finds no such key, and 2 with a
// message on err for anything it cannot do.
int runPrefsCommand(engine::PreferenceStore& store, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err);

}  // namespace velmoro
