// The local tournament service: delivery on the main loop, latency, failure injection, the
// tournament stream, the PlayerData store and the lobby's actions, end to end with the game's
// progression sync.
#include "tournament_local/local_service.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/wall_clock.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "tournament/custom_data.h"
#include "tournament/zobrix_controller.h"
#include "tournament_local/lobby_view.h"

using engine::LogLevel;
using engine::World;
using tournament::ProgressionData;
using tournament_local::LocalTournamentService;
using tournament_local::MatchResult;
using tournament_local::Pcg32;
using tournament_local::ServiceOptions;
using tournament_local::TournamentDef;
using Lines = std::vector<std::string>;

namespace {

// The latency test turns frame counts into seconds with this, so it has to match the step the
// runner advances by.
constexpr double kFrame = 1.0 / 60.0;

// Tests pick these by index and rely on the mix of values: entries 0 and 2 share seed 42 so their
// random streams can be compared, entry 1 has another seed, and entry 2 alone is a cash
// tournament.
const std::vector<TournamentDef> kTournaments = {
    {"Flat", 10, false, 42},
    {"Hills", 11, false, 7},
    {"Cash", 12, true, 42},
};

/// A unique file in the test temp folder, removed again at the end of the test.
struct TempFile {
  std::filesystem::path path;
  // The process id in the name keeps test processes that run side by side apart.
  explicit TempFile(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::path(::testing::TempDir()) /
           (std::string("tournament-") + test->name() + "-" + name + "-" + std::to_string(::getpid()));
    // A leftover with the same name would otherwise be opened as an existing store and feed old
    // data into the test.
    std::filesystem::remove(path);
  }
  // Errors go into `ec` and are ignored, since a file that is already gone is no reason for a test
  // to fail during cleanup.
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // A damaged file the service moved aside ("<path>.corrupt-<time>") goes too.
    const std::string aside = path.filename().string() + ".corrupt-";
    // `rfind(aside, 0) == 0` is a starts-with check: the search may match at position 0 and
    // nowhere else. The time at the end of the name is unknown here, so the folder has to be
    // scanned.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec))
      if (entry.path().filename().string().rfind(aside, 0) == 0) std::filesystem::remove(entry.path(), ec);
  }
};

/// Notes each notification and the frame it arrived in.
class RecordingReceiver : public tournament::MatchEventReceiver {
 public:
  explicit RecordingReceiver(World& w) : world(w) {}
  World& world;
  Lines events;
  // Runs parallel to `events`: `frames[i]` is the frame in which `events[i]` arrived. `matches`
  // grows on match announcements alone, so its indexes can differ from theirs.
  std::vector<uint64_t> frames;
  std::vector<tournament::MatchInfo> matches;
  void OnMatchWillBegin(const tournament::MatchInfo& info) override {
    Note("match");
    matches.push_back(info);
  }
  void OnProgressionRoomEntered() override { Note("room"); }
  void OnServiceWillExit() override { Note("exit"); }

 private:
  void Note(const std::string& what) {
    events.push_back(what);
    frames.push_back(world.time().frameCount);
  }
};

// Fixture with a world, a runner that steps it and a service on the three known tournaments. The
// runner and the service both refer to `world`, so it is declared first and destroyed last.
struct LocalServiceTest : ::testing::Test {
  World world;
  headless::Runner runner{world};
  std::unique_ptr<LocalTournamentService> service;

  void SetUp() override {
    engine::Log::SetEcho(false);
    // The log is shared by the whole process, so without this a `Contains` or `Count` check could
    // match lines left by an earlier test.
    engine::Log::ClearRecords();
    service = std::make_unique<LocalTournamentService>(world, ServiceOptions{}, kTournaments);
  }
  void TearDown() override {
    // The service goes while the world it was built on still exists.
    service.reset();
    // The hook is static and would outlive this test's world, so it is cleared before the next
    // test starts.
    SaveManager::SetProgressionHook(nullptr);
  }

  /// The game's progression record, holding one element.
  CustomData* AddRecord(const std::string& name, int32_t target) {
    CustomData* record = world.CreateObject("Progression")->AddComponent<CustomData>();
    ProgressionElement element;
    element._name = name;
    element._targetValue = target;
    // The list is replaced as a whole, so the element is always at index 0, where the end-to-end
    // tests look for its `CurrentValue`.
    record->_progressionElements = {element};
    return record;
  }
};

/// Reads one key and notes when and how the answer came.
struct ReadProbe {
  // True just while `ReadProgression` is on the stack. The callbacks copy it into
  // `deliveredInsideCall`, which therefore ends up true if the service answers before the call
  // returns.
  bool insideCall = false;
  bool deliveredInsideCall = false;
  // `deliveryFrame` is set on success and on failure alike, so it also serves as the "answered"
  // flag.
  std::optional<uint64_t> requestFrame, deliveryFrame;
  std::optional<ProgressionData> data;
  std::optional<std::string> failure;

