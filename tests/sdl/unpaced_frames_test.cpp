// Frames nobody paces (a screenshot run, a bot, a benchmark) on the offscreen driver: whatever the
// driver queues for a frame is given back before the next, so a long run's memory stays flat.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "sdl_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TS_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TS_SANITIZER_HEAP 1
#endif
#endif
#ifdef TS_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#endif

namespace sdltest {
namespace {

/// The process's resident memory, MB (0 when it cannot be read).
double ResidentMb() {
#ifdef TS_SANITIZER_HEAP
  // A sanitizer's heap holds freed blocks back (AddressSanitizer's quarantine): hand them back
  // first, so only memory still in use is counted.
  __sanitizer_purge_allocator();
#endif
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long pages = 0, resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  if (read != 2) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class UnpacedFramesTest : public SdlTest {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    // The game's own window size: what a screenshot or a bot run draws.
    sdl::WindowOptions o = Small();
    o.width = 540;
    o.height = 960;
    Start(o);
    // Something to draw over the whole screen: a camera and a few quads in front of it.
    OrthoCamera("Camera", {0.1f, 0.2f, 0.3f, 1});
    for (int i = 0; i < 8; ++i)
      Quad("Quad" + std::to_string(i), {static_cast<float>(i % 4) - 1.5f, static_cast<float>(i / 4) * 4 - 2, 5}, {3, 3},
           FlatMaterial({0.2f + 0.1f * static_cast<float>(i), 0.5f, 0.4f, 1}));
  }
};

TEST_F(UnpacedFramesTest, SixHundredUnpacedFramesKeepMemoryFlat) {
  struct Way {
    const char* name;
    std::function<void(sdl::Platform&, uint64_t)> frames;
  };
  const Way kWays[] = {
      {"Run without pacing",
       [](sdl::Platform& p, uint64_t n) {
         sdl::RunOptions run;
         run.maxFrames = n;
         run.fixedStep = 1.0 / 60.0;
         run.pace = false;
         p.Run(run);
       }},
      {"Frame after Frame (a bot's driver)",
       [](sdl::Platform& p, uint64_t n) {
         for (uint64_t i = 0; i < n; ++i) p.Frame(1.0 / 60.0);
       }},
  };
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    way.frames(*platform, 300);  // shaders compiled, buffers made, a sanitizer's own records grown
    const double before = ResidentMb();
    ASSERT_GT(before, 0) << "no /proc/self/statm";
    way.frames(*platform, 600);
    const double growth = ResidentMb() - before;
    std::printf("%s: %.1f MB before, %.1f MB more after 600 frames\n", way.name, before, growth);
    // Unfinished, these frames kept some 120 MB here.
    EXPECT_LT(growth, 60.0) << "MB more after 600 frames";
  }
}

}  // namespace
}  // namespace sdltest
