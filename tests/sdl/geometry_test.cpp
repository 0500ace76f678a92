// The renderer's CPU side: radial fill polygons, text layout, UTF-8, glyph cells, PNG files.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/texture_cells.h"
#include "sdl/font.h"
#include "sdl/image.h"
#include "sdl/ui_geometry.h"

namespace {

using engine::Rect;
using engine::Vec2;

// Area of the fan (points[0] is the centre).
float FanArea(const std::vector<Vec2>& p) {
  // Each step takes one triangle made of the centre and two neighbouring rim points, and adds half
  // the absolute cross product of its two sides. The absolute value lets clockwise and
  // counter-clockwise fans measure alike.
  float area = 0;
  // Written as i + 1 < size rather than i < size - 1, because the unsigned subtraction would wrap
  // on an empty fan. Fewer than three points give an area of 0.
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const Vec2 a = p[i] - p[0], b = p[i + 1] - p[0];
    area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}

// Averages the triangles' centroids weighted by their areas, since a plain mean of the rim points
// would lean towards wherever the corners cluster. A fan without area gives the origin instead of
// dividing by zero.
Vec2 FanCentroid(const std::vector<Vec2>& p) {
  Vec2 sum{0};
  float total = 0;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const Vec2 a = p[i] - p[0], b = p[i + 1] - p[0];
    const float area = std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    sum += (p[0] + p[i] + p[i + 1]) / 3.0f * area;
    total += area;
  }
  return total > 0 ? sum / total : Vec2(0);
}

// One sweep and what it must cover. The amount may exceed 1, in which case the expected share
// stays at 1.
struct RadialCase {
  Rect rect;
  float amount;
  // Also indexes kOrigins in RadialName, so the Image constants used here have to run bottom,
  // right, top, left from 0.
  int origin;
  bool clockwise;
  float share;    // of the rectangle's area
  // Each component is exactly -1, 0 or 1, because the test compares it for equality with a sign; y
  // grows upwards, so 1 means the upper half.
  Vec2 centroid;  // direction from the centre the covered part leans to (0: balanced)
};

class RadialFillTest : public ::testing::TestWithParam<RadialCase> {};

TEST_P(RadialFillTest, CoversTheSweptShareOnTheSideTheSweepGoes) {
  const RadialCase c = GetParam();
  const auto fan = sdl::RadialFillPolygon(c.rect, c.amount, c.origin, c.clockwise);
  const float whole = c.rect.width * c.rect.height;
  // An empty fan has no centre point or centroid to check, so the zero case ends here.
  if (c.share == 0) {
    EXPECT_TRUE(fan.empty());
    return;
  }
  EXPECT_NEAR(FanArea(fan) / whole, c.share, 1e-4f);
  const Vec2 centre{c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2};
  const Vec2 lean = FanCentroid(fan) - centre;
  // Balanced axes come out within rounding of the centre, not at exactly zero.
  const auto side = [](float v) { return std::abs(v) < 1e-3f ? 0.0f : glm::sign(v); };
  // Exact comparison works because side() has already reduced the lean to -1, 0 or 1.
  EXPECT_EQ(side(lean.x), c.centroid.x) << lean.x;
  EXPECT_EQ(side(lean.y), c.centroid.y) << lean.y;
  // Starts at 1 because point 0 is the centre, the one point that does not lie on an edge.
  for (size_t i = 1; i < fan.size(); ++i) {
    EXPECT_TRUE(std::abs(fan[i].x - c.rect.x) < 1e-3f || std::abs(fan[i].x - c.rect.x - c.rect.width) < 1e-3f ||
                std::abs(fan[i].y - c.rect.y) < 1e-3f || std::abs(fan[i].y - c.rect.y - c.rect.height) < 1e-3f)
        << "point " << i << " is on the rectangle's edge";
  }
}

using engine::ui::Image;

