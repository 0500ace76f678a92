#pragma once
// Keeps the graphics and sound driver libraries mapped until the process exits.
//
// SDL unloads the GL driver (and the driver its loader pulled in) when a window closes. What the
// driver allocated for itself then belongs to no loaded module, and a leak checker reports it as
// ours, without a name. Pinning the libraries keeps that memory reachable from the driver's own
// globals, so the checker stays quiet about it and still sees every leak of the game.
namespace sdl {

/// Marks every shared library loaded now as never to be unloaded. Safe to call more than once.
void PinLoadedLibraries();

}  // namespace sdl
