// Screenshots of the interface pass: text, filled images, canvas groups, clipping, sprites, batching.
#include <gtest/gtest.h>

#include "engine/texture_cells.h"
#include "sdl_fixture.h"

namespace sdltest {
namespace {

namespace ui = engine::ui;
// Small widget scenes are drawn on a 100 x 200 offscreen window and judged from the pixels read
// back, or, in the batching test, from the renderer's draw counts. Each test builds its widgets
// under PixelCanvas, where one unit is one pixel and y grows upwards, sets them up fully, and then
// calls Draw, which renders and returns the picture. Ink finds the extent of drawn text, while
// Fraction and Mean judge fills, alpha, clipping and sprites. The fill and group tests take their
// scenes and expected results from case tables.
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
// About five steps of an 8-bit channel, allowed on red, green and blue separately.
constexpr float kTol = 0.02f;

/// Bounding box of the pixels brighter than 0.5 (no area when there are none).
Rect Ink(const sdl::Pixels& p, Rect within = {0, 0, 1e9f, 1e9f}) {
  // The box starts inside out, so the first matching pixel sets all four sides, and x1 stays -1 if
  // none matches.
  int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Testing the pixel's centre keeps whole-numbered rectangles from sharing pixels: {0, 80,
      // 100, 40} takes rows 80 to 119 and leaves row 120 to its neighbour. Only red is read, so
      // white text counts as ink and pure green text does not.
      if (!within.Contains({x + 0.5f, y + 0.5f}) || p.At(x, y).r < 0.5f) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (x1 < 0) return {};
  // Both ends are inclusive, hence the + 1: ink in columns 12 to 19 is 8 wide.
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
          static_cast<float>(y1 - y0 + 1)};
}

// Shared edges count as inside, and there is no tolerance.
bool Inside(Rect inner, Rect outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

class RenderUiTest : public SdlTest {
 protected:
  // r is measured from the parent's lower-left corner, as in ImageAt. The colour is left at the
  // widget's default, and Ink sees the text only if that colour has enough red.
  ui::Text* TextAt(engine::Transform& parent, Rect r, const std::string& text, int size, ui::TextAnchor alignment) {
    GameObject* go = ui::CreateUIObject(world, "Text", &parent);
    ui::RectTransformOf(*go).Place({0, 0}, {r.x, r.y}, {r.width, r.height});
    auto* label = go->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = size;
    label->alignment = alignment;
    return label;
  }
};

TEST_F(RenderUiTest, TextIsDrawnInsideItsRectangleWhereItsAlignmentPutsIt) {
  // Without a font the pixel checks below would fail with misleading messages, so stop here and
  // show the font's own error.
  ASSERT_TRUE(platform->renderer().fontError().empty()) << platform->renderer().fontError();
  engine::Transform& canvas = PixelCanvas();
  // The gap between the two, rows 80 to 119, and the bands below row 20 and above row 180 must
  // stay empty.
  const Rect upper{5, 120, 90, 60}, lower{5, 20, 90, 60};
  TextAt(canvas, upper, "Hi", 24, ui::TextAnchor::UpperLeft);
  TextAt(canvas, lower, "Hi", 24, ui::TextAnchor::LowerRight);
  const sdl::Pixels shot = Draw();

  const Rect a = Ink(shot, upper), b = Ink(shot, lower);
  // These two must stop the test, because the position checks below mean nothing for an empty ink
  // box.
  ASSERT_GT(a.width, 8) << "no text drawn in the upper rectangle";
  ASSERT_GT(b.width, 8) << "no text drawn in the lower rectangle";
  EXPECT_EQ(Ink(shot, {0, 0, 100, 20}).width, 0) << "nothing outside the rectangles";
  EXPECT_EQ(Ink(shot, {0, 80, 100, 40}).width, 0) << "nothing outside the rectangles";
  EXPECT_EQ(Ink(shot, {0, 180, 100, 20}).width, 0) << "nothing outside the rectangles";
  // Upper-left: hugging the top-left corner; lower-right: the bottom-right corner.
  EXPECT_LT(a.x - upper.x, 6);
  // The top edge is y + height, 180 here, so the ink must reach above row 170.
  EXPECT_LT(upper.y + upper.height - (a.y + a.height), 10);
  EXPECT_LT(lower.x + lower.width - (b.x + b.width), 6);
  EXPECT_LT(b.y - lower.y, 10);
  EXPECT_GT(b.x, lower.x + lower.width / 2) << "right-aligned text lies in the right half";
  EXPECT_NEAR(a.height, b.height, 1) << "same text, same size";
}

TEST_F(RenderUiTest, LongTextWrapsInsideItsWidthAndRichTextColoursRuns) {
  engine::Transform& canvas = PixelCanvas();
  const Rect box{10, 40, 80, 120};
  TextAt(canvas, box, "one two three four five", 20, ui::TextAnchor::UpperCenter);
  TextAt(canvas, {0, 0, 100, 30}, "<color=#00ff00>go</color>", 24, ui::TextAnchor::MiddleCenter);
  const sdl::Pixels shot = Draw();
  // The region starts at row 35, between the tagged label (up to 30) and the box (from 40), and
  // spans the full width, so ink that spills out of the box is measured too.
  const Rect ink = Ink(shot, {0, 35, 100, 165});
  EXPECT_TRUE(Inside(ink, box)) << "wrapped within the box";
  // More than twice the font size of 20, which a single line does not reach.
  EXPECT_GT(ink.height, 40) << "more than one line";
  float greenest = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) greenest = std::max(greenest, shot.At(x, y).g);
  EXPECT_GT(greenest, 0.9f) << "the tagged run is drawn";
  // This works because Ink looks at red alone: a white run would show up here, a green one cannot.
  EXPECT_EQ(Ink(shot, {0, 0, 100, 30}).width, 0) << "in green, not in the widget's white";
}

// covered may be smaller than the filled area, since the total share is checked separately. name
// becomes part of the test's name, so it must be unique and made of letters and digits.
struct FillCase {
  const char* name;
  ui::Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  Rect covered;  // pixels of the 80 x 80 image at (10, 60) that must be covered
};

class FilledImageTest : public RenderUiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FilledImageTest, FillAmountCoversThatShareOfTheRectangleFromItsOrigin) {
  const FillCase c = GetParam();
  ui::Image* image = ImageAt(PixelCanvas(), {10, 60, 80, 80});
  image->type = ui::Image::Type::Filled;
  image->fillMethod = c.method;
  image->fillOrigin = c.origin;
  image->fillClockwise = c.clockwise;
  image->SetFillAmount(c.amount);
  const sdl::Pixels shot = Draw();
  const Rect whole{10, 60, 80, 80};
  // Two percent of the 6400 pixels is 128, which leaves room for partly covered pixels along the
  // fill's edge.
  EXPECT_NEAR(shot.Fraction(whole, kWhite, 0.1f), c.amount, 0.02f) << "share of the rectangle covered";
  // Shrunk by 2 pixels on each side to keep edge pixels out: {10, 60, 40, 80} is sampled as {12,
  // 62, 36, 76}.
  EXPECT_GT(shot.Fraction({c.covered.x + 2, c.covered.y + 2, c.covered.width - 4, c.covered.height - 4}, kWhite, 0.1f),
            0.99f)
      << "the covered part is the one next to the origin";
  EXPECT_EQ(shot.Fraction({0, 0, 100, 58}, kWhite, 0.1f), 0) << "nothing outside the rectangle";
}

