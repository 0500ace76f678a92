#pragma once
// The glyph atlas the interface text is drawn from (DejaVuSans regular and bold, rasterised once
// with stb_truetype), and text layout in a widget's own units.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/ui/graphics.h"

namespace sdl {

/// One glyph as baked: its box in the atlas and where it sits against the pen, in baked pixels
/// (y up from the baseline).
struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;            // atlas texture coordinates (v0 at the glyph's bottom)
  float left = 0, bottom = 0, right = 0, top = 0;  // quad relative to the pen on the baseline
  float advance = 0;                               // pen movement
};

/// One level of a single-channel image (one byte a texel, rows in texture order).
struct CoverageLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> texels;
};

/// The next level of a mip chain: half the size (at least 1 x 1), each texel the rounded mean of
/// the 2 x 2 block it covers; where a side is odd its last row or column counts twice.
CoverageLevel HalveCoverage(const uint8_t* texels, int width, int height);

/// A single-channel coverage atlas (one byte a pixel, rows in texture order: row 0 is t = 0) with
/// a block of full coverage at the origin for untextured interface rectangles.
class FontAtlas {
 public:
  /// Pixels per em the glyphs are baked at.
  static constexpr float kBakeEm = 48;

  /// Finds DejaVuSans (TARGETSHOT_FONT_DIR first, then the usual font folders) and bakes the
  /// atlas. False with a message naming the package to install when the font is missing.
  bool Load(std::string* error);
  /// Bakes from font files; the bold file may be empty (bold then uses regular).
  bool LoadFiles(const std::string& regularPath, const std::string& boldPath, std::string* error);
  bool loaded() const { return loaded_; }
  /// The process's atlas, baked by Load on first use (a font cannot appear mid-run, so a failure
  /// is kept too; error gets its message every call).
  static const FontAtlas& Shared(std::string* error);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& coverage() const { return coverage_; }
  /// The atlas's mip levels below the full-size one, halving down to 1 x 1, built with the atlas
  /// so that no driver has to generate them (a software driver takes longer than the bake).
  const std::vector<CoverageLevel>& mipLevels() const { return mipLevels_; }
  /// Texture coordinate inside the full-coverage block.
  engine::Vec2 solidUV() const { return solidUV_; }

  /// The glyph for a code point; the font's replacement glyph ('?') when it was not baked.
  const Glyph& Find(char32_t codepoint, bool bold) const;
  /// Font metrics as fractions of an em (descent negative).
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  /// Distance between baselines, fraction of an em.
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

 private:
  struct Face {
    std::unordered_map<char32_t, Glyph> glyphs;
    Glyph fallback;
  };
  bool Bake(const std::vector<uint8_t>& regular, const std::vector<uint8_t>& bold, std::string* error);

  bool loaded_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> coverage_;
  std::vector<CoverageLevel> mipLevels_;
  engine::Vec2 solidUV_{0};
  Face faces_[2];
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;
};

/// A glyph placed by LayoutText, in the widget's own units.
struct PlacedGlyph {
  engine::Rect quad;  // lower-left corner and size
  engine::Rect uv;    // u0, v0 and the extent (x, y = u0, v0; width, height = du, dv)
  engine::Color color;
  float slant = 0;  // italic: how far the top edge is shifted right, own units
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;
  engine::Vec2 size{0};         // width of the widest line, height of all lines
  bool overflowsWidth = false;  // a single word is wider than the rectangle
};

/// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

/// Lays runs out inside rect (own units): lines break at newlines and, when wrap is on, at spaces
/// before the rectangle's width is exceeded; each line is aligned horizontally and the block
/// vertically as alignment says. Sizes are run sizes in own units per em.
TextBlock LayoutText(const FontAtlas& font, const std::vector<engine::ui::TextRun>& runs, engine::Rect rect,
                     engine::ui::TextAnchor alignment, float lineSpacing, bool wrap = true);

}  // namespace sdl
