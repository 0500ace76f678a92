// Canvas geometry, rectangle layout and canvas groups.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui_placement.h"

#include "engine/det_math.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

Mat3 Translation(Vec2 t) {
  Mat3 m(1.0f);
  m[2] = Vec3(t.x, t.y, 1.0f);
  return m;
}

// Rotation about z (degrees, counter-clockwise) after scaling.
Mat3 RotationScale(float degrees, Vec2 scale) {
  const float radians = degrees * math::kDeg2Rad;
  const float c = dmath::Cos(radians);
  const float s = dmath::Sin(radians);
  Mat3 m(1.0f);
  // Columns hold the images of the x and y axes: 90 degrees with scale (2, 1) sends x to (0, 2)
  // and y to (-1, 0).
  m[0] = Vec3(c * scale.x, s * scale.x, 0.0f);
  m[1] = Vec3(-s * scale.y, c * scale.y, 0.0f);
  return m;
}

Vec2 Apply(const Mat3& m, Vec2 p) {
  const Vec3 r = m * Vec3(p.x, p.y, 1.0f);
  return {r.x, r.y};
}

using Frame = RectFrame;

// The origin lies in the middle: a size of 800 by 600 gives (-400, -300, 800, 600).
Rect CentredRect(Vec2 size) { return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}; }

