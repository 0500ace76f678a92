// The local service's lobby: shown while the service has the screen, lists the tournaments and
// results, and its buttons enter tournaments, the progression room, or leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "localization/localization.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/local_service.h"

using engine::World;
using tournament_local::LobbyView;
using tournament_local::LocalTournamentService;
using tournament_local::ServiceOptions;
using tournament_local::TournamentDef;
using Lines = std::vector<std::string>;

namespace {

// Writes the service's callbacks as short strings into one list, so that a test can compare both
// which ones came and in what order.
class Receiver : public tournament::MatchEventReceiver {
 public:
  Lines events;
  void OnMatchWillBegin(const tournament::MatchInfo& info) override {
    // The level is required: at() throws if the parameter is missing. The cash flag is optional,
    // and an absent one reads the same as false.
    events.push_back("match " + info.gameParameters.at("level") + (info.cashFlag.value_or(false) ? " cash" : ""));
  }
  void OnProgressionRoomEntered() override { events.push_back("room"); }
  void OnServiceWillExit() override { events.push_back("exit"); }
};

struct LobbyTest : ::testing::Test {
  World world;
  headless::Runner runner{world};
  LocalTournamentService service{world,
                                 ServiceOptions{},
                                 {{"Flat", 10, false, 42}, {"Hills", 11, false, 7}, {"Cash", 12, true, 99}}};
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();

  void SetUp() override {
    engine::Log::SetEcho(false);
    // The music test looks for an Info entry in the log; a higher threshold would filter that
    // entry out.
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);  // whatever an earlier test left
  }
  LobbyView& lobby() { return *service.lobby(); }

  void Tap(engine::Vec2 at) {
    runner.pointer().Press(at);
    runner.Step();
    runner.pointer().Release(at);
    runner.Step();
  }
  static engine::Vec2 CentreOf(const engine::Component& widget) {
    const engine::Rect r = engine::ui::RectTransformOf(widget.gameObject()).ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  /// Every text the lobby shows or holds.
  Lines LobbyTexts() {
    Lines texts;
    for (engine::ui::Text* t : lobby().root()->GetComponentsInChildren<engine::ui::Text>(true))
      texts.push_back(t->text);
    return texts;
  }
};

}  // namespace

TEST_F(LobbyTest, ShownOnlyWhileTheServiceHasTheScreen) {
  ASSERT_NE(service.lobby(), nullptr);
  // The lobby exists as soon as the service is constructed; launching only makes it visible.
  EXPECT_FALSE(lobby().root()->activeSelf());
  service.Launch(receiver);
  EXPECT_TRUE(lobby().root()->activeSelf());
  service.EnterTournament(0);
  EXPECT_FALSE(lobby().root()->activeSelf());
  service.ReturnToLobby();
  EXPECT_TRUE(lobby().root()->activeSelf());
}

TEST_F(LobbyTest, ListsEveryTournamentWithLevelSeedCashAndBest) {
  service.Launch(receiver);
  ASSERT_EQ(lobby().tournamentButtons().size(), 3u);
  EXPECT_EQ(lobby().detailTexts()[0]->text, "Level 10 \xc2\xb7 Seed 42");
  EXPECT_EQ(lobby().detailTexts()[1]->text, "Level 11 \xc2\xb7 Seed 7");
  EXPECT_EQ(lobby().detailTexts()[2]->text, "Level 12 \xc2\xb7 Seed 99");
  // The badge list has an entry for each tournament, empty where there is no cash prize, so one
  // index fits the buttons, details, badges and best scores alike.
  EXPECT_FALSE(lobby().cashBadges()[0]);
  EXPECT_FALSE(lobby().cashBadges()[1]);
  ASSERT_TRUE(lobby().cashBadges()[2]);
  EXPECT_EQ(lobby().cashBadges()[2]->PlainText(), "CASH");
  EXPECT_EQ(lobby().bestTexts()[1]->text, "No score yet");
  EXPECT_EQ(lobby().resultsText()->text, "No matches played yet");
}

