// AdEvent: one event of an ad network object (loaded, closed, ...) with the handlers the game
// subscribed to it.
#pragma once

#include "engine/core/event.h"

namespace velmoro::platform {

template <class... Args>
using AdEvent = engine::Event<Args...>;

}  // namespace velmoro::platform
