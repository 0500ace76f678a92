// Moving interface elements between parents keeps them where they are on screen; rectangular masks
// clip what lies under them; pointer tests see a re-parent or a reorder in the same frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// Builds small interface scenes in code, changes a parent, a mask or a sibling order, and compares
// screen rectangles, pointer hits and click counts with what they should be. The re-parent cases
// measure the screen geometry after the anchors are set and before SetParent, then read the same
// RectTransforms again. The mask cases step the world so that a scripted pointer reaches the
// button, while clip and rectangle queries are read without a frame. The last test runs its checks
// from a component's Update, because it is about pointer queries made between two changes in one
// frame.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kPixels = 2e-3f;  // screen-pixel tolerance of a re-solved rectangle

// Compares field by field within a tolerance, because a rectangle solved again under another
// parent goes through different float arithmetic and need not come back bit for bit.
void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = kPixels) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = kPixels) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A null parent gives a root canvas, another parent a nested one. The raycaster comes along
// because pointer queries find nothing on a root canvas without it.
GameObject* AddCanvas(World& world, std::string name, Transform* parent = nullptr) {
  GameObject* go = CreateUIObject(world, std::move(name), parent);
  go->AddComponent<Canvas>();
  go->AddComponent<GraphicRaycaster>();
  return go;
}

GameObject* AddRect(World& world, GameObject* parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* go = CreateUIObject(world, std::move(name), &parent->transform());
  // Place uses the anchor as the pivot too, so the position is the offset of that corner or
  // centre: {1, 1} with {-10, -10} puts the upper right corner 10 units in from the parent's. A
  // different pivot has to be set after this call.
  RectTransformOf(*go).Place(anchor, position, size);
  return go;
}

RectTransform& RT(GameObject* go) { return *go->GetComponent<RectTransform>(); }

// ---------------------------------------------------------------- re-parenting

/// A screen off the reference resolution (canvas units are not pixels), a root canvas holding the
/// element's present parent and everything a case moves it into, a second root canvas with another
/// reference size, and the moved element with a point-anchored and a stretched child.
struct ReparentScene {
  ReparentScene() {
    // With the 1080 x 1920 reference the first canvas draws a unit as 720 / 1080 = 0.667 pixels,
    // the second one, at 540 x 960, as 1.333. Both references have the shape of the screen, so
    // width and height agree on the factor. The uneven scales and off-centre pivots below make a
    // conversion that drops one of them show up in the numbers.
    world.screen().width = 720;
    world.screen().height = 1280;
    canvas = AddCanvas(world, "Canvas");
    other = AddCanvas(world, "Other");
    other->GetComponent<Canvas>()->referenceResolution = {540, 960};
    oldParent = AddRect(world, canvas, "old", {0.5f, 0.5f}, {-100, 200}, {500, 400});
    RT(oldParent).pivot = {0.3f, 0.7f};
    oldParent->transform().SetLocalScale(Vec3(1.25f, 0.8f, 1));
    moved = AddRect(world, oldParent, "moved", {0.2f, 0.8f}, {30, -40}, {120, 80});
    RT(moved).pivot = {0.25f, 0.75f};
    moved->transform().SetLocalScale(Vec3(1.1f, 0.9f, 1));
    dot = AddRect(world, moved, "dot", {1, 1}, {-10, -10}, {20, 20});
    dot->AddComponent<Image>();
    fill = CreateUIObject(world, "fill", &moved->transform());
    // Insets for left, bottom, right and top tie this child to the element's own size, while the
    // dot has a fixed size and follows its scale. Together they tell a changed size from a changed
    // scale that gives the same outline.
    RT(fill).Stretch(5, 6, 7, 8);
    fill->AddComponent<Image>();
  }
  World world;
  GameObject* canvas;
  GameObject* other;
  GameObject* oldParent;
  GameObject* moved;
  GameObject* dot;
  GameObject* fill;
};

