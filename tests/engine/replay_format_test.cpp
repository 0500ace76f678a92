// The replay file: what is written reads back bit for bit, and a file that is not a whole replay of
// this version is refused with its reason, never read in part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/replay.h"

namespace {

// Fills the header and seven frames with values that are easy to lose in encoding. Later tests
// lean on its details: frames 0 to 6 exist, the screen is 960 high, and a positive saved value is
// followed by a negative one. Changing these changes the messages those tests expect.
engine::Replay Sample() {
  engine::Replay r;
  engine::ReplayHeader& h = r.header;
  h.gameBuild = "targetshot test";
  h.tournamentName = "Ridge Open";
  h.tournamentSeed = 0xfedcba9876543210ULL;
  h.gameParameters = {{"level", "11"}, {"mode", "x"}};
  h.cashFlag = false;
  h.engineSeed = 42;
  h.engineRandom = {0x1234567890abcdefULL, 0x55ULL, 42};
  h.clocks.time = 12.345678901234;
  h.clocks.realtime = 13.5;
  h.clocks.deltaTime = 1.0f / 60;
  h.clocks.unscaledDeltaTime = 1.0f / 60;
  h.clocks.timeScale = 0.001f;
  h.clocks.frameCount = 777;
  h.screenWidth = 540;
  h.screenHeight = 960;
  h.screenDpi = 96;
  h.saved = {{"Weapon", 3}, {"BoosterCountMaxZoom", -7}};
  h.checkInterval = 30;
  h.score = 8400;
  h.finalCheck = 0xdeadbeef;
  // Steps: the usual 1/60 s, one that is whole microseconds, one that is not, zero, a long stall.
  const double steps[] = {1.0 / 60, 1.0 / 60, 0.016001, 0.0123456789, 0, 2.5, 1.0 / 60};
  // Positions: whole pixels, fractions, a negative zero, a jump far away.
  const engine::Vec2 at[] = {{0, 0}, {270, 480}, {271, 478}, {271.25f, 478.5f}, {-0.0f, 3}, {1e7f, -1e7f}, {5, 5}};
  // Both arrays are indexed by the same i, so they must keep the same length; the loop looks only
  // at that of steps.
  for (size_t i = 0; i < std::size(steps); ++i) {
    engine::ReplayFrame f;
    f.realDeltaSeconds = steps[i];
    f.pointer.position = at[i];
    // One whole press: down in frame 1, held through frame 4, released in frame 5, so each flag is
    // seen both set and clear.
    f.pointer.held = i >= 1 && i <= 4;
    f.pointer.wentDown = i == 1;
    f.pointer.wentUp = i == 5;
    if (i == 3) f.focus = {false, true};
    // Frames 0, 3 and 6 carry a check and the others none, so both states of the optional are
    // covered. The factor i + 1 keeps frame 0's check from being 0, and the cast keeps the low 32
    // bits of a product that can outgrow them.
    if (i % 3 == 0) {
      f.check = static_cast<uint32_t>(0x9e3779b9u * (i + 1));
      f.shots = static_cast<uint8_t>(i);
    }
    r.frames.push_back(f);
  }
  return r;
}

// Compares the bit patterns of time and position, because == calls -0.0 and 0.0 equal and would
// miss a lost sign in frame 4's x. The shots count only beside a check, so they are compared only
// when there is one; by then a.check == b.check has settled that both frames have it.
bool Same(const engine::ReplayFrame& a, const engine::ReplayFrame& b) {
  return std::bit_cast<uint64_t>(a.realDeltaSeconds) == std::bit_cast<uint64_t>(b.realDeltaSeconds) &&
         std::bit_cast<uint32_t>(a.pointer.position.x) == std::bit_cast<uint32_t>(b.pointer.position.x) &&
         std::bit_cast<uint32_t>(a.pointer.position.y) == std::bit_cast<uint32_t>(b.pointer.position.y) &&
         a.pointer.wentDown == b.pointer.wentDown && a.pointer.wentUp == b.pointer.wentUp &&
         a.pointer.held == b.pointer.held && a.focus == b.focus && a.check == b.check &&
         (!a.check || a.shots == b.shots);
}

TEST(ReplayFormatTest, WhatIsWrittenReadsBackBitForBit) {
  const engine::Replay r = Sample();
  const std::vector<uint8_t> bytes = engine::EncodeReplay(r);
  const engine::ReplayRead read = engine::DecodeReplay(bytes);
  ASSERT_TRUE(read.replay) << read.message;
  const engine::ReplayHeader& a = r.header;
  const engine::ReplayHeader& b = read.replay->header;
  EXPECT_EQ(a.gameBuild, b.gameBuild);
  EXPECT_EQ(a.tournamentName, b.tournamentName);
  EXPECT_EQ(a.tournamentSeed, b.tournamentSeed);
  EXPECT_EQ(a.gameParameters, b.gameParameters);
  EXPECT_EQ(a.cashFlag, b.cashFlag);
  EXPECT_EQ(a.engineSeed, b.engineSeed);
  EXPECT_EQ(a.engineRandom.state, b.engineRandom.state);
  EXPECT_EQ(a.engineRandom.inc, b.engineRandom.inc);
  EXPECT_EQ(a.clocks.time, b.clocks.time);
  EXPECT_EQ(a.clocks.realtime, b.clocks.realtime);
  EXPECT_EQ(a.clocks.timeScale, b.clocks.timeScale);
  EXPECT_EQ(a.clocks.frameCount, b.clocks.frameCount);
  EXPECT_EQ(a.screenWidth, b.screenWidth);
  EXPECT_EQ(a.screenHeight, b.screenHeight);
  EXPECT_EQ(a.saved, b.saved);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.finalCheck, b.finalCheck);
  ASSERT_EQ(r.frames.size(), read.replay->frames.size());
  for (size_t i = 0; i < r.frames.size(); ++i) EXPECT_TRUE(Same(r.frames[i], read.replay->frames[i])) << "frame " << i;
  // And through a file.
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "sample.tsreplay";
  ASSERT_TRUE(engine::WriteReplayFile(path, bytes));
  const engine::ReplayRead fromFile = engine::ReadReplayFile(path);
  ASSERT_TRUE(fromFile.replay) << fromFile.message;
  EXPECT_EQ(fromFile.replay->frames.size(), r.frames.size());
  std::filesystem::remove(path);
}

