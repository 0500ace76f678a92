// The local service keeps each recorded match's replay with its result, across runs when its store
// is a file, and the lobby's results panel hands any of them to the application; a replay that is
// not the result's own is never offered, and a result without one says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/replay.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "progression/saved_values.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

namespace {

using tournament_local::LocalTournamentService;
using tournament_local::ServiceOptions;
using tournament_local::TournamentDef;

// Launch is given a receiver, but this one ignores the match start and loads no scene. PlayMatch
// therefore builds the scene itself, or leaves it out when a test wants no replay.
struct NoReceiver : tournament::MatchEventReceiver {
  void OnMatchWillBegin(const tournament::MatchInfo&) override {}
  void OnProgressionRoomEntered() override {}
  void OnServiceWillExit() override {}
};

// The two entries differ in each field, so a result tied to the wrong tournament shows up: index 1
// must give "Hills", true and seed 7.
const std::vector<TournamentDef> kTournaments = {{"Flat", 10, false, 42}, {"Hills", 11, true, 7}};

// A match of tournament index: its scene built (which starts the recording), frames stepped, the
// score reported.
void PlayMatch(engine::World& world, LocalTournamentService& service, size_t index, int score, int frames) {
  // The order matters: the tournament is entered before its scene is built, and the score comes
  // last because it closes the match that the frames belong to.
  service.EnterTournament(index);
  world.LoadSceneNow(tournament_local::kMatchScene);
  // Each step adds one recorded frame, so the frame count later identifies the match.
  for (int i = 0; i < frames; ++i) world.Step(1.0 / 60);
  service.ReportFinalScore(score);
}

namespace fs = std::filesystem;

/// A store file of the test's own in the test temp folder; it, its replay folder and anything moved
/// aside go at the end.
struct TempStore {
  fs::path file;
  fs::path folder;
  TempStore() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    file = fs::path(::testing::TempDir()) /
           (std::string("keeping-") + test->name() + "-" + std::to_string(::getpid()) + ".sqlite");
    folder = tournament_local::ReplayFolderFor(file);
    Clear();
  }
  ~TempStore() { Clear(); }
  void Clear() const {
    std::error_code ec;
    fs::remove_all(folder, ec);
    const std::string name = file.filename().string();
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec))
      if (entry.path().filename().string().rfind(name, 0) == 0) fs::remove(entry.path(), ec);
  }
  ServiceOptions options() const {
    ServiceOptions o;
    o.storePath = file;
    return o;
  }
};

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct ReplayKeepingTest : ::testing::Test {
  engine::World world;
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::ClearRecords();
    world.RegisterScene(tournament_local::kMatchScene, [](engine::World&) {});
  }
  void TearDown() override { engine::Log::SetEcho(true); }

  /// The panel's row of the newest results: Watch shown, and "Replay not kept" shown.
  static std::vector<std::pair<bool, bool>> PanelRows(LocalTournamentService& service, size_t count) {
    tournament_local::LobbyView& lobby = *service.lobby();
    lobby.resultsButton()->onClick.Invoke();
    std::vector<std::pair<bool, bool>> rows;
    for (size_t i = 0; i < count; ++i) {
      const tournament_local::LobbyView::ResultRow& row = lobby.resultRows()[i];
      EXPECT_EQ(row.notKept->text, "Replay not kept");
      rows.emplace_back(row.watch->gameObject().activeSelf(), row.notKept->gameObject().activeSelf());
    }
    return rows;
  }
};

using Rows = std::vector<std::pair<bool, bool>>;
constexpr std::pair<bool, bool> kWatch{true, false}, kNotKept{false, true};

TEST_F(ReplayKeepingTest, AResultKeepsItsMatchsReplayAcrossRuns) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("replays-" + std::to_string(::getpid()) + ".sqlite");
  const std::filesystem::path folder = file.parent_path() / (file.stem().string() + "-replays");
  ServiceOptions options;
  options.storePath = file;
  {
    LocalTournamentService service(world, options, kTournaments);
    service.Launch(std::make_shared<NoReceiver>());
    PlayMatch(world, service, 1, 3300, 40);
    PlayMatch(world, service, 0, 1200, 7);
  }
  LocalTournamentService again(world, options, kTournaments);
  const std::vector<tournament_local::MatchResult> results = again.RecentResults(5);
  ASSERT_EQ(results.size(), 2u);
  const std::optional<engine::Replay> newest = again.ReplayOf(results[0]);
  const std::optional<engine::Replay> older = again.ReplayOf(results[1]);
  ASSERT_TRUE(newest && older);
  EXPECT_EQ(newest->header.score, 1200);
  EXPECT_EQ(newest->header.tournamentName, "Flat");
  EXPECT_EQ(newest->frames.size(), 7u);
  EXPECT_EQ(older->header.score, 3300);
  EXPECT_EQ(older->header.cashFlag, std::optional<bool>(true));
  EXPECT_EQ(older->frames.size(), 40u);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::remove(file, ec);
}

