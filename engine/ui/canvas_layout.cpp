// The layout pass: canvases found by walking the tree, rects computed top down through a
// scale-and-offset map from each widget's local units to screen pixels.
#include "engine/ui/canvas_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace velmoro::engine {

// Turns the trees under the enabled outermost canvases into one flat list of widgets with screen
// rects, kept between updates. update() redoes everything through layoutAll() when the world,
// screen, hierarchy or canvas scaling changed, or else just the subtrees of changed rects through
// layoutSubtree(). Both end in layoutNode(), which places one object and recurses through
// layoutChildren(), so parents precede their children in widgets_. inputs_ runs parallel to it and
// holds what is needed to start again at a widget. scrolls_ is the stack of scroll views around
// the current node, and hitTest() searches the finished list.
UiRect CanvasLayout::Affine::apply(const UiRect& r) const {
    const Vec2 a = apply(r.min);
    const Vec2 b = apply(r.max);
    return {glm::min(a, b), glm::max(a, b)};
}

// Maps a screen rect back into local units. A zero scale on either axis has no inverse, and a
// negative one swaps the corners, hence the min and max.
std::optional<UiRect> CanvasLayout::Affine::invert(const UiRect& r) const {
    if (scale.x == 0.0f || scale.y == 0.0f) return std::nullopt;
    const Vec2 a = (r.min - offset) / scale;
    const Vec2 b = (r.max - offset) / scale;
    return UiRect{glm::min(a, b), glm::max(a, b)};
}

namespace {

// The counter is shared by all CanvasLayout objects, so a stamp belongs to one full pass of one
// layout and a rect last stamped by another does not look current.
std::uint64_t nextStamp() {
    static std::uint64_t stamp = 0;
    return ++stamp;
}

// The widget components of one object, found by one look at its component list (class
// descriptions compared by address, which is far cheaper than casting every component).
struct Parts {
    RectTransform* rect = nullptr;
    UiImage* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    GridLayoutGroup* grid = nullptr;
    ScrollRect* scroll = nullptr;
    Slider* slider = nullptr;
    bool hasGroup = false;
};

// The classes' descriptions, looked up once rather than for every component.
struct WidgetClasses {
    const ClassInfo* rect = &classInfoOf<RectTransform>();
    const ClassInfo* image = &classInfoOf<UiImage>();
    const ClassInfo* text = &classInfoOf<Text>();
    const ClassInfo* button = &classInfoOf<Button>();
    const ClassInfo* grid = &classInfoOf<GridLayoutGroup>();
    const ClassInfo* scroll = &classInfoOf<ScrollRect>();
    const ClassInfo* slider = &classInfoOf<Slider>();
    const ClassInfo* group = &classInfoOf<CanvasGroup>();
};

template <class T>
void take(Component& c, const ClassInfo* info, const ClassInfo* wanted, T*& slot) {
    // An exact match of the description address is what makes the static_cast valid; the first
    // component of a class wins and later ones are ignored.
    if (slot == nullptr && info == wanted) slot = static_cast<T*>(&c);
}

Parts partsOf(const SceneObject& object) {
    static const WidgetClasses kClasses;
    Parts p;
    for (const auto& owned : object.components()) {
        Component& c = *owned;
        const ClassInfo* info = &c.classInfo();
        take(c, info, kClasses.rect, p.rect);
        take(c, info, kClasses.image, p.image);
        take(c, info, kClasses.text, p.text);
        take(c, info, kClasses.button, p.button);
        // Disabled groups, images, texts and buttons are recorded too, while grids, scroll views
        // and sliders must be enabled, since the pass acts on them at once.
        p.hasGroup = p.hasGroup || info == kClasses.group;
        if (c.enabled()) {
            take(c, info, kClasses.grid, p.grid);
            take(c, info, kClasses.scroll, p.scroll);
            take(c, info, kClasses.slider, p.slider);
        }
    }
    return p;
}

int activeChildCount(const SceneObject& object) {
    int count = 0;
    for (const Transform* child : object.transform().children())
        count += child->object().activeSelf() ? 1 : 0;
    return count;
}

const Canvas* enabledCanvas(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->enabled() && &c->classInfo() == &classInfoOf<Canvas>())
            return static_cast<const Canvas*>(c.get());
    }
    return nullptr;
}