TEST(UiReparent, WorldPositionStaysKeepsTheScreenRectanglesOfTheElementAndItsChildren) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax;  // the moved element's anchors for this case
    std::function<GameObject*(ReparentScene&)> newParent;
  };
  const std::vector<Case> cases = {
      {"point anchors into a parent of another size and pivot",
       {0.2f, 0.8f},
       {0.2f, 0.8f},
       [](ReparentScene& s) {
         GameObject* p = AddRect(s.world, s.canvas, "new", {1, 0}, {-200, 300}, {300, 600});
         RT(p).pivot = {1, 0};
         return p;
       }},
      {"stretched anchors into a parent of another size",
       {0.1f, 0.2f},
       {0.9f, 0.6f},
       [](ReparentScene& s) {
         // Anchors spanning 0.8 of the width cover 0.8 x 500 = 400 units in the old parent and 0.8
         // x 260 = 208 here, so sizeDelta.x has to grow by 192 to hold the width.
         return AddRect(s.world, s.canvas, "new", {0, 1}, {100, -150}, {260, 90});
       }},
      {"point anchors into a stretched parent",
       {0.2f, 0.8f},
       {0.2f, 0.8f},
       [](ReparentScene& s) {
         GameObject* p = CreateUIObject(s.world, "new", &s.canvas->transform());
         RT(p).Stretch(40, 60, 80, 100);
         return p;
       }},
      {"stretched anchors into a stretched parent",
       {0, 0},
       {1, 1},
       [](ReparentScene& s) {
         GameObject* p = CreateUIObject(s.world, "new", &s.canvas->transform());
         RT(p).SetAnchors({0.1f, 0.5f}, {0.7f, 0.9f});
         RT(p).SetOffsets({10, -20}, {-30, 40});
         return p;
       }},
      {"into a scaled parent",
       {0.2f, 0.8f},
       {0.6f, 0.8f},
       [](ReparentScene& s) {
         GameObject* p = AddRect(s.world, s.canvas, "new", {0.5f, 0.5f}, {150, -300}, {200, 200});
         // Across, the element's scale below the canvas was 1.25 x 1.1 = 1.375, so under 2.5 its
         // own must become 0.55; upwards it is 0.8 x 0.9 / 0.4 = 1.8. Adjusting the size instead
         // would keep the outline but resize the dot.
         p->transform().SetLocalScale(Vec3(2.5f, 0.4f, 1));
         return p;
       }},
      {"into a mirrored parent",
       {0.2f, 0.8f},
       {0.2f, 0.8f},
       [](ReparentScene& s) {
         GameObject* p = AddRect(s.world, s.canvas, "new", {0.5f, 0.5f}, {0, 0}, {200, 200});
         // The dot sits at the element's right edge and stays there only if the element's own
         // transform undoes the mirroring. The element's outline alone would not show a flip.
         p->transform().SetLocalScale(Vec3(-1, 1, 1));
         return p;
       }},
      {"into a parent of zero size",
       {0.3f, 0.3f},
       {0.7f, 0.5f},
       [](ReparentScene& s) {
         // Both anchors fall on one point here, so sizeDelta alone carries the element's size. A
         // conversion that divides by the parent's size breaks in this case.
         return AddRect(s.world, s.canvas, "new", {0.5f, 0.5f}, {-50, -50}, {0, 0});
       }},
      {"into a nested canvas",
       {0.2f, 0.8f},
       {0.2f, 0.8f},
       [](ReparentScene& s) {
         GameObject* nested = AddCanvas(s.world, "nested", &s.canvas->transform());
         RT(nested).Place({0, 0}, {80, 120}, {400, 300});
         // A nested canvas does not apply its reference size, so one of its units is 0.667 x 0.75
         // = 0.5 pixels.
         nested->transform().SetLocalScale(Vec3(0.75f, 0.75f, 1));
         return AddRect(s.world, nested, "new", {1, 1}, {-60, -40}, {150, 100});
       }},
      {"into another root canvas",
       {0.5f, 0.2f},
       {0.5f, 0.9f},
       [](ReparentScene& s) {
         // Across, a parent unit goes from 0.667 x 1.25 = 0.833 pixels to 1.333, so the element's
         // x scale of 1.1 has to drop to 0.6875.
         return AddRect(s.world, s.other, "new", {0, 0.5f}, {120, 30}, {300, 300});
       }},
      {"onto a root canvas itself", {0.2f, 0.8f}, {0.2f, 0.8f}, [](ReparentScene& s) { return s.other; }},
      {"through a plain object (no rectangle) to its framed ancestor",
       {0.2f, 0.8f},
       {0.2f, 0.8f},
       [](ReparentScene& s) {
         GameObject* framed = AddRect(s.world, s.canvas, "framed", {0.5f, 1}, {0, -300}, {400, 200});
         // Transform parent and layout frame differ here: the element hangs under this object, but
         // its rectangle is solved against `framed`. Compensating for the scale of 3 would leave
         // the element at a third of its size.
         GameObject* plain = s.world.CreateObject("plain", &framed->transform());
         plain->transform().SetLocalScale(Vec3(3, 3, 1));  // ignored by layout
         return plain;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, because the added parent and the rewritten values would otherwise
    // carry over into the next one.
    ReparentScene s;
    RectTransform& rt = RT(s.moved);
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    GameObject* target = c.newParent(s);
    const Rect element = rt.ScreenRect();
    const Vec2 pivot = rt.ScreenPosition();
    const Rect dot = RT(s.dot).ScreenRect();
    const Rect fill = RT(s.fill).ScreenRect();
    const Vec2 oldParentPlace = RT(s.oldParent).anchoredPosition;

    s.moved->transform().SetParent(&target->transform(), true);

    ASSERT_EQ(s.moved->transform().parent(), &target->transform());
    ExpectRect(rt.ScreenRect(), element);
    ExpectNear(rt.ScreenPosition(), pivot);
    ExpectRect(RT(s.dot).ScreenRect(), dot);
    ExpectRect(RT(s.fill).ScreenRect(), fill);
    // Compared exactly: the move may rewrite position, size and scale, but anchors and pivot have
    // to come through unchanged. The former parent must not shift either.
    EXPECT_EQ(rt.anchorMin, c.anchorMin);
    EXPECT_EQ(rt.anchorMax, c.anchorMax);
    EXPECT_EQ(rt.pivot, Vec2(0.25f, 0.75f));
    EXPECT_EQ(RT(s.oldParent).anchoredPosition, oldParentPlace);

    // Back where it came from: the screen place is still the same.
    s.moved->transform().SetParent(&s.oldParent->transform(), true);
    // Checked against the baseline from before the first move, so errors of the two conversions
    // cannot hide by being measured one at a time.
    ExpectRect(rt.ScreenRect(), element);
    ExpectRect(RT(s.dot).ScreenRect(), dot);
  }
}

TEST(UiReparent, RotatedFramesKeepThePivotAndTheCornersOnScreen) {
  ReparentScene s;
  // The parents' scales are uniform in this test. A turn between unevenly scaled frames would
  // shear the element, and no local rotation and scale could reproduce that.
  s.oldParent->transform().SetLocalScale(Vec3(1.5f, 1.5f, 1));
  s.oldParent->transform().SetLocalEulerAngles(Vec3(0, 0, 30));
  s.moved->transform().SetLocalEulerAngles(Vec3(0, 0, 10));
  GameObject* turned = AddRect(s.world, s.canvas, "turned", {0.5f, 0.5f}, {100, 100}, {300, 300});
  turned->transform().SetLocalEulerAngles(Vec3(0, 0, -45));
  turned->transform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
  RectTransform& rt = RT(s.moved);
  // ScreenRect is an upright rectangle and cannot show a turn, so three corners are tracked: lower
  // left, upper right and upper left. They fix the fourth.
  auto corners = [&] {
    const Rect r = rt.rect();
    return std::vector<Vec2>{rt.LocalToScreenPoint({r.x, r.y}), rt.LocalToScreenPoint({r.x + r.width, r.y + r.height}),
                             rt.LocalToScreenPoint({r.x, r.y + r.height})};
  };
  // Ending at oldParent lets the closing checks expect the starting values. The element's turn on
  // screen is 30 + 10 = 40 degrees, so its own angle is 85 under `turned`, 40 on the canvas and 10
  // at the end; its x scale goes 3.3, 1.65, 1.1.
  for (GameObject* target : {turned, s.canvas, s.oldParent}) {
    SCOPED_TRACE(target->name());
    const std::vector<Vec2> before = corners();
    const Vec2 dot = RT(s.dot).ScreenPosition();
    s.moved->transform().SetParent(&target->transform(), true);
    const std::vector<Vec2> after = corners();
    for (size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i], 5e-3f);
    ExpectNear(RT(s.dot).ScreenPosition(), dot, 5e-3f);
  }
  // Uniform scales all the way: the rotation took the whole difference of turn.
  EXPECT_NEAR(s.moved->transform().localScale().x, 1.1f, 1e-5f);
  EXPECT_NEAR(s.moved->transform().localEulerAngles().z, 10.0f, 1e-3f);
}

