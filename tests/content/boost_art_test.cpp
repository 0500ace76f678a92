// The booster pictures: each action's glyph has a shape of its own (told apart without colour),
// the tiles differ in lightness as well as hue, and the icons fill their rounded tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/boost_art.h"
#include "boost_hud/booster.h"

namespace {

using Action = Booster::Action;
using engine::Color;

constexpr Action kActions[] = {Action::None, Action::ClearWind, Action::MaxZoom, Action::ScoreBonus};
constexpr int kSize = 96;

std::vector<bool> Mask(const engine::Texture& t) {
  std::vector<bool> out;
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) out.push_back(t.GetPixel(x, y).a > 0.5f);
  return out;
}

float Luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST(BoostArtTest, EveryGlyphHasAShapeOfItsOwn) {
  std::vector<std::vector<bool>> masks;
  for (Action a : kActions) {
    const auto texture = content::art::BoostGlyphTexture(a, kSize);
    ASSERT_EQ(texture->width(), kSize);
    masks.push_back(Mask(*texture));
    const auto ink = std::count(masks.back().begin(), masks.back().end(), true);
    EXPECT_GT(ink, kSize * kSize / 100) << Booster::Name(a) << " draws (nearly) nothing";
    // Clear at the corners: the glyph sits on its tile, not over the tile's rounded edge.
    EXPECT_FALSE(masks.back()[0]) << Booster::Name(a);
  }
  for (size_t i = 0; i < masks.size(); ++i)
    for (size_t j = i + 1; j < masks.size(); ++j) {
      size_t both = 0, either = 0;
      for (size_t p = 0; p < masks[i].size(); ++p) {
        both += masks[i][p] && masks[j][p];
        either += masks[i][p] || masks[j][p];
      }
      EXPECT_LT(static_cast<float>(both) / static_cast<float>(either), 0.5f)
          << Booster::Name(kActions[i]) << " and " << Booster::Name(kActions[j]) << " have nearly the same shape";
    }
}

TEST(BoostArtTest, TilesDifferInLightnessAndIconsFillTheirTile) {
  std::vector<float> lumas;
  for (Action a : kActions) lumas.push_back(Luma(content::art::BoostColor(a)));
  std::sort(lumas.begin(), lumas.end());
  for (size_t i = 1; i < lumas.size(); ++i) EXPECT_GT(lumas[i] - lumas[i - 1], 0.03f) << "tiles " << i - 1 << ", " << i;

  for (Action a : kActions) {
    SCOPED_TRACE(Booster::Name(a));
    const auto icon = content::art::BoostIconTexture(a, kSize);
    EXPECT_GT(icon->GetPixel(kSize / 2, kSize / 2).a, 0.99f);
    EXPECT_GT(icon->GetPixel(kSize / 2, 3).a, 0.99f) << "the tile reaches the bottom edge";
    EXPECT_LT(icon->GetPixel(0, 0).a, 0.05f) << "rounded corners";
  }
}

}  // namespace
