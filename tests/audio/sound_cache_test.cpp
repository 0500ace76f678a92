// The sound bank's disk cache and warm-up: a second start reads what the first made, bit for
// bit; a damaged file is noticed, logged and made again; a stop ends the warm-up without
// leaving half a clip anywhere; the recipe fingerprint moves with every parameter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "audio/synth.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a cache directory of its own, so the counts of files read, made and rejected
// start from nothing.
class SoundCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // tests within one process apart.
    dir_ = fs::temp_directory_path() /
           ("targetshot-sound-cache-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    // Clears what an earlier process with the same id may have left, which would otherwise be read
    // as cached clips.
    fs::remove_all(dir_);
    // Echo and the record list are global to the process: TearDown turns the echo back on, and
    // clearing the records keeps earlier warnings out of the counts.
    engine::Log::SetEcho(false);
    engine::Log::ClearRecords();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    engine::Log::SetEcho(true);
  }

  // A null clip gives an empty vector, so two missing clips would compare equal. Tests that
  // compare samples therefore need a separate check that there is something to compare.
  static std::vector<float> SamplesOf(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return {};
    return {clip->floatSamples().begin(), clip->floatSamples().end()};
  }
  // The directory need not exist, and iterating a missing one would throw, so that case gives an
  // empty list. The order of the entries is unspecified.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    if (fs::exists(dir_))
      for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
};

// Picks the damage by its name. A name that matches none of the first three cases ends in the last
// branch, where one byte is changed and the size stays the same.
void Damage(const fs::path& file, const std::string& how) {
  const auto size = fs::file_size(file);
  if (how == "truncated") {
    fs::resize_file(file, size / 2);
  } else if (how == "empty") {
    fs::resize_file(file, 0);
  } else if (how == "one byte longer") {
    // Append mode keeps the contents, so the one thing wrong with the file is its length.
    std::ofstream(file, std::ios::binary | std::ios::app).put('\0');
  } else {
    // flip one byte: in a sample, or in the header's magic
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    // Any name but "bad magic" lands nine bytes before the end: in a file of 1000 bytes that is
    // offset 991.
    const std::streamoff at = how == "bad magic" ? 1 : static_cast<std::streamoff>(size - 9);
    f.seekg(at);
    char c = 0;
    f.get(c);
    // The read moved the position on by one, so it must be set back to change the same byte. A
    // file stream also needs a seek between reading and writing.
    f.seekp(at);
    // An exclusive or with a nonzero mask changes the byte whatever it held, so the damage can
    // never be a no-op.
    f.put(static_cast<char>(c ^ 0x5a));
  }
}

}  // namespace

TEST_F(SoundCacheTest, ASecondStartReadsTheCacheAndGetsIdenticalSamples) {
  const std::vector<std::string> paths = {"Sound/Click", "Sound/Shot", "Sound/Bullseye", "Music/MenuTheme"};
  std::vector<std::vector<float>> made;
  {
    // This bank lives in a block of its own, so it is gone before the second one opens the
    // directory. Its samples are copied out into made.
    content::SoundBank first(dir_);
    for (const auto& p : paths) made.push_back(SamplesOf(first.Clip(p)));
    EXPECT_EQ(first.stats().synthesised, 4);
    EXPECT_EQ(first.stats().read, 0);
    for (const auto& p : paths) EXPECT_TRUE(fs::exists(first.CacheFile(p))) << p;
  }
  content::SoundBank second(dir_);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const auto clip = second.Clip(paths[i]);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), paths[i].substr(paths[i].find('/') + 1));
    // Exact equality of floats, with no tolerance: a cache that rounded the samples again would
    // fail.
    EXPECT_EQ(SamplesOf(clip), made[i]);
    ASSERT_FALSE(made[i].empty());
  }
  EXPECT_EQ(second.stats().read, 4);
  EXPECT_EQ(second.stats().synthesised, 0);
  // And what was cached is what synthesis gives.
  content::SoundBank uncached{fs::path()};
  // An empty directory path turns the disk cache off, so this clip is synthesised afresh. Index 1
  // of made is "Sound/Shot".
  EXPECT_EQ(SamplesOf(uncached.Clip("Sound/Shot")), made[1]);
  EXPECT_TRUE(uncached.CacheFile("Sound/Shot").empty());
  EXPECT_EQ(uncached.Clip("Sound/NoSuchClip"), nullptr);
}