TEST(UiReparent, LocalValuesStayWithoutWorldPositionStaysOrWithoutACanvas) {
  ReparentScene s;
  RectTransform& rt = RT(s.moved);
  GameObject* target = AddRect(s.world, s.canvas, "new", {1, 0}, {-200, 300}, {300, 600});
  target->transform().SetLocalScale(Vec3(2, 2, 1));
  const Vec2 position = rt.anchoredPosition, sizeDelta = rt.sizeDelta;
  const Vec3 scale = s.moved->transform().localScale();
  const Rect before = rt.ScreenRect();

  // The same numbers are now solved in a 300 x 600 parent scaled by 2, so the screen rectangle has
  // to change.
  s.moved->transform().SetParent(&target->transform(), false);
  EXPECT_EQ(rt.anchoredPosition, position);
  EXPECT_EQ(rt.sizeDelta, sizeDelta);
  EXPECT_EQ(s.moved->transform().localScale(), scale);
  EXPECT_NE(rt.ScreenRect(), before) << "it moved with its values";

  // Out of every canvas (the screen becomes the frame) and back in: the values are kept both ways.
  s.moved->transform().SetParent(nullptr, true);
  // Passing true makes no difference while one side of the move has no canvas, as that side offers
  // no canvas scale to convert with.
  EXPECT_EQ(rt.anchoredPosition, position);
  EXPECT_EQ(rt.sizeDelta, sizeDelta);
  s.moved->transform().SetParent(&target->transform(), true);
  EXPECT_EQ(rt.anchoredPosition, position);
  EXPECT_EQ(rt.sizeDelta, sizeDelta);
}