// Canvases in hierarchy order; a canvas inside another is part of the outer one.
std::vector<std::pair<SceneObject*, const Canvas*>> canvasesInOrder(const World& world) {
    struct Placed {
        std::vector<std::size_t> path;  // root's index, then sibling indices down to the canvas
        SceneObject* object;
        const Canvas* canvas;
    };
    std::vector<Placed> placed;
    for (Canvas* canvas : world.findComponents<Canvas>()) {
        SceneObject& object = canvas->object();
        // Skips a disabled canvas and any but the first enabled one on the same object, so each
        // object is placed at most once.
        if (enabledCanvas(object) != canvas) continue;
        bool isInner = false;
        std::vector<std::size_t> path;
        const SceneObject* o = &object;
        for (; o->parent() != nullptr; o = o->parent()) {
            if (o != &object && enabledCanvas(*o) != nullptr) {
                isInner = true;
                break;
            }
            path.push_back(static_cast<std::size_t>(o->transform().siblingIndex()));
        }
        // The loop stops at the root without testing it, so the root is tested here, unless the
        // canvas itself is on the root.
        if (isInner || (o != &object && enabledCanvas(*o) != nullptr)) continue;
        const auto& roots = world.roots();
        path.push_back(
            static_cast<std::size_t>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
        // Collected from the canvas upwards; reversed, paths compare from the root down: {0, 2}
        // comes before {1}.
        std::reverse(path.begin(), path.end());
        placed.push_back({std::move(path), &object, canvas});
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.path < b.path; });
    std::vector<std::pair<SceneObject*, const Canvas*>> canvases;
    canvases.reserve(placed.size());
    for (const Placed& p : placed) canvases.emplace_back(p.object, p.canvas);
    return canvases;
}

}  // namespace

bool LaidOutWidget::isTouchTarget() const {
    return (image != nullptr && image->enabled() && image->isRaycastTarget) ||
           (text != nullptr && text->enabled() && text->isRaycastTarget);
}

void CanvasLayout::update(World& world, Vec2 screenPixels) {
    const Vec2 screen =
        screenPixels.x > 0.0f && screenPixels.y > 0.0f ? screenPixels : kFallbackScreen;
    // isCanvasScalingSame() follows the kept canvas pointers, so it must stay behind the world and
    // hierarchy checks that short-circuit it.
    if (&world != world_ || screen != screen_ || world.hierarchyVersion() != hierarchySeen_ ||
        !isCanvasScalingSame()) {
        world_ = &world;
        screen_ = screen;
        layoutAll(world);
        return;
    }
    // Read first: what this update's own passes change is looked at again by the next one.
    const std::uint64_t changes = RectTransform::changeCountAnywhere();
    if (changes == changesSeen_) return;
    for (std::size_t i = 0; i < widgets_.size();) {
        const RectTransform* rect = widgets_[i].rect;
        if (rect == nullptr || rect->changeCount() == inputs_[i].changeSeen) {
            ++i;
            continue;
        }
        // restartAt is the widget itself or the outermost scroll view around it, because the place
        // of scrolled content depends on state set up there. If widget 7 changed inside a scroll
        // view at 4 whose subtreeEnd is 12, widgets 4 to 11 are redone and the scan goes on at 12.
        const std::size_t from = inputs_[i].restartAt;
        if (!layoutSubtree(from)) {
            layoutAll(world);
            return;
        }
        i = widgets_[from].subtreeEnd;
    }
    changesSeen_ = changes;
}

void CanvasLayout::layoutAll(World& world) {
    hierarchySeen_ = world.hierarchyVersion();
    changesSeen_ = RectTransform::changeCountAnywhere();
    // Rects this pass does not reach keep an older stamp, which is how isCurrent() tells them
    // apart; partial passes leave the stamp as it is.
    stamp_ = nextStamp();
    ++passCount_;
    widgets_.clear();
    inputs_.clear();
    canvases_.clear();
    base_ = 0;
    std::vector<std::pair<SceneObject*, const Canvas*>> canvases = canvasesInOrder(world);
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.second->sortingOrder < b.second->sortingOrder;
    });
    for (const auto& [object, canvas] : canvases) {
        canvases_.push_back({canvas, canvas->scaleFactor(screen_), canvas->sortingOrder,
                             canvas->referenceResolution, canvas->matchWidthOrHeight,
                             canvas->isExpanding});
        layoutCanvas(*object, *canvas);
    }
}