TEST_F(ReplayKeepingTest, TheResultsPanelWatchesAnyResultWhoseReplayWasKept) {
  LocalTournamentService service(world, ServiceOptions{}, kTournaments);
  service.Launch(std::make_shared<NoReceiver>());
  tournament_local::LobbyView& lobby = *service.lobby();
  ASSERT_TRUE(lobby.resultsButton());
  EXPECT_FALSE(lobby.resultsButton()->gameObject().activeSelf());
  // A result without a replay (no match scene was built) is listed without a Watch button.
  service.EnterTournament(0);
  service.ReportFinalScore(10);
  PlayMatch(world, service, 1, 2500, 12);
  PlayMatch(world, service, 0, 900, 5);
  ASSERT_TRUE(lobby.resultsButton()->gameObject().activeSelf());
  EXPECT_FALSE(lobby.resultsPanel()->activeSelf());
  lobby.resultsButton()->onClick.Invoke();
  ASSERT_TRUE(lobby.resultsPanel()->activeSelf());

  const auto& rows = lobby.resultRows();
  ASSERT_EQ(rows.size(), tournament_local::LobbyView::kPanelRows);
  const bool shown[] = {true, true, true, false};
  const bool watchable[] = {true, true, false};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i].row->activeSelf(), shown[i]) << "row " << i;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i].watch->gameObject().activeSelf(), watchable[i]) << "row " << i;
  // The result without one says so where the button would be.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i].notKept->gameObject().activeSelf(), !watchable[i]) << "row " << i;
  EXPECT_EQ(rows[2].notKept->text, "Replay not kept");
  EXPECT_EQ(rows[1].name->text, "Hills");
  EXPECT_EQ(rows[1].score->text, "2500");
  EXPECT_EQ(rows[1].details->text, "Seed 7");

  std::optional<engine::Replay> asked;
  service.watchRequested.Subscribe([&](const engine::Replay& r) { asked = r; });
  rows[1].watch->onClick.Invoke();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->header.score, 2500);
  EXPECT_EQ(asked->frames.size(), 12u);

  lobby.panelBackButton()->onClick.Invoke();
  EXPECT_FALSE(lobby.resultsPanel()->activeSelf());
}

// A damaged store is moved aside and a fresh one numbers its results from 1 again: those numbers
// never name the old store's replays.
TEST_F(ReplayKeepingTest, AFreshStoreNeverShowsTheReplaysOfTheOneMovedAside) {
  TempStore store;
  std::string oldId;
  {
    LocalTournamentService service(world, store.options(), kTournaments);
    service.Launch(std::make_shared<NoReceiver>());
    PlayMatch(world, service, 1, 8400, 20);
    PlayMatch(world, service, 1, 8400, 20);
    ASSERT_TRUE(service.HasReplay(service.RecentResults(1).front()));
    oldId = service.storeId();
  }
  WriteBytes(store.file, std::string(4096, 'x'));
  LocalTournamentService fresh(world, store.options(), kTournaments);
  ASSERT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "moved it to"));
  EXPECT_NE(fresh.storeId(), oldId);
  EXPECT_EQ(fresh.storeId().size(), 16u);
  fresh.Launch(std::make_shared<NoReceiver>());
  // Two results without a recording (no match scene was built): numbers 1 and 2 again.
  fresh.EnterTournament(0);
  fresh.ReportFinalScore(500);
  fresh.EnterTournament(0);
  fresh.ReportFinalScore(600);
  const std::vector<tournament_local::MatchResult> results = fresh.RecentResults(5);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].id, 1);
  for (const tournament_local::MatchResult& r : results) {
    SCOPED_TRACE(r.id);
    EXPECT_FALSE(fresh.HasReplay(r));
    EXPECT_FALSE(fresh.ReplayOf(r));
    EXPECT_FALSE(fresh.WatchReplay(r));
  }
  EXPECT_EQ(PanelRows(fresh, 2), (Rows{kNotKept, kNotKept}));
  // A match recorded now keeps its own.
  PlayMatch(world, fresh, 0, 700, 5);
  const std::optional<engine::Replay> own = fresh.ReplayOf(fresh.RecentResults(1).front());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->header.score, 700);
  EXPECT_EQ(PanelRows(fresh, 3), (Rows{kWatch, kNotKept, kNotKept}));
}

