// Press and release handlers.
#include "engine/ui/event_trigger.h"

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

void EventTrigger::describe(ClassBuilder<EventTrigger>& c) {
    c.field("onPress", &EventTrigger::onPress);
    c.field("onRelease", &EventTrigger::onRelease);
}

}  // namespace velmoro::engine