bool CanvasLayout::isCanvasScalingSame() const {
    // NaN compares unequal to itself; without this a NaN setting would look changed in each update
    // and the scale would be computed again.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return std::all_of(canvases_.begin(), canvases_.end(), [&](const PlacedCanvas& c) {
        const Canvas& canvas = *c.canvas;
        if (canvas.sortingOrder != c.sortingOrder) return false;
        const bool isSettingSame = canvas.isExpanding == c.isExpanding &&
                                   same(canvas.referenceResolution.x, c.referenceResolution.x) &&
                                   same(canvas.referenceResolution.y, c.referenceResolution.y) &&
                                   same(canvas.matchWidthOrHeight, c.matchWidthOrHeight);
        // The screen is the same (the caller looked): the same settings give the same scale.
        return isSettingSame || canvas.scaleFactor(screen_) == c.scale;
    });
}

bool CanvasLayout::layoutSubtree(std::size_t index) {
    ++passCount_;
    const std::size_t end = widgets_[index].subtreeEnd;
    const NodeInput input = inputs_[index];
    const UiRect clip = widgets_[index].clip;
    std::vector<LaidOutWidget> whole = std::move(widgets_);
    std::vector<NodeInput> wholeInputs = std::move(inputs_);
    widgets_.clear();
    inputs_.clear();
    // Makes layoutNode() hand out indices as in the whole list, so parent, subtreeEnd and
    // restartAt stay right after the splice.
    base_ = index;
    scrolls_.clear();
    layoutNode(*whole[index].object, input.parentLocal, input.cell, input.parentMap, clip,
               input.isCanvasRoot, whole[index].parent);
    // The results replace the old ones only if the count is the same, as later indices would
    // shift; otherwise the old list is put back and the caller lays out everything.
    const bool isSameSize = widgets_.size() == end - index;
    if (isSameSize) {
        std::move(widgets_.begin(), widgets_.end(),
                  whole.begin() + static_cast<std::ptrdiff_t>(index));
        std::move(inputs_.begin(), inputs_.end(),
                  wholeInputs.begin() + static_cast<std::ptrdiff_t>(index));
    }
    widgets_ = std::move(whole);
    inputs_ = std::move(wholeInputs);
    base_ = 0;
    return isSameSize;
}

bool CanvasLayout::isCurrent(const RectTransform& rect) const {
    return rect.layoutStamp() == stamp_;
}

const LaidOutWidget* CanvasLayout::hitTest(Vec2 point) const {
    // The rects change only in passes: the widgets whose rects hold the point asked about last
    // are kept until the next pass (the pointer is asked about every frame, mostly unmoved).
    if (hitPass_ != passCount_ || !(hitPoint_ == point)) {
        hitPass_ = passCount_;
        hitPoint_ = point;
        widgetsAtHitPoint_.clear();
        // Backwards, so that later canvases and children come before what they cover.
        for (std::size_t i = widgets_.size(); i-- > 0;) {
            if (widgets_[i].screen.contains(point) && widgets_[i].clip.contains(point))
                widgetsAtHitPoint_.push_back(i);
        }
    }
    // Whether each takes touches is asked every time: its components are not in the list.
    for (const std::size_t i : widgetsAtHitPoint_) {
        if (widgets_[i].isTouchTarget()) return &widgets_[i];
    }
    return nullptr;
}

void CanvasLayout::layoutCanvas(SceneObject& object, const Canvas& canvas) {
    const float scale = canvas.scaleFactor(screen_);
    // A 1920 by 1080 screen at scale 1.5 gives a local rect of 1280 by 720. Passed as the cell
    // too, it overrides the RectTransform of the canvas object.
    const UiRect local{{0.0f, 0.0f}, screen_ / scale};
    scrolls_.clear();
    layoutNode(object, local, local, Affine{{scale, scale}, {0.0f, 0.0f}},
               UiRect{{0.0f, 0.0f}, screen_}, true, LaidOutWidget::kNoParent);
}

