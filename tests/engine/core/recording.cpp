// The shared call log of the core's test fixtures.
#include "recording.h"

namespace velmoro::engine::testing {

CallLog* Recorder::log = nullptr;

}  // namespace velmoro::engine::testing