TEST_F(LobbyTest, TappingACardEntersItsTournamentAndNothingUnderTheLobbyIsPressed) {
  // A game button covering the whole screen under the lobby.
  engine::GameObject* gameCanvas = engine::ui::CreateUIObject(world, "GameCanvas");
  gameCanvas->AddComponent<engine::ui::Canvas>();
  gameCanvas->AddComponent<engine::ui::GraphicRaycaster>();
  engine::GameObject* cover = engine::ui::CreateUIObject(world, "Cover", &gameCanvas->transform());
  // Stretched over its parent, so a tap anywhere that passes through the lobby would be counted.
  engine::ui::RectTransformOf(*cover).Stretch();
  cover->AddComponent<engine::ui::Image>();
  int gamePresses = 0;
  cover->AddComponent<engine::ui::Button>()->onClick.Subscribe([&] { ++gamePresses; });

  service.Launch(receiver);
  runner.Step();
  // The third card is the cash tournament, which makes the expected event "match 12 cash".
  Tap(CentreOf(*lobby().tournamentButtons()[2]));
  runner.Step();
  EXPECT_EQ(receiver->events, (Lines{"match 12 cash"}));
  EXPECT_EQ(gamePresses, 0);
  EXPECT_FALSE(lobby().root()->activeSelf());
  EXPECT_EQ(service.currentTournament(), 2u);

  // With the lobby gone the game's own button takes presses again.
  Tap(CentreOf(*lobby().tournamentButtons()[0]));
  EXPECT_EQ(gamePresses, 1);
  EXPECT_EQ(receiver->events.size(), 1u);
}

TEST_F(LobbyTest, AReportedScoreComesBackToTheLobbyWithResultsAndBest) {
  service.Launch(receiver);
  service.EnterTournament(1);
  service.ReportFinalScore(5300);
  service.EnterTournament(1);
  // Lower than the first score on purpose: the best stays at 5300, while the results list both
  // matches, the newest on top.
  service.ReportFinalScore(4100);
  EXPECT_TRUE(lobby().root()->activeSelf());
  EXPECT_EQ(lobby().bestTexts()[1]->text, "Best 5300");
  EXPECT_EQ(lobby().bestTexts()[0]->text, "No score yet");
  EXPECT_EQ(lobby().resultsText()->text, "Hills (level 11)  4100\nHills (level 11)  5300");
}

TEST_F(LobbyTest, TheRoomAndLeaveButtonsReachTheReceiver) {
  service.Launch(receiver);
  runner.Step();
  Tap(CentreOf(*lobby().progressionButton()));
  runner.Step();
  EXPECT_EQ(receiver->events, (Lines{"room"}));
  EXPECT_FALSE(lobby().root()->activeSelf());

  // Back in the lobby after the room, so the leave button can be pressed. The receiver's list is
  // not cleared, hence "room" before "exit" below.
  service.ReturnToLobby();
  runner.Step();
  Tap(CentreOf(*lobby().leaveButton()));
  runner.Step();
  EXPECT_EQ(receiver->events, (Lines{"room", "exit"}));
  // The receiver here does nothing but record, so the request to quit does not come from it.
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(LobbyTest, TheLobbyMusicPlaysWhileTheLobbyIsShown) {
  // Registered under "Music/", while the service is given the bare name; the folder is added when
  // the clip is looked up.
  world.resources().Add("Music/LoadTheme",
                        std::make_shared<engine::AudioClip>("LoadTheme", 8000, 1, std::vector<float>(8000, 0.1f)));
  // Name and volume are set before the launch and must be kept until the lobby is first shown.
  service.SetLobbyMusic("LoadTheme");
  service.SetLobbyMusicVolume(0.3f);
  EXPECT_FALSE(lobby().musicSource()->isPlaying());  // not before the lobby is shown

  service.Launch(receiver);
  ASSERT_TRUE(lobby().musicSource()->isPlaying());
  EXPECT_EQ(lobby().musicSource()->clip->name(), "LoadTheme");
  EXPECT_NEAR(lobby().musicSource()->volume(), 0.3f, 1e-6f);
  // Which music at what volume goes to the log; the player's screen shows none of it.
  EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "Tournament lobby: music LoadTheme at 30%"));
  for (const std::string& text : LobbyTexts()) EXPECT_EQ(text.find("LoadTheme"), std::string::npos) << text;

  service.EnterTournament(0);
  // Hiding the lobby for a match also stops its music.
  EXPECT_FALSE(lobby().musicSource()->isPlaying());
}