void CanvasLayout::layoutNode(SceneObject& object, const UiRect& parentLocal,
                              const std::optional<UiRect>& cell, const Affine& parentMap,
                              const UiRect& clip, bool isCanvasRoot, std::size_t parent) {
    const Parts parts = partsOf(object);
    UiRect local = cell                    ? *cell
                   : parts.rect != nullptr ? parts.rect->localRect(parentLocal)
                                           : parentLocal;
    const Vec2 pivot = parts.rect != nullptr ? parts.rect->pivot() : Vec2(0.5f);

    if (parts.grid != nullptr && parts.grid->isFittingHeight) {
        // Grows or shrinks around the pivot: a rect from 0 to 100 with pivot y 1 and a fitted
        // height of 300 becomes -200 to 100. This must come before the scroll step, which reads
        // the height.
        const float height = parts.grid->fittedHeight(activeChildCount(object), local.width());
        const float pivotY = local.min.y + local.height() * pivot.y;
        local.min.y = pivotY - height * pivot.y;
        local.max.y = local.min.y + height;
    }
    // A scroll view's content hangs from the viewport's top, raised by how far it is scrolled.
    for (const ScrollState& s : scrolls_) {
        // Content reached before its viewport has no viewportScreen yet and keeps its own rect.
        if (parts.rect == nullptr || s.content != parts.rect || !s.viewportScreen) continue;
        if (const std::optional<UiRect> viewport = parentMap.invert(*s.viewportScreen)) {
            const float height = local.height();
            // With a viewport from 0 to 400 and content 1000 high, range is 600: position 1 puts
            // the content at -600 to 400, its top in view, and position 0 at 0 to 1000. Content
            // shorter than the viewport has range 0 and stays at the top.
            const float range = std::max(0.0f, height - viewport->height());
            local.max.y = viewport->max.y + (1.0f - s.scroll->verticalNormalizedPosition()) * range;
            local.min.y = local.max.y - height;
            s.scroll->range_ = range;
            s.scroll->pixelsPerUnit_ = std::abs(parentMap.scale.y);
        }
        break;
    }

    const Vec2 pivotAt = local.min + local.size() * pivot;
    const Vec3& scale = object.transform().localScale();
    // Local scale is applied about the pivot, so the pivot keeps its place; a canvas root ignores
    // its own.
    const Affine map =
        isCanvasRoot ? parentMap : parentMap.scaledAbout(pivotAt, {scale.x, scale.y});
    // Taken before the push; inputs_ and widgets_ must each grow by one here to stay parallel.
    const std::size_t index = base_ + widgets_.size();
    inputs_.push_back({parentLocal, cell, parentMap, isCanvasRoot,
                       scrolls_.empty() ? index : scrolls_.front().ownerIndex,
                       parts.rect != nullptr ? parts.rect->changeCount() : 0});
    LaidOutWidget& w = widgets_.emplace_back();
    w.object = &object;
    w.rect = parts.rect;
    w.image = parts.image;
    w.text = parts.text;
    w.button = parts.button;
    w.parent = parent;
    w.hasGroup = parts.hasGroup;
    w.screen = map.apply(local);
    w.clip = clip;
    w.pixelsPerUnit = glm::abs(map.scale);
    w.pivot = map.apply(pivotAt);
    if (parts.rect != nullptr) {
        parts.rect->screenRect_ = w.screen;
        parts.rect->clipRect_ = clip;
        parts.rect->pixelsPerUnit_ = w.pixelsPerUnit;
        parts.rect->layoutStamp_ = stamp_;
        object.transform().lossyScale();  // so that the next change of it is heard
    }
    const UiRect screenRect = w.screen;  // w may move as the list grows

    // Runs after this widget is recorded and before its children are placed, so changes it makes
    // to rects below count in this pass.
    if (parts.slider != nullptr) parts.slider->applyToRects();
    if (parts.scroll != nullptr) {
        const RectTransform* viewport = parts.scroll->viewport.get();
        // Pushed for the children only and popped after them. Without a viewport reference the
        // object is its own viewport.
        scrolls_.push_back(ScrollState{parts.scroll, parts.scroll->content.get(),
                                       viewport != nullptr ? &viewport->object() : &object,
                                       std::nullopt, index});
    }
    UiRect childClip = clip;
    for (ScrollState& s : scrolls_) {
        if (s.viewport != &object) continue;
        s.viewportScreen = screenRect;
        // Narrows the clip of the children alone; the viewport's own clip was stored above.
        childClip = childClip.intersect(screenRect);
    }
    layoutChildren(object, parts.grid, local, map, childClip, index);
    if (parts.scroll != nullptr) scrolls_.pop_back();
    // Known only now: the subtree is the range from index up to, not including, subtreeEnd.
    widgets_[index - base_].subtreeEnd = base_ + widgets_.size();
}

void CanvasLayout::layoutChildren(SceneObject& object, const GridLayoutGroup* grid,
                                  const UiRect& local, const Affine& map, const UiRect& clip,
                                  std::size_t index) {
    const int count = grid != nullptr ? activeChildCount(object) : 0;
    int cellIndex = 0;
    for (Transform* child : object.transform().children()) {
        SceneObject& c = child->object();
        // An inactive child takes no cell, in step with activeChildCount().
        if (!c.activeSelf()) continue;
        const std::optional<UiRect> cell =
            grid != nullptr ? std::optional<UiRect>(grid->cellRect(cellIndex++, count, local))
                            : std::nullopt;
        layoutNode(c, local, cell, map, clip, false, index);
    }
}

}  // namespace velmoro::engine
