#pragma once
// Pixels read back from the renderer, and PNG files of them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace sdl {

/// RGBA8 pixels, rows from the bottom (row 0 is screen y = 0), like screen space.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  /// (x, y) from the bottom-left in 0..1 per channel; Color::Clear() outside.
  engine::Color At(int x, int y) const;
  /// Mean colour of the pixels inside the rectangle (clipped to the image); Clear when empty.
  engine::Color Mean(engine::Rect rect) const;
  /// Fraction (0..1) of the pixels inside the rectangle whose colour is within tolerance (per
  /// channel, alpha ignored) of the colour.
  float Fraction(engine::Rect rect, engine::Color color, float tolerance) const;
};

/// Reads the bound read framebuffer's rectangle (the whole of width x height from 0, 0).
Pixels ReadFramebuffer(int width, int height);
/// Writes a PNG (rows top first, as image files want). False when the file cannot be written
/// whole (then *error, when given, says why, and a part written to a plain file is removed).
bool WritePng(const Pixels& pixels, const std::string& path, std::string* error = nullptr);

}  // namespace sdl