// e.g. "Square_12_5PercentFromTopClockwise": readable in ctest's list.
std::string RadialName(const ::testing::TestParamInfo<RadialCase>& info) {
  static constexpr const char* kOrigins[] = {"Bottom", "Right", "Top", "Left"};
  const RadialCase& c = info.param;
  // Thousandths, rounded so that a float just under its value does not lose a digit: 0.125 gives
  // 125 and then "12_5", while 1.5 gives 1500 and then "150". The underscore stands in for the
  // decimal point, which a test name may not contain.
  const int tenths = static_cast<int>(std::lround(c.amount * 1000));
  std::string name = c.rect.width == c.rect.height ? "Square_" : "Wide_";
  name += std::to_string(tenths / 10) + (tenths % 10 ? "_" + std::to_string(tenths % 10) : "") + "PercentFrom";
  return name + kOrigins[c.origin] + (c.clockwise ? "Clockwise" : "CounterClockwise");
}

constexpr Rect kSquare{0, 0, 40, 40};
// Neither square nor at the origin, so a polygon that ignores the rectangle's offset or mixes up
// its sides fails.
constexpr Rect kWide{10, 20, 80, 20};
// By angle, a sweep covers a share equal to its amount at eighths of a turn on a square, but only
// at quarters on other rectangles, so the wide cases keep to quarters. Example: 0.125 clockwise
// from the top of the 40 x 40 square is the triangle (20,20), (20,40), (40,40), whose area of 200
// is an eighth of 1600 and lies up and to the right.
INSTANTIATE_TEST_SUITE_P(Sweeps, RadialFillTest,
                         ::testing::Values(RadialCase{kSquare, 0, Image::kRadialBottom, true, 0, {}},
                                           RadialCase{kSquare, 0.125f, Image::kRadialTop, true, 0.125f, {1, 1}},
                                           RadialCase{kSquare, 0.125f, Image::kRadialTop, false, 0.125f, {-1, 1}},
                                           RadialCase{kSquare, 0.25f, Image::kRadialBottom, true, 0.25f, {-1, -1}},
                                           RadialCase{kSquare, 0.375f, Image::kRadialRight, false, 0.375f, {1, 1}},
                                           RadialCase{kSquare, 0.5f, Image::kRadialLeft, true, 0.5f, {0, 1}},
                                           RadialCase{kSquare, 1, Image::kRadialLeft, true, 1, {0, 0}},
                                           RadialCase{kWide, 0.25f, Image::kRadialTop, true, 0.25f, {1, 1}},
                                           RadialCase{kWide, 0.5f, Image::kRadialBottom, false, 0.5f, {1, 0}},
                                           RadialCase{kWide, 0.75f, Image::kRadialRight, true, 0.75f, {-1, -1}},
                                           RadialCase{kWide, 1.5f, Image::kRadialRight, true, 1, {0, 0}}),
                         RadialName);

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    font = &sdl::FontAtlas::Shared(&error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference font
    // without checking it.
    ASSERT_TRUE(font->loaded()) << error;
  }
  std::vector<engine::ui::TextRun> Runs(const std::string& text, int size = 20) {
    return {{text, engine::Color::White(), size}};
  }
  // Distinct baselines (bottoms of the glyph boxes of letters without descenders).
  static size_t Lines(const sdl::TextBlock& block) {
    // Glyphs whose upper edges lie within 8 pixels of one already noted count as the same line.
    // That absorbs the differing heights of letters at size 20, but lines set closer than this
    // would merge.
    std::vector<float> tops;
    for (const auto& g : block.glyphs) {
      const float top = g.quad.y + g.quad.height;
      if (std::none_of(tops.begin(), tops.end(), [&](float t) { return std::abs(t - top) < 8; })) tops.push_back(top);
    }
    return tops.size();
  }
  // Borrowed from the shared atlas and not freed here; null until SetUp has run.
  const sdl::FontAtlas* font = nullptr;
};