TEST_F(LobbyTest, AMissingMusicClipLeavesTheLobbySilent) {
  // No clip is registered under this name. The lobby must still open, just without sound.
  service.SetLobbyMusic("NoSuchTrack");
  service.Launch(receiver);
  runner.Step();
  EXPECT_FALSE(lobby().musicSource()->isPlaying());
  EXPECT_TRUE(lobby().root()->activeSelf());
}

TEST(LobbySeedTest, LongSeedsShowTheirFirstAndLastFourDigits) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {42, "42"},
      {12345678, "12345678"},
      {123456789,
       "1234\xe2\x80\xa6"
       "6789"},
      {18446744073709551615u,
       "1844\xe2\x80\xa6"
       "1615"},
  };
  for (const auto& [seed, shown] : cases) EXPECT_EQ(LobbyView::ShortSeed(seed), shown) << seed;
}

TEST_F(LobbyTest, EveryTextIsShownInTheStoredLanguage) {
  content::RegisterLocalization(world);
  world.store().SetInt("Language", 2);  // German
  service.Launch(receiver);
  EXPECT_EQ(lobby().detailTexts()[0]->text, "Stufe 10 \xc2\xb7 Seed 42");
  EXPECT_EQ(lobby().bestTexts()[0]->text, "Noch keine Punkte");
  EXPECT_EQ(lobby().cashBadges()[2]->text, "GELDPREIS");
  EXPECT_EQ(lobby().resultsText()->text, "Noch keine Matches gespielt");
  EXPECT_EQ(lobby().leaveButton()->gameObject().GetComponentInChildren<engine::ui::Text>()->text, "Verlassen");
  EXPECT_EQ(lobby().progressionButton()->gameObject().GetComponentInChildren<engine::ui::Text>()->text,
            "Fortschrittsraum");
  service.EnterTournament(1);
  service.ReportFinalScore(5300);
  EXPECT_EQ(lobby().bestTexts()[1]->text, "Bestwert 5300");
  EXPECT_EQ(lobby().resultsText()->text, "Hills (Stufe 11)  5300");
  EXPECT_EQ(lobby().resultRows()[0].notKept->text, "Wiederholung nicht gespeichert");  // no match scene was recorded

  // A later change of language shows at the next refresh; the tournaments' names stay as given.
  world.store().SetInt("Language", 1);
  service.ReturnToLobby();
  EXPECT_EQ(lobby().resultsText()->text, "Hills (\xd1\x83\xd1\x80\xd0\xbe\xd0\xb2\xd0\xb5\xd0\xbd\xd1\x8c 11)  5300");
  Lines english = {"TOURNAMENTS", "Leave",        "Recent results", "Progression room",
                   "CASH",        "No score yet", "Replay not kept"};
  for (const std::string& text : LobbyTexts())
    EXPECT_EQ(std::find(english.begin(), english.end(), text), english.end()) << "still in English: " << text;
}

TEST(LobbyNamesTest, ANameThatLooksLikeAPlaceholderIsShownAsItIs) {
  World world;
  // The name contains the marks that the results line uses for its own values. They must come out
  // unchanged: replacing marks again in text already filled in would put the level or the score
  // inside the name.
  LocalTournamentService service{world, ServiceOptions{}, {{"Cup {1} {0}", 10, false, 5}}};
  service.Launch(std::make_shared<Receiver>());
  service.EnterTournament(0);
  service.ReportFinalScore(700);
  EXPECT_EQ(service.lobby()->resultsText()->text, "Cup {1} {0} (level 10)  700");
}
