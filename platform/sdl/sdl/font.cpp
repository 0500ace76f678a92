/*
 * Bakes a regular and a bold TrueType face into one coverage atlas with mip levels, then turns
 * runs of UTF-8 text into positioned, textured quads. Load finds the font files, LoadFiles reads
 * them, and Bake packs the glyphs and records their metrics; Shared does this once per process
 * under a mutex. LayoutText needs a loaded atlas: it decodes the runs, looks up each glyph with
 * Find, breaks lines and places quads with y pointing up. During a layout it holds pointers into
 * the atlas's glyph tables, so the atlas must not be baked again meanwhile.
 */
#include "sdl/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace sdl {
namespace {

constexpr int kSolidRows = 4;  // full-coverage block kept at the atlas origin
constexpr int kPadding = 3;    // keeps bilinear taps of one glyph off its neighbours

// What the game's text needs: Latin with accents, Cyrillic, and common punctuation.
std::vector<int> Codepoints() {
  // Two entries are relied on elsewhere: '?' is the fallback glyph that Bake looks up, and U+FFFD
  // is what DecodeUtf8 puts in place of bad bytes.
  std::vector<int> out;
  auto range = [&](int a, int b) {
    for (int c = a; c <= b; ++c) out.push_back(c);
  };
  range(0x20, 0x7E);
  range(0xA0, 0x17F);
  range(0x400, 0x45F);
  range(0x2013, 0x2014);
  range(0x2018, 0x201E);
  for (int c : {0x2022, 0x2026, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0xFFFD}) out.push_back(c);
  return out;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file counts as unreadable, because Bake takes an empty bold buffer to mean that there
  // is no bold face.
  return !out.empty();
}

}  // namespace

// Builds the next smaller mip level, each texel being the rounded mean of a 2 x 2 block. A side
// never drops below 1, and null or empty input gives a level of zeros.
CoverageLevel HalveCoverage(const uint8_t* texels, int width, int height) {
  CoverageLevel out;
  out.width = std::max(width / 2, 1);
  out.height = std::max(height / 2, 1);
  out.texels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  if (!texels || width <= 0 || height <= 0) {
    std::fill(out.texels.begin(), out.texels.end(), uint8_t{0});
    return out;
  }
  // Clamps to the last row and column, so a level that is 1 texel wide or high averages the same
  // texel twice instead of reading past the end.
  const auto at = [&](int x, int y) -> unsigned {
    return texels[static_cast<size_t>(std::min(y, height - 1)) * static_cast<size_t>(width) +
                  static_cast<size_t>(std::min(x, width - 1))];
  };
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Summed as unsigned, since four texels reach 1020. Adding 2 before dividing rounds to
      // nearest: 255, 0, 0, 0 gives 257 / 4 = 64, and four times 255 gives 1022 / 4 = 255.
      const unsigned sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
      out.texels[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>((sum + 2) / 4);
    }
  return out;
}

bool FontAtlas::Load(std::string* error) {
  std::vector<std::string> dirs;
  // The environment's folder is searched first; a variable that is set but empty is ignored.
  if (const char* dir = std::getenv("TARGETSHOT_FONT_DIR"); dir && *dir) dirs.emplace_back(dir);
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                          "/usr/local/share/fonts", "/usr/share/fonts/dejavu-sans-fonts"})
    dirs.emplace_back(dir);
  for (const std::string& dir : dirs) {
    const std::string regular = dir + "/DejaVuSans.ttf";
    if (!std::ifstream(regular)) continue;
    const std::string bold = dir + "/DejaVuSans-Bold.ttf";
    // The first folder with the regular face decides: if its files fail to load, later folders are
    // not tried. A missing bold file is passed as an empty path, and Bake then uses the regular
    // face for both.
    return LoadFiles(regular, std::ifstream(bold) ? bold : std::string(), error);
  }
  if (error) {
    std::string looked;
    for (const std::string& dir : dirs) looked += (looked.empty() ? "" : ", ") + dir;
    *error = "DejaVuSans.ttf not found (looked in " + looked +
             "); install Debian's fonts-dejavu-core or point TARGETSHOT_FONT_DIR at a folder holding it";
  }
  return false;
}

