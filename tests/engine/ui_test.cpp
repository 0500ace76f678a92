// Interface widgets: canvas scaling, rectangle layout, images, pointer dispatch, sliders, scroll
// views, layout groups and canvas groups.
#include "engine/ui.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// Drives the interface widgets through a World: the tests build canvases and widgets in code, set
// their fields and check rectangles, pointer hits, events and values. UiTest holds the world and
// the scripted pointer that feeds it; presses and releases reach the widgets when the world is
// stepped, so Step comes before the check. Layout, clip, alpha and text queries are answered
// without a frame. Table tests reuse one object and rewrite the fields under test, or build a
// CanvasWorld per case. Two derived fixtures add a scroll view and a layout group whose fixed
// coordinates the expected numbers rest on.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kTolerance = 1e-3f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.width, expected.width, kTolerance);
  EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

// Feeds the failure trace, so that a mismatch prints the whole rectangle and not just the field
// that was off.
std::string Describe(const Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

/// A world with a pointer and a helper to build canvases and widgets.
class UiTest : public testing::Test {
 protected:
  // The world keeps the address of the fixture's pointer, and the tests script that same object
  // between steps.
  UiTest() { world.input().SetDevice(&pointer); }

  void SetScreen(int width, int height) {
    world.screen().width = width;
    world.screen().height = height;
  }

  // Without the raycaster the widgets on this canvas would still be laid out, but the pointer
  // would not find them.
  GameObject* AddCanvas(int sortingOrder = 0) {
    GameObject* go = CreateUIObject(world, "Canvas");
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    go->AddComponent<GraphicRaycaster>();
    return go;
  }

  /// A child centred at position (parent units) with an image as its hit area.
  GameObject* AddPanel(GameObject* parent, std::string name, Vec2 position, Vec2 size) {
    GameObject* go = CreateUIObject(world, std::move(name), &parent->transform());
    // Place takes the anchor as the pivot too. With the centre for both, the position is the
    // distance between the two centres, and on an unscaled canvas a panel at {400, 0} is centred
    // on screen x 540 + 400 = 940.
    RectTransformOf(*go).Place({0.5f, 0.5f}, position, size);
    go->AddComponent<Image>();
    return go;
  }

  template <class W>
  W* AddWidget(GameObject* parent, Vec2 position, Vec2 size) {
    // The widget goes on the same object as the panel's image, which gives the pointer something
    // to hit; the widget then handles what the image catches.
    return AddPanel(parent, "widget", position, size)->AddComponent<W>();
  }

  // The press gets a frame of its own, then the move and the release share the next one. Widgets
  // therefore see the pointer arrive at its new place and let go within a single step.
  void Tap(Vec2 down, Vec2 up) {
    pointer.Press(down);
    world.Step(kFrame);
    pointer.Move(up);
    pointer.Release(up);
    world.Step(kFrame);
  }

  EventSystem& events() { return EventSystem::Of(world); }

  World world;
  ScriptedPointer pointer;
};

/// A fresh world with a pointer and one canvas with its raycaster, for table cases that each need their own.
struct CanvasWorld {
  CanvasWorld() {
    world.input().SetDevice(&pointer);
    canvas = CreateUIObject(world, "Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
  }
  World world;
  ScriptedPointer pointer;
  GameObject* canvas = nullptr;
};

// The default screen is the reference resolution, so canvas units are pixels and the canvas
// origin is the screen centre.
const Vec2 kCentre(540, 960);

// ---------------------------------------------------------------- canvas

TEST_F(UiTest, UiCanvasScaleFactorMatchesWidthAndHeightHalfway) {
  // At a match of 0.5 the factor is the geometric mean of the two ratios. For 1080 x 2400 these
  // are 1 and 1.25, which gives 1.118, where a plain average would give 1.125. At 0 the width
  // ratio counts alone, at 1 the height ratio.
  struct Case {
    int width, height;
    float match;
    float scale;
  };
  const std::vector<Case> cases = {
      {1080, 1920, 0.5f, 1.0f},
      {540, 960, 0.5f, 0.5f},
      {1080, 2400, 0.5f, std::sqrt(1.25f)},
      {2160, 1920, 0.5f, std::sqrt(2.0f)},
      {1080, 2400, 0.0f, 1.0f},   // width only
      {1080, 2400, 1.0f, 1.25f},  // height only
      {0, 0, 0.5f, 1.0f},         // a screen with no area leaves the canvas unscaled
  };
  GameObject* go = AddCanvas();
  Canvas* canvas = go->GetComponent<Canvas>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
    SetScreen(c.width, c.height);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
    EXPECT_NEAR(Canvas::ScaleFactorFor({float(c.width), float(c.height)}, {1080, 1920}, c.match), c.scale, 1e-5f);
    // A screen without area has no rectangle to cover, so that case checks the factor alone.
    // Elsewhere the canvas changes its size in units to fit: at 1080 x 2400 and a match of 0.5 it
    // is about 966 x 2147 units, which times 1.118 is the screen again.
    if (c.width > 0) {
      // The root rectangle covers the screen: canvas units x scale = pixels.
      ExpectRect(go->GetComponent<RectTransform>()->ScreenRect(), {0, 0, float(c.width), float(c.height)});
      EXPECT_NEAR(canvas->rootRect().width * c.scale, float(c.width), kTolerance);
      EXPECT_NEAR(canvas->rootRect().height * c.scale, float(c.height), kTolerance);
    }
  }
}

// ---------------------------------------------------------------- rectangles

TEST_F(UiTest, UiRectScreenRectFollowsAnchorsPivotAndSize) {
  // Size is the part of the parent between the anchors plus sizeDelta, and anchoredPosition moves
  // the pivot. For "stretch both" this gives 1080 - 400 = 680 by 1920 - 600 = 1320 units, centred
  // at (-100, -100), so the left edge is at -440, which is 270 - 220 = 50 on screen. For
  // "upper-left corner" the top edge is at 960 - 40 = 920 units, or 940 pixels, and the lower one
  // 50 pixels below it.
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect screen;
  };
  // Screen 540 x 960: scale 0.5, canvas centre at (270, 480), canvas spans -540..540 x -960..960.
  const std::vector<Case> cases = {
      {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455, 100, 50}},
      {"upper-left corner", {0, 1}, {0, 1}, {0, 1}, {20, -40}, {200, 100}, {10, 890, 100, 50}},
      {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {100, 0}, {200, 100}, {220, 480, 100, 50}},
      // stretched with insets left 100, bottom 200, right 300, top 400
      {"stretch both", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {-400, -600}, {50, 100, 340, 660}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 300}, {25, 25, 490, 150}},
  };
  SetScreen(540, 960);
  GameObject* canvas = AddCanvas();
  GameObject* go = CreateUIObject(world, "r", &canvas->transform());
  RectTransform& rt = *go->GetComponent<RectTransform>();
  for (const Case& c : cases) {
    // One RectTransform serves the whole table, so each case has to write the five layout fields;
    // one left out would keep the value of the case before.
    SCOPED_TRACE(c.name);
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    const Rect screen = rt.ScreenRect();
    SCOPED_TRACE(Describe(screen));
    ExpectRect(screen, c.screen);
    // The pivot lies at its fraction of the rectangle.
    const Vec2 pivot = rt.ScreenPosition();
    EXPECT_NEAR(pivot.x, c.screen.x + c.screen.width * c.pivot.x, kTolerance);
    EXPECT_NEAR(pivot.y, c.screen.y + c.screen.height * c.pivot.y, kTolerance);
    // size() is in canvas units and unaffected by the screen, so at a scale of 0.5 it is twice the
    // width in pixels.
    EXPECT_NEAR(rt.size().x, c.screen.width * 2, kTolerance);
  }
}

