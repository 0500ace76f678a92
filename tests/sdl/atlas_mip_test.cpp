// The glyph atlas's mip chain, built on the CPU: level sizes, the box filter's rounding and
// edges, and that the chain is the atlas's own coverage halved (not some other buffer or stride).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdl/font.h"

namespace {

struct HalveCase {
  const char* name;
  int width, height;
  std::vector<uint8_t> texels;
  int outWidth, outHeight;
  std::vector<uint8_t> expected;
};

class HalveCoverageTest : public ::testing::TestWithParam<HalveCase> {};

TEST_P(HalveCoverageTest, EachTexelIsTheRoundedMeanOfTheBlockItCovers) {
  const HalveCase& c = GetParam();
  const sdl::CoverageLevel out = sdl::HalveCoverage(c.texels.data(), c.width, c.height);
  EXPECT_EQ(out.width, c.outWidth);
  EXPECT_EQ(out.height, c.outHeight);
  EXPECT_EQ(out.texels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HalveCoverageTest,
                         ::testing::Values(
                             // A mean of 0.5 rounds up to 1 (truncation would give 0); 191.25 rounds down to 191.
                             HalveCase{"RoundsToNearest", 4, 2, {0, 0, 255, 255, 0, 2, 255, 0}, 2, 1, {1, 191}},
                             HalveCase{"FullCoverageStaysFull", 2, 2, {255, 255, 255, 255}, 1, 1, {255}},
                             // Rows are read with the source's own stride: a 4 x 2 image is two rows of four.
                             HalveCase{"RowsUseTheSourceWidth", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, {35, 55}},
                             // A side of one stays one: its only row (or column) is both rows of the block.
                             HalveCase{"SingleRow", 4, 1, {0, 100, 200, 255}, 2, 1, {50, 228}},
                             HalveCase{"SingleColumn", 1, 4, {0, 100, 200, 255}, 1, 2, {50, 228}},
                             // An odd side floors, as the GL's level sizes do, so the last column is not averaged in.
                             HalveCase{"OddWidthFloors", 3, 2, {0, 0, 255, 0, 0, 255}, 1, 1, {0}},
                             HalveCase{"OneByOne", 1, 1, {77}, 1, 1, {77}}),
                         [](const ::testing::TestParamInfo<HalveCase>& test) { return std::string(test.param.name); });

TEST(HalveCoverageTest, NoSourceGivesAnEmptyLevelOfTheRightSize) {
  const sdl::CoverageLevel out = sdl::HalveCoverage(nullptr, 8, 4);
  EXPECT_EQ(out.width, 4);
  EXPECT_EQ(out.height, 2);
  EXPECT_EQ(out.texels, std::vector<uint8_t>(8, 0));
}

TEST(FontAtlasMipTest, TheChainHalvesTheAtlasDownToOneTexel) {
  std::string error;
  const sdl::FontAtlas& font = sdl::FontAtlas::Shared(&error);
  if (!font.loaded()) GTEST_SKIP() << error;
  const std::vector<sdl::CoverageLevel>& levels = font.mipLevels();
  ASSERT_FALSE(levels.empty());
  int w = font.width(), h = font.height();
  const std::vector<uint8_t>* above = &font.coverage();
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const sdl::CoverageLevel& level = levels[i];
    ASSERT_EQ(level.width, std::max(w / 2, 1));
    ASSERT_EQ(level.height, std::max(h / 2, 1));
    ASSERT_EQ(level.texels.size(), static_cast<size_t>(level.width) * static_cast<size_t>(level.height));
    // Each level is the one above it halved, not a copy of the full-size coverage.
    EXPECT_EQ(level.texels, sdl::HalveCoverage(above->data(), w, h).texels);
    w = level.width;
    h = level.height;
    above = &level.texels;
  }
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  // The full-coverage block at the origin (4 x 4) survives two halvings intact: plain interface
  // rectangles sampled from a small mip level stay opaque.
  EXPECT_EQ(levels[0].texels[0], 255);
  EXPECT_EQ(levels[0].texels[static_cast<size_t>(levels[0].width) + 1], 255);
  EXPECT_EQ(levels[1].texels[0], 255);
  // Glyphs carry coverage into the small levels: the last level is the whole atlas's mean, not 0.
  EXPECT_GT(levels.back().texels[0], 0);
}

}  // namespace