TEST_F(TextLayoutTest, WrapsAtSpacesOnlyWhenTheLineWouldNotFit) {
  const Rect narrow{0, 0, 70, 200}, wide{0, 0, 1000, 200};
  EXPECT_EQ(Lines(sdl::LayoutText(*font, Runs("one two three"), wide, engine::ui::TextAnchor::UpperLeft, 1)), 1u);
  const sdl::TextBlock wrapped =
      sdl::LayoutText(*font, Runs("one two three"), narrow, engine::ui::TextAnchor::UpperLeft, 1);
  EXPECT_EQ(Lines(wrapped), 3u);
  EXPECT_FALSE(wrapped.overflowsWidth);
  // The rectangle starts at x = 0, so its width is also its right edge; one pixel of slack is
  // allowed for the glyph boxes.
  for (const auto& g : wrapped.glyphs) EXPECT_LE(g.quad.x + g.quad.width, narrow.width + 1);
  EXPECT_EQ(Lines(sdl::LayoutText(*font, Runs("one two three"), wide, engine::ui::TextAnchor::UpperLeft, 1, false)),
            1u);
  EXPECT_EQ(Lines(sdl::LayoutText(*font, Runs("a\nb\n\nc"), wide, engine::ui::TextAnchor::UpperLeft, 1)), 3u)
      << "newlines break; the empty line takes room but has no glyphs";
  // A single word has no space to break at, so it sticks out of the 20 pixel box and the layout
  // has to report that.
  EXPECT_TRUE(sdl::LayoutText(*font, Runs("unbreakable"), {0, 0, 20, 100}, engine::ui::TextAnchor::UpperLeft, 1)
                  .overflowsWidth);
}

