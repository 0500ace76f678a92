// The boost machine and the booster row through the real "Game" scene and the headless runner's
// pointer: the machine closes by itself and starts the match, its reels land on the match's first
// three tournament draws, under the pay line, and load the buttons with them; a tap on Spin starts
// the reels at once; a score bonus pressed while the shooter waits counts on the next shot only,
// and the row takes no press while a shot is under way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boost_hud/boost_machine.h"
#include "boost_hud/booster.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "headless/runner.h"
#include "match/game_controller.h"
#include "match/magistrate.h"
#include "scenes/game_scene.h"
#include "scenes/match_boost.h"
#include "shooting/shooting_player_controller.h"
#include "tournament/custom_data.h"
#include "tournament_local/scripted_client.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using Action = Booster::Action;

constexpr double kFrame = 1.0 / 60;

/// The "Game" scene on a portrait screen, its draws scripted: the first values go to the reels.
struct BoostGame {
  engine::World world;
  headless::Runner runner{world};
  tournament_local::ScriptedTournamentClient client;

  explicit BoostGame(std::vector<float> reelValues = {}) {
    engine::Log::SetEcho(false);
    world.random().Seed(7);
    world.screen().width = 1080;
    world.screen().height = 2400;
    content::ShellOptions shell;
    shell.warmSounds = false;
    shell.addToBoot = [](engine::World& w) { w.CreateObject("CustomData")->AddComponent<CustomData>(); };
    content::RegisterAllScenes(world, shell);
    for (float v : reelValues) client.values.push_back(v);
    client.generator = tournament_local::Pcg32(4321);
    tournament::MatchInfo info;
    info.gameParameters["level"] = "10";
    client.matchInfo = info;
    tournament::TournamentClient::SetCurrent(&client);
    world.LoadSceneNow("Game");
  }
  ~BoostGame() { tournament::TournamentClient::SetCurrent(nullptr); }

  BoostMachine* machine() const { return BoostMachine::Instance.get(); }
  Magistrate* referee() const { return Magistrate::Instance.get(); }
  ShootingPlayerController* shooter() const { return ShootingPlayerController::instance().get(); }
  Booster* booster(int k) {
    GameObject* go = world.Find("Booster" + std::to_string(k));
    return go ? go->GetComponent<Booster>() : nullptr;
  }
  bool Interactable(int k) {
    auto* button = world.Find("Booster" + std::to_string(k))->GetComponent<engine::ui::Button>();
    return button->IsInteractable();
  }
  int Plays(const char* clip) {
    engine::RecordingAudioBackend* rec = world.service<engine::AudioSystem>().recording();
    return rec ? rec->CountPlays(clip) : 0;
  }
  /// The reel draws, in order: "RandomInt 0 3 = k".
  std::vector<int> ReelDraws() const {
    std::vector<int> out;
    for (const std::string& call : client.calls)
      if (call.rfind("RandomInt 0 3 = ", 0) == 0 && out.size() < 3) out.push_back(std::stoi(call.substr(16)));
    return out;
  }
  std::string FirstDraws(size_t n) const {
    std::string out;
    for (const std::string& call : client.calls) {
      if (n == 0) break;
      if (call.rfind("Random", 0) != 0) continue;
      out += call + "; ";
      --n;
    }
    return out;
  }
  /// A player's tap on the object's centre: down, two frames, up, two frames.
  bool Tap(const std::string& name) {
    GameObject* go = world.Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    const Vec2 at = engine::ui::RectTransformOf(*go).ScreenPosition();
    runner.pointer().Press(at);
    runner.Run(2);
    runner.pointer().Release(at);
    runner.Run(2);
    return true;
  }
  bool WaitForMatch() {
    return runner.RunUntil([&] { return referee() && referee()->GameStarted(); }, 9 * 60);
  }
  bool WaitForShooter() {
    return runner.RunUntil([&] { return shooter()->gamingStatus() == PlayerGamingStatus::Wait; }, 900);
  }

  /// One shot held until it fires by itself (aim value 0: no aim bonus, the points are the ring's
  /// value x 100); returns the ring, or -1 when the shot never came.
  int ShootWithoutAimBonus() {
    int ring = -1;
    const uint64_t listener = shooter()->onFire.Subscribe([&](const FireDataPtr& data) {
      if (data) ring = data->ring;
    });
    const int before = GameController::instance()->gamingData()->roundCount;
    const Vec2 at{540, 1200};
    runner.pointer().Press(at);
    const bool fired = runner.RunUntil([&] { return ring >= 0; }, 60 * 20);
    runner.pointer().Release(at);
    const bool done =
        runner.RunUntil([&] { return GameController::instance()->gamingData()->roundCount == before + 1; }, 60 * 60);
    shooter()->onFire.Unsubscribe(listener);
    return fired && done ? ring : -1;
  }
};

