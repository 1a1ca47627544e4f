// Grid arithmetic.
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

// Lays out equal cells from a width: columnCount turns it into columns, rowCount turns cells into
// rows, fittedHeight turns rows into a height, and cellRect places one cell using both counts.
// Nothing is cached, so each call follows the current field values.
void GridLayoutGroup::describe(ClassBuilder<GridLayoutGroup>& c) {
    c.field("cellSize", &GridLayoutGroup::cellSize);
    c.field("spacing", &GridLayoutGroup::spacing);
    c.field("padding", &GridLayoutGroup::padding);
    c.field("constraintCount", &GridLayoutGroup::constraintCount);
    c.field("childAlignment", &GridLayoutGroup::childAlignment);
    c.field("isFittingHeight", &GridLayoutGroup::isFittingHeight);
}

int GridLayoutGroup::columnCount(float width) const {
    if (constraintCount > 0) return constraintCount;
    const float step = cellSize.x + spacing.x;
    // The negated test also catches a NaN step, and keeps a zero one out of the division.
    if (!(step > 0.0f)) return 1;
    // n cells have n - 1 gaps, so one spacing is added back: width 740, side paddings of 10, cells
    // of 160 and spacing 20 give 740 / 180 = 4.1, so 4 columns.
    const float fits = std::floor((width - padding.x - padding.y + spacing.x) / step);
    // The cap comes before the cast because converting a float too large for int is undefined.
    return std::isfinite(fits) ? std::clamp(static_cast<int>(std::min(fits, 1e6f)), 1, 1000000) : 1;
}

int GridLayoutGroup::rowCount(int cellCount, float width) const {
    const int columns = columnCount(width);
    return cellCount <= 0 ? 0 : (cellCount + columns - 1) / columns;
}

float GridLayoutGroup::fittedHeight(int cellCount, float width) const {
    const int rows = rowCount(cellCount, width);
    const float cells = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0.0f;
    return padding.z + padding.w + cells;
}

UiRect GridLayoutGroup::cellRect(int index, int cellCount, const UiRect& rect) const {
    const int columns = columnCount(rect.width());
    const int rows = rowCount(cellCount, rect.width());
    // A lone short row is aligned by the cells it has: 3 cells in 5 columns make a block 3 wide.
    const int usedColumns = std::min(columns, std::max(cellCount, 1));
    const Vec2 block{usedColumns * cellSize.x + (usedColumns - 1) * spacing.x,
                     rows * cellSize.y + std::max(rows - 1, 0) * spacing.y};
    const Vec2 inner{rect.width() - padding.x - padding.y, rect.height() - padding.z - padding.w};
    const float left =
        rect.min.x + padding.x + (inner.x - block.x) * horizontalFactor(childAlignment);
    const float top = rect.max.y - padding.z - (inner.y - block.y) * verticalFactor(childAlignment);
    const int column = index % columns;
    const int row = index / columns;
    const Vec2 min{left + column * (cellSize.x + spacing.x),
                   top - row * (cellSize.y + spacing.y) - cellSize.y};
    return {min, min + cellSize};
}

}  // namespace velmoro::engine
