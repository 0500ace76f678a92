#pragma once
// Glyph cells: a texture cut into a grid of cells, each showing a short label (by default its
// number) in a built-in 5 x 7 pixel font, so content can make counters, reels and numbered tiles
// without any font file; and a one-line way to make an interface sprite of a texture.
// Header-only, pure data on engine::Texture.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"
#include "engine/ui/graphics.h"

namespace engine::textures {

/// Rows of a 5 x 7 glyph, top row first, bit 4 = leftmost column; nullptr for characters it lacks.
/// Covers 0-9, A-Z (lower case maps to upper), space and + - x . , % / : ! ? # * =.
inline const uint8_t* CellGlyph(char c) {
  struct Entry {
    char c;
    uint8_t rows[7];
  };
  static constexpr Entry kGlyphs[] = {
      {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
      {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
      {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
      {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
      {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
      {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
      {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
      {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
      {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
      {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
      {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
      {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
      {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
      {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
      {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
      {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
      {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
      {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
      {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
      {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
      {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
      {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
      {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
      {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
      {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
      {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
      {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
      {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
      {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
      {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
      {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
      {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
      {' ', {0, 0, 0, 0, 0, 0, 0}},
      {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
      {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
      {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
      {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
      {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
      {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
      {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
      {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
      {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
      {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
      {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
      {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},
      {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
  };
  if (c >= 'a' && c <= 'z' && c != 'x') c = static_cast<char>(c - 'a' + 'A');
  for (const Entry& e : kGlyphs)
    if (e.c == c) return e.rows;
  return nullptr;
}

/// The pixel rectangle (origin bottom-left, as Texture and Sprite use) of cell index in a grid of
/// columns x rows cells of cellWidth x cellHeight; cells count row by row from the top-left.
/// An index outside the grid gives an empty rectangle.
inline Rect CellRect(int columns, int rows, int cellWidth, int cellHeight, int index) {
  if (columns <= 0 || rows <= 0 || index < 0 || index >= columns * rows) return {};
  const int column = index % columns, row = index / columns;
  return {static_cast<float>(column * cellWidth), static_cast<float>((rows - 1 - row) * cellHeight),
          static_cast<float>(cellWidth), static_cast<float>(cellHeight)};
}

/// A grid of labelled cells: labels[i] is drawn centred in cell i (CellRect order) in ink, at the
/// largest whole scale of the 5 x 7 font that leaves a pixel margin; cells beyond the labels stay
/// background. A border colour with alpha above 0 outlines each cell with one pixel.
/// Characters the font lacks are drawn as '?'. Sizes below 1 are treated as 1.
inline std::shared_ptr<Texture> GlyphCells(int columns, int rows, int cellWidth, int cellHeight,
                                           const std::vector<std::string>& labels, Color ink,
                                           Color background = Color::Clear(), Color border = Color::Clear()) {
  columns = std::max(columns, 1), rows = std::max(rows, 1);
  cellWidth = std::max(cellWidth, 1), cellHeight = std::max(cellHeight, 1);
  auto texture = std::make_shared<Texture>(columns * cellWidth, rows * cellHeight, background);
  std::vector<uint8_t> rgba = texture->pixels();
  const int width = texture->width();
  auto put = [&](int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= texture->height()) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    rgba[i] = ToByte(c.r), rgba[i + 1] = ToByte(c.g), rgba[i + 2] = ToByte(c.b), rgba[i + 3] = ToByte(c.a);
  };
  for (int index = 0; index < columns * rows; ++index) {
    const Rect cell = CellRect(columns, rows, cellWidth, cellHeight, index);
    const int cx = static_cast<int>(cell.x), cy = static_cast<int>(cell.y);
    if (border.a > 0) {
      for (int x = 0; x < cellWidth; ++x) put(cx + x, cy, border), put(cx + x, cy + cellHeight - 1, border);
      for (int y = 0; y < cellHeight; ++y) put(cx, cy + y, border), put(cx + cellWidth - 1, cy + y, border);
    }
    if (static_cast<size_t>(index) >= labels.size() || labels[static_cast<size_t>(index)].empty()) continue;
    const std::string& label = labels[static_cast<size_t>(index)];
    const int count = static_cast<int>(label.size());
    const int unitsWide = count * 6 - 1;  // 5 columns a glyph plus one of spacing between
    const int scale = std::max(1, std::min((cellWidth - 2) / unitsWide, (cellHeight - 2) / 7));
    const int left = cx + (cellWidth - unitsWide * scale) / 2;
    const int top = cy + (cellHeight + 7 * scale) / 2 - 1;  // row of the glyphs' top pixels
    for (int k = 0; k < count; ++k) {
      const uint8_t* glyph = CellGlyph(label[static_cast<size_t>(k)]);
      if (!glyph) glyph = CellGlyph('?');
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < 5; ++gx) {
          if (!(glyph[gy] & (0x10 >> gx))) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) put(left + (k * 6 + gx) * scale + sx, top - gy * scale - sy, ink);
        }
    }
  }
  texture->SetPixels(std::move(rgba));
  return texture;
}

/// Cells numbered first, first + 1, ... row by row from the top-left.
inline std::shared_ptr<Texture> NumberedCells(int columns, int rows, int cellWidth, int cellHeight, Color ink,
                                              Color background = Color::Clear(), int first = 0,
                                              Color border = Color::Clear()) {
  std::vector<std::string> labels;
  for (int i = 0; i < std::max(columns, 1) * std::max(rows, 1); ++i) labels.push_back(std::to_string(first + i));
  return GlyphCells(columns, rows, cellWidth, cellHeight, labels, ink, background, border);
}

}  // namespace engine::textures

namespace engine::ui {

/// A sprite showing rect (texture pixels, origin bottom-left; the whole texture when rect has no
/// area) of a texture.
inline std::shared_ptr<const Sprite> MakeSprite(std::string name, std::shared_ptr<const TextureBase> texture,
                                                Rect rect = {}) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  if (texture && !(rect.width > 0 && rect.height > 0))
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  sprite->rect = rect;
  sprite->texture = std::move(texture);
  return sprite;
}

}  // namespace engine::ui