TEST(UiReparent, CollapsedFramesKeepTheValuesAndNeverGiveNan) {
  // Log records outlive a single test, so earlier ones have to go before the closing loop can
  // demand that nothing reached Warning.
  Log::ClearRecords();
  ReparentScene s;
  RectTransform& rt = RT(s.moved);
  GameObject* flat = AddRect(s.world, s.canvas, "flat", {0.5f, 0.5f}, {0, 0}, {300, 300});
  flat->transform().SetLocalScale(Vec3(0, 1, 1));
  const Vec2 position = rt.anchoredPosition, sizeDelta = rt.sizeDelta;
  const Vec3 scale = s.moved->transform().localScale();

  // No local scale can undo a parent scale of 0, since finding it would mean dividing by 0, so the
  // values stay as in a move with false. The equality checks also catch a NaN, which is unequal
  // even to itself.
  s.moved->transform().SetParent(&flat->transform(), true);  // into a zero-scale parent
  EXPECT_EQ(rt.anchoredPosition, position);
  EXPECT_EQ(rt.sizeDelta, sizeDelta);
  EXPECT_EQ(s.moved->transform().localScale(), scale);
  // The same problem from the old side: the collapsed parent left the element no width on screen
  // that could be restored.
  s.moved->transform().SetParent(&s.canvas->transform(), true);  // and out of it
  EXPECT_EQ(rt.anchoredPosition, position);
  EXPECT_EQ(rt.sizeDelta, sizeDelta);
  EXPECT_EQ(s.moved->transform().localScale(), scale);

  // An element shrunk to nothing is not degenerate as a frame: its pivot stays put.
  s.moved->transform().SetLocalScale(Vec3(0, 0, 1));
  // Here both parents can be inverted and only the element's own scale is 0, so its place converts
  // as usual and its scale stays 0 / 1.25 = 0.
  const Vec2 pivot = rt.ScreenPosition();
  s.moved->transform().SetParent(&s.oldParent->transform(), true);
  ExpectNear(rt.ScreenPosition(), pivot);
  EXPECT_EQ(s.moved->transform().localScale(), Vec3(0, 0, 1));

  for (const LogRecord& record : Log::Records()) EXPECT_LT(record.level, LogLevel::Warning) << record.text;
}

