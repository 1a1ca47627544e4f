// CalendarEvent: an event of the calendar (a prize claimed, the calendar initialised) with the
// handlers of the components subscribed to it.
#pragma once

#include "engine/core/event.h"

namespace velmoro {

template <class... Args>
using CalendarEvent = engine::Event<Args...>;

}  // namespace velmoro