const FontAtlas& FontAtlas::Shared(std::string* error) {
  static std::mutex mutex;
  static std::unique_ptr<FontAtlas> atlas;
  static std::string failure;
  std::lock_guard<std::mutex> lock(mutex);
  // The load is tried once. After a failure the unloaded atlas and its message are kept and handed
  // to every later caller, so callers need to check loaded() or the message, which is empty on
  // success.
  if (!atlas) {
    atlas = std::make_unique<FontAtlas>();
    atlas->Load(&failure);
  }
  if (error) *error = failure;
  return *atlas;
}

bool FontAtlas::LoadFiles(const std::string& regularPath, const std::string& boldPath, std::string* error) {
  std::vector<uint8_t> regular, bold;
  if (!ReadFile(regularPath, regular)) {
    if (error) *error = "cannot read font " + regularPath;
    return false;
  }
  if (!boldPath.empty() && !ReadFile(boldPath, bold)) {
    if (error) *error = "cannot read font " + boldPath;
    return false;
  }
  return Bake(regular, bold, error);
}

bool FontAtlas::Bake(const std::vector<uint8_t>& regular, const std::vector<uint8_t>& bold, std::string* error) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, regular.data(), stbtt_GetFontOffsetForIndex(regular.data(), 0))) {
    if (error) *error = "the regular font file is not a TrueType font";
    return false;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // The scale for an em of one pixel, so ascent, descent and line gap are stored as fractions of
  // an em and LayoutText can multiply them by a font size.
  const float perUnit = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  ascent_ = static_cast<float>(ascent) * perUnit;
  descent_ = static_cast<float>(descent) * perUnit;
  lineGap_ = static_cast<float>(gap) * perUnit;

  std::vector<int> codepoints = Codepoints();
  const int count = static_cast<int>(codepoints.size());
  const std::vector<uint8_t>* sources[2] = {&regular, bold.empty() ? &regular : &bold};
  std::vector<stbtt_packedchar> packed[2];
  for (auto& p : packed) p.assign(static_cast<size_t>(count), stbtt_packedchar{});

  // Tries the smaller bitmap first. The second attempt starts with fresh pixels and overwrites the
  // packed positions left by the first.
  for (auto [w, h] : {std::pair{2048, 1024}, std::pair{2048, 2048}}) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_pack_context context;
    // Glyphs go below the solid block: rows kSolidRows.. of the bitmap.
    if (!stbtt_PackBegin(&context, pixels.data() + static_cast<size_t>(w) * kSolidRows, w, h - kSolidRows, w, kPadding,
                         nullptr))
      continue;
    bool ok = true;
    // Both faces go through the same packing context, which keeps the bold glyphs clear of the
    // regular ones. A zero result means that some glyph did not fit.
    for (int face = 0; face < 2 && ok; ++face) {
      stbtt_pack_range range{};
      range.font_size = STBTT_POINT_SIZE(kBakeEm);
      range.array_of_unicode_codepoints = codepoints.data();
      range.num_chars = count;
      range.chardata_for_range = packed[face].data();
      ok = stbtt_PackFontRanges(&context, sources[face]->data(), 0, &range, 1) != 0;
    }
    stbtt_PackEnd(&context);
    if (!ok) continue;

    for (int y = 0; y < kSolidRows; ++y)
      for (int x = 0; x < kSolidRows; ++x)
        pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 255;
    // The bitmap, its mip levels and the glyph tables are replaced only from here on, once both
    // faces have fitted.
    width_ = w;
    height_ = h;
    coverage_ = std::move(pixels);
    mipLevels_.clear();
    // Halves until both sides are 1: 2048 x 1024 gives 1024 x 512, then 512 x 256, and ends after
    // 11 levels.
    for (int lw = w, lh = h; lw > 1 || lh > 1;) {
      // This refers into the vector that grows on the next line. HalveCoverage finishes reading it
      // before push_back can move the elements, and it is not used afterwards.
      const std::vector<uint8_t>& above = mipLevels_.empty() ? coverage_ : mipLevels_.back().texels;
      mipLevels_.push_back(HalveCoverage(above.data(), lw, lh));
      lw = mipLevels_.back().width;
      lh = mipLevels_.back().height;
    }
    // The middle of the solid block, 2 texels in from each edge, so a bilinear tap there reads
    // only full coverage.
    solidUV_ = {kSolidRows * 0.5f / static_cast<float>(w), kSolidRows * 0.5f / static_cast<float>(h)};
    for (int face = 0; face < 2; ++face) {
      Face& f = faces_[face];
      f.glyphs.clear();
      for (int i = 0; i < count; ++i) {
        const stbtt_packedchar& p = packed[face][static_cast<size_t>(i)];
        Glyph g;
        // Bitmap rows run down from the glyph's top; the atlas texture's t follows the rows.
        g.u0 = static_cast<float>(p.x0) / static_cast<float>(w);
        g.u1 = static_cast<float>(p.x1) / static_cast<float>(w);
        // The packer counted rows from below the solid block, so kSolidRows is added back. v0
        // belongs to the glyph's bottom edge (y1) and v1 to its top.
        g.v0 = static_cast<float>(p.y1 + kSolidRows) / static_cast<float>(h);
        g.v1 = static_cast<float>(p.y0 + kSolidRows) / static_cast<float>(h);
        g.left = p.xoff;
        g.right = p.xoff2;
        // The packer's offsets grow downwards from the baseline; negated, they grow upwards, as
        // LayoutText expects.
        g.top = -p.yoff;
        g.bottom = -p.yoff2;
        g.advance = p.xadvance;
        f.glyphs.emplace(static_cast<char32_t>(codepoints[static_cast<size_t>(i)]), g);
      }
      f.fallback = f.glyphs.at(U'?');
    }
    loaded_ = true;
    return true;
  }
  if (error) *error = "the glyphs do not fit a 2048 x 2048 atlas";
  return false;
}

