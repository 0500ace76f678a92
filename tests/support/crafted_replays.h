#pragma once
// Replay files crafted from a real recorded one, each changing one thing a hostile file could (a
// frame time that is not a number, a time scale of 1e30, a saved weapon no game has, lengths of
// gigabytes...), with the answer the decoder must give. Made in code from a real recording, so
// they stay valid in every other bit as the format evolves: the replay tests decode and verify
// each, and the fuzz targets start from them (fuzz/make_corpus.cpp writes them out).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/replay.h"

namespace crafted {

struct Crafted {
  std::string name;  // also its corpus file name
  std::vector<uint8_t> bytes;
  engine::ReplayError error = engine::ReplayError::None;
  std::string message;    // a part of the refusal's message
  bool verifies = false;  // for a file that reads: whether playing it must verify
};

/// The zip CRC-32 over the first n bytes.
inline uint32_t Crc(const std::vector<uint8_t>& bytes, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = c & 1u ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xffffffffu;
}

/// Writes the right checksum into the trailer: a file changed on purpose, not damaged.
inline void Reseal(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return;
  const uint32_t crc = Crc(bytes, bytes.size() - 4);
  for (size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

/// The cases made from real (a recorded match that verifies, with "Weapon" among its saved values).
inline std::vector<Crafted> CraftedReplays(const engine::Replay& real) {
  using engine::ReplayError;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
  const size_t k = std::min<size_t>(100, real.frames.size() - 1);  // a frame inside the match
  const std::string frame = "frame " + std::to_string(k) + "'s ";
  std::vector<Crafted> out;
  const auto add = [&](std::string name, ReplayError error, std::string message, auto change) {
    engine::Replay r = real;
    change(r);
    out.push_back({std::move(name), engine::EncodeReplay(r), error, std::move(message), false});
  };
  const auto implausible = [&](std::string name, std::string message, auto change) {
    add(std::move(name), ReplayError::Implausible, std::move(message), change);
  };
  const auto saved = [](engine::Replay& r, const std::string& key, int32_t value) {
    for (auto& [k2, v] : r.header.saved)
      if (k2 == key) return void(v = value);
    r.header.saved.emplace_back(key, value);
  };

  add("real", ReplayError::None, "", [](engine::Replay&) {});
  out.back().verifies = true;
  // The score is what a cheat would change: it reads, and never verifies.
  add("score-edited", ReplayError::None, "", [](engine::Replay& r) { r.header.score += 100; });
  add("score-negative", ReplayError::None, "", [](engine::Replay& r) { r.header.score = -1; });

  // Counters at the largest value a 32-bit one holds: a shot counts no further instead of
  // overflowing, and the match plays as recorded.
  add("counters-at-most", ReplayError::None, "", [&](engine::Replay& r) {
    for (const char* key : {"Shoot_Target", "Headshot_Target", "Point_Target", "Max_Target", "Cash_Target"})
      saved(r, key, std::numeric_limits<int32_t>::max());
  });
  out.back().verifies = true;

  // Frame times and the pointer.
  implausible("frame-time-nan", frame + "time is not a number",
              [&](engine::Replay& r) { r.frames[k].realDeltaSeconds = kNaN; });
  implausible("frame-time-inf", frame + "time is infinite",
              [&](engine::Replay& r) { r.frames[k].realDeltaSeconds = kInf; });
  implausible("frame-time-negative", frame + "time is negative",
              [&](engine::Replay& r) { r.frames[k].realDeltaSeconds = -0.5; });
  implausible("frame-time-long", frame + "time is 1000000 s, longer than",
              [&](engine::Replay& r) { r.frames[k].realDeltaSeconds = 1e6; });
  implausible("pointer-nan", frame + "pointer (not a number",
              [&](engine::Replay& r) { r.frames[k].pointer.position.x = std::numeric_limits<float>::quiet_NaN(); });
  implausible("pointer-far", frame + "pointer (5, 1.00000002e+30) is far off any screen", [&](engine::Replay& r) {
    r.frames[k].pointer.position = {5, 1e30f};
  });

  // The clocks the match starts from.
  implausible("time-scale-huge", "its time scale is 1.00000002e+30",
              [](engine::Replay& r) { r.header.clocks.timeScale = 1e30f; });
  implausible("time-scale-nan", "its time scale is not a number",
              [](engine::Replay& r) { r.header.clocks.timeScale = std::numeric_limits<float>::quiet_NaN(); });
  implausible("time-scale-negative", "its time scale is -1,",
              [](engine::Replay& r) { r.header.clocks.timeScale = -1; });
  implausible("time-scale-above-one", "its time scale is 2,", [](engine::Replay& r) { r.header.clocks.timeScale = 2; });
  implausible("longest-step-huge", "its longest frame step is 1.00000002e+30 s",
              [](engine::Replay& r) { r.header.clocks.maximumDeltaTime = 1e30f; });
  implausible("longest-step-zero", "its longest frame step is 0 s",
              [](engine::Replay& r) { r.header.clocks.maximumDeltaTime = 0; });
  implausible("real-step-inf", "its last real frame time is infinite",
              [](engine::Replay& r) { r.header.clocks.unscaledDeltaTime = std::numeric_limits<float>::infinity(); });
  implausible("game-step-nan", "its last game frame time is not a number",
              [](engine::Replay& r) { r.header.clocks.deltaTime = std::numeric_limits<float>::quiet_NaN(); });
  implausible("game-clock-nan", "its game clock is not a number",
              [](engine::Replay& r) { r.header.clocks.time = kNaN; });
  implausible("game-clock-huge", "its game clock is 1e+300 s", [](engine::Replay& r) { r.header.clocks.time = 1e300; });
  implausible("real-clock-negative", "its real clock is -1 s",
              [](engine::Replay& r) { r.header.clocks.realtime = -1; });
  implausible("frames-begun-huge", "frames were begun before the match",
              [](engine::Replay& r) { r.header.clocks.frameCount = uint64_t{1} << 62; });

  // The screen the touches are aimed against.
  implausible("screen-zero", "its screen is 0 x 0 pixels",
              [](engine::Replay& r) { r.header.screenWidth = r.header.screenHeight = 0; });
  implausible("screen-too-small", "its screen is 15 x 1920 pixels", [](engine::Replay& r) {
    r.header.screenWidth = 15;
    r.header.screenHeight = 1920;
  });
  implausible("screen-too-large", "its screen is 1080 x 16385 pixels", [](engine::Replay& r) {
    r.header.screenWidth = 1080;
    r.header.screenHeight = 16385;
  });
  implausible("screen-negative", "its screen is -2147483648 x",
              [&](engine::Replay& r) { r.header.screenWidth = kIntMin; });
  implausible("screen-dpi-nan", "its screen density is not a number",
              [](engine::Replay& r) { r.header.screenDpi = std::numeric_limits<float>::quiet_NaN(); });

  // Saved values outside what the game gives them.
  implausible("weapon-int-min", "the saved \"Weapon\" is -2147483648",
              [&](engine::Replay& r) { saved(r, "Weapon", kIntMin); });
  implausible("weapon-past-the-rifles", "the saved \"Weapon\" is 6", [&](engine::Replay& r) { saved(r, "Weapon", 6); });
  implausible("red-dot-99", "the saved \"RedDot\" is 99", [&](engine::Replay& r) { saved(r, "RedDot", 99); });
  implausible("booster-count-negative", "the saved \"BoosterCountMaxZoom\" is -1",
              [&](engine::Replay& r) { saved(r, "BoosterCountMaxZoom", -1); });
  implausible("counter-negative", "the saved \"Shoot_Target\" is -5",
              [&](engine::Replay& r) { saved(r, "Shoot_Target", -5); });
  implausible("flag-two", "the saved \"TutorialCompleted\" is 2",
              [&](engine::Replay& r) { saved(r, "TutorialCompleted", 2); });
  implausible("unlock-flag-two", "the saved \"Weapon_0_Opened\" is 2",
              [&](engine::Replay& r) { saved(r, "Weapon_0_Opened", 2); });
  implausible("achievement-flag-negative", "the saved \"Shoot_5_Achievement\" is -1",
              [&](engine::Replay& r) { saved(r, "Shoot_5_Achievement", -1); });
  implausible("language-left-out", "the saved \"Language\", which a replay leaves out",
              [&](engine::Replay& r) { saved(r, "Language", 99); });
  implausible("saved-twice", "it holds the saved value \"Weapon\" twice", [](engine::Replay& r) {
    r.header.saved.emplace_back("Weapon", 0);
    r.header.saved.emplace_back("Weapon", 0);
  });

  // Lengths that would have the reader expect gigabytes.
  {
    std::vector<uint8_t> b = engine::EncodeReplay(real);
    PutU32(b, 12, 0xffffffffu);
    Reseal(b);
    out.push_back({"header-length-huge", b, ReplayError::Implausible, "it declares", false});
  }
  {
    std::vector<uint8_t> b = engine::EncodeReplay(real);
    PutU32(b, 16, 0xffffffffu);
    Reseal(b);
    out.push_back({"frames-length-huge", b, ReplayError::Implausible, "more than any recording makes", false});
  }
  {
    std::vector<uint8_t> b = engine::EncodeReplay(real);
    const size_t headerSize = b[12] | b[13] << 8 | b[14] << 16 | static_cast<size_t>(b[15]) << 24;
    PutU32(b, 20 + headerSize - 4, 0xffffffffu);  // the frame count, the header's last field
    Reseal(b);
    out.push_back({"frame-count-huge", b, ReplayError::Damaged, "its frames do not read", false});
  }
  return out;
}

/// A replay of more frames than any match keeps (each a quiet one-byte frame): close to a megabyte,
/// so it is made only where it is tested, not written into the corpus.
inline Crafted TooManyFrames(const engine::Replay& real) {
  engine::Replay r = real;
  r.frames.resize(engine::kReplayMostFrames + 1, r.frames.back());
  for (engine::ReplayFrame& f : r.frames) f = engine::ReplayFrame{1.0 / 60, {}, {}, std::nullopt, 0};
  return {"too-many-frames", engine::EncodeReplay(r), engine::ReplayError::Implausible,
          "it holds " + std::to_string(engine::kReplayMostFrames + 1) + " frames, more than the", false};
}

// The frames of the n-th press (1-based) that aimed a shot: [down, up].
inline std::pair<size_t, size_t> Press(const engine::Replay& r, int n) {
  int seen = 0;
  for (size_t i = 0; i < r.frames.size(); ++i) {
    if (!r.frames[i].pointer.wentDown) continue;
    size_t up = i;
    while (up < r.frames.size() && !r.frames[up].pointer.wentUp) ++up;
    // A tap is a few frames; a shot is held through the aim-in (over a second).
    if (up - i > 60 && ++seen == n) return {i, up};
    i = up;
  }
  return {0, 0};
}

}  // namespace crafted
