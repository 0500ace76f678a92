/*
 * Plays the bot's matches in a real window, prints a report for each one played and can save a
 * picture of the finish window. The platform is built on the simulator's world, and WindowDriver
 * lets the simulator advance it one frame at a time. The result is 1 if the window cannot open, a
 * match does not finish or a wanted picture is not written, otherwise 0.
 */
#include "sim/window.h"

#include <cstdio>
#include <optional>

#include "sdl/image.h"
#include "sdl/platform.h"
#include "sim/match.h"
#include "tournament_local/local_service.h"

namespace sim {
namespace {

// Each simulated frame is pumped, stepped by 1/60 s, drawn and shown: the renderer sees every frame
// the bot plays, so the run costs what a real one does, only not paced.
class WindowDriver final : public FrameDriver {
 public:
  explicit WindowDriver(sdl::Platform& platform) : platform_(platform) {}
  void Step() override { platform_.Frame(1.0 / 60.0); }
  engine::PrimaryPointer& pointer() override { return platform_.pointer(); }

 private:
  sdl::Platform& platform_;
};

}  // namespace

int PlayInWindow(const SimOptions& options, const std::string& screenshotPath, int width, int height) {
  Simulator simulator(options);
  sdl::WindowOptions window;
  window.width = width;
  window.height = height;
  window.title = "targetshot (bot: " + std::string(BotName(options.bot)) + ")";
  // Optional so that it can be built inside the try block, outlive it, and be destroyed before the
  // simulator whose world it uses.
  std::optional<sdl::Platform> platform;
  try {
    platform.emplace(simulator.world(), window);
  } catch (const sdl::PlatformError& e) {
    std::fprintf(stderr, "targetshot: %s\n", e.what());
    return 1;
  }
  if (!options.record.empty()) tournament_local::WriteReplaysTo(simulator.service().recorder(), options.record);
  WindowDriver driver(*platform);
  simulator.SetDriver(&driver);
  // Already true when no picture is wanted, so the check after the matches passes.
  bool written = screenshotPath.empty();
  std::string whyNot;
  simulator.onFinishWindow = [&] {
    if (screenshotPath.empty()) return;
    platform->Render();
    written = sdl::WritePng(platform->ReadPixels(), screenshotPath, &whyNot);
  };
  int status = 0;
  for (int i = 1; i <= options.matches; ++i) {
    const MatchReport report = simulator.PlayMatch();
    const std::string out = options.json ? ToJson(report) + "\n" : ToText(report, i);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    // The unfinished match's report has been printed by now; the remaining matches are skipped.
    if (!report.finished) {
      status = 1;
      break;
    }
  }
  // Detached first, because the driver holds a reference to the platform destroyed next.
  simulator.SetDriver(nullptr);
  platform.reset();
  if (!written) {
    std::fprintf(stderr, "targetshot: the screenshot could not be written to %s: %s\n", screenshotPath.c_str(),
                 whyNot.empty() ? "the match ended before its finish window" : whyNot.c_str());
    return 1;
  }
  if (!screenshotPath.empty()) std::printf("finish window: %s\n", screenshotPath.c_str());
  return status;
}

}  // namespace sim
