/*
 * Turns one SDL event into one call on the engine's primary pointer, through two helpers that
 * convert window or finger coordinates to drawable pixels. It keeps no state: the finger id goes
 * along with each touch call, so telling fingers apart is left to the pointer.
 */
#include "sdl/pointer.h"

#include <SDL2/SDL_touch.h>

namespace sdl {
namespace {

engine::Vec2 FromMouse(int x, int y, engine::Vec2 window, engine::Vec2 drawable) {
  // The ratio differs from 1 on high-density displays. With a 540 x 960 window and a 1080 x 1920
  // drawable both factors are 2, so the mouse at (0, 0) becomes (1, 1919). A window size of zero
  // falls back to 1 instead of dividing by it.
  const float sx = window.x > 0 ? drawable.x / window.x : 1.0f;
  const float sy = window.y > 0 ? drawable.y / window.y : 1.0f;
  return {(static_cast<float>(x) + 0.5f) * sx, drawable.y - (static_cast<float>(y) + 0.5f) * sy};
}

engine::Vec2 FromTouch(float u, float v, engine::Vec2 drawable) { return {u * drawable.x, (1.0f - v) * drawable.y}; }

}  // namespace

bool FeedPointer(const SDL_Event& event, engine::Vec2 windowSize, engine::Vec2 drawableSize,
                 engine::PrimaryPointer& pointer) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      const engine::Vec2 p = FromMouse(event.button.x, event.button.y, windowSize, drawableSize);
      if (event.type == SDL_MOUSEBUTTONDOWN)
        pointer.MouseDown(p);
      else
        pointer.MouseUp(p);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      pointer.MouseMove(FromMouse(event.motion.x, event.motion.y, windowSize, drawableSize));
      return true;
    case SDL_FINGERDOWN:
      pointer.TouchDown(event.tfinger.fingerId, FromTouch(event.tfinger.x, event.tfinger.y, drawableSize));
      return true;
    case SDL_FINGERMOTION:
      pointer.TouchMove(event.tfinger.fingerId, FromTouch(event.tfinger.x, event.tfinger.y, drawableSize));
      return true;
    case SDL_FINGERUP:
      pointer.TouchUp(event.tfinger.fingerId, FromTouch(event.tfinger.x, event.tfinger.y, drawableSize));
      return true;
    default: return false;
  }
}

}  // namespace sdl