TEST_F(SoundCacheTest, ADamagedCacheFileIsLoggedIgnoredAndRebuilt) {
  std::vector<float> original;
  fs::path file;
  {
    content::SoundBank bank(dir_);
    original = SamplesOf(bank.Clip("Sound/Click"));
    file = bank.CacheFile("Sound/Click");
  }
  ASSERT_TRUE(fs::exists(file));
  // The whole file is kept in memory so that each kind of damage starts from a good copy and not
  // from the previous damage.
  const std::string pristine = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  for (const std::string how : {"truncated", "empty", "one byte longer", "a flipped sample byte", "bad magic"}) {
    SCOPED_TRACE(how);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Damage asks for the size.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << pristine;
    Damage(file, how);
    engine::Log::ClearRecords();
    {
      content::SoundBank bank(dir_);
      EXPECT_EQ(SamplesOf(bank.Clip("Sound/Click")), original);
      // A rejected file counts once as rejected and once as synthesised, and logs a single
      // warning.
      EXPECT_EQ(bank.stats().rejected, 1);
      EXPECT_EQ(bank.stats().synthesised, 1);
      EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning, "sound cache"), 1u);
    }
    // A further bank on the same directory shows that the rebuilt clip was written back, not just
    // returned.
    content::SoundBank again(dir_);
    EXPECT_EQ(SamplesOf(again.Clip("Sound/Click")), original);
    EXPECT_EQ(again.stats().read, 1) << "rewritten whole";
    EXPECT_EQ(again.stats().rejected, 0);
  }
}