// A codepoint outside the baked set gets the '?' glyph of the same face. The reference points into
// the atlas and ends with its current tables.
const Glyph& FontAtlas::Find(char32_t codepoint, bool bold) const {
  const Face& face = faces_[bold ? 1 : 0];
  auto it = face.glyphs.find(codepoint);
  return it == face.glyphs.end() ? face.fallback : it->second;
}

// Each byte that does not start a complete sequence becomes one U+FFFD and decoding resumes at the
// next byte, so bad input cannot stall the loop or swallow the valid text after it.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t cp = 0;
    // The lead byte gives the number of continuation bytes and the top bits. For E2 82 AC, extra
    // is 2 and cp goes from 0x2 to 0x82 to 0x20AC, the euro sign.
    if ((c >> 5) == 0x6) {
      extra = 1, cp = c & 0x1Fu;
    } else if ((c >> 4) == 0xE) {
      extra = 2, cp = c & 0x0Fu;
    } else if ((c >> 3) == 0x1E) {
      extra = 3, cp = c & 0x07u;
    }
    // A stray continuation byte leaves extra at 0, and a sequence cut off by the end of the text
    // fails the length test before any byte past the end is read.
    bool valid = extra > 0 && i + extra < text.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      valid = (n >> 6) == 0x2;
      cp = (cp << 6) | (n & 0x3Fu);
    }
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

namespace {

// One decoded character with all that breaking and placing need; glyph points into the atlas and
// is not owned.
struct Item {
  char32_t cp;
  const Glyph* glyph;
  float scale;  // own units per baked pixel
  float size;   // own units per em
  engine::Color color;
  bool italic;
  float advance;
};

// Covers items from begin up to but not including end, with trailing spaces and the newline in the
// range but not in width.
struct Line {
  size_t begin = 0, end = 0;  // items
  float width = 0;
  float size = 0;  // largest em on the line
};

}  // namespace

