#pragma once
// SDL mouse and touch events to the engine's primary pointer.
#include <SDL2/SDL_events.h>

#include "engine/input.h"
#include "engine/math.h"

namespace sdl {

/// Feeds one SDL event to the pointer; true when it was a pointer event. Positions become screen
/// pixels with the origin bottom-left: a mouse at window point (x, y) maps to the centre of that
/// point's pixels, ((x + 0.5) * sx, drawable.y - (y + 0.5) * sy) with s = drawable / window; a
/// finger at normalised (u, v) maps to (u * drawable.x, (1 - v) * drawable.y). Only the left
/// mouse button presses; mouse events SDL synthesises from touches are ignored (the touch itself
/// counts).
bool FeedPointer(const SDL_Event& event, engine::Vec2 windowSize, engine::Vec2 drawableSize,
                 engine::PrimaryPointer& pointer);

}  // namespace sdl