TEST_F(SoundCacheTest, StoppingMidWarmUpEndsTheWorkerAndLeavesNoHalfClip) {
  const std::vector<std::string>& paths = content::SoundPaths();
  std::vector<std::string> effects, music;
  // rfind with position 0 tests for a prefix. The conditional yields one of the two vectors
  // itself, so push_back goes into the real list.
  for (const auto& p : paths) (p.rfind("Music/", 0) == 0 ? music : effects).push_back(p);
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(paths.back().rfind("Music/", 0), 0u) << "music is made last";
  EXPECT_EQ(paths.front(), "Sound/Click") << "the interface click first";

  // The stop is asked from the worker's own thread, as the clip starts, so it lands in that clip's
  // synthesis (whose first operation sees it) whatever the machine's speed. At the first clip Warm
  // may not even have returned: the stop must not depend on the thread object being in place.
  struct Case {
    const char* name;
    std::string stopAt;
  };
  const Case kCases[] = {
      {"at the first clip, as the thread starts", paths.front()},
      {"at the first music track", music.front()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    const auto at = std::find(paths.begin(), paths.end(), c.stopAt);
    ASSERT_NE(at, paths.end());
    // The warm-up follows the order of SoundPaths, so what lies before stopAt must be finished and
    // the rest, stopAt included, must not exist. In the first case made is empty.
    const std::vector<std::string> made(paths.begin(), at), notMade(at, paths.end());

    content::SoundBank bank(dir_);
    std::promise<std::string> stoppedAt;
    // Guards the promise: a second set_value would throw, and the same path is asked for again
    // further down.
    bool once = false;
    // The hook refers to locals declared after the bank, which are destroyed before it. The
    // warm-up has to be over before they go, which the StopWarming call below sees to.
    bank.SetClipStartHook([&](const std::string& path) {
      if (path != c.stopAt || once) return;
      once = true;
      bank.RequestStop();
      stoppedAt.set_value(path);
    });
    bank.Warm();
    // Waits until the hook has run, so the checks below cannot be reached before the stop was
    // asked.
    const std::string stopped = stoppedAt.get_future().get();
    bank.StopWarming();
    EXPECT_FALSE(bank.warming());
    EXPECT_EQ(stopped, c.stopAt);
    EXPECT_EQ(bank.stats().stopped, 1);
    EXPECT_EQ(bank.stats().synthesised, static_cast<int>(made.size())) << "a lost stop makes every clip";

    // Peek must hand back what is there without making it. Clip would synthesise the missing ones
    // and spoil the check on notMade.
    for (const auto& p : made) EXPECT_NE(bank.Peek(p), nullptr) << p;
    for (const auto& p : notMade) {
      EXPECT_EQ(bank.Peek(p), nullptr) << p << ": nothing of a stopped clip is kept";
      EXPECT_FALSE(fs::exists(bank.CacheFile(p))) << p;
    }
    // Only whole files: every one there reads back, no temporary is left.
    for (const fs::path& f : Files()) EXPECT_EQ(f.extension(), ".pcm") << f;
    // One file for each finished clip: in the first case the directory holds none.
    EXPECT_EQ(Files().size(), made.size());
    content::SoundBank reader(dir_);
    for (const auto& p : made) EXPECT_EQ(SamplesOf(reader.Clip(p)), SamplesOf(bank.Peek(p))) << p;
    EXPECT_EQ(reader.stats().read, static_cast<int>(made.size()));
    EXPECT_EQ(reader.stats().rejected, 0);

    // A load after the stop still makes the clip, whole.
    const auto clip = bank.Clip(c.stopAt);
    ASSERT_NE(clip, nullptr);
    // The reference comes from a fresh bank without a disk cache, so it cannot share anything the
    // stopped bank left behind.
    EXPECT_EQ(SamplesOf(clip), SamplesOf(content::SoundBank(fs::path()).Clip(c.stopAt)));
  }
}

// A stop asked before the warm-up starts (the process quitting during its first frame) is kept.
TEST_F(SoundCacheTest, AStopAskedBeforeTheWarmUpKeepsItFromStarting) {
  content::SoundBank bank(dir_);
  int started = 0;
  bank.SetClipStartHook([&](const std::string&) { ++started; });
  bank.RequestStop();
  bank.Warm();
  EXPECT_FALSE(bank.warming());
  bank.StopWarming();
  EXPECT_EQ(started, 0);
  EXPECT_EQ(bank.stats().synthesised, 0);
  // stopped counts clips cut short. No clip was begun here, so it stays 0, whereas a stop in the
  // middle of a clip gives 1.
  EXPECT_EQ(bank.stats().stopped, 0);
  EXPECT_NE(bank.Clip("Sound/Click"), nullptr) << "a load still makes its clip";
}

TEST_F(SoundCacheTest, DestroyingAWarmingBankStopsAndJoinsIt) {
  // The optional builds the bank in place and lets reset() run its destructor at a chosen moment,
  // while the directory is still there to look at. How many files exist depends on timing, so just
  // their extensions are checked.
  std::optional<content::SoundBank> bank(std::in_place, dir_);
  bank->Warm();
  bank.reset();  // must not crash, hang until done, or leave a temporary behind
  for (const fs::path& f : Files()) EXPECT_EQ(f.extension(), ".pcm") << f;
}

TEST(SoundCacheDir, FollowsTheEnvironment) {
  struct Env {
    const char* name;
    std::optional<std::string> saved;
  };
  // An empty optional means the variable was not set, which differs from set to an empty string.
  // Restoring at the end relies on that difference.
  std::vector<Env> env = {{"TARGETSHOT_CACHE_DIR", {}}, {"XDG_CACHE_HOME", {}}, {"HOME", {}}};
  // The value is copied into a string because the pointer from getenv may not survive the setenv
  // calls below.
  for (Env& e : env)
    if (const char* v = std::getenv(e.name)) e.saved = v;
  // Null removes the variable, while "" sets it to nothing. The last two cases below depend on the
  // two being distinct.
  auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };

  set("TARGETSHOT_CACHE_DIR", nullptr);
  set("XDG_CACHE_HOME", "/xdg");
  set("HOME", "/home/player");
  EXPECT_EQ(content::DefaultSoundCacheDir(), fs::path("/xdg/targetshot/sounds"));
  set("XDG_CACHE_HOME", "relative/ignored");
  // A relative XDG_CACHE_HOME counts as unset, so the directory falls back to .cache under HOME.
  EXPECT_EQ(content::DefaultSoundCacheDir(), fs::path("/home/player/.cache/targetshot/sounds"));
  set("XDG_CACHE_HOME", nullptr);
  EXPECT_EQ(content::DefaultSoundCacheDir(), fs::path("/home/player/.cache/targetshot/sounds"));
  set("HOME", nullptr);
  EXPECT_TRUE(content::DefaultSoundCacheDir().empty());
  set("TARGETSHOT_CACHE_DIR", "/tmp/elsewhere");
  // The override is used exactly as given, with no targetshot/sounds added to it.
  EXPECT_EQ(content::DefaultSoundCacheDir(), fs::path("/tmp/elsewhere"));
  set("TARGETSHOT_CACHE_DIR", "");
  EXPECT_TRUE(content::DefaultSoundCacheDir().empty()) << "set but empty: no disk cache";

  // The environment belongs to the whole process, so later tests would see these values if they
  // were not put back.
  for (const Env& e : env) set(e.name, e.saved ? e.saved->c_str() : nullptr);
}