TEST(ReplayFormatTest, AQuietFrameCostsOneByte) {
  engine::Replay r;
  r.frames.resize(600);  // ten seconds at 1/60 s, the finger still
  for (engine::ReplayFrame& f : r.frames) f.realDeltaSeconds = 1.0 / 60;
  // An empty replay measures the fixed cost around the frames. Both replays have the same default
  // header, and the frame count takes four bytes whatever its value, so the difference in size is
  // what the 600 frames cost.
  const size_t empty = engine::EncodeReplay(engine::Replay{}).size();
  EXPECT_EQ(engine::EncodeReplay(r).size(), empty + 600);
}

TEST(ReplayFormatTest, AFileThatIsNotAWholeReplayOfThisVersionIsRefused) {
  const std::vector<uint8_t> good = engine::EncodeReplay(Sample());
  // Keeps the first n bytes. The offsets used below follow the layout: the signature in bytes 0 to
  // 7, the version from byte 8, two 32-bit lengths at 12 and 16, the header from 20, then the
  // frames, and a four-byte checksum at the end.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
  // Changes one byte and leaves the stored checksum as it was, so the two no longer agree.
  auto patched = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const std::string png = "\x89PNG\r\n\x1a\n and the rest of a picture";
  const std::string text = "level=11\nscore=8400\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    engine::ReplayError error;
  };
  // The expected errors fix the order of judgement. The signature comes first: no bytes at all are
  // NotAReplay, while four matching ones are a replay cut short. The version comes before the
  // checksum, since a patched version byte spoils the checksum too and must still be reported as
  // UnknownVersion. The changed bytes use XOR because it gives a different value whatever was
  // there.
  const Case cases[] = {
      {"empty", {}, engine::ReplayError::NotAReplay},
      {"a picture", std::vector<uint8_t>(png.begin(), png.end()), engine::ReplayError::NotAReplay},
      {"a text", std::vector<uint8_t>(text.begin(), text.end()), engine::ReplayError::NotAReplay},
      {"half the signature", cut(4), engine::ReplayError::Truncated},
      {"the preamble cut", cut(12), engine::ReplayError::Truncated},
      {"the header cut", cut(40), engine::ReplayError::Truncated},
      {"the frames cut", cut(good.size() - 10), engine::ReplayError::Truncated},
      {"the checksum cut", cut(good.size() - 1), engine::ReplayError::Truncated},
      {"version 2", patched(8, 2), engine::ReplayError::UnknownVersion},
      {"version 0", patched(8, 0), engine::ReplayError::UnknownVersion},
      {"a frame byte changed", patched(good.size() - 8, static_cast<uint8_t>(good[good.size() - 8] ^ 0x10)),
       engine::ReplayError::Damaged},
      {"a header byte changed", patched(30, static_cast<uint8_t>(good[30] ^ 1)), engine::ReplayError::Damaged},
      {"bytes after its end", longer, engine::ReplayError::Damaged},
  };
  for (const Case& c : cases) {
    const engine::ReplayRead read = engine::DecodeReplay(c.bytes);
    EXPECT_FALSE(read.replay) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name << ": " << read.message;
    EXPECT_FALSE(read.message.empty()) << c.name;
  }
  const engine::ReplayRead missing =
      engine::ReadReplayFile(std::filesystem::path(testing::TempDir()) / "no-such.tsreplay");
  EXPECT_FALSE(missing.replay);
  EXPECT_EQ(missing.error, engine::ReplayError::Unreadable);
}