TEST(UiReparent, ARootCanvasMovedIntoAnotherKeepsCoveringTheScreen) {
  ReparentScene s;
  // The panel's upper left corner lies 50 x 1.333 = 66.7 pixels from the left and 80 below the top
  // of the screen. After the move that factor has to come from the canvas's local scale, 1.6 by
  // 2.5, since a unit of the new parent is 0.833 by 0.533 pixels.
  GameObject* panel = AddRect(s.world, s.other, "panel", {0, 1}, {50, -60}, {100, 120});
  panel->AddComponent<Image>();
  const Rect screen = RT(s.other).ScreenRect();
  const Rect panelRect = RT(panel).ScreenRect();
  s.other->transform().SetParent(&s.oldParent->transform(), true);
  ASSERT_FALSE(s.other->GetComponent<Canvas>()->isRootCanvas());
  ExpectRect(RT(s.other).ScreenRect(), screen);
  ExpectRect(screen, {0, 0, 720, 1280});
  // Its own units keep their size on screen although its reference size no longer counts, so what
  // it holds stays in place.
  ExpectRect(RT(panel).ScreenRect(), panelRect);
}

// ---------------------------------------------------------------- rectangular masks

struct MaskScene {
  MaskScene() {
    world.input().SetDevice(&pointer);
    canvas = AddCanvas(world, "Canvas");
    window = AddRect(world, canvas, "window", {0.5f, 0.5f}, {0, 0}, {400, 400});
    window->AddComponent<Image>();
    mask = window->AddComponent<RectMask>();
    // The symbol hangs two levels below the mask, so its clip has to be found past this holder,
    // whose own 1 x 1 size must not limit anything.
    strip = AddRect(world, window, "strip", {0.5f, 0.5f}, {0, 0}, {1, 1});         // a holder between
    symbol = AddRect(world, strip, "symbol", {0.5f, 0.5f}, {250, 0}, {200, 200});  // half outside the window
    symbol->AddComponent<Image>();
    button = symbol->AddComponent<Button>();
    // The handler keeps the address of this scene, so a MaskScene must not be copied or moved once
    // it is built.
    button->onClick.Subscribe([this] { ++clicks; });
    world.Step(kFrame);
  }
  void Tap(Vec2 at) {
    pointer.Press(at);
    world.Step(kFrame);
    pointer.Release(at);
    world.Step(kFrame);
  }
  World world;
  ScriptedPointer pointer;
  GameObject* canvas;
  GameObject* window;
  RectMask* mask;
  GameObject* strip;
  GameObject* symbol;
  Button* button;
  int clicks = 0;
};

// Screen = reference resolution: the window spans 340..740 x 760..1160; the symbol 690..890.
const Vec2 kInsideBoth(715, 960);
// The symbol can be hit in the 50 pixels it shares with the window, x 690..740. The point above
// lies in them; this one is inside the symbol but past the window's edge.
const Vec2 kOutsideTheWindow(800, 960);

TEST(UiRectMask, ClipsDescendantsNotItselfInDrawingAndPointerHits) {
  MaskScene s;
  // No value means that nothing clips the object, which is different from an empty rectangle. An
  // object's own mask does not count for itself.
  const std::optional<Rect> clip = ClipRect(*s.symbol);
  ASSERT_TRUE(clip.has_value());
  ExpectRect(*clip, {340, 760, 400, 400});
  EXPECT_FALSE(ClipRect(*s.window).has_value()) << "the mask's own graphic is not clipped";

  // ContainsScreenPoint tests the bare rectangle and ignores masks, RaycastAll applies them. The
  // pair proves that the empty result comes from the mask and not from a badly chosen point.
  EXPECT_TRUE(RT(s.symbol).ContainsScreenPoint(kOutsideTheWindow));
  EXPECT_TRUE(EventSystem::Of(s.world).RaycastAll(kOutsideTheWindow).empty());
  s.Tap(kOutsideTheWindow);
  EXPECT_EQ(s.clicks, 0) << "the hidden part of a clipped button is not there for the pointer";
  s.Tap(kInsideBoth);
  EXPECT_EQ(s.clicks, 1);

  s.mask->SetEnabled(false);
  EXPECT_FALSE(ClipRect(*s.symbol).has_value());
  s.Tap(kOutsideTheWindow);
  EXPECT_EQ(s.clicks, 2) << "a disabled mask clips nothing";
}

