/*
 * Turns a recorded match into a compact byte stream and back, and moves that stream to and from
 * disk. EncodeReplay lays out a preamble, header, frames and a CRC-32; a frame's time step and
 * pointer are stored only where they differ from the frame before, so reader and writer must step
 * through identical state. DecodeReplay checks lengths and checksum before it parses, then refuses
 * values outside the ranges a match can have. ReadReplayFile bounds what it loads and hands it to
 * DecodeReplay, while WriteReplayFile fills a temporary file and renames it over the target.
 */
#include "engine/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>
#include "engine/compat.h"

#include "engine/device.h"

namespace engine {
namespace {

// Frame flag bits (docs/replay.md).
constexpr uint8_t kWentDown = 1u << 0;
constexpr uint8_t kWentUp = 1u << 1;
constexpr uint8_t kHeld = 1u << 2;
constexpr uint8_t kMoved = 1u << 3;
constexpr uint8_t kNewStep = 1u << 4;
constexpr uint8_t kFocus = 1u << 5;
constexpr uint8_t kCheck = 1u << 6;
// Seven bits are in use; ReadFrames refuses a flag byte with bit 7 set, so a new flag must widen
// this mask.
constexpr uint8_t kKnownFlags = 0x7f;

// Past this a coordinate is written as its float bits; below it whole pixels are exact in a float.
constexpr float kWholeLimit = 1 << 23;

// The common reflected CRC-32, as in zlib: the ASCII text 123456789 gives 0xcbf43926. The table is
// built once, on the first call.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1u ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xffu] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// Appends to bytes in little-endian order whatever the host's own order, since values are split by
// shifts. Floats go in as their bit patterns, so they come back exactly, negative zero included.
class Writer {
 public:
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void Fixed(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U16(uint16_t v) { Fixed(v, 2); }
  void U32(uint32_t v) { Fixed(v, 4); }
  void U64(uint64_t v) { Fixed(v, 8); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) { U32(engine::BitCast<uint32_t>(v)); }
  void F64(double v) { U64(engine::BitCast<uint64_t>(v)); }
  // Seven bits a byte, lowest first, with the top bit meaning more follow: 300 becomes 0xac 0x02,
  // and values below 128 take one byte.
  void Var(uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(v));
  }
  void Text(const std::string& s) {
    Var(s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
};

// Reads within a span; any read past its end marks the reader failed and returns zeros.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool done() const { return pos_ == bytes_.size(); }
  uint64_t Fixed(int size) {
    if (bytes_.size() - pos_ < static_cast<size_t>(size)) return Fail();
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += static_cast<size_t>(size);
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(Fixed(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Fixed(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Fixed(4)); }
  uint64_t U64() { return Fixed(8); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return engine::BitCast<float>(U32()); }
  double F64() { return engine::BitCast<double>(U64()); }
  uint64_t Var() {
    uint64_t v = 0;
    // Ten bytes carry 64 bits; a tenth byte that still asks for another is a failure.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = U8();
      if (!ok_) return 0;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    return Fail();
  }
  std::string Text() {
    const uint64_t n = Var();
    // The length is compared with what is left before a string is made, so a false length cannot
    // ask for a large allocation.
    if (!ok_ || n > bytes_.size() - pos_) return Fail(), std::string();
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return s;
  }
  // Jumping to the end makes later reads fail too, so callers can read several fields and test
  // ok() once. done() is then true as well, so it proves nothing without ok().
  uint64_t Fail() {
    ok_ = false;
    pos_ = bytes_.size();
    return 0;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Folds the sign into the lowest bit so that small steps either way stay short as a Var: 0, -1, 1,
// -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Negative zero is excluded because it would return from an integer as plain zero; NaN and
// infinities fail the first test.
bool Whole(float v) { return std::abs(v) < kWholeLimit && std::nearbyint(v) == v && !(v == 0 && std::signbit(v)); }

// A coordinate: a whole-pixel step from a whole previous value, or the float's bits.
void WriteCoordinate(Writer& w, float previous, float value) {
  // The lowest bit tells the two forms apart: 0 for a step, 1 for raw bits. From 100 to 97 the
  // step is -3, zigzag 5, shifted 10: one byte. The difference is taken as integers, so it loses
  // nothing.
  if (Whole(previous) && Whole(value)) {
    w.Var(ZigZag(static_cast<int64_t>(value) - static_cast<int64_t>(previous)) << 1);
  } else {
    w.Var(1);
    w.F32(value);
  }
}

float ReadCoordinate(Reader& r, float previous) {
  const uint64_t v = r.Var();
  if (v & 1) return r.F32();
  // The writer takes a step only from a whole previous value, so a step from anything else is a
  // malformed stream. The test also keeps NaN and huge values from the integer cast.
  if (!Whole(previous)) return r.Fail(), 0.0f;
  return static_cast<float>(static_cast<int64_t>(previous) + UnZigZag(v >> 1));
}

// A frame time: whole microseconds when that is exactly what it is, else the double's bits.
void WriteStep(Writer& w, double seconds) {
  // 0.016 s is 16000 microseconds and takes three bytes; 1/60 s is no whole number of them and
  // takes nine. The test repeats the division ReadStep will do, so the short form is used just
  // when it returns the same double. Negative zero would lose its sign, hence signbit.
  const double micro = std::nearbyint(seconds * 1e6);
  if (micro >= 0 && micro < 1e12 && micro / 1e6 == seconds && !std::signbit(seconds)) {
    w.Var(static_cast<uint64_t>(micro) << 1);
  } else {
    w.Var(1);
    w.F64(seconds);
  }
}

double ReadStep(Reader& r) {
  const uint64_t v = r.Var();
  if (v & 1) return r.F64();
  return static_cast<double>(v >> 1) / 1e6;
}

// The order and widths here are the format. ReadHeader takes the fields in the same order, so a
// change to one needs the same change in the other.
void WriteHeader(Writer& w, const ReplayHeader& h, uint32_t frameCount) {
  w.Text(h.gameBuild);
  w.Text(h.tournamentName);
  w.U64(h.tournamentSeed);
  w.Var(h.gameParameters.size());
  for (const auto& [key, value] : h.gameParameters) {
    w.Text(key);
    w.Text(value);
  }
  // Three states in a byte: 0 for no value, 1 for false, 2 for true.
  w.U8(!h.cashFlag ? 0 : *h.cashFlag ? 2 : 1);
  w.U64(h.engineSeed);
  w.U64(h.engineRandom.state);
  w.U64(h.engineRandom.inc);
  w.U64(h.engineRandom.seed);
  const Time& c = h.clocks;
  w.F32(c.deltaTime);
  w.F32(c.unscaledDeltaTime);
  w.F64(c.time);
  w.F64(c.realtime);
  w.F32(c.timeScale);
  w.F32(c.maximumDeltaTime);
  w.U64(c.frameCount);
  w.I32(h.screenWidth);
  w.I32(h.screenHeight);
  w.F32(h.screenDpi);
  w.Var(h.saved.size());
  for (const auto& [key, value] : h.saved) {
    w.Text(key);
    w.I32(value);
  }
  w.U16(h.checkInterval);
  w.I32(h.score);
  w.U32(h.finalCheck);
  w.U32(frameCount);
}

// The list loops also stop on a failed read, so a huge count ends when the bytes do. Bytes left
// over after the last field fail the header, as does a check interval of 0.
bool ReadHeader(Reader& r, ReplayHeader& h, uint32_t& frameCount) {
  h.gameBuild = r.Text();
  h.tournamentName = r.Text();
  h.tournamentSeed = r.U64();
  const uint64_t parameters = r.Var();
  for (uint64_t i = 0; i < parameters && r.ok(); ++i) {
    std::string key = r.Text();
    h.gameParameters[key] = r.Text();
  }
  const uint8_t cash = r.U8();
  if (cash > 2) return false;
  h.cashFlag = cash == 0 ? std::nullopt : std::optional<bool>(cash == 2);
  h.engineSeed = r.U64();
  h.engineRandom.state = r.U64();
  h.engineRandom.inc = r.U64();
  h.engineRandom.seed = r.U64();
  Time& c = h.clocks;
  c.deltaTime = r.F32();
  c.unscaledDeltaTime = r.F32();
  c.time = r.F64();
  c.realtime = r.F64();
  c.timeScale = r.F32();
  c.maximumDeltaTime = r.F32();
  c.frameCount = r.U64();
  h.screenWidth = r.I32();
  h.screenHeight = r.I32();
  h.screenDpi = r.F32();
  const uint64_t saved = r.Var();
  for (uint64_t i = 0; i < saved && r.ok(); ++i) {
    // Read in its own statement, because arguments of one call have no fixed order and the key
    // comes first in the stream.
    std::string key = r.Text();
    h.saved.emplace_back(std::move(key), r.I32());
  }
  h.checkInterval = r.U16();
  h.score = r.I32();
  h.finalCheck = r.U32();
  frameCount = r.U32();
  return r.ok() && r.done() && h.checkInterval > 0;
}

// Codes each frame against the previous one. step and at must start with the values ReadFrames
// starts with and be updated on each frame, or later frames decode wrongly. A frame with the same
// step and pointer, no focus change and no check costs one byte.
void WriteFrames(Writer& w, const std::vector<ReplayFrame>& frames) {
  double step = 1.0 / 60.0;  // the usual step costs nothing
  Vec2 at{0};
  for (const ReplayFrame& f : frames) {
    uint8_t flags = 0;
    if (f.pointer.wentDown) flags |= kWentDown;
    if (f.pointer.wentUp) flags |= kWentUp;
    if (f.pointer.held) flags |= kHeld;
    // Bits are compared, not values: a change from 0 to -0 has to be written, and a repeated NaN
    // does not count as a change.
    const bool moved = engine::BitCast<uint64_t>(f.pointer.position) != engine::BitCast<uint64_t>(at);
    if (moved) flags |= kMoved;
    const bool newStep = engine::BitCast<uint64_t>(f.realDeltaSeconds) != engine::BitCast<uint64_t>(step);
    if (newStep) flags |= kNewStep;
    if (!f.focus.empty()) flags |= kFocus;
    if (f.check) flags |= kCheck;
    w.U8(flags);
    if (newStep) WriteStep(w, f.realDeltaSeconds);
    if (moved) {
      WriteCoordinate(w, at.x, f.pointer.position.x);
      WriteCoordinate(w, at.y, f.pointer.position.y);
    }
    if (!f.focus.empty()) {
      // The last eight changes, oldest in bit 0.
      const size_t first = f.focus.size() > 8 ? f.focus.size() - 8 : 0;
      // Focus changes false, true, true give a count of 3 and bits 0b110. With ten changes first
      // is 2 and the oldest two are dropped.
      uint8_t bits = 0;
      for (size_t i = first; i < f.focus.size(); ++i) bits |= static_cast<uint8_t>(f.focus[i] ? 1u << (i - first) : 0u);
      w.U8(static_cast<uint8_t>(f.focus.size() - first));
      w.U8(bits);
    }
    if (f.check) {
      w.U32(*f.check);
      w.U8(f.shots);
    }
    step = f.realDeltaSeconds;
    at = f.pointer.position;
  }
}

bool ReadFrames(Reader& r, uint32_t count, std::vector<ReplayFrame>& frames) {
  double step = 1.0 / 60.0;
  Vec2 at{0};
  frames.reserve(std::min(count, kReplayMostFrames));
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    ReplayFrame f;
    const uint8_t flags = r.U8();
    if (flags & ~kKnownFlags) return false;
    f.pointer.wentDown = flags & kWentDown;
    f.pointer.wentUp = flags & kWentUp;
    f.pointer.held = flags & kHeld;
    // step and at live across the loop: a frame without the flag repeats the previous value.
    if (flags & kNewStep) step = ReadStep(r);
    f.realDeltaSeconds = step;
    if (flags & kMoved) {
      at.x = ReadCoordinate(r, at.x);
      at.y = ReadCoordinate(r, at.y);
    }
    f.pointer.position = at;
    if (flags & kFocus) {
      const uint8_t changes = r.U8();
      const uint8_t bits = r.U8();
      // Bits above the count must be clear, so 3 changes with bits 0b1000 are refused. A count of
      // 8 uses the whole byte and skips that test.
      if (changes < 1 || changes > 8 || (changes < 8 && (bits >> changes) != 0)) return false;
      for (uint8_t k = 0; k < changes; ++k) f.focus.push_back(((bits >> k) & 1u) != 0);
    }
    if (flags & kCheck) {
      f.check = r.U32();
      f.shots = r.U8();
    }
    frames.push_back(f);
  }
  return r.ok() && r.done();
}

ReplayRead Failure(ReplayError error, std::string message) {
  ReplayRead out;
  out.error = error;
  out.message = std::move(message);
  return out;
}

// A number as a message shows it: short, and words for the values that are not numbers.
std::string Number(double v) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return v > 0 ? "infinite" : "minus infinite";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

constexpr const char* kImplausible = "the replay cannot be from a real match: ";

// NaN fails every comparison, so each test is written as the range it must be inside.
bool Within(double v, double low, double high) { return v >= low && v <= high; }

// Returns an empty string for a frame that could be real, else the first problem. Finiteness is
// tested first, since NaN would slip through the two comparisons after it.
std::string FrameProblem(size_t k, const ReplayFrame& f) {
  const std::string frame = "frame " + std::to_string(k) + "'s ";
  const double t = f.realDeltaSeconds;
  if (!std::isfinite(t)) return frame + "time is " + Number(t);
  if (t < 0) return frame + "time is negative (" + Number(t) + " s)";
  if (t > kReplayLongestFrameSeconds)
    return frame + "time is " + Number(t) + " s, longer than the " + Number(kReplayLongestFrameSeconds) +
           " s a replay keeps of a frame";
  const Vec2 p = f.pointer.position;
  if (!Within(p.x, -kReplayFarthestPointer, kReplayFarthestPointer) ||
      !Within(p.y, -kReplayFarthestPointer, kReplayFarthestPointer))
    return frame + "pointer (" + Number(p.x) + ", " + Number(p.y) + ") is far off any screen";
  return {};
}

// Everything a recording of this game can hold, checked on a replay that reads: empty when it
// could be a real match, else what could not be.
std::string Implausibility(const Replay& replay, const SavedValueCheck& savedValue) {
  const ReplayHeader& h = replay.header;
  const Time& c = h.clocks;
  // Tested first, since later ranges use this value as their upper bound. Within includes both
  // ends, so zero is refused on its own.
  if (!Within(c.maximumDeltaTime, 0, kReplayLongestStep) || c.maximumDeltaTime == 0)
    return "its longest frame step is " + Number(c.maximumDeltaTime) + " s, where the world's is above 0 and at most " +
           Number(kReplayLongestStep) + " s";
  if (!Within(c.unscaledDeltaTime, 0, c.maximumDeltaTime))
    return "its last real frame time is " + Number(c.unscaledDeltaTime) + " s, outside 0 to its longest step (" +
           Number(c.maximumDeltaTime) + " s)";
  if (!Within(c.timeScale, 0, kReplayMostTimeScale))
    return "its time scale is " + Number(c.timeScale) + ", outside the 0 to " + Number(kReplayMostTimeScale) +
           " the game sets";
  if (!Within(c.deltaTime, 0, static_cast<double>(c.maximumDeltaTime) * kReplayMostTimeScale))
    return "its last game frame time is " + Number(c.deltaTime) + " s, outside 0 to its longest step (" +
           Number(c.maximumDeltaTime) + " s)";
  if (!Within(c.time, 0, kReplayLongestRunSeconds))
    return "its game clock is " + Number(c.time) + " s, outside 0 to a year of running";
  if (!Within(c.realtime, 0, kReplayLongestRunSeconds))
    return "its real clock is " + Number(c.realtime) + " s, outside 0 to a year of running";
  if (c.frameCount > kReplayMostFramesBegun)
    return "it says " + std::to_string(c.frameCount) +
           " frames were begun before the match, more than a year of running makes";
  if (!Within(h.screenWidth, kMinScreenSide, kMaxScreenSide) || !Within(h.screenHeight, kMinScreenSide, kMaxScreenSide))
    return "its screen is " + std::to_string(h.screenWidth) + " x " + std::to_string(h.screenHeight) +
           " pixels, outside the " + std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) +
           " pixels a side the game runs on";
  if (!Within(h.screenDpi, 0, kReplayMostDpi) || h.screenDpi == 0)
    return "its screen density is " + Number(h.screenDpi) + " dpi, where a screen's is above 0 and at most " +
           Number(kReplayMostDpi);
  std::set<std::string_view> keys;
  for (const auto& [key, value] : h.saved) {
    if (!keys.insert(key).second) return "it holds the saved value \"" + key + "\" twice";
    if (savedValue)
      if (std::string problem = savedValue(key, value); !problem.empty()) return problem;
  }
  for (size_t k = 0; k < replay.frames.size(); ++k)
    if (std::string problem = FrameProblem(k, replay.frames[k]); !problem.empty()) return problem;
  return {};
}

// magic, version, reserved, header length, frame bytes length
constexpr size_t kPreamble = 8 + 2 + 2 + 4 + 4;
constexpr size_t kTrailer = 4;

}  // namespace

// The 64-bit FNV-1a step for each byte. The result depends on order, but not on how the data is
// split between calls. Raw memory goes in, so a struct's padding would count too.
void StateHash::Mix(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
}

// Header and frames are built apart because the preamble states their lengths before either
// appears. Layout: 8 bytes of signature, 2 of version, 2 of zero, two 4-byte lengths, the header,
// the frames and the checksum.
std::vector<uint8_t> EncodeReplay(const Replay& replay) {
  Writer header;
  WriteHeader(header, replay.header, static_cast<uint32_t>(replay.frames.size()));
  Writer frames;
  frames.bytes.reserve(replay.frames.size() * 2);
  WriteFrames(frames, replay.frames);
  Writer w;
  w.bytes.reserve(kPreamble + header.bytes.size() + frames.bytes.size() + kTrailer);
  for (char c : kReplayMagic) w.U8(static_cast<uint8_t>(c));
  w.U16(kReplayVersion);
  w.U16(0);
  w.U32(static_cast<uint32_t>(header.bytes.size()));
  w.U32(static_cast<uint32_t>(frames.bytes.size()));
  w.bytes.insert(w.bytes.end(), header.bytes.begin(), header.bytes.end());
  w.bytes.insert(w.bytes.end(), frames.bytes.begin(), frames.bytes.end());
  // The checksum is computed before U32 appends it, so it covers exactly what precedes it.
  w.U32(Crc32(w.bytes));
  return std::move(w.bytes);
}

// Goes from cheap tests to full parsing: signature, version, declared sizes, actual length,
// checksum, header, frames, then plausible values. The first failure decides the error kind, and a
// half-read replay is not returned.
ReplayRead DecodeReplay(std::span<const uint8_t> bytes, const SavedValueCheck& savedValue) {
  // Only the bytes present are compared, so a file cut inside the signature is called truncated,
  // not foreign. An empty one is not a replay.
  const size_t magicSeen = std::min(bytes.size(), sizeof kReplayMagic);
  if (bytes.empty() || std::memcmp(bytes.data(), kReplayMagic, magicSeen) != 0)
    return Failure(ReplayError::NotAReplay, "not a replay file (it does not begin with the replay signature)");
  if (bytes.size() < kPreamble)
    return Failure(ReplayError::Truncated, "the replay file is truncated: it ends inside its preamble");
  Reader preamble(bytes.subspan(8, kPreamble - 8));
  const uint16_t version = preamble.U16();
  if (version != kReplayVersion)
    return Failure(ReplayError::UnknownVersion, "replay format version " + std::to_string(version) +
                                                    " is not known to this build (it reads version " +
                                                    std::to_string(kReplayVersion) + ")");
  preamble.U16();
  // Widened to 64 bits so that two lengths near 4 GiB and the fixed parts add up without wrapping.
  const uint64_t headerSize = preamble.U32();
  const uint64_t frameSize = preamble.U32();
  const uint64_t total = kPreamble + headerSize + frameSize + kTrailer;
  // Before the length is believed: a few bytes must not make the reader expect gigabytes.
  if (headerSize > kReplayHeaderMostBytes || total > kReplayMostBytes)
    return Failure(ReplayError::Implausible, std::string(kImplausible) + "it declares " + std::to_string(total) +
                                                 " bytes (a header of " + std::to_string(headerSize) +
                                                 "), more than any recording makes (" +
                                                 std::to_string(kReplayMostBytes) + ", a header of " +
                                                 std::to_string(kReplayHeaderMostBytes) + ")");
  if (bytes.size() < total)
    return Failure(ReplayError::Truncated, "the replay file is truncated: " + std::to_string(bytes.size()) +
                                               " bytes of the " + std::to_string(total) + " it declares");
  if (bytes.size() > total)
    return Failure(ReplayError::Damaged,
                   "the replay file is damaged: " + std::to_string(bytes.size() - total) + " bytes follow its end");
  Reader trailer(bytes.subspan(total - kTrailer));
  if (trailer.U32() != Crc32(bytes.first(total - kTrailer)))
    return Failure(ReplayError::Damaged, "the replay file is damaged: its checksum does not match its contents");
  Replay replay;
  uint32_t frameCount = 0;
  Reader header(bytes.subspan(kPreamble, headerSize));
  if (!ReadHeader(header, replay.header, frameCount))
    return Failure(ReplayError::Damaged, "the replay file is damaged: its header does not read");
  Reader frames(bytes.subspan(kPreamble + headerSize, frameSize));
  // Every frame takes a byte at least: a count beyond that is a lie, not a reason to run out of memory.
  if (frameCount > frameSize)
    return Failure(ReplayError::Damaged, "the replay file is damaged: its frames do not read");
  if (frameCount > kReplayMostFrames)
    return Failure(ReplayError::Implausible, std::string(kImplausible) + "it holds " + std::to_string(frameCount) +
                                                 " frames, more than the " + std::to_string(kReplayMostFrames) +
                                                 " a match's replay keeps");
  if (!ReadFrames(frames, frameCount, replay.frames))
    return Failure(ReplayError::Damaged, "the replay file is damaged: its frames do not read");
  if (std::string problem = Implausibility(replay, savedValue); !problem.empty())
    return Failure(ReplayError::Implausible, kImplausible + problem);
  ReplayRead out;
  out.replay = std::move(replay);
  return out;
}

namespace {

// What a path names, without following a last symbolic link (which is not a file to write over).
enum class Kind { Missing, File, Folder, Other, Unknown };

// A missing path is an answer, not an error, so ec is cleared for it. For Unknown, ec keeps the
// reason for the caller's message.
Kind KindOf(const std::filesystem::path& path, bool follow, std::error_code& ec) {
  namespace fs = std::filesystem;
  const fs::file_status st = follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    ec.clear();
    return Kind::Missing;
  }
  if (ec) return Kind::Unknown;
  if (st.type() == fs::file_type::regular) return Kind::File;
  if (st.type() == fs::file_type::directory) return Kind::Folder;
  return Kind::Other;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// "replays/" names the folder "replays", whose parent is ".".
std::filesystem::path WithoutTrailingSlash(std::filesystem::path path) {
  while (!path.empty() && path.filename().empty() && path != path.root_path()) path = path.parent_path();
  return path;
}

// Why path cannot be written over or made: the checks that need no probe.
std::string PlaceProblem(const std::filesystem::path& given, bool folder) {
  const std::filesystem::path path = WithoutTrailingSlash(given);
  std::error_code ec;
  // Links are followed for folders and not for files: a link to a folder is usable, while a link
  // where a file should go counts as Other and is refused.
  const Kind kind = KindOf(path, folder, ec);
  if (kind == Kind::Unknown) return "it cannot be looked at (" + ec.message() + ")";
  if (folder) {
    if (kind == Kind::Folder) return {};
    if (kind != Kind::Missing) return "it is not a folder";
  } else {
    if (kind == Kind::Folder) return "it is a folder";
    if (kind == Kind::Other) return "it is not a regular file (a device, a pipe, a socket or a link)";
    if (kind == Kind::File) return {};
  }
  const std::filesystem::path parent = FolderOf(path);
  const Kind parentKind = KindOf(parent, true, ec);
  if (parentKind == Kind::Missing) return "the folder '" + parent.string() + "' does not exist";
  if (parentKind != Kind::Folder) return "'" + parent.string() + "' is not a folder";
  return {};
}

// A new file next to target that no one else has (O_EXCL: never an existing file or a link's
// target); its path in *made. -1 with errno set when none can be made.
int NewTemporary(const std::filesystem::path& target, std::filesystem::path* made) {
  // Shared by all threads, and atomic so that two of them do not try one name; the process id
  // separates processes.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = target;
    // Target a.replay gives a name like a.replay.part-4242-0 in the same folder, so the later
    // rename stays on one file system.
    candidate += ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *made = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// write may take just part of the bytes or be interrupted by a signal, so the loop goes on from
// done. A return of zero counts as failure, and errno may then be unset, which WriteReplayFile
// allows for.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ReplayRead ReadReplayFile(const std::filesystem::path& path, const SavedValueCheck& savedValue) {
  const std::string name = path.string();
  // Non-blocking, so a pipe with no writer cannot hold the open; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Failure(ReplayError::Unreadable, "cannot open " + name + ": " + std::strerror(errno));
  struct stat st {};
  // Asks about the open descriptor, not the path, so the checked file is the one that is read.
  if (::fstat(fd, &st) != 0) {
    // Saved because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return Failure(ReplayError::Unreadable, "cannot read " + name + ": " + std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failure(ReplayError::Unreadable,
                   S_ISDIR(st.st_mode)
                       ? "cannot read " + name + ": it is a folder, not a replay file"
                       : "cannot read " + name + ": it is not a regular file (a device, a pipe or a socket)");
  }
  const auto tooLarge = [&] {
    return Failure(ReplayError::Implausible, std::string(kImplausible) + name +
                                                 " is larger than any recording makes (" +
                                                 std::to_string(kReplayMostBytes) + " bytes)");
  };
  if (static_cast<uint64_t>(st.st_size) > kReplayMostBytes) {
    ::close(fd);
    return tooLarge();
  }
  // Up to one byte past the largest: a file that grows while it is read is still caught.
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
  // For a 1000-byte file the buffer holds 1001: once the file is in, the next read returns 0 with
  // no growth. A file that grew fills the spare byte, and the buffer doubles up to one byte past
  // the limit.
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > kReplayMostBytes) break;
      bytes.resize(std::min<size_t>(bytes.size() * 2, kReplayMostBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return Failure(ReplayError::Unreadable, "cannot read " + name + ": " + std::strerror(e));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > kReplayMostBytes) return tooLarge();
  // The spare space must go, or DecodeReplay would count it as bytes after the end.
  bytes.resize(got);
  return DecodeReplay(bytes, savedValue);
}

// An empty result means a file could be made there. Permissions are not worked out but tried: a
// real temporary file is created and removed again.
std::string ReplayPathProblem(const std::filesystem::path& path, bool folder) {
  if (path.empty()) return "it is empty";
  if (std::string problem = PlaceProblem(path, folder); !problem.empty()) return problem;
  // The folder the files go into must take a new one: probed next to the file, in the folder, or
  // next to the folder yet to be made.
  std::error_code ec;
  const std::filesystem::path place = WithoutTrailingSlash(path);
  // For an existing folder the probe goes inside it; for a folder yet to be made, or for a file,
  // it goes beside that path, in the parent.
  const std::filesystem::path probeNextTo = folder && KindOf(place, true, ec) == Kind::Folder ? place / "probe" : place;
  std::filesystem::path probe;
  const int fd = NewTemporary(probeNextTo, &probe);
  if (fd < 0) return std::string("no file can be made there: ") + std::strerror(errno);
  ::close(fd);
  std::filesystem::remove(probe, ec);
  return {};
}

// The target is replaced by a rename after the temporary file is complete, so a failed write
// leaves the old file as it was. Each failure past its creation tries to remove the temporary.
// error may be null.
bool WriteReplayFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path.string() + ": " + why;
    return false;
  };
  if (bytes.size() > kReplayMostBytes) return fail("the replay is larger than any this game reads back");
  if (std::string problem = PlaceProblem(path, false); !problem.empty()) return fail(problem);
  std::filesystem::path temporary;
  const int fd = NewTemporary(path, &temporary);
  if (fd < 0) return fail(std::strerror(errno));
  std::error_code ignored;
  // Cleared so that a write that returned zero without setting errno is reported as EIO, not as
  // some earlier error.
  errno = 0;
  bool written = WriteAll(fd, bytes);
  int e = errno ? errno : EIO;
#ifndef __EMSCRIPTEN__
  // On the disk before it takes the name: a crash leaves the old file or the whole new one.
  if (written && ::fsync(fd) != 0 && errno != EINVAL) written = false, e = errno;
#endif
  // close can report a delayed write error, so its result counts. The written test keeps an
  // earlier failure's code from being replaced.
  if (::close(fd) != 0 && written) written = false, e = errno;
  if (!written) {
    std::filesystem::remove(temporary, ignored);
    return fail(std::strerror(e));
  }
  // Looked at again just before: the path may have become something else while the match ran.
  if (std::string problem = PlaceProblem(path, false); !problem.empty()) {
    std::filesystem::remove(temporary, ignored);
    return fail(problem);
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ignored);
    return fail(ec.message());
  }
  return true;
}

}  // namespace engine