  // The callbacks capture `this` and `world`, so the probe must stay alive and in place until the
  // answer has come. Asking again with the same probe overwrites the earlier frames.
  void Ask(LocalTournamentService& service, World& world, std::vector<std::string> keys = {"A"}) {
    requestFrame = world.time().frameCount;
    insideCall = true;
    service.ReadProgression(
        "PlayerData", keys,
        [this, &world](const ProgressionData& d) {
          deliveredInsideCall = insideCall;
          deliveryFrame = world.time().frameCount;
          data = d;
        },
        [this, &world](const std::string& reason) {
          deliveredInsideCall = insideCall;
          deliveryFrame = world.time().frameCount;
          failure = reason;
        });
    insideCall = false;
  }
  bool answered() const { return deliveryFrame.has_value(); }
};

/// Asks in its own step, so the request is made inside a frame.
class Asker : public engine::Component {
 public:
  LocalTournamentService* service = nullptr;
  ReadProbe probe;
  // Later than the first frame, so that the test can set `service` on both askers before it is
  // used. The first `Run(3)` covers this frame and the one that brings the answer.
  uint64_t askOnFrame = 2;

 protected:
  void Update() override {
    if (world().time().frameCount == askOnFrame) probe.Ask(*service, world());
  }
};

}  // namespace

TEST_F(LocalServiceTest, NotificationsComeOnALaterFrameNeverInsideTheCall) {
  // The pump steps in creation order like every component: an asker before it, one after it, and
  // a request made between frames must all wait for the next frame.
  service.reset();
  // The fixture's own service was just dropped so that this asker can be created ahead of the new
  // one. It then steps before the pump in each frame, which is the case most likely to be answered
  // too early.
  Asker* early = world.CreateObject("Early")->AddComponent<Asker>();
  service = std::make_unique<LocalTournamentService>(world, ServiceOptions{}, kTournaments);
  Asker* late = world.CreateObject("Late")->AddComponent<Asker>();
  early->service = late->service = service.get();

  ReadProbe between;
  runner.Run(3);
  // Asked after frame 3 has finished, so `requestFrame` is 3 and the answer is due in frame 4.
  between.Ask(*service, world);
  runner.Run(2);

  for (const ReadProbe* probe : {&early->probe, &late->probe, &between}) {
    ASSERT_TRUE(probe->answered());
    EXPECT_FALSE(probe->deliveredInsideCall);
    // Exactly one frame later is required. For `early` this means the pump, which steps after it
    // in frame 2, has to hold the request back until frame 3.
    EXPECT_EQ(*probe->deliveryFrame, *probe->requestFrame + 1);
  }
}

TEST_F(LocalServiceTest, LatencyHoldsNotificationsForThatMuchRealTime) {
  service->SetLatency(0.25);
  ReadProbe probe;
  probe.Ask(*service, world);
  ASSERT_TRUE(runner.RunUntil([&] { return probe.answered(); }, 120));
  const uint64_t frames = *probe.deliveryFrame - *probe.requestFrame;
  // At 60 frames a second 0.25 s is 15 frames. This bound rejects an early delivery, with 1e-9
  // allowed for rounding, and the next one rejects a late one: 14 frames are about 0.233 s, still
  // short of the latency.
  EXPECT_GE(frames * kFrame, 0.25 - 1e-9);
  EXPECT_LT((frames - 1) * kFrame, 0.25);
}

TEST_F(LocalServiceTest, InjectedFailuresByCountThenSuccess) {
  // The count is used up in request order, one per request, so the first two fail and the third
  // goes through although all three wait for the same frame.
  service->FailNextRequests(2);
  ReadProbe first, second, third;
  first.Ask(*service, world);
  second.Ask(*service, world);
  third.Ask(*service, world);
  runner.Run(1);
  EXPECT_TRUE(first.failure && !first.failure->empty());
  EXPECT_TRUE(second.failure.has_value());
  EXPECT_FALSE(third.failure.has_value());
  EXPECT_TRUE(third.data.has_value());
  // Failed requests count as well.
  EXPECT_EQ(service->requestCount(), 3u);
}

TEST_F(LocalServiceTest, AFailureRateFailsThatShareAndRepeatsAcrossRuns) {
  // Each call builds a new service, so its failure sequence starts from the beginning. The 200
  // writes are all answered within one frame, and `outcome` gets one sign per write in the order
  // the answers arrive.
  auto pattern = [&](double rate) {
    LocalTournamentService flaky(world, ServiceOptions{}, kTournaments);
    flaky.SetFailureRate(rate);
    std::string outcome;
    for (int i = 0; i < 200; ++i)
      flaky.WriteProgression(
          "PlayerData", {{"A", i}}, [&] { outcome += '+'; }, [&](const std::string&) { outcome += '-'; });
    runner.Run(1);
    return outcome;
  };
  const std::string never = pattern(0), always = pattern(1), half = pattern(0.5);
  EXPECT_EQ(never, std::string(200, '+'));
  EXPECT_EQ(always, std::string(200, '-'));
  const auto failures = std::count(half.begin(), half.end(), '-');
  // At a rate of 0.5 about 100 failures are expected with a standard deviation near 7, so these
  // limits are more than five deviations wide. The sequence repeats, so a passing run keeps
  // passing.
  EXPECT_GT(failures, 60);
  EXPECT_LT(failures, 140);
  // Comparing the whole string checks which requests fail, not just how many.
  EXPECT_EQ(pattern(0.5), half);
}

