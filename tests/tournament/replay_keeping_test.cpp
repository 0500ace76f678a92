// The local service keeps each recorded match's replay with its result, across runs when its store
// is a file, and the lobby's results panel hands any of them to the application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/log.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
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

// The scene's builder is empty: recording needs the scene to load, not any objects in it.
struct ReplayKeepingTest : ::testing::Test {
  engine::World world;
  void SetUp() override {
    engine::Log::SetEcho(false);
    world.RegisterScene(tournament_local::kMatchScene, [](engine::World&) {});
  }
  void TearDown() override { engine::Log::SetEcho(true); }
};

TEST_F(ReplayKeepingTest, AResultKeepsItsMatchsReplayAcrossRuns) {
  // The process id keeps test processes that run at the same time off each other's files.
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("replays-" + std::to_string(::getpid()) + ".sqlite");
  // Replays lie beside the store in a folder named after its stem: x.sqlite goes with x-replays.
  // The path is needed here only for cleaning up.
  const std::filesystem::path folder = file.parent_path() / (file.stem().string() + "-replays");
  ServiceOptions options;
  options.storePath = file;
  {
    // This service is destroyed at the end of the block, so what the second one returns must come
    // from the files.
    LocalTournamentService service(world, options, kTournaments);
    service.Launch(std::make_shared<NoReceiver>());
    PlayMatch(world, service, 1, 3300, 40);
    PlayMatch(world, service, 0, 1200, 7);
  }
  LocalTournamentService again(world, options, kTournaments);
  const std::vector<tournament_local::MatchResult> results = again.RecentResults(5);
  ASSERT_EQ(results.size(), 2u);
  // Results come newest first, so results[0] is the 1200 match although it was played second.
  const std::optional<engine::Replay> newest = again.ReplayOf(results[0]);
  const std::optional<engine::Replay> older = again.ReplayOf(results[1]);
  ASSERT_TRUE(newest && older);
  EXPECT_EQ(newest->header.score, 1200);
  EXPECT_EQ(newest->header.tournamentName, "Flat");
  EXPECT_EQ(newest->frames.size(), 7u);
  EXPECT_EQ(older->header.score, 3300);
  // The flag comes from the tournament entry, not from the match call.
  EXPECT_EQ(older->header.cashFlag, std::optional<bool>(true));
  EXPECT_EQ(older->frames.size(), 40u);
  std::error_code ec;
  // The error_code forms do not throw, so a failed cleanup does not fail the test.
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
  // No scene was loaded since EnterTournament, so there are no frames to keep, but the score is
  // still listed.
  service.ReportFinalScore(10);
  PlayMatch(world, service, 1, 2500, 12);
  PlayMatch(world, service, 0, 900, 5);
  ASSERT_TRUE(lobby.resultsButton()->gameObject().activeSelf());
  EXPECT_FALSE(lobby.resultsPanel()->activeSelf());
  lobby.resultsButton()->onClick.Invoke();
  ASSERT_TRUE(lobby.resultsPanel()->activeSelf());

  const auto& rows = lobby.resultRows();
  ASSERT_EQ(rows.size(), tournament_local::LobbyView::kPanelRows);
  // Newest first, the rows are 900, 2500 and 10. The fourth row has no result, and the third has
  // no replay.
  const bool shown[] = {true, true, true, false};
  const bool watchable[] = {true, true, false};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i].row->activeSelf(), shown[i]) << "row " << i;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i].watch->gameObject().activeSelf(), watchable[i]) << "row " << i;
  EXPECT_EQ(rows[1].name->text, "Hills");
  EXPECT_EQ(rows[1].score->text, "2500");
  EXPECT_EQ(rows[1].details->text, "Seed 7");

  std::optional<engine::Replay> asked;
  // The handler writes to asked by reference, so asked must outlive any click on a Watch button.
  service.watchRequested.Subscribe([&](const engine::Replay& r) { asked = r; });
  rows[1].watch->onClick.Invoke();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->header.score, 2500);
  // Twelve frames belong to the Hills match; the Flat one above it has five, so the button is tied
  // to its own row.
  EXPECT_EQ(asked->frames.size(), 12u);

  lobby.panelBackButton()->onClick.Invoke();
  EXPECT_FALSE(lobby.resultsPanel()->activeSelf());
}

}  // namespace