TEST_F(UiTest, UiRectNestsThroughScaledParentsAndSkipsPlainObjects) {
  SetScreen(540, 960);
  GameObject* canvas = AddCanvas();
  GameObject* panel = CreateUIObject(world, "panel", &canvas->transform());
  RectTransformOf(*panel).Place({0.5f, 0.5f}, {100, 0}, {400, 400});
  panel->transform().SetLocalScale({2, 2, 1});
  GameObject* corner = CreateUIObject(world, "corner", &panel->transform());
  // The anchor {1, 1} also becomes the pivot, so the corner lies inside the panel with its upper
  // right corner on the panel's. With a centred pivot it would stick out by half.
  RectTransformOf(*corner).Place({1, 1}, {0, 0}, {50, 50});
  // Inside the panel the corner spans 150..200 on both axes; doubled and moved by (100, 0) that is
  // 400..500 x 300..400 canvas units, halved on screen around (270, 480).
  ExpectRect(corner->GetComponent<RectTransform>()->ScreenRect(), {470, 630, 50, 50});

  // An object without a RectTransform in between: the canvas is the frame.
  GameObject* plain = world.CreateObject("plain", &canvas->transform());
  // The plain object offers no rectangle to stretch over, so the layout looks further up. Were it
  // taken as an empty frame, the inner rectangle would have no size.
  GameObject* inner = CreateUIObject(world, "inner", &plain->transform());
  RectTransformOf(*inner).Stretch();
  ExpectRect(inner->GetComponent<RectTransform>()->ScreenRect(), {0, 0, 540, 960});
}

TEST_F(UiTest, UiRectHitTestHonoursRotationAboutZ) {
  GameObject* canvas = AddCanvas();
  RectTransform& rt = *CreateUIObject(world, "bar", &canvas->transform())->GetComponent<RectTransform>();
  rt.Place({0.5f, 0.5f}, {0, 0}, {200, 100});
  // The bar reaches 100 units sideways and 50 up and down, so 80 is inside on one axis and outside
  // on the other. A quarter turn swaps the two answers, and the upright ScreenRect becomes 100
  // wide and 200 high.
  EXPECT_TRUE(rt.ContainsScreenPoint(kCentre + Vec2(80, 0)));
  EXPECT_FALSE(rt.ContainsScreenPoint(kCentre + Vec2(0, 80)));

  rt.transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_FALSE(rt.ContainsScreenPoint(kCentre + Vec2(80, 0)));
  EXPECT_TRUE(rt.ContainsScreenPoint(kCentre + Vec2(0, 80)));
  ExpectRect(rt.ScreenRect(), {kCentre.x - 50, kCentre.y - 100, 100, 200});

  rt.transform().SetLocalScale({0, 1, 1});  // collapsed: nothing is inside
  // Asked at the pivot itself, the one point that still maps onto the collapsed bar. A zero scale
  // has no inverse to take the point back into the rectangle, so the answer has to be no.
  EXPECT_FALSE(rt.ContainsScreenPoint(kCentre));
}

TEST_F(UiTest, UiRectSettersKeepAnchorsAndPivotPosition) {
  GameObject* canvas = AddCanvas();
  RectTransform& rt = *CreateUIObject(world, "r", &canvas->transform())->GetComponent<RectTransform>();
  rt.SetAnchors({0, 0}, {0.5f, 1});  // half the canvas wide, full height
  rt.pivot = {0, 0};
  rt.anchoredPosition = {10, 20};
  // The anchors alone span 540 x 1920 units, so a size of 300 x 200 needs a sizeDelta of -240 by
  // -1720. SetSize has to work this out from the parent and leave the anchors alone; storing the
  // size as sizeDelta would give 840 x 2120.
  rt.SetSize({300, 200});
  EXPECT_NEAR(rt.size().x, 300, kTolerance);
  EXPECT_NEAR(rt.size().y, 200, kTolerance);
  ExpectRect(rt.ScreenRect(), {10, 20, 300, 200});
  EXPECT_EQ(rt.anchorMax, Vec2(0.5f, 1));

  // The arguments are insets for left, bottom, right and top. They are positive inwards, while
  // offsetMax is measured from the upper right anchor, which is why the last two come back
  // negative.
  rt.Stretch(5, 6, 7, 8);
  ExpectRect(rt.ScreenRect(), {5, 6, 1080 - 12, 1920 - 14});
  EXPECT_EQ(rt.offsetMin(), Vec2(5, 6));
  EXPECT_EQ(rt.offsetMax(), Vec2(-7, -8));
}

// ---------------------------------------------------------------- images and text