// The zip CRC-32, to forge a file whose checksum is right about contents that are not.
uint32_t Crc(const std::vector<uint8_t>& bytes, size_t n) {
  // Works bit by bit, lowest first. The register starts with all bits set, each round shifts right
  // and mixes in the polynomial when the bit shifted out was 1, and the result is inverted. The
  // nine characters 123456789 would give 0xcbf43926.
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = c & 1u ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xffffffffu;
}

TEST(ReplayFormatTest, AFrameCountBeyondTheFramesIsDamageNotAnEndlessRead) {
  std::vector<uint8_t> bytes = engine::EncodeReplay(Sample());
  // The header length is little-endian: bytes 2c 01 00 00 would mean 0x2c + (1 << 8) = 300. The
  // top byte is widened before its shift, because shifting it as an int by 24 could reach the sign
  // bit.
  const size_t headerSize = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<size_t>(bytes[15]) << 24;
  // The header follows a 20-byte preamble and ends with the four-byte frame count, so for a header
  // of 300 bytes the count would start at 316.
  const size_t count = 20 + headerSize - 4;  // the header's last field
  for (size_t i = 0; i < 4; ++i) bytes[count + i] = 0xff;
  // The checksum must be taken after the count is overwritten. With the old one the decoder would
  // answer Damaged as well, but because of the checksum, and the claim of 4294967295 frames would
  // go untested.
  const uint32_t crc = Crc(bytes, bytes.size() - 4);
  for (size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  const engine::ReplayRead read = engine::DecodeReplay(bytes);
  EXPECT_FALSE(read.replay);
  EXPECT_EQ(read.error, engine::ReplayError::Damaged) << read.message;
}

TEST(ReplayFormatTest, TheVersionMessageNamesBothVersions) {
  std::vector<uint8_t> bytes = engine::EncodeReplay(Sample());
  // The expected text takes the supported version from the constant and so follows it, but 7 has
  // to stay a version the reader does not know.
  bytes[8] = 7;
  const engine::ReplayRead read = engine::DecodeReplay(bytes);
  EXPECT_NE(read.message.find("version 7"), std::string::npos) << read.message;
  EXPECT_NE(read.message.find("version " + std::to_string(engine::kReplayVersion)), std::string::npos) << read.message;
}

}  // namespace

// ---------------------------------------------------------------- what no recording can hold

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A scratch folder of its own per test, removed after it.
class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "replay-file-XXXXXX").string();
    // mkdtemp replaces the six X's in the buffer with a unique ending and creates the folder, so
    // the path is known only afterwards and dir is set last.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Every name in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the list comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path dir;
};

}  // namespace