TEST(BoostScenarioTest, LeftAloneTheMachineSpinsSettlesUnderThePayLineAndStartsTheMatch) {
  BoostGame game;
  ASSERT_TRUE(game.machine());
  GameObject* window = game.world.Find("BoostWindow");
  ASSERT_TRUE(window && window->activeInHierarchy());
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(game.Interactable(k)) << "booster " << k << " before the machine closed";

  // Track when the match starts and where each reel's symbols stand when it settles.
  double startedAt = -1;
  std::vector<bool> settled(3, false);
  const GameObject* payLine = game.world.Find("PayLine");
  ASSERT_TRUE(payLine);
  const float scale = engine::ui::CanvasOf(*payLine)->scaleFactor();
  for (int frame = 0; frame < 10 * 60 && startedAt < 0; ++frame) {
    game.runner.Run(1);
    if (game.referee()->GameStarted()) startedAt = game.world.time().time;
    if (!game.machine() || !game.machine()->gameObject().activeSelf()) continue;
    for (size_t r = 0; r < 3; ++r) {
      const SpinInfo& reel = game.machine()->Spinners[r];
      if (settled[r] || !reel.SpinEnd) continue;
      settled[r] = true;
      SCOPED_TRACE("reel " + std::to_string(r));
      ASSERT_TRUE(reel.TargetBoost);
      engine::ui::RectTransform* symbol = reel.TargetBoost->BoostImage->rectTransform();
      EXPECT_GT(symbol->anchoredPosition.y, -20);
      EXPECT_LT(symbol->anchoredPosition.y, 5);
      // Centred under the drawn pay line, within the last creep step.
      const float payY = engine::ui::RectTransformOf(const_cast<GameObject&>(*payLine)).ScreenPosition().y;
      EXPECT_NEAR(symbol->ScreenPosition().y, payY, 20 * scale);
    }
  }
  // 0.525 s to the start, 3.25 s of spin, 1 s slowing, up to 1.25 s creeping, 1 s pause.
  ASSERT_GT(startedAt, 0) << "the match never started";
  EXPECT_GE(startedAt, 0.525 + 3.25 + 1 + 1 - 2 * kFrame);
  EXPECT_LE(startedAt, 0.525 + 3.25 + 1 + 1.25 + 1 + 4 * kFrame);
  EXPECT_EQ(settled, std::vector<bool>(3, true));
  EXPECT_EQ(game.Plays("ReelSpin"), 2);
  EXPECT_EQ(game.Plays("ReelStop"), 3) << "one stop per reel as it settles";

  // The window pops out, and the first touch after it reaches the shooter.
  EXPECT_TRUE(game.runner.RunUntil([&] { return !window->activeInHierarchy(); }, 40));
  EXPECT_EQ(game.world.Find("BoostMachine"), nullptr) << "the machine's object is hidden";
  ASSERT_TRUE(game.WaitForShooter());
  game.runner.pointer().Press({540, 1200});
  EXPECT_TRUE(game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
}

TEST(BoostScenarioTest, TheReelsAreTheFirstThreeDrawsAndLoadTheButtonsWithThem) {
  struct Case {
    std::vector<float> values;  // unit values for the three reel draws
  };
  for (const Case& c : {Case{{0.1f, 0.5f, 0.9f}}, Case{{0.9f, 0.1f, 0.5f}}, Case{{0.5f, 0.9f, 0.1f}}, Case{}}) {
    BoostGame game(c.values);
    ASSERT_TRUE(game.WaitForMatch());
    game.runner.Run(2);
    const std::vector<int> draws = game.ReelDraws();
    ASSERT_EQ(draws.size(), 3u);
    SCOPED_TRACE(game.FirstDraws(5));
    EXPECT_EQ(game.FirstDraws(3), "RandomInt 0 3 = " + std::to_string(draws[0]) + "; RandomInt 0 3 = " +
                                      std::to_string(draws[1]) + "; RandomInt 0 3 = " + std::to_string(draws[2]) + "; ")
        << "the reels draw before anything else in the match";
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE("button " + std::to_string(k));
      const Action expected = content::kReelStrips[k][draws[static_cast<size_t>(k)]];
      Booster* b = game.booster(k);
      ASSERT_TRUE(b);
      EXPECT_EQ(b->BoosterType, expected);
      EXPECT_EQ(game.machine() ? game.machine()->Spinners[static_cast<size_t>(k)].GetBoost() : expected, expected);
      // The icon shown is that action's, full bright; the other two are hidden.
      for (int v = 0; v < 3; ++v) {
        engine::ui::Image* icon = b->BoostVariants[static_cast<size_t>(v)].get();
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->gameObject().activeSelf(), v == Booster::VariantIndex(expected)) << "variant " << v;
      }
      EXPECT_TRUE(game.Interactable(k)) << "loaded and open while the shooter waits";
      // The reel's caption names what it won.
      const auto* result = game.world.Find("ReelResult" + std::to_string(k))->GetComponent<engine::ui::Text>();
      EXPECT_FALSE(result->text.empty());
    }
  }
}