TEST(UiRectMask, NestedMasksAndScrollViewportsIntersect) {
  MaskScene s;
  // An inner mask over the right half of the window and beyond.
  s.strip->AddComponent<RectMask>();
  // The centre is 540 + 200 = 740 by 960 + 50 = 1010. Cut with the window this leaves x 590..740
  // and the strip's full height, hence 150 x 200.
  RT(s.strip).Place({0.5f, 0.5f}, {200, 50}, {300, 200});  // 590..890 x 910..1110
  const std::optional<Rect> both = ClipRect(*s.symbol);
  ASSERT_TRUE(both.has_value());
  ExpectRect(*both, {590, 910, 150, 200});

  // Under a scroll view whose viewport is the canvas-wide band 0..1080 x 1000..1200 as well.
  GameObject* view = AddRect(s.world, s.canvas, "view", {0.5f, 0.5f}, {0, 140}, {1080, 200});
  ScrollRect* scroll = view->AddComponent<ScrollRect>();
  scroll->content = &RT(s.window);
  // Keeping the screen place leaves both masks where they were, so the band only raises the lower
  // edge from 910 to 1000 and the height becomes 1110 - 1000 = 110.
  s.window->transform().SetParent(&view->transform(), true);
  const std::optional<Rect> all = ClipRect(*s.symbol);
  ASSERT_TRUE(all.has_value());
  ExpectRect(*all, {590, 1000, 150, 110});

  // Masks that do not meet leave nothing to draw or hit.
  RT(s.strip).Place({0.5f, 0.5f}, {600, 0}, {100, 100});
  const std::optional<Rect> none = ClipRect(*s.symbol);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->width * none->height, 0.0f);
}

// ---------------------------------------------------------------- the pointer's cached order

// Runs code in the middle of a frame, as game code does.
class During : public Component {
 public:
  std::function<void()> action;

 protected:
  void Update() override {
    if (action) action();
  }
};

TEST(UiReparent, PointerTestsSeeAReparentOrAReorderInTheSameFrame) {
  World world;
  ScriptedPointer pointer;
  world.input().SetDevice(&pointer);
  During* hook = world.CreateObject("hook")->AddComponent<During>();
  GameObject* canvas = AddCanvas(world, "Canvas");
  GameObject* left = AddRect(world, canvas, "left", {0.5f, 0.5f}, {-300, 0}, {300, 300});
  GameObject* right = AddRect(world, canvas, "right", {0.5f, 0.5f}, {300, 0}, {300, 300});
  GameObject* button = AddRect(world, left, "button", {0.5f, 0.5f}, {0, 0}, {100, 100});
  button->AddComponent<Image>();
  GameObject* cover = AddRect(world, right, "cover", {0.5f, 0.5f}, {0, 0}, {100, 100});
  Image* coverImage = cover->AddComponent<Image>();
  world.Step(kFrame);
  EventSystem& events = EventSystem::Of(world);
  const Vec2 leftSpot(240, 960), rightSpot(840, 960);

  // The lambda uses the test's locals by reference. A failed ASSERT inside it leaves only the
  // lambda, and the test goes on after Step.
  hook->action = [&] {
    ASSERT_EQ(events.RaycastAll(leftSpot).size(), 1u);  // builds this frame's order
    // Values kept: the button lands on the right panel, under the cover (an earlier sibling).
    button->transform().SetParent(&right->transform(), false);
    button->transform().SetAsFirstSibling();
    EXPECT_TRUE(events.RaycastAll(leftSpot).empty());
    std::vector<Graphic*> hits = events.RaycastAll(rightSpot);
    ASSERT_EQ(hits.size(), 2u) << "hit where it is now, in the same frame";
    EXPECT_EQ(hits[0], coverImage);
    // Brought to the front: now the top-most hit.
    button->transform().SetAsLastSibling();
    hits = events.RaycastAll(rightSpot);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], button->GetComponent<Image>());
    // Comparing the whole order also catches a stale entry that the two probed spots would not
    // reveal.
    EXPECT_EQ(events.DrawOrder(), GraphicsInDrawOrder(world));
  };
  world.Step(kFrame);
  // The button now hangs under `right`, so a second run of the action would fail at its first
  // assertion.
  hook->action = nullptr;

  // With nothing moved, queries after the first of a phase reuse its order.
  world.Step(kFrame);
  (void)events.IsPointerOverUI();
  // The query above may have had to build the order after the step, so the count is read after it;
  // the next query must leave it unchanged.
  const uint64_t builds = events.drawOrderBuilds();
  (void)events.IsPointerOverUI();
  EXPECT_EQ(events.drawOrderBuilds(), builds);
}

}  // namespace
}  // namespace engine::ui
