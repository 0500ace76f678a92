#pragma once
// The simulator through the real renderer: the window app's bot mode. Plays the matches in an SDL
// window (offscreen when the machine has no display), prints a line per shot and the final score,
// and writes the finish window of the last match as a PNG.
#include <string>

#include "sim/options.h"

namespace sim {

/// Exit status: 0 when every match reached its finish window and the screenshot was written
/// (screenshotPath empty: none is written), 1 otherwise. width x height: the window, pixels.
int PlayInWindow(const SimOptions& options, const std::string& screenshotPath, int width = 540, int height = 960);

}  // namespace sim