TEST(BoostScenarioTest, TappingSpinEarlyStartsTheReelsAtOnce) {
  BoostGame game({0.1f, 0.5f, 0.9f});
  game.runner.Run(12);  // 0.2 s: the window is still popping open, the automatic start is 0.525 s away
  ASSERT_TRUE(game.machine()->FirstClick);
  EXPECT_TRUE(game.ReelDraws().empty());
  const auto* label =
      game.world.Find("SpinButton")->transform().Find("Label")->gameObject().GetComponent<engine::ui::Text>();
  EXPECT_EQ(label->text, "Spin");
  ASSERT_TRUE(game.Tap("SpinButton"));
  EXPECT_LT(game.world.time().time, 0.4);
  EXPECT_FALSE(game.machine()->FirstClick);
  EXPECT_TRUE(game.machine()->Clicked);
  EXPECT_EQ(game.ReelDraws(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(label->text, "Stop");
  // The automatic start step now stops the reels: the button has nothing left to do.
  ASSERT_TRUE(game.runner.RunUntil([&] { return !game.machine()->Spinning; }, 60));
  game.runner.Run(1);
  EXPECT_FALSE(game.world.Find("SpinButton")->GetComponent<engine::ui::Button>()->IsInteractable());
  ASSERT_TRUE(game.WaitForMatch());
  EXPECT_EQ(game.booster(0)->BoosterType, Action::ScoreBonus);
  EXPECT_EQ(game.booster(1)->BoosterType, Action::MaxZoom);
  EXPECT_EQ(game.booster(2)->BoosterType, Action::ScoreBonus);
}

TEST(BoostScenarioTest, AScoreBonusCountsOnTheNextShotOnlyAndTheRowIgnoresPressesMidShot) {
  // Reel 0 lands on ScoreBonus, reel 1 on MaxZoom, reel 2 on None.
  BoostGame game({0.1f, 0.5f, 0.1f});
  ASSERT_TRUE(game.WaitForMatch());
  ASSERT_TRUE(game.WaitForShooter());
  ASSERT_EQ(game.booster(0)->BoosterType, Action::ScoreBonus);
  ASSERT_EQ(game.booster(2)->BoosterType, Action::None);
  EXPECT_TRUE(game.Interactable(0));

  ASSERT_TRUE(game.Tap("Booster0"));
  EXPECT_TRUE(game.shooter()->useScoreBouns);
  EXPECT_FALSE(game.Interactable(0)) << "used once";
  EXPECT_EQ(game.shooter()->gamingStatus(), PlayerGamingStatus::Wait) << "a booster press does not aim";

  const int first = game.ShootWithoutAimBonus();
  ASSERT_GE(first, 1) << "the first shot should hit the target";
  EXPECT_EQ(game.referee()->FireInfo.at(0), static_cast<int>(std::ceil(static_cast<float>(first * 100) * 1.2f)));
  EXPECT_FALSE(game.shooter()->useScoreBouns) << "cleared with the shot";

  // Mid-shot (the projectile in flight, the hit view) the row takes no press.
  ASSERT_TRUE(game.WaitForShooter());
  const Vec2 at{540, 1200};
  game.runner.pointer().Press(at);
  ASSERT_TRUE(game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::Aim; }, 240));
  game.runner.Run(10);
  game.runner.pointer().Release(at);
  ASSERT_TRUE(
      game.runner.RunUntil([&] { return game.shooter()->gamingStatus() == PlayerGamingStatus::ShowHitPos; }, 60 * 30));
  EXPECT_FALSE(game.Interactable(1));
  const auto* row = game.world.Find("BoosterRow")->GetComponent<engine::ui::CanvasGroup>();
  EXPECT_FALSE(row->interactable);
  EXPECT_LT(row->alpha(), 0.75f) << "the locked row reads as locked";
  ASSERT_TRUE(game.Tap("Booster1"));
  EXPECT_FALSE(game.shooter()->useMaxZoom) << "pressed while the shooter was not waiting";
  ASSERT_TRUE(game.WaitForShooter());
  EXPECT_TRUE(game.Interactable(1)) << "still loaded for a later shot";
  EXPECT_EQ(game.booster(1)->BoosterType, Action::MaxZoom);

  // The third shot, without a booster, scores the ring's plain value.
  const int third = game.ShootWithoutAimBonus();
  ASSERT_GE(third, 0);
  EXPECT_EQ(game.referee()->FireInfo.at(2), third >= 1 ? third * 100 : 0);
}

}  // namespace