TEST_F(UiTest, UiImageFillAmountIsClampedOnSet) {
  struct Case {
    float in, out;
  };
  // The results are compared exactly, so clamping must return the bounds themselves and pass 0.25
  // through untouched. NaN needs care because its ordered comparisons are false, and a plain min
  // and max may let it through or pick either bound; here it has to become 0.
  const std::vector<Case> cases = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {3, 1}, {kNaN, 0}};
  Image* image = AddPanel(AddCanvas(), "fill", {0, 0}, {200, 100})->GetComponent<Image>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    image->SetFillAmount(c.in);
    EXPECT_EQ(image->fillAmount(), c.out);
  }
}

TEST_F(UiTest, UiImageFilledRectShrinksFromTheOrigin) {
  struct Case {
    Image::FillMethod method;
    int origin;
    Rect filled;
  };
  // The rectangle is in local units around the centre pivot, -100..100 by -50..50. A quarter of
  // the width is 50 and a quarter of the height 25; the edge named by the origin stays and the
  // opposite one moves in, so filling from the right starts at 100 - 50 = 50.
  const std::vector<Case> cases = {
      {Image::FillMethod::Horizontal, Image::kOriginLeft, {-100, -50, 50, 100}},
      {Image::FillMethod::Horizontal, Image::kOriginRight, {50, -50, 50, 100}},
      {Image::FillMethod::Vertical, Image::kOriginBottom, {-100, -50, 200, 25}},
      {Image::FillMethod::Vertical, Image::kOriginTop, {-100, 25, 200, 25}},
      {Image::FillMethod::Radial360, Image::kRadialTop, {-100, -50, 200, 100}},  // the renderer cuts the wedge
  };
  Image* image = AddPanel(AddCanvas(), "fill", {0, 0}, {200, 100})->GetComponent<Image>();
  image->type = Image::Type::Filled;
  image->SetFillAmount(0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin);
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    ExpectRect(image->FilledRect(), c.filled);
  }
  // The fill amount is still 0.25 at this point. Only the Filled type may look at it, so a simple
  // image covers its whole rectangle.
  image->type = Image::Type::Simple;
  ExpectRect(image->FilledRect(), {-100, -50, 200, 100});
}

TEST_F(UiTest, UiImageNativeSizeAndPreservedAspectComeFromTheSprite) {
  auto sprite = std::make_shared<Sprite>();
  sprite->rect = {16, 0, 64, 32};
  GameObject* go = AddPanel(AddCanvas(), "icon", {0, 0}, {10, 10});
  RectTransform& rt = *go->GetComponent<RectTransform>();
  rt.SetAnchors({0, 0}, {1, 0});  // stretched along the bottom: the anchors must survive
  Image* image = go->GetComponent<Image>();
  // Width is left out of this check because the anchors above stretch it with the canvas; the
  // height does not depend on them and has to stay at 10.
  image->SetNativeSize();  // no sprite yet: nothing changes
  EXPECT_NEAR(rt.size().y, 10, kTolerance);

  image->sprite = sprite;
  image->SetNativeSize();
  EXPECT_NEAR(rt.size().x, 64, kTolerance);
  EXPECT_NEAR(rt.size().y, 32, kTolerance);
  EXPECT_EQ(rt.anchorMax, Vec2(1, 0));

  // A 2:1 sprite in a 200 x 200 square is limited by the width, so it is drawn 100 high and 100
  // units of height are left over. The pivot shares them out: half below at 0.5, none at 0, where
  // the image rests on the lower edge. The local rectangle starts at the pivot, so that edge is y
  // 0.
  rt.SetSize({200, 200});
  image->preserveAspect = true;
  ExpectRect(image->DrawRect(), {-100, -50, 200, 100});  // 2:1 sprite centred in a square
  rt.pivot = {0.5f, 0};
  ExpectRect(image->DrawRect(), {-100, 0, 200, 100});  // aligned by the pivot
}

TEST(UiSprite, TextureReadsBackAsTheTextureItWasGiven) {
  const std::shared_ptr<Texture> texture = textures::Solid(8, 4, Color::White());
  Sprite typed, erased;
  typed.texture = texture;
  // Converting to TextureBase before dropping the type makes the void pointer hold the address of
  // that base part, which for a derived class need not be the address of the whole object. Both
  // ways of assigning have to read back as the same pointer.
  erased.texture = std::static_pointer_cast<const void>(std::shared_ptr<const TextureBase>(texture));
  EXPECT_EQ(typed.texture.get(), texture.get());
  EXPECT_EQ(erased.texture.get(), texture.get());
  EXPECT_EQ(typed.texture->width(), 8);
  EXPECT_FALSE(Sprite().texture);
}