using M = ui::Image::FillMethod;
// Clockwise from the bottom climbs the left side first, so half a turn covers the left half,
// columns 10 to 49. A quarter turn from the top covers the upper-right quadrant. Three quarters
// from the left passes over the top and ends at the bottom, so the whole upper half is full.
INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImageTest,
    ::testing::Values(
        FillCase{"HorizontalFromLeft", M::Horizontal, ui::Image::kOriginLeft, true, 0.5f, {10, 60, 40, 80}},
        FillCase{"HorizontalFromRight", M::Horizontal, ui::Image::kOriginRight, true, 0.5f, {50, 60, 40, 80}},
        FillCase{"VerticalFromBottom", M::Vertical, ui::Image::kOriginBottom, true, 0.5f, {10, 60, 80, 40}},
        FillCase{"VerticalFromTop", M::Vertical, ui::Image::kOriginTop, true, 0.5f, {10, 100, 80, 40}},
        FillCase{"RadialFromBottomClockwise", M::Radial360, ui::Image::kRadialBottom, true, 0.5f, {10, 60, 40, 80}},
        FillCase{"RadialFromBottomCounter", M::Radial360, ui::Image::kRadialBottom, false, 0.5f, {50, 60, 40, 80}},
        FillCase{"RadialFromTopClockwise", M::Radial360, ui::Image::kRadialTop, true, 0.5f, {50, 60, 40, 80}},
        FillCase{"RadialFromRightClockwise", M::Radial360, ui::Image::kRadialRight, true, 0.5f, {10, 60, 80, 40}},
        FillCase{"RadialQuarterFromTop", M::Radial360, ui::Image::kRadialTop, true, 0.25f, {50, 100, 40, 40}},
        FillCase{"RadialThreeQuarters", M::Radial360, ui::Image::kRadialLeft, true, 0.75f, {10, 100, 80, 40}},
        FillCase{"HorizontalFull", M::Horizontal, ui::Image::kOriginLeft, true, 1.0f, {10, 60, 80, 80}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenderUiTest, EmptyFillDrawsNothing) {
  ui::Image* image = ImageAt(PixelCanvas(), {10, 60, 80, 80});
  image->type = ui::Image::Type::Filled;
  image->fillMethod = M::Radial360;
  image->SetFillAmount(0);
  EXPECT_EQ(Draw().Fraction({0, 0, 100, 200}, kWhite, 0.1f), 0);
}

struct GroupCase {
  const char* name;
  std::vector<float> groups;  // outermost first
  bool innerIgnoresParents;
  float imageAlpha;
  float expected;  // brightness of white drawn over black
};

class CanvasGroupTest : public RenderUiTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CanvasGroupTest, GroupAlphaMultipliesItsWidgetsAlpha) {
  const GroupCase c = GetParam();
  engine::Transform* parent = &PixelCanvas();
  for (size_t i = 0; i < c.groups.size(); ++i) {
    GameObject* go = ui::CreateUIObject(world, "Group", parent);
    // Each group fills its parent, so the image's coordinates below remain canvas pixels at any
    // depth of nesting.
    ui::RectTransformOf(*go).Stretch();
    auto* group = go->AddComponent<ui::CanvasGroup>();
    group->SetAlpha(c.groups[i]);
    // Only the innermost group can ignore its parents: with {0.5, 1} the image then keeps alpha 1
    // instead of 0.5.
    group->ignoreParentGroups = c.innerIgnoresParents && i + 1 == c.groups.size();
    parent = &go->transform();
  }
  ImageAt(*parent, {20, 60, 60, 80}, {1, 1, 1, c.imageAlpha});
  // PixelCanvas creates a new canvas on each call, so this bar shares no ancestor with the groups.
  ImageAt(PixelCanvas(), {0, 0, 100, 20});  // a sibling outside every group stays opaque
  const sdl::Pixels shot = Draw();
  // One and a half steps of an 8-bit channel, enough for rounding: 0.25 is 63.75 steps and has to
  // land on a whole one.
  const float tol = 1.5f / 255;
  EXPECT_NEAR(shot.Mean({25, 65, 50, 70}).r, c.expected, tol);
  EXPECT_NEAR(shot.Mean({5, 5, 90, 10}).r, 1.0f, tol);
}