TEST_F(LocalServiceTest, WritesAndReadsRoundTripThroughTheStoreFile) {
  TempFile file("store.sqlite");
  ServiceOptions options;
  options.storePath = file.path;
  service = std::make_unique<LocalTournamentService>(world, options, kTournaments);
  bool written = false;
  service->WriteProgression(
      "PlayerData", {{"A", 5}, {"B", -3}, {"Max", INT32_MAX}}, [&] { written = true; }, nullptr);
  runner.Run(1);
  ASSERT_TRUE(written);
  // Closes the first service before the second opens the file, so the values read below can come
  // from nowhere but the file.
  service.reset();

  service = std::make_unique<LocalTournamentService>(world, options, kTournaments);
  ReadProbe probe;
  // The keys are asked in another order than they were written, with one that does not exist. The
  // answer follows the order of the question and leaves the unknown key out instead of failing.
  probe.Ask(*service, world, {"B", "Missing", "A", "Max"});
  runner.Run(1);
  ASSERT_TRUE(probe.data.has_value());
  // Numbers come back as decimal text. `INT32_MAX` checks that the largest value passes through
  // without overflow or rounding.
  const ProgressionData expected = {{"B", {"-3"}}, {"A", {"5"}}, {"Max", {"2147483647"}}};
  // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
  // size.
  ASSERT_EQ(probe.data->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*probe.data)[i].first, expected[i].first);
    EXPECT_EQ((*probe.data)[i].second.value, expected[i].second.value);
  }
  EXPECT_FALSE(service->store().Get("OtherGame", "A").has_value());  // namespaces are separate
}

TEST_F(LocalServiceTest, AStoreFileThatIsNotADatabaseIsLoggedMovedAsideAndAFreshStoreServes) {
  TempFile file("garbage.sqlite");
  std::ofstream(file.path) << "this is not a database, just some text that is long enough to have a header";
  ServiceOptions options;
  options.storePath = file.path;
  service = std::make_unique<LocalTournamentService>(world, options, kTournaments);
  EXPECT_TRUE(engine::Log::Contains(LogLevel::Error, "cannot use its store"));
  EXPECT_TRUE(service->store().Put("PlayerData", "A", "1"));
  EXPECT_EQ(service->store().Get("PlayerData", "A"), "1");
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(file.path.parent_path()))
    keptAside = keptAside ||
                entry.path().filename().string().rfind(file.path.filename().string() + ".corrupt-", 0) == 0;
  EXPECT_TRUE(keptAside) << "the damaged file is kept beside the fresh one";
}

TEST_F(LocalServiceTest, AThousandFailedReadsThenASuccessDeliverTheValueOnAFlatStack) {
  // Counts how deep requests and notifications nest. If a failure were answered inside the call
  // that caused it, each retry would sit one level deeper than the one before.
  class DepthProbe : public tournament::TournamentClient {
   public:
    explicit DepthProbe(TournamentClient& inner) : inner_(inner) {}
    int maxDepth = 0;
    void Launch(std::shared_ptr<tournament::MatchEventReceiver> r) override { inner_.Launch(std::move(r)); }
    void SetLobbyMusic(const std::string& f) override { inner_.SetLobbyMusic(f); }
    void SetLobbyMusicVolume(float v) override { inner_.SetLobbyMusicVolume(v); }
    void ReturnToLobby() override { inner_.ReturnToLobby(); }
    std::optional<tournament::MatchInfo> GetMatchInfo() const override { return inner_.GetMatchInfo(); }
    float RandomFloat(float a, float b) override { return inner_.RandomFloat(a, b); }
    int RandomInt(int a, int b) override { return inner_.RandomInt(a, b); }
    void ReportFinalScore(int s) override { inner_.ReportFinalScore(s); }
    void SubmitScore(int s, tournament::SuccessCallback ok, tournament::FailureCallback fail) override {
      inner_.SubmitScore(s, std::move(ok), std::move(fail));
    }
    void WriteProgression(const std::string& n, const tournament::ProgressionUpdates& u, tournament::SuccessCallback ok,
                          tournament::FailureCallback fail) override {
      inner_.WriteProgression(n, u, std::move(ok), std::move(fail));
    }
    void ReadProgression(const std::string& n, const std::vector<std::string>& keys, tournament::ReadCallback ok,
                         tournament::FailureCallback fail) override {
      Level level(*this);
      inner_.ReadProgression(
          n, keys,
          [this, ok](const ProgressionData& d) {
            Level inner(*this);
            ok(d);
          },
          [this, fail](const std::string& reason) {
            Level inner(*this);
            fail(reason);
          });
    }

   private:
    struct Level {
      DepthProbe& probe;
      explicit Level(DepthProbe& p) : probe(p) { probe.maxDepth = std::max(probe.maxDepth, ++probe.depth_); }
      ~Level() { --probe.depth_; }
    };
    TournamentClient& inner_;
    int depth_ = 0;
  };

  CustomData* record = AddRecord("Shoot_Target", 100);
  service->store().Put("PlayerData", "Shoot_Target", "12");
  service->FailNextRequests(1000);
  DepthProbe probe(*service);
  tournament::ScopedCurrentClient current(&probe);

  ZobrixController::WriteFromServer();
  // Each round takes two frames: the failure arrives on the frame after the request, the retry goes
  // out on the frame after that.
  ASSERT_TRUE(runner.RunUntil([&] { return record->_progressionElements[0].CurrentValue == 12; }, 2100));
  EXPECT_EQ(service->requestCount(), 1001u);
  EXPECT_EQ(world.store().GetInt("Shoot_Target"), 12);
  EXPECT_EQ(probe.maxDepth, 1);  // a notification or a retry, never one inside the other
}