TEST(SynthSession, AStopRequestEndsRenderingAtTheNextOperation) {
  std::stop_source stop;
  // AddNote and Level take no session argument yet must notice this one's token, so the session
  // has to stay alive around the calls.
  synth::Session session(synth::Session::Mode::Render, stop.get_token());
  synth::Buffer b(0.5);
  synth::Note note;
  // Runs before the stop and must not throw, which shows that the exceptions below come from the
  // request.
  synth::AddNote(b, note);
  stop.request_stop();
  EXPECT_THROW(synth::AddNote(b, note), synth::Cancelled);
  EXPECT_THROW(synth::Level(b, -20, synth::Measure::Loudest400ms, -1, false), synth::Cancelled);
}

TEST(SynthSession, TheSketchDigestMovesWithEveryParameter) {
  auto digest = [](auto&& recipe) {
    // The session is built before the buffer, so the buffer and the recipe both run in sketch
    // mode. That is why a buffer of 1.0 s holds no samples.
    synth::Session sketch(synth::Session::Mode::Sketch);
    synth::Buffer b(1.0);
    recipe(b);
    EXPECT_TRUE(b.samples().empty()) << "a sketch renders nothing";
    return sketch.digest();
  };
  auto base = [](synth::Buffer& b) {
    synth::AddNote(b, synth::Note{});
    synth::AddFm(b, synth::FmNote{});
    synth::Reflection(b, 0.2f, 0.3f, 2000);
  };
  const uint64_t reference = digest(base);
  // Two runs of the same recipe must agree, or the inequalities below would prove nothing.
  EXPECT_EQ(digest(base), reference) << "deterministic";
  const std::vector<std::pair<const char*, std::function<void(synth::Buffer&)>>> changes = {
      {"note frequency",
       [](synth::Buffer& b) {
         synth::Note n;
         // Everything else stays as in base, so a different digest can come from this one field
         // alone.
         n.frequency = 441;
         synth::AddNote(b, n);
         synth::AddFm(b, synth::FmNote{});
         synth::Reflection(b, 0.2f, 0.3f, 2000);
       }},
      {"fm envelope",
       [](synth::Buffer& b) {
         synth::AddNote(b, synth::Note{});
         synth::FmNote f;
         f.envelope.release = 0.2f;
         synth::AddFm(b, f);
         synth::Reflection(b, 0.2f, 0.3f, 2000);
       }},
      {"reflection gain",
       [](synth::Buffer& b) {
         synth::AddNote(b, synth::Note{});
         synth::AddFm(b, synth::FmNote{});
         synth::Reflection(b, 0.2f, 0.31f, 2000);
       }},
      {"operation order",
       [](synth::Buffer& b) {
         // The same three operations with the same values, two of them swapped. A digest that
         // merely added up its inputs would miss this.
         synth::AddFm(b, synth::FmNote{});
         synth::AddNote(b, synth::Note{});
         synth::Reflection(b, 0.2f, 0.3f, 2000);
       }},
  };
  for (const auto& [name, recipe] : changes) EXPECT_NE(digest(recipe), reference) << name;
}
