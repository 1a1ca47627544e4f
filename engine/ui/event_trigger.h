// EventTrigger: handlers for a finger going down on a widget and coming up again, wherever it
// is by then (the pedals: press accelerates, release lets go).
//
//   {"type": "EventTrigger",
//    "onPress": [{"target": "/GameManager", "component": "GameManager", "method": "_accelerate",
//    "arg": true}], "onRelease": [{"target": "/GameManager", "component": "GameManager", "method":
//    "_accelerate", "arg": false}]}
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace velmoro::engine {

class EventTrigger : public Component {
  public:
    EventList onPress;
    // Runs when the finger comes up (or a scroll view takes its drag over), while this trigger
    // is still active and enabled.
    EventList onRelease;

    static void describe(ClassBuilder<EventTrigger>& c);
};

}  // namespace velmoro::engine