// ---------------------------------------------------------------- the tournament stream

TEST_F(LocalServiceTest, EveryEntryOfATournamentDrawsItsSeedsStream) {
  RecordingReceiver* receiver = nullptr;
  {
    auto owned = std::make_shared<RecordingReceiver>(world);
    receiver = owned.get();
    // The local `shared_ptr` ends with this block, so the service has to keep the receiver alive
    // itself for the raw pointer to stay valid.
    service->Launch(owned);
  }
  // Plays one whole match: it enters, draws four pairs of an integer and a float, and ends with a
  // score so that the next entry starts afresh. Mixing the two kinds checks that they share one
  // stream in call order.
  auto draws = [&](size_t tournament) {
    service->EnterTournament(tournament);
    std::vector<double> out;
    for (int i = 0; i < 4; ++i) {
      out.push_back(service->RandomInt(0, 1000));
      out.push_back(service->RandomFloat(-1.0f, 1.0f));
    }
    service->ReportFinalScore(100);
    return out;
  };
  const std::vector<double> flat = draws(0);
  service->RandomInt(0, 10);  // outside a match a local source serves: the next entry is unaffected
  EXPECT_EQ(draws(0), flat);
  EXPECT_EQ(draws(2), flat);  // another tournament with the same seed: the same stream
  EXPECT_NE(draws(1), flat);

  // Ties the stream to the generator itself: the first two draws of a match must equal those of a
  // `Pcg32` started with the tournament's seed 42.
  Pcg32 reference(42);
  EXPECT_EQ(flat[0], reference.Range(0, 1000));
  EXPECT_EQ(flat[1], reference.Range(-1.0f, 1.0f));
  EXPECT_EQ(receiver->events.size(), 0u);  // nothing delivered without a frame
}

TEST_F(LocalServiceTest, ASeedFromTheOptionsFixesEveryTournament) {
  ServiceOptions options;
  options.seed = 99;
  LocalTournamentService fixed(world, options);
  // Without this the loop below would pass on an empty line-up.
  ASSERT_GE(fixed.tournaments().size(), 3u);
  for (const TournamentDef& t : fixed.tournaments()) EXPECT_EQ(t.seed, 99u);
}

TEST_F(LocalServiceTest, TheDefaultLineUpHasEachLevelAndOneCashTournament) {
  LocalTournamentService defaults(world);
  std::vector<int> levels;
  int cash = 0;
  for (const TournamentDef& t : defaults.tournaments()) {
    levels.push_back(t.level);
    // Adds 1 for a cash tournament and 0 for any other.
    cash += t.cash;
  }
  for (int level : {10, 11, 12}) EXPECT_NE(std::find(levels.begin(), levels.end(), level), levels.end()) << level;
  EXPECT_EQ(cash, 1);
}

// ---------------------------------------------------------------- seeds kept and rotated

// The lobby's line-up keeps its seeds in the store file for a rotation period (a UTC day by default).
struct SeedsTest : LocalServiceTest {
  // `TearDown` has already dropped the service when this member is destroyed, so the store is
  // closed before its file is removed.
  TempFile file{"seeds.sqlite"};
  // The moment lies 16,000 s into its UTC day, which leaves 70,400 s until midnight. The expected
  // countdown and rotation times below follow from that.
  int64_t now = 1'798'000'000;  // 2026-12-23 09:46:40 UTC
  ServiceOptions options;
  void SetUp() override {
    LocalServiceTest::SetUp();
    options.storePath = file.path;
    // Reads `now` afresh on each call, so a test moves the time by assigning to it. The clock has
    // to be in place before `Open` builds a service, because the seeds depend on the current
    // period.
    world.service<engine::WallClock>().source = [this] { return now; };
  }
  std::vector<uint64_t> Open(ServiceOptions o) {
    // Closes the store file before the next service opens it, so each `Open` acts like a new run
    // of the program on the same file.
    service.reset();
    // No line-up is passed: the default tournaments are used, and their seeds come from the store
    // or the options.
    service = std::make_unique<LocalTournamentService>(world, o);
    std::vector<uint64_t> seeds;
    for (const TournamentDef& t : service->tournaments()) seeds.push_back(t.seed);
    return seeds;
  }
  std::vector<uint64_t> Open() { return Open(options); }
};

