/*
 * Copies the framebuffer into RGBA8 pixels, measures colours in them and writes them out as PNG.
 * Mean and Fraction both turn their rectangle into a pixel range with Clip, then read each pixel
 * through At. WritePng encodes a flipped copy through a callback and reports success only if
 * encoding, writing, flushing and closing all worked.
 */
#include "sdl/image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sdl/gl.h"

namespace sdl {

engine::Color Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return engine::Color::Clear();
  // Byte index of the red channel: in an image 10 wide, (3, 2) gives (2 * 10 + 3) * 4 = 92.
  // Widening before the multiplication keeps large images from overflowing int.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

namespace {
struct Span {
  int x0, y0, x1, y1;
};
// The range is half-open and rounds outward, so a partly covered pixel counts whole: x = 1.5 with
// width 2 gives x0 = 1, x1 = 4. A rectangle off the image ends up with x0 >= x1 or y0 >= y1, which
// the callers' loops skip.
Span Clip(const Pixels& p, engine::Rect r) {
  return {std::max(0, static_cast<int>(std::floor(r.x))), std::max(0, static_cast<int>(std::floor(r.y))),
          std::min(p.width, static_cast<int>(std::ceil(r.x + r.width))),
          std::min(p.height, static_cast<int>(std::ceil(r.y + r.height)))};
}
}  // namespace

engine::Color Pixels::Mean(engine::Rect rect) const {
  const Span s = Clip(*this, rect);
  double sum[4] = {0, 0, 0, 0};
  long count = 0;
  for (int y = s.y0; y < s.y1; ++y)
    for (int x = s.x0; x < s.x1; ++x) {
      const engine::Color c = At(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
      ++count;
    }
  if (count == 0) return engine::Color::Clear();
  const auto n = static_cast<double>(count);
  return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n),
          static_cast<float>(sum[3] / n)};
}

float Pixels::Fraction(engine::Rect rect, engine::Color color, float tolerance) const {
  const Span s = Clip(*this, rect);
  long hits = 0, count = 0;
  for (int y = s.y0; y < s.y1; ++y)
    for (int x = s.x0; x < s.x1; ++x) {
      const engine::Color c = At(x, y);
      ++count;
      // The limit is inclusive and in 0..1 units: a tolerance of 0.01 accepts a difference of 2
      // byte steps (0.0078) but not 3 (0.0118).
      if (std::abs(c.r - color.r) <= tolerance && std::abs(c.g - color.g) <= tolerance &&
          std::abs(c.b - color.b) <= tolerance)
        ++hits;
    }
  return count == 0 ? 0.0f : static_cast<float>(hits) / static_cast<float>(count);
}

Pixels ReadFramebuffer(int width, int height) {
  Pixels out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  // A zero or negative size gives an empty picture without touching GL.
  if (out.rgba.empty()) return out;
  gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  return out;
}

bool WritePng(const Pixels& pixels, const std::string& path, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (pixels.width <= 0 || pixels.height <= 0) return fail("there is no picture to write");
  // Screen rows start at the bottom; image files start at the top.
  const size_t stride = static_cast<size_t>(pixels.width) * 4;
  std::vector<uint8_t> flipped(pixels.rgba.size());
  for (size_t row = 0; row < static_cast<size_t>(pixels.height); ++row)
    std::copy_n(pixels.rgba.data() + row * stride, stride,
                flipped.data() + (static_cast<size_t>(pixels.height) - 1 - row) * stride);
  // stb's own file writer ignores what fwrite and fclose say (a full disk "succeeds"): it encodes
  // here and every step of the writing is checked.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return fail(std::strerror(errno));
  struct Sink {
    std::FILE* file;
    int error = 0;
  } sink{file};
  const auto write = [](void* context, void* data, int size) {
    Sink& s = *static_cast<Sink*>(context);
    errno = 0;
    // The first failure sticks and later blocks are dropped, since this callback has no way to
    // stop the encoder. Clearing errno first makes a short write that sets none report EIO.
    if (s.error == 0 && std::fwrite(data, 1, static_cast<size_t>(size), s.file) != static_cast<size_t>(size))
      s.error = errno != 0 ? errno : EIO;
  };
  const bool encoded = stbi_write_png_to_func(write, &sink, pixels.width, pixels.height, 4, flipped.data(),
                                              static_cast<int>(stride)) != 0;
  // Buffered bytes may fail only here or in fclose, which runs even after an error so the handle
  // is released.
  if (sink.error == 0 && std::fflush(file) != 0) sink.error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && sink.error == 0) sink.error = errno != 0 ? errno : EIO;
  if (encoded && sink.error == 0) return true;
  // What was written is not a picture: leave no half file that looks like one.
  std::error_code ec;
  // Devices and pipes given as the path are left alone.
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return fail(encoded ? std::strerror(sink.error) : "the picture could not be encoded");
}

}  // namespace sdl