Vec2 ScreenSize(World& world) {
  const Screen& screen = world.screen();
  return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

Frame CanvasFrame(const Canvas& canvas) { return RootCanvasFrame(canvas.rootCanvas()); }

// The whole screen at one unit per pixel, for rectangles with no canvas above.
Frame ScreenFrame(World& world) {
  const Vec2 screen = ScreenSize(world);
  return {Translation(screen * 0.5f), CentredRect(screen)};
}

// Declared early because OwnFrame and ParentFrame call each other on the way up the hierarchy.
Frame OwnFrame(const RectTransform& rt);

// The frame an object is laid out in comes from the nearest ancestor that has one, or from the
// screen. Nothing is cached, so each call walks up again and sees current values.
Frame ParentFrame(const GameObject& object) {
  const GameObject* parent = FrameParentOf(object);
  if (!parent) return ScreenFrame(object.world());
  if (const Canvas* canvas = RootCanvasOn(*parent)) return CanvasFrame(*canvas);
  // FrameParentOf returns only objects with a root canvas or a RectTransform, and the first case
  // is handled above, so the component is there.
  return OwnFrame(*parent->GetComponent<RectTransform>());
}

// Puts the pivot at the origin, so rotation and scale act about it. Size (100, 40) with pivot
// (0.5, 0) gives (-50, 0, 100, 40).
Rect LocalRect(Vec2 size, Vec2 pivot) { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

float ZRotation(const Transform& t) {
  const Quat q = t.localRotation();
  // An unrotated element gets exactly zero, with no rounding from the Euler conversion.
  if (q == Quat(1, 0, 0, 0)) return 0.0f;
  return t.localEulerAngles().z;
}

Frame OwnFrame(const RectTransform& rt) {
  const GameObject& object = rt.gameObject();
  // A root canvas fills the screen, whatever its own RectTransform says.
  if (const Canvas* canvas = RootCanvasOn(object)) return CanvasFrame(*canvas);
  return PlaceInFrame(rt, ParentFrame(object));
}

// Inverse of an affine map, or nothing when it collapses the plane.
bool Invert(const Mat3& m, Mat3& out) {
  // The bottom row of these maps is (0, 0, 1), so the determinant of the upper 2 by 2 part is that
  // of the whole matrix.
  const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  // Written as a negated test so that NaN counts as collapsed too. `out` is then left as it was.
  if (!(std::abs(det) > 1e-12f)) return false;
  out = glm::inverse(m);
  return true;
}

// Rotation can make any corner the outermost, so all four are mapped: a 10 by 10 square turned by
// 45 degrees has bounds about 14.14 wide.
Rect Bounds(const Mat3& m, const Rect& r) {
  const Vec2 corners[4] = {Apply(m, {r.x, r.y}), Apply(m, {r.x + r.width, r.y}), Apply(m, {r.x, r.y + r.height}),
                           Apply(m, {r.x + r.width, r.y + r.height})};
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Visits enabled groups from the object itself upwards. A group that ignores its parents stops the
// climb only after the other groups on the same object have been visited; a disabled group has no
// say in it.
template <class F>
void ForEachGroup(const GameObject& object, F visit) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      visit(*group);
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

// Rectangles that do not meet give a zero-sized result, not a negative one: spans 0 to 10 and 20
// to 30 give x = 20, width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// ---------------------------------------------------------------- frames

const Canvas* RootCanvasOn(const GameObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

RectFrame RootCanvasFrame(const Canvas& root) { return {root.localToScreenMatrix(), root.rootRect()}; }

// Ancestors with neither a root canvas nor a RectTransform are passed over, so their position,
// rotation and scale have no effect on the layout. Null means the element is laid out against the
// screen.
const GameObject* FrameParentOf(const GameObject& object) {
  for (const Transform* p = object.transform().parent(); p; p = p->parent()) {
    const GameObject& parent = p->gameObject();
    if (RootCanvasOn(parent) || parent.GetComponent<RectTransform>()) return &parent;
  }
  return nullptr;
}

namespace {

struct Placement {
  Vec2 pivotPosition;  // parent units
  Vec2 size;
};

// The anchors pick points in the parent rectangle, and the pivot picks the reference point between
// them. In a parent of (-400, -300, 800, 600), anchors 0 to 1, a centred pivot, no offset and
// sizeDelta (-20, -20) give pivot position (0, 0) and size (780, 580). RestorePlacement solves the
// same equations backwards, so the two must change together.
Placement Solve(const RectTransform& rt, const Rect& parent) {
  const Vec2 origin(parent.x, parent.y);
  const Vec2 extent(parent.width, parent.height);
  const Vec2 a0 = origin + extent * rt.anchorMin;
  const Vec2 a1 = origin + extent * rt.anchorMax;
  const Vec2 reference = a0 + (a1 - a0) * rt.pivot;
  return {reference + rt.anchoredPosition, (a1 - a0) + rt.sizeDelta};
}

}  // namespace

RectFrame PlaceInFrame(const RectTransform& rt, const RectFrame& parent) {
  const Placement placed = Solve(rt, parent.rect);
  const Transform& t = rt.gameObject().transform();
  const Vec3 scale = t.localScale();
  // Points are scaled, then turned, then moved to the pivot. Scale enters only the matrix, so the
  // rectangle's own size stays unscaled.
  const Mat3 local = Translation(placed.pivotPosition) * RotationScale(ZRotation(t), Vec2(scale.x, scale.y));
  return {parent.toScreen * local, LocalRect(placed.size, rt.pivot)};
}

Rect ScreenBounds(const RectFrame& frame) { return Bounds(frame.toScreen, frame.rect); }

// ---------------------------------------------------------------- keeping the screen place

namespace detail {
namespace {

using Mat2 = glm::mat2;

// Drops the translation, leaving only the turn and scale.
Mat2 Linear(const Mat3& m) { return Mat2(Vec2(m[0]), Vec2(m[1])); }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Degrees in (-180, 180].
float WrapDegrees(float d) {
  // fmod keeps the sign and leaves a value within 360 of zero, so one correction is enough: 270
  // becomes -90 and -180 becomes 180.
  d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

}  // namespace

// Takes the snapshot that RestorePlacement works from, so it has to run before the parent changes.
// Without a RectTransform or a canvas above, `held` stays unset and the restore does nothing.
HeldPlacement HoldPlacement(const GameObject& object) {
  HeldPlacement held;
  const RectTransform* rt = object.GetComponent<RectTransform>();
  if (!rt || !CanvasOf(object)) return held;
  const Transform& t = object.transform();
  const Frame own = OwnFrame(*rt);
  // A root canvas's own frame stands in for its parent: it has no other to test for collapse.
  held = {true, own, RootCanvasOn(object) ? own : ParentFrame(object), t.localRotation(), t.localScale()};
  return held;
}

void RestorePlacement(GameObject& object, const HeldPlacement& before) {
  RectTransform* rt = object.GetComponent<RectTransform>();
  // An element that is now outside any canvas, or is itself a root canvas, is left alone; a root's
  // frame comes from the screen, not from these values.
  if (!before.held || !rt || !CanvasOf(object) || RootCanvasOn(object)) return;
  Transform& t = object.transform();
  // Read after the move, so this is the new parent's frame; the old one is in `before`.
  const Frame parent = ParentFrame(object);

  // Where the pivot was on screen, and the size in own units (a root canvas's rectangle is centred
  // on its origin rather than on its pivot, so take the pivot from the rectangle).
  const Rect& old = before.frame.rect;
  const Vec2 size(old.width, old.height);
  const Vec2 pivotScreen = Apply(before.frame.toScreen, Vec2(old.x, old.y) + size * rt->pivot);

  // The element's own rotation and scale must turn the new parent's map into the old own map:
  // q = parent^-1 * old. Without rotation q is diagonal and the fit is exact; with rotation it is
  // exact unless a rotated frame is scaled unevenly (a shear), when the axes are fitted one by one.
  Mat3 parentInverse(1.0f), oldParentInverse(1.0f);
  // The old parent's inverse is needed only as a test for collapse. If either fails, q becomes
  // zero and the fallback further down restores the local values.
  const bool usable = Invert(before.parent.toScreen, oldParentInverse) && Invert(parent.toScreen, parentInverse);
  const Mat2 q = usable ? Mat2(parentInverse) * Linear(before.frame.toScreen) : Mat2(0.0f);
  const float heldAngle = before.localRotation == Quat(1, 0, 0, 0) ? 0.0f : math::ToEuler(before.localRotation).z;
  // A zero first column has no direction, so the held angle stands in. For a mirrored element held
  // at 0, q[0] = (-1, 0) reads as 180; the half-turn test below brings that back to 0 and the
  // scale comes out as -1.
  float angle = q[0] == Vec2(0) ? heldAngle : dmath::Atan2(q[0].y, q[0].x) * math::kRad2Deg;
  // Of the two readings (a turn, or the half-turn and a flipped scale) take the one nearer the
  // element's own angle, so a mirrored element stays mirrored rather than turned upside down.
  if (std::abs(WrapDegrees(angle + 180.0f - heldAngle)) < std::abs(WrapDegrees(angle - heldAngle))) angle += 180.0f;
  const float turn = WrapDegrees(angle - heldAngle);

  const Quat spin = math::AngleAxis(turn, Vec3(0, 0, 1));
  // A tiny turn is taken as rounding noise, and the old rotation is kept unchanged.
  t.SetLocalRotation(std::abs(turn) > 1e-3f ? before.localRotation * spin : before.localRotation);
  // Fit the scale to the angle the layout will read back, not to the one asked for.
  const float applied = ZRotation(t) * math::kDeg2Rad;
  const float c = dmath::Cos(applied), s = dmath::Sin(applied);
  // Projects the columns of q onto the turned axes, which undoes the rotation. At 90 degrees, q[0]
  // = (0, 2) and q[1] = (-3, 0) give scale (2, 3).
  const Vec2 scale(q[0].x * c + q[0].y * s, -q[1].x * s + q[1].y * c);

  const Vec2 pivotInParent = Apply(parentInverse, pivotScreen);
  const Vec2 extent(parent.rect.width, parent.rect.height);
  const Vec2 a0 = Vec2(parent.rect.x, parent.rect.y) + extent * rt->anchorMin;
  const Vec2 a1 = Vec2(parent.rect.x, parent.rect.y) + extent * rt->anchorMax;
  // Solve run backwards: the pivot less the anchor reference gives the offset, and the size less
  // the anchor span gives sizeDelta.
  const Vec2 anchored = pivotInParent - (a0 + (a1 - a0) * rt->pivot);
  const Vec2 sizeDelta = size - (a1 - a0);

  // Only the rotation has been written by now, because the scale fit had to read it back. It must
  // be undone here, while the anchored position and size delta are still untouched.
  if (!usable || !Finite(scale) || !Finite(anchored) || !Finite(sizeDelta)) {
    // A collapsed frame has no screen place to keep: stay as if the local values were kept.
    t.SetLocalRotation(before.localRotation);
    t.SetLocalScale(before.localScale);
    Log::Debug("SetParent: '" + object.name() + "' keeps its rectangle values (a collapsed frame)");
    return;
  }
  // The layout fits only x and y, so the z scale is carried over.
  t.SetLocalScale(Vec3(scale, before.localScale.z));
  rt->anchoredPosition = anchored;
  rt->sizeDelta = sizeDelta;
}

}  // namespace detail

// ---------------------------------------------------------------- RectTransform

Rect RectTransform::rect() const { return OwnFrame(*this).rect; }

Vec2 RectTransform::size() const {
  const Rect r = rect();
  return {r.width, r.height};
}

Rect RectTransform::parentRect() const { return ParentFrame(gameObject()).rect; }

Mat3 RectTransform::localToScreenMatrix() const { return OwnFrame(*this).toScreen; }

Mat3 RectTransform::parentToScreenMatrix() const {
  // A root canvas has no parent frame of its own, so its own map is returned.
  if (const Canvas* canvas = RootCanvasOn(gameObject())) return CanvasFrame(*canvas).toScreen;
  return ParentFrame(gameObject()).toScreen;
}

Rect RectTransform::ScreenRect() const {
  const Frame f = OwnFrame(*this);
  return Bounds(f.toScreen, f.rect);
}

// The local origin is the pivot, or the middle of the screen for a root canvas.
Vec2 RectTransform::ScreenPosition() const { return Apply(localToScreenMatrix(), Vec2(0)); }

Vec2 RectTransform::ScreenToLocalPoint(Vec2 screenPoint) const {
  Mat3 inverse;
  // A collapsed rectangle has no matching local point. NaN makes any later range comparison false.
  if (!Invert(localToScreenMatrix(), inverse)) return Vec2(std::numeric_limits<float>::quiet_NaN());
  return Apply(inverse, screenPoint);
}

Vec2 RectTransform::LocalToScreenPoint(Vec2 localPoint) const { return Apply(localToScreenMatrix(), localPoint); }

// Tests in local space, so a turned rectangle is hit by its true shape and not by its screen
// bounds.
bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
  const Frame f = OwnFrame(*this);
  Mat3 inverse;
  if (!Invert(f.toScreen, inverse)) return false;
  return f.rect.Contains(Apply(inverse, screenPoint));
}

void RectTransform::SetSize(Vec2 newSize) {
  SetSizeWithCurrentAnchors(Axis::Horizontal, newSize.x);
  SetSizeWithCurrentAnchors(Axis::Vertical, newSize.y);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float newSize) {
  const Rect parent = parentRect();
  const int i = axis == Axis::Horizontal ? 0 : 1;
  const float extent = i == 0 ? parent.width : parent.height;
  // The anchors already contribute their share of the parent: with width 800 and anchors 0 to 1,
  // asking for 300 stores -500. The anchored position is not touched, so the element grows about
  // its pivot.
  sizeDelta[i] = newSize - extent * (anchorMax[i] - anchorMin[i]);
}

// Offset and size delta keep their numbers, so the rectangle itself moves or resizes when the
// anchors do.
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin = min;
  anchorMax = max;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  SetAnchors({0, 0}, {1, 1});
  // Right and top are insets, hence the signs: Stretch(10, 20, 30, 40) in an 800 by 600 parent
  // gives size 760 by 540.
  SetOffsets({left, bottom}, {-right, -top});
}

void RectTransform::Place(Vec2 anchorAndPivot, Vec2 position, Vec2 newSize) {
  // With both anchors on one point the parent's size adds nothing, so `newSize` is the real size.
  // (1, 1) with position (-10, -10) sits 10 units in from the parent's top right corner.
  anchorMin = anchorMax = pivot = anchorAndPivot;
  anchoredPosition = position;
  sizeDelta = newSize;
}

// Distance from the lower anchor corner to the rectangle's lower corner; the anchor span cancels
// out, so the parent is not needed.
Vec2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }

Vec2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }

void RectTransform::SetOffsets(Vec2 min, Vec2 max) {
  // Must come first, as the next line uses the new size delta. The result also depends on the
  // current pivot, so set the pivot before the offsets.
  sizeDelta = max - min;
  anchoredPosition = min + sizeDelta * pivot;
}

GameObject* CreateUIObject(World& world, std::string name, Transform* parent) {
  GameObject* object = world.CreateObject(std::move(name), parent);
  object->SetLayer(layers::kUI);
  object->AddComponent<RectTransform>();
  return object;
}

RectTransform& RectTransformOf(GameObject& object) {
  if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
  return *object.AddComponent<RectTransform>();
}

// ---------------------------------------------------------------- Canvas

float Canvas::ScaleFactorFor(Vec2 screenPixels, Vec2 reference, float match) {
  const bool usable = screenPixels.x > 0 && screenPixels.y > 0 && reference.x > 0 && reference.y > 0 &&
                      std::isfinite(screenPixels.x) && std::isfinite(screenPixels.y);
  // A zero-sized screen or reference would break the division or the logarithm, so the scale falls
  // back to 1.
  if (!usable) return 1.0f;
  const float byWidth = dmath::Log2(screenPixels.x / reference.x);
  const float byHeight = dmath::Log2(screenPixels.y / reference.y);
  const float t = std::isnan(match) ? 0.5f : math::Clamp01(match);
  // Blending logarithms treats doubling and halving as equal and opposite: twice the width and
  // half the height at match 0.5 give 1, where a plain average would give 1.25.
  return dmath::Exp2(math::LerpUnclamped(byWidth, byHeight, t));
}

float Canvas::scaleFactor() const {
  // Nested canvases follow the root's reference size and match, so one tree has a single scale.
  const Canvas& root = rootCanvas();
  return ScaleFactorFor(ScreenSize(world()), root.referenceResolution, root.matchWidthOrHeight);
}

// Measured in canvas units: a 1920 by 1080 screen at scale 2 gives 960 by 540, centred on the
// origin.
Rect Canvas::rootRect() const { return CentredRect(ScreenSize(world()) / scaleFactor()); }

Mat3 Canvas::localToScreenMatrix() const {
  const float scale = scaleFactor();
  return Translation(ScreenSize(world()) * 0.5f) * RotationScale(0.0f, Vec2(scale));
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform().parent();
  // The search starts at the parent, so the canvas does not find itself.
  return !parent || !parent->gameObject().GetComponentInParent<Canvas>(true);
}

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Keeps climbing after a match, so the topmost canvas wins. Whether a canvas is enabled plays no
  // part.
  for (const Transform* p = transform().parent(); p; p = p->parent())
    if (const Canvas* c = p->gameObject().GetComponent<Canvas>()) root = c;
  return *root;
}