// The engine's own limits, without the game's saved-value check: each value is one a sample that
// reads was changed to.
TEST(ReplayFormatTest, AValueNoRecordingCanHoldIsRefusedAsImplausible) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture. They can still use kNaN because it
    // is constexpr and only its value is read.
    void (*change)(engine::Replay&);
    const char* message;
  };
  const Case cases[] = {
      {"a frame time that is not a number", [](engine::Replay& r) { r.frames[2].realDeltaSeconds = kNaN; },
       "frame 2's time is not a number"},
      {"a negative frame time", [](engine::Replay& r) { r.frames[0].realDeltaSeconds = -1e-9; },
       "frame 0's time is negative"},
      {"a frame of a day", [](engine::Replay& r) { r.frames[6].realDeltaSeconds = 86400; },
       "frame 6's time is 86400 s"},
      {"a pointer at infinity", [](engine::Replay& r) { r.frames[1].pointer.position.y = INFINITY; },
       "frame 1's pointer"},
      {"a time scale of 1e30", [](engine::Replay& r) { r.header.clocks.timeScale = 1e30f; }, "its time scale"},
      {"a longest step that is not a number", [](engine::Replay& r) { r.header.clocks.maximumDeltaTime = NAN; },
       "its longest frame step is not a number"},
      {"a game clock of minus infinity", [](engine::Replay& r) { r.header.clocks.time = -INFINITY; },
       "its game clock is minus infinite"},
      {"a screen of one pixel", [](engine::Replay& r) { r.header.screenWidth = 1; }, "its screen is 1 x 960 pixels"},
      {"a density of zero", [](engine::Replay& r) { r.header.screenDpi = 0; }, "its screen density is 0 dpi"},
      {"a saved value twice", [](engine::Replay& r) { r.header.saved.push_back(r.header.saved.front()); }, "twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sample each time, so each case holds one bad value. The encoder writes that value as
    // it is, under a matching checksum, which is why the answer is Implausible and not Damaged.
    engine::Replay r = Sample();
    c.change(r);
    const engine::ReplayRead read = engine::DecodeReplay(engine::EncodeReplay(r));
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.error, engine::ReplayError::Implausible) << read.message;
    EXPECT_NE(read.message.find(c.message), std::string::npos) << read.message;
  }
  // The check the game gives for its saved values is asked about each, and its answer is the reason.
  std::vector<std::string> asked;
  // The callback returns an empty string to accept a value and a reason to refuse it: Weapon = 3
  // passes, BoosterCountMaxZoom = -7 does not. Recording the keys shows that they arrive in the
  // order they were saved.
  const engine::ReplayRead read =
      engine::DecodeReplay(engine::EncodeReplay(Sample()), [&](std::string_view key, int32_t v) {
        asked.emplace_back(key);
        return v < 0 ? "the saved \"" + std::string(key) + "\" is below 0" : std::string();
      });
  EXPECT_EQ(asked, (std::vector<std::string>{"Weapon", "BoosterCountMaxZoom"}));
  EXPECT_EQ(read.error, engine::ReplayError::Implausible);
  EXPECT_NE(read.message.find("the saved \"BoosterCountMaxZoom\" is below 0"), std::string::npos) << read.message;
}

TEST(ReplayFormatTest, DeclaredLengthsBeyondTheLargestReplayAreRefusedBeforeTheyAreBelieved) {
  // Each offset holds one of the two declared lengths, and four 0xff bytes claim 4294967295. The
  // checksum is left stale and the file is far shorter than that, yet the answer must be
  // Implausible, so the limit has to be applied before the decoder can conclude Damaged or
  // Truncated.
  for (const size_t field : {12, 16}) {
    SCOPED_TRACE(field);
    std::vector<uint8_t> bytes = engine::EncodeReplay(Sample());
    for (size_t i = 0; i < 4; ++i) bytes[field + i] = 0xff;
    const engine::ReplayRead read = engine::DecodeReplay(bytes);
    EXPECT_EQ(read.error, engine::ReplayError::Implausible) << read.message;
    EXPECT_NE(read.message.find(std::to_string(engine::kReplayMostBytes)), std::string::npos) << read.message;
  }
}