TEST_F(TextLayoutTest, LineSpacingAndSizeScaleTheBlock) {
  const Rect box{0, 0, 1000, 1000};
  const auto one = sdl::LayoutText(*font, Runs("a\nb"), box, engine::ui::TextAnchor::UpperLeft, 1);
  const auto spaced = sdl::LayoutText(*font, Runs("a\nb"), box, engine::ui::TextAnchor::UpperLeft, 2);
  const auto big = sdl::LayoutText(*font, Runs("a\nb", 40), box, engine::ui::TextAnchor::UpperLeft, 1);
  // lineHeight() is a factor of the font size, not pixels: two lines at size 20 make 40 times it.
  EXPECT_NEAR(one.size.y, 2 * 20 * font->lineHeight(), 1e-3f);
  // Spacing scales the last line's height too. If it only widened the gap between the two lines,
  // the block would grow by half instead of doubling.
  EXPECT_NEAR(spaced.size.y, 2 * one.size.y, 1e-3f);
  EXPECT_NEAR(big.size.y, 2 * one.size.y, 1e-3f);
  EXPECT_NEAR(big.size.x, 2 * one.size.x, 0.5f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInsideTheRectangle) {
  const Rect box{100, 50, 300, 200};
  struct Case {
    engine::ui::TextAnchor anchor;
    float hx, vy;  // where the ink's centre lies, as fractions of the box
  };
  for (const Case& c :
       {Case{engine::ui::TextAnchor::MiddleCenter, 0.5f, 0.5f}, Case{engine::ui::TextAnchor::LowerRight, 0.9f, 0.1f},
        Case{engine::ui::TextAnchor::UpperLeft, 0.1f, 0.9f}}) {
    const auto block = sdl::LayoutText(*font, Runs("HH"), box, c.anchor, 1);
    // Inverted bounds that the first glyph replaces. With no glyphs they cancel out to 0, which
    // puts cx at -100/300, about -0.33, and fails the check below.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& g : block.glyphs) {
      x0 = std::min(x0, g.quad.x), x1 = std::max(x1, g.quad.x + g.quad.width);
      y0 = std::min(y0, g.quad.y), y1 = std::max(y1, g.quad.y + g.quad.height);
    }
    // Turns the ink's centre into fractions of the box, with y measured from the bottom. The
    // tolerance of 0.1 is then 30 pixels across and 20 up.
    const float cx = ((x0 + x1) / 2 - box.x) / box.width, cy = ((y0 + y1) / 2 - box.y) / box.height;
    EXPECT_NEAR(cx, c.hx, 0.1f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(cy, c.vy, 0.1f) << static_cast<int>(c.anchor);
  }
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(sdl::DecodeUtf8("A"), U"A");
  EXPECT_EQ(sdl::DecodeUtf8("\xC3\xA9"), U"\u00E9");
  EXPECT_EQ(sdl::DecodeUtf8("\xE2\x82\xAC!"), U"\u20AC!");
  EXPECT_EQ(sdl::DecodeUtf8("\xF0\x9F\x8E\xAF"), U"\U0001F3AF");
  // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
  // one.
  EXPECT_EQ(sdl::DecodeUtf8("\xFF"
                            "a"),
            U"\uFFFDa");
  // A three-byte sequence cut short: the lead byte and its lone continuation byte each become a
  // replacement character.
  EXPECT_EQ(sdl::DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");
  // Only the lead byte is replaced. The "(" is no continuation byte, so decoding resumes at it and
  // it survives.
  EXPECT_EQ(sdl::DecodeUtf8("\xC3(x"), U"\uFFFD(x");
}

TEST(FontAtlasTest, MissingFontFileSaysWhichFile) {
  sdl::FontAtlas atlas;
  std::string error;
  EXPECT_FALSE(atlas.LoadFiles("no-such-dir/DejaVuSans.ttf", "", &error));
  EXPECT_FALSE(atlas.loaded());
  EXPECT_NE(error.find("no-such-dir/DejaVuSans.ttf"), std::string::npos) << error;
}

TEST(GlyphCellsTest, CellsCountFromTheTopLeftAndShowTheirLabels) {
  struct Case {
    int index;
    Rect rect;
  };
  // Indices run left to right from the top row while y grows upwards: index 3 is column 0 of row
  // 1, so its y is (3 - 1 - 1) * 8 = 8. Indices outside the nine cells give an empty rectangle.
  for (const Case& c : {Case{0, {0, 16, 10, 8}}, Case{2, {20, 16, 10, 8}}, Case{3, {0, 8, 10, 8}},
                        Case{8, {20, 0, 10, 8}}, Case{9, {}}, Case{-1, {}}})
    EXPECT_EQ(engine::textures::CellRect(3, 3, 10, 8, c.index), c.rect) << c.index;

  const engine::Color ink{1, 1, 1, 1}, paper{0, 0, 0, 1};
  auto cells = engine::textures::GlyphCells(2, 2, 16, 16, {"1", "7", "", "?"}, ink, paper);
  ASSERT_EQ(cells->width(), 32);
  ASSERT_EQ(cells->height(), 32);
  // Ink has red 1 and paper red 0, so the red channel alone tells them apart. Pixels are listed in
  // the same order for each cell, which makes two cells directly comparable.
  auto inked = [&](int index) {
    const Rect r = engine::textures::CellRect(2, 2, 16, 16, index);
    std::vector<bool> out;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        out.push_back(cells->GetPixel(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y).r > 0.5f);
    return out;
  };
  auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };
  EXPECT_GT(count(inked(0)), 10);
  EXPECT_GT(count(inked(1)), 10);
  EXPECT_NE(inked(0), inked(1)) << "different labels, different pixels";
  EXPECT_EQ(count(inked(2)), 0) << "an empty label leaves the cell blank";
  // The last argument is the number shown in the first cell. This grid has a single row, so its
  // cell 0 starts at (0, 0), while the "7" in the 2 x 2 grid above is cell 1, at (16, 16).
  auto numbered = engine::textures::NumberedCells(2, 1, 16, 16, ink, paper, 7);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(numbered->GetPixel(x, y), cells->GetPixel(16 + x, 16 + y)) << "cell 0 reads 7";
}

TEST(PngTest, WritesTopRowFirstAndReadsBackTheSamePixels) {
  sdl::Pixels p;
  p.width = 3;
  p.height = 2;
  // Pixels keeps the bottom row first, whereas a PNG stores the top row first, so writing has to
  // flip the rows. The two rows differ so that a missing flip shows.
  p.rgba = {255, 0,   0,   255, 0,  255, 0,  255, 0, 0, 255, 255,   // bottom row
            255, 255, 255, 255, 10, 20,  30, 255, 0, 0, 0,   255};  // top row
  const std::string path = ::testing::TempDir() + "sdl_png_test.png";
  ASSERT_TRUE(sdl::WritePng(p, path));
  int w = 0, h = 0, channels = 0;
  // Asks for four channels whatever the file holds, so each row is 3 * 4 = 12 bytes in the
  // comparisons below.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The file's first row is the screen's top row.
  EXPECT_EQ(std::vector<unsigned char>(data, data + 12), std::vector<unsigned char>(p.rgba.begin() + 12, p.rgba.end()));
  EXPECT_EQ(std::vector<unsigned char>(data + 12, data + 24),
            std::vector<unsigned char>(p.rgba.begin(), p.rgba.begin() + 12));
  stbi_image_free(data);
  std::remove(path.c_str());
  EXPECT_FALSE(sdl::WritePng(sdl::Pixels{}, path)) << "nothing to write";
}

// Opening the file is not writing it: a full device or a size limit fails the write itself.
TEST(PngTest, AWriteThatFailsPartWayIsReportedAndLeavesNoHalfFile) {
  sdl::Pixels noise;  // incompressible, so the file is as big as the picture
  noise.width = noise.height = 64;
  uint32_t state = 12345;
  // Unsigned arithmetic wraps by definition and the seed is fixed, so each run gets the same
  // picture. The 64 * 64 * 4 = 16384 bytes stay far above the 1000 byte limit set below.
  for (int i = 0; i < 64 * 64 * 4; ++i)
    noise.rgba.push_back(static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24));
  const std::string limited = ::testing::TempDir() + "sdl_png_limited.png";
  // A file left by an earlier run would blur the later check that nothing remains at this path.
  std::remove(limited.c_str());
  struct Case {
    const char* name;
    std::string path;
    bool sizeLimit;
    std::string because;
  };
  const Case kCases[] = {
      {"a full device", "/dev/full", false, std::strerror(ENOSPC)},
      {"a file size limit under the picture's", limited, true, std::strerror(EFBIG)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!std::filesystem::exists(c.path) && !c.sizeLimit) GTEST_SKIP() << "no " << c.path << " here";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*savedSignal)(int) = SIG_DFL;
    if (c.sizeLimit) {
      // Past the limit a write fails with EFBIG once the signal that would end the process is ignored.
      savedSignal = std::signal(SIGXFSZ, SIG_IGN);
      // Only the soft limit is lowered. The hard limit keeps its saved value, so an unprivileged
      // process may raise the soft one again afterwards.
      rlimit small = saved;
      small.rlim_cur = 1000;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    std::string error;
    const bool written = sdl::WritePng(noise, c.path, &error);
    // The limit covers the whole process, including any file the test output goes to, so it is
    // lifted before the first expectation can print. The signal handler comes back only once the
    // limit is gone.
    if (c.sizeLimit) {
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, savedSignal);
    }
    EXPECT_FALSE(written);
    // The message must be the system's text for the write error itself, so a later cleanup call
    // must not replace the error code first.
    EXPECT_EQ(error, c.because);
    if (c.sizeLimit)
      EXPECT_FALSE(std::filesystem::exists(c.path)) << "the first 1000 bytes of a picture are no picture";
    else
      EXPECT_TRUE(std::filesystem::is_character_file(c.path)) << "a device is never removed";
  }
}

}  // namespace