int Canvas::effectiveSortingOrder() const {
  // Climbs to the nearest canvas that sets its own order, or to the root. The root test comes
  // first, which ensures there is a parent to step to. Visit applies the same rule on the way
  // down.
  const Canvas* c = this;
  while (!c->isRootCanvas() && !c->overrideSorting) c = CanvasOf(c->transform().parent()->gameObject());
  return c->sortingOrder;
}

void Canvas::Awake() { EventSystem::Of(world()); }

// Nested canvases call this too, so Process can run more than once in a frame.
void Canvas::Update() { EventSystem::Of(world()).Process(); }

// ---------------------------------------------------------------- canvas groups

void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::isnan(alpha) ? 0.0f : math::Clamp01(alpha); }

float EffectiveAlpha(const GameObject& object) {
  float alpha = 1.0f;
  // Alphas multiply, so two nested groups at 0.5 give 0.25; with no group the result is 1.
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
  return alpha;
}

bool GroupsAllowInteraction(const GameObject& object) {
  bool allowed = true;
  // One group that is not interactable is enough to refuse; with no group the answer is yes.
  ForEachGroup(object, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
  return allowed;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  return blocks;
}

// ---------------------------------------------------------------- queries

Canvas* CanvasOf(const GameObject& object) { return object.GetComponentInParent<Canvas>(true); }

namespace {

// Walks one root canvas's tree and appends to the caller's lists. `orders` runs parallel to
// `entries`, so the two must grow together.
struct Collector {
  bool includeHidden;
  std::vector<DrawOrderCanvas>& canvases;
  std::vector<DrawOrderEntry>& entries;
  std::vector<int> orders;  // sorting order per entry

  // Lists an object's own graphics before its children's, so children draw over their parent when
  // orders are equal. `node` and `order` are passed by value, so a nested canvas changes them for
  // its own subtree and not for its siblings.
  void Visit(const GameObject& object, const Canvas& root, int node, int order) {
    if (!includeHidden && !object.activeInHierarchy()) return;
    // The walk begins on the object that holds the root, which the caller has already listed; the
    // comparison stops it being added twice.
    if (Canvas* nested = object.GetComponent<Canvas>(); nested && nested != &root) {
      // A disabled nested canvas hides its whole subtree, not just itself.
      if (!includeHidden && !nested->enabled()) return;
      if (nested->overrideSorting) order = nested->sortingOrder;
      // Stores the index of the enclosing canvas before `node` moves on to this one.
      canvases.push_back({nested, node});
      node = static_cast<int>(canvases.size()) - 1;
    }
    for (Graphic* g : object.GetComponents<Graphic>())
      if (includeHidden || g->isActiveAndEnabled()) {
        entries.push_back({g, node});
        orders.push_back(order);
      }
    for (const Transform* child : object.transform().children()) Visit(child->gameObject(), root, node, order);
  }
};

}  // namespace

void CollectDrawOrder(const World& world, bool includeHidden, std::vector<DrawOrderCanvas>& canvases,
                      std::vector<DrawOrderEntry>& entries) {
  canvases.clear();
  entries.clear();
  Collector collect{includeHidden, canvases, entries, {}};
  for (Canvas* canvas : world.FindObjectsOfType<Canvas>(includeHidden)) {
    // Nested canvases are skipped because the walk from their root reaches them; taking them here
    // would list their graphics twice.
    if (!canvas->isRootCanvas() || (!includeHidden && !canvas->isActiveAndEnabled())) continue;
    // An index of -1 marks a canvas with none above it.
    canvases.push_back({canvas, -1});
    collect.Visit(canvas->gameObject(), *canvas, static_cast<int>(canvases.size()) - 1, canvas->sortingOrder);
  }
  // Stable by sorting order: ties keep canvas creation order, then the walk's order.
  std::vector<size_t> index(entries.size());
  for (size_t i = 0; i < index.size(); ++i) index[i] = i;
  // Indices are sorted because the keys sit in a separate list: orders 5, 0, 5 give indices 1, 0,
  // 2. The canvases stay in place, so the canvas index in each entry remains valid.
  std::stable_sort(index.begin(), index.end(),
                   [&](size_t a, size_t b) { return collect.orders[a] < collect.orders[b]; });
  std::vector<DrawOrderEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : index) sorted.push_back(entries[i]);
  entries.swap(sorted);
}

