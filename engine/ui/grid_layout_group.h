// GridLayoutGroup: lays its active children out in a grid of equal cells, row by row from the
// top left, in sibling order (the menu's 500 level buttons). The children's own anchors, size
// and offset are ignored; their scale still applies.
//
//   {"type": "GridLayoutGroup", "cellSize": [160, 160], "spacing": [20, 20],
//    "padding": [10, 10, 10, 10], "constraintCount": 5, "isFittingHeight": true}
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_alignment.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

class GridLayoutGroup : public Component {
  public:
    Vec2 cellSize{100.0f};
    Vec2 spacing{0.0f};
    Vec4 padding{0.0f};       // left, right, top, bottom
    int constraintCount = 0;  // columns; 0 or less: as many as fit the width
    Alignment childAlignment = Alignment::UpperLeft;  // where the block of cells sits
    // The object's height follows its rows (keeping its pivot in place), as a scroll view's
    // content needs.
    bool isFittingHeight = false;

    static void describe(ClassBuilder<GridLayoutGroup>& c);

    int columnCount(float width) const;
    int rowCount(int cellCount, float width) const;
    // The height that holds cellCount cells in a rect of this width.
    float fittedHeight(int cellCount, float width) const;
    // Cell `index` of cellCount inside rect (all in the grid's local units).
    UiRect cellRect(int index, int cellCount, const UiRect& rect) const;
};

}  // namespace velmoro::engine