// A file under the result's name is offered only when its header tells of the result's match.
TEST_F(ReplayKeepingTest, AReplayFileThatIsNotTheResultsOwnIsNotOffered) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(engine::Replay)> spoil;
  };
  const Case cases[] = {
      {"another score", [](engine::Replay r) { return r.header.score += 1, engine::EncodeReplay(r); }},
      {"another seed", [](engine::Replay r) { return r.header.tournamentSeed += 1, engine::EncodeReplay(r); }},
      {"another tournament",
       [](engine::Replay r) { return r.header.tournamentName = "Hills", engine::EncodeReplay(r); }},
      {"a rifle the game does not have",
       [](engine::Replay r) {
         auto weapon = std::find_if(r.header.saved.begin(), r.header.saved.end(),
                                    [](const auto& v) { return v.first == "Weapon"; });
         if (weapon == r.header.saved.end()) weapon = r.header.saved.insert(r.header.saved.end(), {"Weapon", 0});
         weapon->second = 99;
         return engine::EncodeReplay(r);
       }},
      {"damaged",
       [](engine::Replay r) {
         std::vector<uint8_t> bytes = engine::EncodeReplay(r);
         bytes[bytes.size() / 2] ^= 0x40;
         return bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempStore store;
    LocalTournamentService service(world, store.options(), kTournaments);
    service.SetReplaySavedValueCheck(content::SavedValueProblem);
    service.Launch(std::make_shared<NoReceiver>());
    PlayMatch(world, service, 0, 1200, 6);
    const tournament_local::MatchResult result = service.RecentResults(1).front();
    const fs::path file = service.ReplayFile(result.id);
    EXPECT_EQ(file.parent_path(), store.folder);
    EXPECT_EQ(file.filename().string(), service.storeId() + "-" + std::to_string(result.id) + ".tsreplay");
    std::optional<engine::Replay> own = service.ReplayOf(result);
    ASSERT_TRUE(own);
    EXPECT_EQ(PanelRows(service, 1), (Rows{kWatch}));

    const std::vector<uint8_t> spoiled = c.spoil(*own);
    WriteBytes(file, std::string(spoiled.begin(), spoiled.end()));
    // Pressing Watch now asks for nothing, and the row says from then on that there is none.
    bool asked = false;
    service.watchRequested.Subscribe([&](const engine::Replay&) { asked = true; });
    service.lobby()->resultRows()[0].watch->onClick.Invoke();
    EXPECT_FALSE(asked);
    EXPECT_EQ(PanelRows(service, 1), (Rows{kNotKept}));

    LocalTournamentService again(world, store.options(), kTournaments);
    again.SetReplaySavedValueCheck(content::SavedValueProblem);
    EXPECT_FALSE(again.HasReplay(result));
    EXPECT_FALSE(again.ReplayOf(result));
    EXPECT_EQ(PanelRows(again, 1), (Rows{kNotKept}));
  }
}

TEST_F(ReplayKeepingTest, AReplayThatCouldNotBeWrittenSaysSo) {
  TempStore store;
  WriteBytes(store.folder, "a file where the replays' folder goes");
  LocalTournamentService service(world, store.options(), kTournaments);
  service.Launch(std::make_shared<NoReceiver>());
  PlayMatch(world, service, 0, 1200, 6);
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "replay could not be kept"));
  EXPECT_FALSE(service.HasReplay(service.RecentResults(1).front()));
  EXPECT_EQ(PanelRows(service, 1), (Rows{kNotKept}));
}

// A write cut short (the game killed mid-write) leaves a temporary file; the next start clears them
// away, unless another process of the game is writing a replay there at that moment.
TEST_F(ReplayKeepingTest, HalfWrittenReplaysAreRemovedAtTheNextStart) {
  TempStore store;
  std::string kept;
  {
    LocalTournamentService service(world, store.options(), kTournaments);
    service.Launch(std::make_shared<NoReceiver>());
    PlayMatch(world, service, 0, 1200, 6);
    kept = service.ReplayFile(service.RecentResults(1).front().id).filename().string();
  }
  const std::vector<std::string> torn = {kept + ".part", "0123456789abcdef-7.tsreplay.part"};
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(store.folder)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  for (const std::string& name : torn) WriteBytes(store.folder / name, "TSREPLAY cut short");
  fs::create_directories(store.folder / "notes.part");  // not a file: left alone
  const std::vector<std::string> all = names();
  {
    const int fd = open(store.folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_SH), 0);  // another process writing
    LocalTournamentService service(world, store.options(), kTournaments);
    close(fd);
    EXPECT_EQ(names(), all);
  }
  LocalTournamentService service(world, store.options(), kTournaments);
  EXPECT_EQ(names(), (std::vector<std::string>{kept, "notes.part"}));
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "removed 2 replay file(s)"));
  EXPECT_TRUE(service.HasReplay(service.RecentResults(1).front()));
}

}  // namespace