TEST(UiRichText, TagsAreStrippedForMeasurementAndUnknownOnesKept) {
  struct Case {
    const char* in;
    const char* plain;
  };
  // A tag is removed only when it is understood as a whole. A bad colour value keeps its opening
  // tag and the closing tag that belonged to it, and a closing tag with nothing open stays as
  // text. In the last case "<size=" is plain text, but the "<b>" inside it is still found and
  // stripped, closed or not.
  const std::vector<Case> cases = {
      {"<b>Hi</b> <color=#ff0000>red</color> <size=40>big</size>", "Hi red big"},
      {"<color=yellow><i>x</i></color>", "x"},
      {"a < b > c", "a < b > c"},
      {"<u>under</u>", "<u>under</u>"},
      {"</b>stray", "</b>stray"},
      {"<color=#zz0000>bad</color>", "<color=#zz0000>bad</color>"},
      {"<size=<b>x", "<size=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripRichText(c.in), c.plain);
  }
}

TEST(UiRichText, RunsCarryColourSizeAndWeight) {
  // The last two arguments are the colour and size of text outside tags. A closing tag returns to
  // what held before it, so "c" is white and not bold again, with its size from its own tag. The
  // alpha of the second run is the byte 80 in hexadecimal, 128 of 255.
  const std::vector<TextRun> runs =
      ParseRichText("a<color=#00ff0080><b>b</b></color><size=30>c</size>", Color::White(), 12);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (TextRun{"a", Color::White(), 12, false, false}));
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_NEAR(runs[1].color.g, 1.0f, 1e-6f);
  EXPECT_NEAR(runs[1].color.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(runs[2], (TextRun{"c", Color::White(), 30, false, false}));
}

TEST_F(UiTest, UiTextPlainTextDependsOnTheRichFlag) {
  Text* text = AddPanel(AddCanvas(), "label", {0, 0}, {100, 40})->AddComponent<Text>();
  text->text = "<b>5</b> pts";
  EXPECT_EQ(text->PlainText(), "5 pts");
  // The flag is read when the text is asked for and not when it is assigned, so switching it needs
  // no new assignment.
  text->richText = false;
  EXPECT_EQ(text->PlainText(), "<b>5</b> pts");
}

// ---------------------------------------------------------------- buttons and pointer dispatch

TEST(UiButton, ClicksOnlyWhenPressedAndReleasedOverItWhileInteractable) {
  struct Case {
    const char* name;
    Vec2 down, up;
    bool sameFrame = false;
    bool interactable = true;
    bool groupInteractable = true;
    bool groupBlocks = true;
    bool raycasterOn = true;
    int clicks, downs, ups;
  };
  const Vec2 over = kCentre + Vec2(10, 5);
  const Vec2 elsewhere(100, 100);
  // The button that took the press gets the matching release wherever the pointer is, so "released
  // elsewhere" counts an up but no click. A release over a button that was not pressed counts
  // nothing, not even an up. The remaining rows block the press itself, by the button, its group
  // or the raycaster, so their three counters stay at 0.
  const std::vector<Case> cases = {
      {.name = "press and release over", .down = kCentre, .up = over, .clicks = 1, .downs = 1, .ups = 1},
      {.name = "tap inside one frame",
       .down = kCentre,
       .up = kCentre,
       .sameFrame = true,
       .clicks = 1,
       .downs = 1,
       .ups = 1},
      {.name = "released elsewhere", .down = kCentre, .up = elsewhere, .clicks = 0, .downs = 1, .ups = 1},
      {.name = "pressed elsewhere", .down = elsewhere, .up = kCentre, .clicks = 0, .downs = 0, .ups = 0},
      {.name = "not interactable",
       .down = kCentre,
       .up = over,
       .interactable = false,
       .clicks = 0,
       .downs = 0,
       .ups = 0},
      {.name = "group not interactable",
       .down = kCentre,
       .up = over,
       .groupInteractable = false,
       .clicks = 0,
       .downs = 0,
       .ups = 0},
      {.name = "group lets rays through",
       .down = kCentre,
       .up = over,
       .groupBlocks = false,
       .clicks = 0,
       .downs = 0,
       .ups = 0},
      {.name = "raycaster disabled",
       .down = kCentre,
       .up = over,
       .raycasterOn = false,
       .clicks = 0,
       .downs = 0,
       .ups = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasWorld scene;
    World& w = scene.world;
    ScriptedPointer& p = scene.pointer;
    GameObject* canvas = scene.canvas;
    canvas->GetComponent<GraphicRaycaster>()->SetEnabled(c.raycasterOn);
    GameObject* group = CreateUIObject(w, "group", &canvas->transform());
    RectTransformOf(*group).Stretch();
    // The group sits between canvas and button, so its two flags reach the button by inheritance:
    // one refuses interaction, the other takes the button out of the pointer's way.
    CanvasGroup* g = group->AddComponent<CanvasGroup>();
    g->interactable = c.groupInteractable;
    g->blocksRaycasts = c.groupBlocks;
    GameObject* go = CreateUIObject(w, "button", &group->transform());
    RectTransformOf(*go).Place({0.5f, 0.5f}, {0, 0}, {200, 100});
    go->AddComponent<Image>();
    Button* button = go->AddComponent<Button>();
    button->interactable = c.interactable;
    int clicks = 0, downs = 0, ups = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    button->onPointerDown.Subscribe([&] { ++downs; });
    button->onPointerUp.Subscribe([&] { ++ups; });

    p.Press(c.down);
    // In the one-frame case press and release are both scripted before the single Step below, and
    // neither may be lost. pressed() cannot be observed then, so only the slower cases check it
    // between the frames.
    if (!c.sameFrame) {
      w.Step(kFrame);
      EXPECT_EQ(button->pressed(), c.downs == 1);
      p.Move(c.up);
    }
    p.Release(c.up);
    w.Step(kFrame);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(downs, c.downs);
    EXPECT_EQ(ups, c.ups);
  }
}

TEST_F(UiTest, UiButtonTheTopMostHitTakesTheClick) {
  GameObject* high = AddCanvas(2);  // created first: sorting order beats creation order
  GameObject* low = AddCanvas(0);
  Button* under = AddWidget<Button>(low, {0, 0}, {300, 300});
  Button* later = AddWidget<Button>(low, {0, 0}, {200, 200});      // later sibling: on top of `under`
  Button* sorted = AddWidget<Button>(high, {200, 0}, {200, 200});  // higher sorting order, created later
  std::vector<std::string> log;
  under->onClick.Subscribe([&] { log.push_back("under"); });
  later->onClick.Subscribe([&] { log.push_back("later"); });
  sorted->onClick.Subscribe([&] { log.push_back("sorted"); });

  Tap(kCentre, kCentre);
  Tap(kCentre + Vec2(120, 0), kCentre + Vec2(120, 0));    // `later` and `sorted` overlap here
  // `under` reaches from -150 to 150 around the centre and `later` from -100 to 100, so -130 is in
  // the 50 units that `under` has to itself.
  Tap(kCentre + Vec2(-130, 0), kCentre + Vec2(-130, 0));  // only `under`
  EXPECT_EQ(log, (std::vector<std::string>{"later", "sorted", "under"}));

  // A raycast target without handlers on top swallows the pointer; without the flag it does not.
  Image* cover = AddPanel(high, "cover", {-130, 0}, {50, 50})->GetComponent<Image>();
  // The cover has no click handler, but its image on the higher canvas is hit first and the button
  // below gets nothing: this tap adds no entry. The next one, with the flag off, adds the fourth.
  Tap(kCentre + Vec2(-130, 0), kCentre + Vec2(-130, 0));
  cover->raycastTarget = false;
  Tap(kCentre + Vec2(-130, 0), kCentre + Vec2(-130, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"later", "sorted", "under", "under"}));
}

TEST_F(UiTest, UiRaycastAllListsHitsBySortingOrderThenHierarchy) {
  GameObject* front = AddCanvas(1);
  GameObject* back = AddCanvas(0);
  Image* a = AddPanel(front, "a", {0, 0}, {100, 100})->GetComponent<Image>();
  GameObject* b1 = AddPanel(back, "b1", {0, 0}, {100, 100});
  Image* b1child = AddPanel(b1, "b1child", {0, 0}, {100, 100})->GetComponent<Image>();
  Image* b2 = AddPanel(back, "b2", {0, 0}, {100, 100})->GetComponent<Image>();
  AddPanel(back, "away", {400, 0}, {100, 100});
  // Hits come top-most first, the reverse of the drawing order. Sorting order decides between
  // canvases; within one, a later sibling lies above an earlier one and its children, and a child
  // above its parent. Hence b2, then b1child, then b1.
  const std::vector<Graphic*> expected = {a, b2, b1child, b1->GetComponent<Image>()};
  EXPECT_EQ(events().RaycastAll(kCentre), expected);
  EXPECT_TRUE(events().RaycastAll({5, 5}).empty());

  // Nested canvases that override sorting jump the queue.
  GameObject* nested = CreateUIObject(world, "nested", &back->transform());
  RectTransformOf(*nested).Stretch();
  Canvas* nestedCanvas = nested->AddComponent<Canvas>();
  // The order of 5 beats the 1 of the front canvas although this canvas hangs under the back one
  // with order 0. It has no raycaster of its own, and its image is still found through the canvas
  // above it.
  nestedCanvas->overrideSorting = true;
  nestedCanvas->sortingOrder = 5;
  Image* top = AddPanel(nested, "top", {0, 0}, {100, 100})->GetComponent<Image>();
  EXPECT_EQ(events().RaycastAll(kCentre).front(), top);
  EXPECT_EQ(GraphicsInDrawOrder(world).back(), top);
}

TEST(UiPointer, IsPointerOverUiSeesOnlyHittableGraphics) {
  struct Case {
    const char* name;
    std::function<void(GameObject* canvas, GameObject* panel)> change;
    bool over;
  };
  // Each change is made before the world's first step and switches off one condition for a hit.
  // Transparency is not among them: a group with alpha 0 still blocks, so hiding an interface by
  // fading it leaves it in the pointer's way until blocksRaycasts is cleared too.
  const std::vector<Case> cases = {
      {"over an image", [](GameObject*, GameObject*) {}, true},
      {"not a raycast target", [](GameObject*, GameObject* p) { p->GetComponent<Image>()->raycastTarget = false; },
       false},
      {"raycaster disabled", [](GameObject* c, GameObject*) { c->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
       false},
      {"no raycaster", [](GameObject* c, GameObject*) { c->world().Destroy(c->GetComponent<GraphicRaycaster>()); },
       false},
      {"canvas disabled", [](GameObject* c, GameObject*) { c->GetComponent<Canvas>()->SetEnabled(false); }, false},
      {"image disabled", [](GameObject*, GameObject* p) { p->GetComponent<Image>()->SetEnabled(false); }, false},
      {"object inactive", [](GameObject*, GameObject* p) { p->SetActive(false); }, false},
      {"group lets rays through",
       [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
      {"inner group ignores the outer one",
       [](GameObject* c, GameObject* p) {
         c->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         p->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       true},
      {"transparent group still blocks",
       [](GameObject* c, GameObject*) { c->AddComponent<CanvasGroup>()->SetAlpha(0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasWorld scene;
    World& w = scene.world;
    ScriptedPointer& p = scene.pointer;
    GameObject* canvas = scene.canvas;
    GameObject* panel = CreateUIObject(w, "panel", &canvas->transform());
    RectTransformOf(*panel).Place({0.5f, 0.5f}, {0, 0}, {200, 200});
    panel->AddComponent<Image>();
    c.change(canvas, panel);
    p.Move(kCentre);
    w.Step(kFrame);
    EXPECT_EQ(EventSystem::Of(w).IsPointerOverUI(), c.over);
    // Moving away has to clear the answer, so a result kept from the frame before would fail here.
    // The canvas fills the screen but has no graphic, so this point counts as empty.
    p.Move({10, 10});  // off every widget
    w.Step(kFrame);
    EXPECT_FALSE(EventSystem::Of(w).IsPointerOverUI());
  }
}

TEST_F(UiTest, UiToggleFlipsOnClickAndShowsItsGraphic) {
  GameObject* canvas = AddCanvas();
  Toggle* toggle = AddWidget<Toggle>(canvas, {0, 0}, {100, 100});
  Image* check = AddPanel(&toggle->gameObject(), "check", {0, 0}, {50, 50})->GetComponent<Image>();
  // The check mark covers the middle of the toggle, right where the taps land. With its flag off,
  // the toggle's own image is the one hit there.
  check->raycastTarget = false;
  toggle->graphic = check;
  std::vector<bool> changes;
  toggle->onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  // The toggle starts off while the check image starts enabled, so a frame has to pass before the
  // graphic shows the state.
  world.Step(kFrame);
  EXPECT_FALSE(check->enabled());

  Tap(kCentre, kCentre);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->enabled());
  toggle->interactable = false;
  Tap(kCentre, kCentre);
  toggle->interactable = true;
  Tap(kCentre, kCentre);
  // Two entries for three taps: the one made while the toggle was not interactable neither flips
  // the value nor notifies.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(check->enabled());
}

// ---------------------------------------------------------------- sliders

TEST_F(UiTest, UiSliderValueIsClampedAndRoundedWithWholeNumbers) {
  struct Case {
    float min, max;
    bool whole;
    float in, out;
  };
  // Rounding takes ties to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. A range given as
  // 10..0 still stops 12 at 10, an empty range leaves its single value, and NaN falls to the lower
  // end.
  const std::vector<Case> cases = {
      {0, 10, false, 3.7f, 3.7f}, {0, 10, false, -2, 0},   {0, 10, false, 12, 10},
      {0, 10, true, 3.7f, 4},     {0, 10, true, 2.5f, 2},  {0, 10, true, 3.5f, 4},  // ties to even
      {10, 0, false, 12, 10},     {0, 10, false, kNaN, 0}, {5, 5, false, 7, 5},
  };
  Slider* slider = AddWidget<Slider>(AddCanvas(), {0, 0}, {1000, 50});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.in);
    slider->SetWholeNumbers(c.whole);
    // The range is set before the value, which would otherwise be clamped to the range of the
    // previous case.
    slider->SetRange(c.min, c.max);
    slider->SetValue(c.in);
    EXPECT_EQ(slider->value(), c.out);
  }
}

TEST_F(UiTest, UiSliderNotifiesOnlyChangesAndReclampsOnNewRange) {
  Slider* slider = AddWidget<Slider>(AddCanvas(), {0, 0}, {1000, 50});
  slider->SetRange(0, 100);
  std::vector<float> values;
  slider->onValueChanged.Subscribe([&](float v) { values.push_back(v); });
  slider->SetValue(40);
  slider->SetValue(40);
  slider->SetValueWithoutNotify(60);
  slider->SetRange(0, 50);        // 60 no longer fits
  slider->SetWholeNumbers(true);  // 50 is whole already
  // Two entries from five calls. The repeated 40 is no change and the 60 is set silently; the new
  // range then pulls 60 down to 50, which is a change and does notify. Rounding 50 alters nothing,
  // so it stays quiet.
  EXPECT_EQ(values, (std::vector<float>{40, 50}));
  EXPECT_NEAR(slider->normalizedValue(), 1.0f, 1e-6f);
}

TEST_F(UiTest, UiSliderFollowsThePointerAlongItsRect) {
  Slider* slider = AddWidget<Slider>(AddCanvas(), {0, 0}, {1000, 50});  // screen x 40..1040
  slider->SetRange(0, 100);
  GameObject* fill = CreateUIObject(world, "fill", &slider->transform());
  slider->fillRect = fill->GetComponent<RectTransform>();
  world.Step(kFrame);

  // The value is the pointer's share of the track, which starts at x 40 and is 1000 wide: (290 -
  // 40) / 1000 = 0.25, or 25 of 100. In the same frame the slider writes that share into the
  // fill's anchorMax, so the fill grows without a size being set.
  pointer.Press({290, kCentre.y});
  world.Step(kFrame);
  EXPECT_NEAR(slider->value(), 25, 1e-3f);
  EXPECT_NEAR(fill->GetComponent<RectTransform>()->anchorMax.x, 0.25f, 1e-5f);
  pointer.Move({793, kCentre.y + 300});  // leaving the rect vertically keeps the drag
  world.Step(kFrame);
  EXPECT_NEAR(slider->value(), 75.3f, 1e-3f);
  // Past the right end the share would be 1.96, and it has to stop at exactly 1.
  pointer.Move({2000, kCentre.y});
  world.Step(kFrame);
  EXPECT_EQ(slider->value(), 100);
  pointer.Release();
  world.Step(kFrame);

  slider->SetWholeNumbers(true);
  slider->direction = Slider::Direction::RightToLeft;
  // From the right the share is (1040 - 293) / 1000 = 0.747, so the value of 74.7 rounds to 75.
  // Read from the left it would have been 25.
  Tap({293, kCentre.y}, {293, kCentre.y});
  EXPECT_EQ(slider->value(), 75);

  slider->interactable = false;
  // The middle of the track would set 50, so an unchanged 75 shows that the tap was ignored.
  Tap({540, kCentre.y}, {540, kCentre.y});
  EXPECT_EQ(slider->value(), 75);
}

// ---------------------------------------------------------------- scroll views

/// A 400 x 400 viewport showing the top of a 400 x 1000 column with a button near its top and
/// one near its bottom.
class UiScrollTest : public UiTest {
 protected:
  UiScrollTest() {
    GameObject* canvas = AddCanvas();
    GameObject* view = AddPanel(canvas, "scroll", {0, 0}, {400, 400});
    scroll = view->AddComponent<ScrollRect>();
    GameObject* contentObject = CreateUIObject(world, "content", &view->transform());
    content = contentObject->GetComponent<RectTransform>();
    // The anchor at the top centre is also the pivot, so at position 0 the upper edges of content
    // and viewport meet. Raising y moves the column up and uncovers what is below; 1000 - 400 =
    // 600 units is as far as it goes.
    content->Place({0.5f, 1}, {0, 0}, {400, 1000});
    scroll->content = content;
    scroll->horizontal = false;
    // The viewport spans screen y 760..1160 and the content 160..1160 (centre 660).
    topButton = AddWidget<Button>(contentObject, {0, 400}, {300, 100});      // screen y 1010..1110
    bottomButton = AddWidget<Button>(contentObject, {0, -300}, {300, 100});  // 310..410: hidden
    topButton->onClick.Subscribe([this] { ++topClicks; });
    world.Step(kFrame);
  }

  // Two moves in frames of their own let the drag start on the first and continue on the second,
  // and the release comes in a fourth frame. Both points are in screen pixels, which equal canvas
  // units on the default screen.
  void Drag(Vec2 from, Vec2 to) {
    pointer.Press(from);
    world.Step(kFrame);
    pointer.Move((from + to) * 0.5f);
    world.Step(kFrame);
    pointer.Move(to);
    world.Step(kFrame);
    pointer.Release(to);
    world.Step(kFrame);
  }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* topButton = nullptr;
  Button* bottomButton = nullptr;
  int topClicks = 0;
};

TEST_F(UiScrollTest, UiScrollDraggingMovesTheContentWithinItsLimits) {
  EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f, 1e-5f);  // showing the top
  Drag(kCentre, kCentre + Vec2(80, 300));                    // sideways movement ignored: horizontal is off
  EXPECT_NEAR(content->anchoredPosition.x, 0, kTolerance);
  EXPECT_NEAR(content->anchoredPosition.y, 300, kTolerance);
  // The normalized y runs from 1 at the top to 0 at the bottom, against the direction of
  // anchoredPosition: 1 - 300 / 600 = 0.5 here, and 0.25 below stands for 0.75 x 600 = 450.
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.5f, 1e-5f);

  Drag(kCentre, kCentre + Vec2(0, 5000));
  EXPECT_NEAR(content->anchoredPosition.y, 600, kTolerance);  // bottom edge on the viewport's
  // With the content at 600 the bottom button has risen to y 910..1010, so this drag begins on it
  // and must still scroll.
  Drag(kCentre, kCentre - Vec2(0, 5000));
  EXPECT_NEAR(content->anchoredPosition.y, 0, kTolerance);

  scroll->SetNormalizedPosition({0, 0.25f});
  EXPECT_NEAR(content->anchoredPosition.y, 450, kTolerance);
}

TEST_F(UiScrollTest, UiScrollDraggingAButtonScrollsInsteadOfClicking) {
  int ups = 0;
  topButton->onPointerUp.Subscribe([&] { ++ups; });
  const Vec2 onTop(540, 1060);
  Tap(onTop, onTop);
  EXPECT_EQ(topClicks, 1);

  // The release at y 1051 is still over the button, which spans 1010..1110, so the short movement
  // must neither scroll nor cost the click.
  Drag(onTop, onTop - Vec2(0, 9));  // under the drag threshold: still a click
  EXPECT_EQ(topClicks, 2);
  EXPECT_NEAR(content->anchoredPosition.y, 0, kTolerance);

  // After this drag the button spans y 1030..1130 and the release at 1080 is over it. The click
  // count can therefore stay at 2 only because the drag cancelled the press. The three ups are the
  // tap, the short drag and this press.
  Drag(onTop, onTop + Vec2(0, 20));
  EXPECT_EQ(topClicks, 2);
  EXPECT_EQ(ups, 3);  // the press ended when the drag took over
  EXPECT_FALSE(topButton->pressed());
  EXPECT_NEAR(content->anchoredPosition.y, 20, kTolerance);  // follows the finger from the press point
}

TEST_F(UiScrollTest, UiScrollContentOutsideTheViewportIsNotHit) {
  const Vec2 bottomButtonPosition(540, 360);
  // Both answers are bare geometry: the point is outside the viewport's 760..1160 and inside the
  // button's 310..410. The raycast then has to come back empty because of the clip alone.
  EXPECT_FALSE(scroll->gameObject().GetComponent<RectTransform>()->ContainsScreenPoint(bottomButtonPosition));
  EXPECT_TRUE(bottomButton->gameObject().GetComponent<RectTransform>()->ContainsScreenPoint(bottomButtonPosition));
  EXPECT_TRUE(events().RaycastAll(bottomButtonPosition).empty());
  const std::optional<Rect> clip = ClipRect(bottomButton->gameObject());
  ASSERT_TRUE(clip.has_value());
  ExpectRect(*clip, {kCentre.x - 200, kCentre.y - 200, 400, 400});
  EXPECT_FALSE(ClipRect(scroll->gameObject()).has_value());
}

// ---------------------------------------------------------------- layout groups

struct LayoutCase {
  const char* name;
  TextAnchor alignment;
  std::vector<Rect> screen;  // expected screen rectangles of the active children, in order
};

/// A 400 x 600 group centred on the canvas with children of mixed sizes and pivots.
class UiLayoutTest : public UiTest {
 protected:
  UiLayoutTest() {
    group = AddPanel(AddCanvas(), "group", {0, 0}, {400, 600});
    Add({100, 50}, {0.5f, 0.5f});
    Add({200, 30}, {1, 0});
    // Switched off on purpose: an inactive child must take neither room nor spacing, and
    // ExpectLayout leaves it out when it matches children to expected rectangles.
    Add({70, 70}, {0.5f, 0.5f})->gameObject().SetActive(false);
    Add({50, 50}, {0, 1});
  }

  RectTransform* Add(Vec2 size, Vec2 pivot) {
    GameObject* go = CreateUIObject(world, "child", &group->transform());
    RectTransform* rt = go->GetComponent<RectTransform>();
    // With these anchors sizeDelta is the size minus the parent's, -300 by -550 for the first
    // child. A layout group that changed the anchors but kept sizeDelta would get the size wrong.
    // The pivots differ from child to child because placement must not depend on them.
    rt->Stretch();  // the group must replace these anchors
    rt->pivot = pivot;
    rt->SetSize(size);
    children.push_back(rt);
    return rt;
  }

  void ExpectLayout(const LayoutCase& c) {
    SCOPED_TRACE(c.name);
    std::vector<RectTransform*> active;
    for (RectTransform* rt : children)
      if (rt->gameObject().activeSelf()) active.push_back(rt);
    ASSERT_EQ(active.size(), c.screen.size());
    for (size_t i = 0; i < active.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectRect(active[i]->ScreenRect(), c.screen[i]);
    }
  }

  GameObject* group = nullptr;
  std::vector<RectTransform*> children;
};

TEST_F(UiLayoutTest, UiLayoutVerticalStacksFromTheTopWithPaddingAndSpacing) {
  auto* layout = group->AddComponent<VerticalLayoutGroup>();
  layout->padding = {.left = 10, .right = 0, .top = 20, .bottom = 0};
  layout->spacing = 5;
  // Group spans screen x 340..740, y 660..1260; padded area from x 350 down from y 1240.
  const std::vector<LayoutCase> cases = {
      {"upper left", TextAnchor::UpperLeft, {{350, 1190, 100, 50}, {350, 1155, 200, 30}, {350, 1100, 50, 50}}},
      // block of 140 centred in the 580 tall padded area, each child centred in its 390 width
      {"middle centre", TextAnchor::MiddleCenter, {{495, 970, 100, 50}, {445, 935, 200, 30}, {520, 880, 50, 50}}},
      {"lower right", TextAnchor::LowerRight, {{640, 750, 100, 50}, {540, 715, 200, 30}, {690, 660, 50, 50}}},
  };
  for (const LayoutCase& c : cases) {
    layout->childAlignment = c.alignment;
    layout->Rebuild();
    ExpectLayout(c);
  }

  layout->childAlignment = TextAnchor::UpperLeft;
  layout->stretchChildren = true;
  // Fitting shrinks the group around its centre pivot, so with a height of 160 it spans y
  // 880..1040. The content then starts at 1040 - 20 = 1020, and the first child lies at 970. The
  // width of 390 is what the left padding leaves of 400.
  layout->fitContent = true;
  world.Step(kFrame);  // late step rebuilds
  EXPECT_NEAR(group->GetComponent<RectTransform>()->size().y, 20 + 140, kTolerance);
  ExpectLayout(
      {"stretched and fitted", TextAnchor::UpperLeft, {{350, 970, 390, 50}, {350, 935, 390, 30}, {350, 880, 390, 50}}});
}

TEST_F(UiLayoutTest, UiLayoutHorizontalRowsFromTheLeft) {
  auto* layout = group->AddComponent<HorizontalLayoutGroup>();
  layout->padding = {.left = 10, .right = 20, .top = 30, .bottom = 40};
  layout->spacing = 5;
  layout->childAlignment = TextAnchor::MiddleRight;
  // Right alignment places the row as a block: 100 + 5 + 200 + 5 + 50 = 360 units ending at 740 -
  // 20 = 720, so it starts at 360 and the children keep their order from the left.
  layout->Rebuild();
  // A row of 360 ending at x 720, each child centred in the 530 tall padded area (y 700..1230).
  ExpectLayout(
      {"middle right", TextAnchor::MiddleRight, {{360, 940, 100, 50}, {465, 950, 200, 30}, {670, 940, 50, 50}}});
}

TEST_F(UiLayoutTest, UiLayoutGridFillsRowsOfCells) {
  auto* layout = group->AddComponent<GridLayoutGroup>();
  layout->cellSize = {100, 100};
  layout->spacing = {20, 10};
  // A fourth active child, so that the three columns overflow into a second row. Its size of 10 x
  // 10, like the sizes of the others, gives way to the cell size.
  Add({10, 10}, {0.5f, 0.5f});
  layout->Rebuild();
  // The last column needs no gap after it, so one spacing is added to the width before dividing:
  // 420 / 120 = 3.5, rounded down to 3.
  EXPECT_EQ(layout->ColumnCount(4), 3);  // (400 + 20) / 120
  ExpectLayout({"flexible",
                TextAnchor::UpperLeft,
                {{340, 1160, 100, 100}, {460, 1160, 100, 100}, {580, 1160, 100, 100}, {340, 1050, 100, 100}}});

  layout->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  layout->constraintCount = 2;
  // Two columns are 100 + 20 + 100 = 220 wide, which leaves 180 of the group's 400. Half of it
  // goes to the left, so the first column starts at 340 + 90 = 430.
  layout->childAlignment = TextAnchor::UpperCenter;
  layout->Rebuild();
  ExpectLayout({"two columns centred",
                TextAnchor::UpperCenter,
                {{430, 1160, 100, 100}, {550, 1160, 100, 100}, {430, 1050, 100, 100}, {550, 1050, 100, 100}}});
}

// ---------------------------------------------------------------- canvas groups

TEST_F(UiTest, UiCanvasGroupAlphaMultipliesThroughNesting) {
  struct Case {
    const char* name;
    float outer, inner;
    bool innerIgnoresParents = false;
    bool innerEnabled = true;
    float alpha;
  };
  // The alphas of the enabled groups on the way up are multiplied until one ignores its parents. A
  // disabled group counts as absent, so the outer 0.5 is left alone. In the last case 2 is stored
  // as 1 and -1 as 0, and the product is 0.
  const std::vector<Case> cases = {
      {.name = "both", .outer = 0.5f, .inner = 0.5f, .alpha = 0.25f},
      {.name = "opaque", .outer = 1, .inner = 1, .alpha = 1},
      {.name = "inner ignores outer", .outer = 0.5f, .inner = 0.8f, .innerIgnoresParents = true, .alpha = 0.8f},
      {.name = "inner disabled", .outer = 0.5f, .inner = 0.8f, .innerEnabled = false, .alpha = 0.5f},
      {.name = "clamped on set", .outer = 2, .inner = -1, .alpha = 0},
  };
  GameObject* canvas = AddCanvas();
  GameObject* outerObject = AddPanel(canvas, "outer", {0, 0}, {100, 100});
  GameObject* innerObject = AddPanel(outerObject, "inner", {0, 0}, {100, 100});
  GameObject* leaf = AddPanel(innerObject, "leaf", {0, 0}, {100, 100});
  CanvasGroup* outer = outerObject->AddComponent<CanvasGroup>();
  CanvasGroup* inner = innerObject->AddComponent<CanvasGroup>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outer->SetAlpha(c.outer);
    inner->SetAlpha(c.inner);
    inner->ignoreParentGroups = c.innerIgnoresParents;
    inner->SetEnabled(c.innerEnabled);
    EXPECT_NEAR(EffectiveAlpha(*leaf), c.alpha, 1e-6f);
    // The outer object sees its own group and nothing of the inner one: a group works downwards
    // only.
    EXPECT_NEAR(EffectiveAlpha(*outerObject), math::Clamp01(c.outer), 1e-6f);
  }
  EXPECT_EQ(EffectiveAlpha(*canvas), 1.0f);

  outer->interactable = false;
  // The table left both groups with the values of its last case, so the fields that matter here
  // are set again. Interaction follows the same path as alpha: one refusing group above is enough,
  // unless a group below it ignores its parents.
  inner->SetEnabled(true);
  inner->ignoreParentGroups = false;
  EXPECT_FALSE(GroupsAllowInteraction(*leaf));
  inner->ignoreParentGroups = true;
  EXPECT_TRUE(GroupsAllowInteraction(*leaf));
  EXPECT_FALSE(GroupsAllowInteraction(*outerObject));
}

TEST_F(UiTest, UiSelectableTintFollowsItsState) {
  Button* button = AddWidget<Button>(AddCanvas(), {0, 0}, {200, 100});
  Image* image = button->gameObject().GetComponent<Image>();
  button->targetGraphic = image;
  world.Step(kFrame);
  EXPECT_EQ(image->tint, button->normalColor);
  pointer.Press(kCentre);
  world.Step(kFrame);
  EXPECT_EQ(image->tint, button->pressedColor);
  pointer.Release();
  // The release and the switch-off fall into the same frame, and the disabled colour has to win
  // over the normal one that a release alone would bring back.
  button->interactable = false;
  world.Step(kFrame);
  EXPECT_EQ(image->tint, button->disabledColor);
}

}  // namespace
}  // namespace engine::ui