// Over black the brightness equals the product of the alphas, for example 0.5 * 0.8 = 0.4.
INSTANTIATE_TEST_SUITE_P(Groups, CanvasGroupTest,
                         ::testing::Values(GroupCase{"Half", {0.5f}, false, 1, 0.5f},
                                           GroupCase{"NestedHalves", {0.5f, 0.5f}, false, 1, 0.25f},
                                           GroupCase{"TimesImageAlpha", {0.5f}, false, 0.8f, 0.4f},
                                           GroupCase{"InnerIgnoresParents", {0.5f, 1}, true, 1, 1},
                                           GroupCase{"Hidden", {0}, false, 1, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenderUiTest, ScrollViewClipsItsContentToTheViewport) {
  engine::Transform& canvas = PixelCanvas();
  GameObject* view = ui::CreateUIObject(world, "View", &canvas);
  ui::RectTransformOf(*view).Place({0, 0}, {30, 80}, {40, 40});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  GameObject* content = ui::CreateUIObject(world, "Content", &view->transform());
  ui::RectTransform& rect = ui::RectTransformOf(*content);
  // Centred on the viewport's middle (50, 100), the content would cover rows 20 to 179 and the
  // full width if unclipped, so it reaches into all four strips checked below.
  rect.Place({0.5f, 0.5f}, {0, 0}, {100, 160});
  scroll->content = &rect;
  scroll->movementType = ui::ScrollRect::MovementType::Unrestricted;
  auto* image = content->AddComponent<ui::Image>();
  image->color = kWhite;

  const sdl::Pixels shot = Draw();
  EXPECT_GT(shot.Fraction({30, 80, 40, 40}, kWhite, 0.05f), 0.99f) << "inside the viewport";
  EXPECT_EQ(shot.Fraction({0, 0, 100, 78}, kWhite, 0.05f), 0) << "below it";
  EXPECT_EQ(shot.Fraction({0, 122, 100, 78}, kWhite, 0.05f), 0) << "above it";
  EXPECT_EQ(shot.Fraction({0, 80, 28, 40}, kWhite, 0.05f), 0) << "left of it";
  EXPECT_EQ(shot.Fraction({72, 80, 28, 40}, kWhite, 0.05f), 0) << "right of it";
}

TEST_F(RenderUiTest, SpriteShowsItsRectangleOfTheTextureRightWayUp) {
  auto texture = std::make_shared<engine::Texture>(2, 2, Color{1, 0, 0, 1});  // red bottom row
  texture->SetPixel(0, 1, {0, 1, 0, 1});                                      // green top-left
  texture->SetPixel(1, 1, {0, 0, 1, 1});                                      // blue top-right
  // Point filtering keeps each texel a flat 40 x 40 block; blending between texels would tint the
  // sampled areas.
  texture->filterMode = engine::FilterMode::Point;
  engine::Transform& canvas = PixelCanvas();
  ImageAt(canvas, {10, 110, 80, 80}, kWhite, ui::MakeSprite("Whole", texture));
  // The rectangle is in texels, so this sprite is the single blue texel at (1, 1).
  ImageAt(canvas, {10, 10, 80, 80}, kWhite, ui::MakeSprite("TopRight", texture, {1, 1, 1, 1}));
  const sdl::Pixels shot = Draw();
  EXPECT_TRUE(Near(shot.Mean({15, 115, 30, 30}), {1, 0, 0, 1}, kTol));
  EXPECT_TRUE(Near(shot.Mean({15, 155, 30, 30}), {0, 1, 0, 1}, kTol));
  EXPECT_TRUE(Near(shot.Mean({55, 155, 30, 30}), {0, 0, 1, 1}, kTol));
  EXPECT_TRUE(Near(shot.Mean({12, 12, 76, 76}), {0, 0, 1, 1}, kTol)) << "a sub-rectangle sprite";
}

TEST_F(RenderUiTest, AScreenOfPlainWidgetsAndTextIsOneDraw) {
  engine::Transform& canvas = PixelCanvas();
  // Ten columns and nine rows: i = 37 lands at (70, 60).
  for (int i = 0; i < 90; ++i)
    ImageAt(canvas, {static_cast<float>(i % 10) * 10, static_cast<float>(i / 10) * 20, 8, 8}, {0.2f, 0.4f, 0.6f, 1});
  for (int i = 0; i < 10; ++i)
    TextAt(canvas, {0, static_cast<float>(i) * 20, 100, 20}, "label", 12, ui::TextAnchor::MiddleLeft);
  Draw();
  EXPECT_EQ(platform->renderer().stats().uiDraws, 1);
  // The 90 images account for 180 triangles at two each, so anything above that comes from the
  // text.
  EXPECT_GT(platform->renderer().stats().uiTriangles, 180);

  // A sprite of its own texture between them needs its own draw, and the atlas one after it.
  ImageAt(canvas, {0, 0, 10, 10}, kWhite, ui::MakeSprite("Cells", engine::textures::NumberedCells(2, 2, 8, 8, kWhite)));
  // Added last, so it is drawn over the sprite and cannot join the batch before it.
  ImageAt(canvas, {0, 0, 10, 10}, kBlack);
  Draw();
  // The count covers the latest Draw only; added to the earlier one it would be 4.
  EXPECT_EQ(platform->renderer().stats().uiDraws, 3);
}

}  // namespace
}  // namespace sdltest
