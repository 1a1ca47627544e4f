// Slider: a value between a minimum and a maximum shown as a bar filling from the left (the
// dashboard's engine-speed bar); a finger on it sets the value where it is, when interactable.
//
//   {"type": "Slider", "maxValue": 1000, "fillRect": "./Fill", "handleRect": "./Handle"}
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"

namespace velmoro::engine {

class RectTransform;

class Slider : public Component {
  public:
    Ref<RectTransform> fillRect;    // its right anchor follows the value
    Ref<RectTransform> handleRect;  // its anchors' x follow the value
    bool isInteractable = true;
    bool isWholeNumbers = false;

    static void describe(ClassBuilder<Slider>& c);

    // The value, always within minValue..maxValue (and whole when isWholeNumbers).
    float value() const;
    void setValue(float value);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void setRange(float minValue, float maxValue);
    // Where the value lies in the range, 0..1.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Sets the fill's and handle's anchors from the value (a new value or range does, and the
    // layout before it lays the slider out).
    void applyToRects() const;

  private:
    float value_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
};

}  // namespace velmoro::engine