TEST_F(SeedsTest, SeedsHoldAcrossRunsUntilTheirDayEndsAndOldResultsKeepTheirSeed) {
  const std::vector<uint64_t> first = Open();
  EXPECT_EQ(service->nextRotation(), std::optional<int64_t>(1'798'070'400));  // the next midnight UTC
  service->Launch(std::make_shared<RecordingReceiver>(world));
  EXPECT_EQ(service->lobby()->rotationText()->text, "New targets and winds in 19 h 34 min");  // 70,400 s, rounded up
  // 59 s are left, and the text rounds up to a full minute rather than showing 0.
  now = 1'798'070'400 - 59;
  runner.Run(1);  // the lobby counts down once a minute while it shows
  EXPECT_EQ(service->lobby()->rotationText()->text, "New targets and winds in 1 min");
  // Back to the first day, so the match below is played with the seeds in `first`.
  now = 1'798'000'000;
  service->EnterTournament(1);
  service->ReportFinalScore(5300);
  // Copied, because `Open` destroys the service that owns the line-up.
  const std::string name = service->tournaments()[1].name;

  now += 3600;
  EXPECT_EQ(Open(), first) << "a later run on the same day";
  // The boundary second itself already belongs to the new period.
  now = 1'798'070'400;
  const std::vector<uint64_t> second = Open();
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(second[i], first[i]) << "tournament " << i;
  EXPECT_EQ(Open(), second) << "the new seeds are kept too";
  // The old result stays listed under the seed it was played with; the new seed has no best yet.
  EXPECT_EQ(service->RecentResults(), (std::vector<MatchResult>{{name, first[1], 11, 5300}}));
  // Scores are kept per name and seed, so the same tournament has a best under yesterday's seed
  // and none under today's.
  EXPECT_EQ(service->BestScore(name, first[1]), 5300);
  EXPECT_EQ(service->BestScore(name, second[1]), std::nullopt);
}

TEST_F(SeedsTest, RotationCanBeForcedOrSetAndAFixedSeedNeitherRotatesNorReplacesTheKeptOnes) {
  const std::vector<uint64_t> kept = Open();
  ServiceOptions fixed = options;
  fixed.seed = 5;
  // Every tournament takes the fixed seed. It is not written over the kept ones, which is why the
  // plain `Open` below still returns `kept`.
  EXPECT_EQ(Open(fixed), std::vector<uint64_t>(kept.size(), 5));
  EXPECT_EQ(service->nextRotation(), std::nullopt);
  EXPECT_EQ(service->lobby()->rotationText()->text, "");
  EXPECT_EQ(Open(), kept);

  ServiceOptions rotate = options;
  // A forced rotation is saved: the next run without the flag must see the forced seeds, not the
  // earlier ones.
  rotate.rotate = true;
  const std::vector<uint64_t> forced = Open(rotate);
  EXPECT_NE(forced, kept);
  EXPECT_EQ(Open(), forced);

  ServiceOptions hourly = options;
  hourly.rotationHours = 1;
  EXPECT_NE(Open(hourly), forced) << "another period length is another schedule";
  // The next full UTC hour, 2,000 s after `now`. Periods are aligned to the clock and do not start
  // when the service does.
  EXPECT_EQ(service->nextRotation(), std::optional<int64_t>(1'798'002'000));
}

TEST_F(SeedsTest, ARunningServiceRotatesWhenThePeriodTurnsButNeverDuringAMatch) {
  const std::vector<uint64_t> before = Open();
  auto receiver = std::make_shared<RecordingReceiver>(world);
  service->Launch(receiver);
  service->EnterTournament(0);
  const uint64_t playing = service->tournaments()[0].seed;
  // Five seconds into the next period while the match is still running. The three frames that
  // follow give the service the chance to rotate, which it must not take.
  now = *service->nextRotation() + 5;
  runner.Run(3);
  EXPECT_EQ(service->tournaments()[0].seed, playing) << "the match keeps its tournament's seed";
  service->ReportFinalScore(800);
  // The rotation that was held back happens in the service's own step, so one frame is needed
  // after the match has ended.
  runner.Run(1);
  EXPECT_NE(service->tournaments()[0].seed, before[0]);
  EXPECT_EQ(service->RecentResults().front().seed, before[0]);
  // One day, 86,400 s, after the boundary that was crossed. The delay and the 5 s do not shift the
  // schedule.
  EXPECT_EQ(service->nextRotation(), std::optional<int64_t>(1'798'156'800));
}

TEST_F(SeedsTest, TheGameCannotReadOrWriteTheServicesOwnRecords) {
  const std::vector<uint64_t> seeds = Open();
  const std::optional<std::string> secret = service->store().Get(LocalTournamentService::kOwnNamespace, "Seed secret");
  ASSERT_TRUE(secret);
  std::vector<std::string> failures;
  bool read = false;
  service->ReadProgression(
      LocalTournamentService::kOwnNamespace, {"Seed secret"}, [&](const ProgressionData&) { read = true; },
      [&](const std::string& why) { failures.push_back(why); });
  service->WriteProgression(LocalTournamentService::kOwnNamespace, {{"Seed secret", 1}}, nullptr,
                            [&](const std::string& why) { failures.push_back(why); });
  runner.Run(1);
  EXPECT_FALSE(read);
  EXPECT_EQ(failures.size(), 2u);
  EXPECT_EQ(service->store().Get(LocalTournamentService::kOwnNamespace, "Seed secret"), secret);
  EXPECT_EQ(Open(), seeds);
}

// A period plays the same seeds on a device however its clock moves, and the lobby counts down to
// the end of the period the clock shows.
TEST_F(SeedsTest, AClockMovedBackAndForthShowsEachPeriodsOwnSeedsAndCountdown) {
  const int64_t day1 = 1'798'000'000, day2 = day1 + 86'400;  // 09:46:40 UTC on both
  now = day1;
  const std::vector<uint64_t> first = Open();
  now = day2;
  const std::vector<uint64_t> second = Open();
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(second[i], first[i]) << "tournament " << i;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    now = day1;
    EXPECT_EQ(Open(), first) << "day 1 again";
    now = day2;
    EXPECT_EQ(Open(), second) << "day 2 again";
  }

  // While it runs, the lobby showing.
  now = day1;
  Open();
  service->Launch(std::make_shared<RecordingReceiver>(world));
  auto seeds = [this] {
    std::vector<uint64_t> s;
    for (const TournamentDef& t : service->tournaments()) s.push_back(t.seed);
    return s;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    now = day2;
    runner.Run(1);
    EXPECT_EQ(seeds(), second);
    EXPECT_EQ(service->nextRotation(), std::optional<int64_t>(1'798'156'800));
    now = day1;
    runner.Run(1);
    EXPECT_EQ(seeds(), first);
    EXPECT_EQ(service->nextRotation(), std::optional<int64_t>(1'798'070'400));
    EXPECT_EQ(service->lobby()->rotationText()->text, "New targets and winds in 19 h 34 min");
  }

  // New seeds asked for on day 1 are day 1's from then on; day 2 keeps its own.
  ServiceOptions rotate = options;
  rotate.rotate = true;
  const std::vector<uint64_t> forced = Open(rotate);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(forced[i], first[i]) << "tournament " << i;
  now = day2;
  EXPECT_EQ(Open(), second);
  now = day1;
  EXPECT_EQ(Open(), forced);
}

// ---------------------------------------------------------------- lobby actions and results

TEST_F(LocalServiceTest, EnteringATournamentAnnouncesItsMatchOnTheNextFrame) {
  auto receiver = std::make_shared<RecordingReceiver>(world);
  service->Launch(receiver);
  EXPECT_TRUE(service->screenTaken());

  runner.Run(1);
  service->EnterTournament(2);
  EXPECT_FALSE(service->screenTaken());
  EXPECT_TRUE(receiver->events.empty());
  // The match is set up as soon as it is entered; just the announcement to the receiver waits for
  // a frame.
  ASSERT_TRUE(service->GetMatchInfo().has_value());
  EXPECT_EQ(service->GetMatchInfo()->gameParameters, (std::map<std::string, std::string>{{"level", "12"}}));
  EXPECT_EQ(service->GetMatchInfo()->cashFlag, true);

  runner.Run(1);
  ASSERT_EQ(receiver->events, (Lines{"match"}));
  // The first `Run(1)` was frame 1, so the match entered between the two runs is announced in
  // frame 2.
  EXPECT_EQ(receiver->frames[0], 2u);
  EXPECT_EQ(receiver->matches[0].gameParameters.at("level"), "12");

  service->EnterTournament(1);
  EXPECT_FALSE(service->GetMatchInfo()->cashFlag.has_value());  // ordinary tournaments send no flag
}

TEST_F(LocalServiceTest, AReportedScoreEndsTheMatchAndIsListedOnce) {
  service->Launch(std::make_shared<RecordingReceiver>(world));
  service->EnterTournament(1);
  service->ReportFinalScore(5300);
  // The lobby is back and the match gone inside the call itself, before any frame has run.
  EXPECT_TRUE(service->screenTaken());
  EXPECT_FALSE(service->GetMatchInfo().has_value());

  int successes = 0;
  service->SubmitScore(
      5300, [&] { ++successes; }, nullptr);  // the game submits again when it quits
  runner.Run(1);
  // The repeated submission succeeds although no match is running, and it adds no second entry to
  // the results below.
  EXPECT_EQ(successes, 1);

  service->EnterTournament(1);
  // `SubmitScore` ends a match by itself too, and both of its callbacks may be null.
  service->SubmitScore(4100, nullptr, nullptr);
  service->EnterTournament(0);
  service->ReportFinalScore(200);
  // Newest first. Each entry holds name, seed, level and score.
  EXPECT_EQ(service->RecentResults(),
            (std::vector<MatchResult>{{"Flat", 42, 10, 200}, {"Hills", 7, 11, 4100}, {"Hills", 7, 11, 5300}}));
  // The highest score counts, not the latest: 4100 was played after 5300.
  EXPECT_EQ(service->BestScore("Hills"), 5300);
  EXPECT_EQ(service->BestScore("Cash"), std::nullopt);

  // Without a match a reported final score is dropped with a warning, unlike `SubmitScore` above,
  // which reports success.
  service->ReportFinalScore(999);  // no match running
  EXPECT_TRUE(engine::Log::Contains(LogLevel::Warning, "final score 999 dropped"));
  EXPECT_EQ(service->RecentResults().size(), 3u);
}

TEST_F(LocalServiceTest, ResultsSurviveInTheStoreFile) {
  TempFile file("results.sqlite");
  ServiceOptions options;
  options.storePath = file.path;
  service = std::make_unique<LocalTournamentService>(world, options, kTournaments);
  service->Launch(std::make_shared<RecordingReceiver>(world));
  service->EnterTournament(0);
  service->ReportFinalScore(4200);
  // The new service is built before the assignment destroys the old one, so for a moment both have
  // the store file open.
  service = std::make_unique<LocalTournamentService>(world, options, kTournaments);
  EXPECT_EQ(service->RecentResults(), (std::vector<MatchResult>{{"Flat", 42, 10, 4200}}));
  EXPECT_EQ(service->BestScore("Flat"), 4200);
}

TEST_F(LocalServiceTest, TheProgressionRoomAndLeavingAreAnnounced) {
  auto receiver = std::make_shared<RecordingReceiver>(world);
  service->Launch(receiver);
  service->EnterProgressionRoom();
  runner.Run(1);
  service->ReturnToLobby();
  EXPECT_TRUE(service->screenTaken());
  service->Leave();
  // Leaving is merely queued at this point. The quit is requested in the frame that delivers the
  // exit notification, so the game gets to hear of it first.
  EXPECT_FALSE(world.quitRequested());
  runner.Run(1);
  EXPECT_EQ(receiver->events, (Lines{"room", "exit"}));
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(LocalServiceTest, NothingCanBeEnteredBeforeLaunch) {
  service->EnterTournament(0);
  // An index beyond the three tournaments must be turned away as quietly as a valid one.
  service->EnterTournament(99);
  EXPECT_FALSE(service->GetMatchInfo().has_value());
  EXPECT_TRUE(engine::Log::Contains(LogLevel::Warning, "not launched"));
}

TEST_F(LocalServiceTest, TheServiceSurvivesSceneLoads) {
  world.RegisterScene("Other", [](World& w) { w.CreateObject("Thing"); });
  // If the component that delivers the answers went away with the old scene, the request below
  // would never be answered.
  world.LoadScene("Other");
  runner.Run(1);
  ReadProbe probe;
  probe.Ask(*service, world);
  runner.Run(1);
  EXPECT_TRUE(probe.answered());
}

// ---------------------------------------------------------------- end to end with the game

TEST_F(LocalServiceTest, AMatchEnteredFromTheLobbyLoadsGameAndProgressionRoundTrips) {
  world.RegisterScene("Game", [](World& w) { w.CreateObject("GameRoot"); });
  // The record is read again after the "Game" scene has loaded, so its object has to outlive the
  // scene change.
  CustomData* record = AddRecord("Shoot_Target", 50);
  service->store().Put("PlayerData", "Shoot_Target", "20");
  tournament::ScopedCurrentClient current(service.get());

  service->Launch(std::make_shared<ZobrixController>());
  service->EnterTournament(1);
  runner.Run(2);  // the announcement, then the read it asked for
  EXPECT_EQ(world.activeScene(), "Game");
  // The stored text "20" has become a number in the record, and the next check finds it in the
  // game's own store too.
  EXPECT_EQ(record->_progressionElements[0].CurrentValue, 20);
  EXPECT_EQ(world.store().GetInt("Shoot_Target"), 20);

  SaveManager::Save("Shoot_Target", SaveManager::Load("Shoot_Target") + 1);
  // Sends the value just saved, 20 + 1, and the store holds it as "21" after one more frame.
  ZobrixController::WriteToServer();
  runner.Run(1);
  EXPECT_EQ(service->store().Get("PlayerData", "Shoot_Target"), "21");
  EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "All good"), 1u);
}

// ---------------------------------------------------------------- options

namespace {

// Sets an environment variable for the length of a scope. It has to be gone before the next test,
// because parsing reads the environment as well.
struct ScopedEnv {
  std::string name;
  ScopedEnv(std::string n, const char* value) : name(std::move(n)) { ::setenv(name.c_str(), value, 1); }
  ~ScopedEnv() { ::unsetenv(name.c_str()); }
};

ServiceOptions Parse(std::vector<const char*> args) {
  // The parser expects a program name in front, as in `main`, so the flags begin at index 1.
  args.insert(args.begin(), "targetshot");
  return ServiceOptions::FromCommandLine(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(ServiceOptions, FlagsInBothFormsAndBadValuesIgnored) {
  engine::Log::SetEcho(false);
  engine::Log::ClearRecords();
  const ServiceOptions o = Parse({"--tournament-seed", "42", "--tournament-fail-rate=0.25", "--tournament-fail-next",
                                  "3", "--tournament-latency=0.5", "--tournament-store=data/t.sqlite"});
  EXPECT_EQ(o.seed, 42u);
  EXPECT_DOUBLE_EQ(o.failRate, 0.25);
  EXPECT_EQ(o.failNext, 3);
  EXPECT_DOUBLE_EQ(o.latencySeconds, 0.5);
  EXPECT_EQ(o.storePath, std::filesystem::path("data/t.sqlite"));

  // Hexadecimal is accepted: 0x2A is 42.
  EXPECT_EQ(Parse({"--tournament-seed=0x2A"}).seed, 42u);
  EXPECT_EQ(Parse({"--tournament-seed=1", "--tournament-seed=2"}).seed, 2u);  // the last one wins

  EXPECT_FALSE(o.rotate);
  EXPECT_DOUBLE_EQ(o.rotationHours, 24);
  // `--tournament-rotate` is a bare switch and must not swallow the flag after it as its value.
  const ServiceOptions rotation = Parse({"--tournament-rotate", "--tournament-rotation", "6"});
  EXPECT_TRUE(rotation.rotate);
  EXPECT_DOUBLE_EQ(rotation.rotationHours, 6);

  // Text for a number, a rate above 1, a negative count, text for a latency and a period of zero.
  // Each leaves its default in place and logs one warning.
  const ServiceOptions bad = Parse({"--tournament-seed=abc", "--tournament-fail-rate=2", "--tournament-fail-next=-1",
                                    "--tournament-latency=soon", "--tournament-rotation=0"});
  EXPECT_FALSE(bad.seed.has_value());
  EXPECT_EQ(bad.failRate, 0);
  EXPECT_EQ(bad.failNext, 0);
  EXPECT_EQ(bad.latencySeconds, 0);
  EXPECT_DOUBLE_EQ(bad.rotationHours, 24);
  // Exactly five also shows that the valid command lines above logged no such warning.
  EXPECT_EQ(engine::Log::Count(LogLevel::Warning, "Tournament service: ignoring"), 5u);
}

TEST(ServiceOptions, EnvironmentFillsInAndFlagsWin) {
  ScopedEnv seed("TARGETSHOT_TOURNAMENT_SEED", "7");
  ScopedEnv next("TARGETSHOT_TOURNAMENT_FAIL_NEXT", "5");
  ScopedEnv store("TARGETSHOT_TOURNAMENT_STORE", "env/t.sqlite");
  // The flag's 1 beats the environment's 5, while the seed and the store, which have no flag here,
  // come from the environment.
  const ServiceOptions o = Parse({"--tournament-fail-next=1"});
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.failNext, 1);
  EXPECT_EQ(o.storePath, std::filesystem::path("env/t.sqlite"));
}

TEST(ServiceOptions, StartingTheServiceMakesItCurrentAndLogsItsSeeds) {
  engine::Log::SetEcho(false);
  engine::Log::ClearRecords();
  TempFile file("start.sqlite");
  // Kept in a named string, because the argument list below holds just a pointer to its
  // characters.
  const std::string storeFlag = "--tournament-store=" + file.path.string();
  World world;
  {
    // The argument vector is a temporary that lasts until the end of this statement, so its
    // pointers are valid for the call and not after it.
    auto service = tournament_local::StartLocalService(
        world, 3, std::vector<const char*>{"targetshot", "--tournament-seed=5", storeFlag.c_str()}.data());
    EXPECT_EQ(tournament::TournamentClient::Current(), service.get());
    EXPECT_EQ(service->options().storePath, file.path);
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "Morning Range 5"));
  }
  // Destroying the service also takes it out of its place as the current client, so no dangling
  // pointer is left behind.
  EXPECT_EQ(tournament::TournamentClient::Current(), nullptr);
}

TEST(ServiceOptions, TheDefaultStoreSitsNextToTheGamesStore) {
  const ServiceOptions o = Parse({"--store", "saves/game.sqlite"});
  // With no store flag of its own, the service takes the folder of the game's `--store` and a
  // fixed file name.
  EXPECT_EQ(o.storePath, std::filesystem::path("saves") / "tournament.sqlite");
  EXPECT_FALSE(o.seed.has_value());
}