TextBlock LayoutText(const FontAtlas& font, const std::vector<engine::ui::TextRun>& runs, engine::Rect rect,
                     engine::ui::TextAnchor alignment, float lineSpacing, bool wrap) {
  TextBlock block;
  if (!font.loaded()) return block;
  std::vector<Item> items;
  float baseSize = 0;
  for (const auto& run : runs) {
    const auto size = static_cast<float>(std::max(run.size, 0));
    baseSize = std::max(baseSize, size);
    const float scale = size / FontAtlas::kBakeEm;
    for (char32_t cp : DecodeUtf8(run.text)) {
      if (cp == U'\r') continue;
      // A newline stays in the list as a space of no width, so an otherwise empty line still takes
      // its height from the size of its run.
      const Glyph& g = font.Find(cp == U'\n' ? U' ' : cp, run.bold);
      items.push_back({cp, &g, scale, size, run.color, run.italic, cp == U'\n' ? 0.0f : g.advance * scale});
    }
  }

  // Break into lines: at newlines, and before a word that would cross the right edge.
  std::vector<Line> lines;
  Line line;
  size_t lastBreak = 0;  // index just after the latest space on this line, 0 = none
  float pen = 0;
  // Leaves out spaces and newlines at the end, so they do not shift centred or right-aligned
  // lines.
  auto widthOf = [&](size_t begin, size_t end) {
    while (end > begin && (items[end - 1].cp == U' ' || items[end - 1].cp == U'\n')) --end;
    float w = 0;
    for (size_t k = begin; k < end; ++k) w += items[k].advance;
    return w;
  };
  // Closes the current line before item end and starts the next one there, forgetting the old
  // line's break position.
  auto finish = [&](size_t end) {
    line.end = end;
    line.width = widthOf(line.begin, end);
    line.size = 0;
    for (size_t k = line.begin; k < end; ++k) line.size = std::max(line.size, items[k].size);
    if (line.size == 0) line.size = baseSize;
    lines.push_back(line);
    line = Line{};
    line.begin = end;
    lastBreak = 0;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.cp == U'\n') {
      finish(i + 1);
      pen = 0;
      continue;
    }
    // The small tolerance keeps rounding in the summed advances from breaking text that just fits.
    // A space does not cause a break, and a line keeps at least one character however narrow the
    // rectangle.
    if (wrap && it.cp != U' ' && pen + it.advance > rect.width + 1e-3f && i > line.begin) {
      if (lastBreak > line.begin) {
        // Breaks after the last space and measures again what moved down. With "ab cd", advances
        // of 10 and a width of 45, 'd' would reach 50: the first line ends after the space, 'c'
        // moves down and pen restarts at 10.
        finish(lastBreak);
        pen = 0;
        for (size_t k = line.begin; k < i; ++k) pen += items[k].advance;
      } else {
        // A word with no space before it on its line is not split; it runs over the edge and the
        // block says so.
        block.overflowsWidth = true;
      }
    }
    pen += it.advance;
    if (it.cp == U' ') lastBreak = i + 1;
  }
  // Empty text still yields one line, while a newline at the very end does not add another.
  if (line.begin < items.size() || lines.empty()) finish(items.size());

  const float hf = engine::ui::HorizontalFraction(alignment);
  const float vf = engine::ui::VerticalFraction(alignment);
  float blockHeight = 0;
  for (const Line& l : lines) blockHeight += l.size * font.lineHeight() * lineSpacing;
  for (const Line& l : lines) {
    block.size.x = std::max(block.size.x, l.width);
    if (l.width > rect.width + 1e-3f) block.overflowsWidth = true;
  }
  block.size.y = blockHeight;

  // Shares out the spare height: in a rectangle at y 0 and 100 high, a block of 40 with vf 0.5
  // starts at 100 - 60 * 0.5 = 70 and ends at 30. A block that is too tall has negative spare
  // height and sticks out accordingly.
  float lineTop = rect.y + rect.height - (rect.height - blockHeight) * (1 - vf);
  for (const Line& l : lines) {
    const float baseline = lineTop - l.size * font.ascent();
    float x = rect.x + (rect.width - l.width) * hf;
    for (size_t k = l.begin; k < l.end; ++k) {
      const Item& it = items[k];
      const Glyph& g = *it.glyph;
      // Spaces and glyphs without width produce no quad, but their advance still moves x below.
      if (it.cp != U' ' && it.cp != U'\n' && g.right > g.left) {
        PlacedGlyph p;
        p.quad = {x + g.left * it.scale, baseline + g.bottom * it.scale, (g.right - g.left) * it.scale,
                  (g.top - g.bottom) * it.scale};
        p.uv = {g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0};
        p.color = it.color;
        p.slant = it.italic ? 0.2f * p.quad.height : 0.0f;
        // Moves the bottom edge left in proportion to its depth: a glyph reaching 5 units below
        // the baseline shifts by 1.
        if (it.italic) p.quad.x -= 0.2f * (baseline - p.quad.y);  // lean about the baseline
        block.glyphs.push_back(p);
      }
      x += it.advance;
    }
    lineTop -= l.size * font.lineHeight() * lineSpacing;
  }
  return block;
}

}  // namespace sdl