std::vector<Graphic*> GraphicsInDrawOrder(const World& world) {
  std::vector<DrawOrderCanvas> canvases;
  std::vector<DrawOrderEntry> entries;
  CollectDrawOrder(world, false, canvases, entries);
  std::vector<Graphic*> out;
  out.reserve(entries.size());
  for (const DrawOrderEntry& e : entries) out.push_back(e.graphic);
  return out;
}

// No value means nothing clips the object, while a zero-sized rectangle means it is clipped away
// completely. A mask on the object itself does not count.
std::optional<Rect> ClipRect(const GameObject& object) {
  // Everything strictly above the object, nearest first.
  std::vector<const GameObject*> above;
  for (const Transform* p = object.transform().parent(); p; p = p->parent()) above.push_back(&p->gameObject());
  std::optional<Rect> clip;
  for (const GameObject* ancestor : above) {
    for (const RectMask* mask : ancestor->GetComponents<RectMask>()) {
      if (!mask->enabled()) continue;
      if (const RectTransform* rt = ancestor->GetComponent<RectTransform>()) {
        // Clipping uses the bounds on screen, so a turned mask clips to the upright box around it.
        const Rect r = rt->ScreenRect();
        clip = clip ? Intersect(*clip, r) : r;
        break;  // more masks on one object clip to the same rectangle
      }
    }
    for (const ScrollRect* scroll : ancestor->GetComponents<ScrollRect>()) {
      const RectTransform* view = scroll->viewRect();
      // A viewport clips only what lies beneath it, so a scroll bar placed beside it under the
      // same ScrollRect stays whole.
      if (!view || std::find(above.begin(), above.end(), &view->gameObject()) == above.end()) continue;
      const Rect r = view->ScreenRect();
      clip = clip ? Intersect(*clip, r) : r;
    }
  }
  return clip;
}

}  // namespace engine::ui