TEST_F(ReplayFileTest, OnlyARegularFileIsReadAndOnlyUpToTheLargestReplay) {
  const std::filesystem::path fifo = dir / "pipe.tsreplay";
  // Nothing opens this pipe for writing, so a blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path large = dir / "large.tsreplay";
  {
    std::vector<uint8_t> bytes = engine::EncodeReplay(Sample());
    // The inner block closes the stream before the file is resized, so no buffered bytes arrive
    // later. The file begins as a valid replay, which leaves its size as the reason to refuse it.
    std::ofstream out(large, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::resize_file(large, engine::kReplayMostBytes + 1);  // sparse: nothing is written
  struct Case {
    std::filesystem::path path;
    engine::ReplayError error;
    const char* message;
  };
  // /dev/zero has no end, so a reader that went looking for one before checking the kind of file
  // would not return.
  const Case cases[] = {
      {dir, engine::ReplayError::Unreadable, "it is a folder, not a replay file"},
      {"/dev/zero", engine::ReplayError::Unreadable, "it is not a regular file"},
      {fifo, engine::ReplayError::Unreadable, "it is not a regular file"},  // and the open does not wait for a writer
      {large, engine::ReplayError::Implausible, "larger than any recording makes"},
      {dir / "missing.tsreplay", engine::ReplayError::Unreadable, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const engine::ReplayRead read = engine::ReadReplayFile(c.path);
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.error, c.error) << read.message;
    EXPECT_NE(read.message.find(c.message), std::string::npos) << read.message;
    EXPECT_NE(read.message.find(c.path.string()), std::string::npos) << read.message;
  }
}

TEST_F(ReplayFileTest, AReplayIsWrittenOnlyOverARegularFileOrANewName) {
  const std::vector<uint8_t> bytes = engine::EncodeReplay(Sample());
  const std::filesystem::path fifo = dir / "pipe.tsreplay";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // This file stands behind the link made below: a write that followed the link would change its
  // text.
  const std::filesystem::path victim = dir / "victim.txt";
  std::ofstream(victim) << "keep me";
  const std::filesystem::path link = dir / "link.tsreplay";
  std::filesystem::create_symlink(victim, link);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::filesystem::path path;
    const char* message;
  };
  const Case refused[] = {
      {fifo, "it is not a regular file"},
      {link, "it is not a regular file"},
      {dir / "folder", "it is a folder"},
      {dir / "missing" / "a.tsreplay", "does not exist"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path.string());
    // The question asked beforehand and the write itself must refuse the path for the same reason.
    EXPECT_NE(engine::ReplayPathProblem(c.path, false).find(c.message), std::string::npos);
    std::string error;
    EXPECT_FALSE(engine::WriteReplayFile(c.path, bytes, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
  }
  // Nothing was replaced, followed or left behind.
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(victim), "keep me");
  // The whole folder is compared, so a stray temporary or a newly made "missing" folder would
  // show.
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "link.tsreplay", "pipe.tsreplay", "victim.txt"}));

  // A new name, then over the regular file it made; a temporary named as the old one was (a link a
  // hostile hand left there) is neither followed nor used.
  const std::filesystem::path file = dir / "a.tsreplay";
  std::filesystem::path oldTemporary = file;
  oldTemporary += ".part";
  std::filesystem::create_symlink(victim, oldTemporary);
  EXPECT_EQ(engine::ReplayPathProblem(file, false), "");
  ASSERT_TRUE(engine::WriteReplayFile(file, bytes));
  ASSERT_TRUE(engine::WriteReplayFile(file, bytes));
  EXPECT_TRUE(engine::ReadReplayFile(file).replay);
  EXPECT_EQ(ReadAll(victim), "keep me");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.tsreplay", "a.tsreplay.part", "folder", "link.tsreplay",
                                               "pipe.tsreplay", "victim.txt"}));
}

TEST_F(ReplayFileTest, AFolderForReplaysExistsOrIsANewNameInAFolderThatDoes) {
  std::ofstream(dir / "file") << "x";
  struct Case {
    std::filesystem::path path;
    const char* problem;  // empty: replays can go there
  };
  // A trailing slash is its own case because std::filesystem takes the parent of "new/" to be
  // "new" itself. That folder does not exist yet, so the parent has to be found as if the slash
  // were not there.
  const Case cases[] = {
      {dir, ""},
      {dir / "new", ""},
      {dir / "new/", ""},
      {dir / "missing" / "new", "the folder '"},
      {dir / "file", "it is not a folder"},
      {"/dev/null", "it is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const std::string problem = engine::ReplayPathProblem(c.path, true);
    // An empty expectation needs an equality test, because finding an empty string succeeds in any
    // text and would let every problem pass.
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  // The probes leave nothing behind, and made no folder.
  EXPECT_EQ(Names(), std::vector<std::string>{"file"});
}
