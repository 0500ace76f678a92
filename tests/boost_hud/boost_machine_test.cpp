// The boost machine on a hand-built match scene: three reels of four symbols, the pay line marker
// under the machine's object, three booster buttons; the referee and the scripted tournament stream
// come from the match fixture.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "boost_hud/boost_machine.h"
#include "boost_hud/booster.h"
#include "engine/ui.h"
#include "match/match_fixture.h"

namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using engine::ui::RectTransformOf;
using Action = Booster::Action;
using match_test::kFrame;
using match_test::MatchScene;

// Sets the pivot before position and size because both are read against it: with the default the
// position is the rectangle's centre, with {0, 0} its lower-left corner. Returns the transform so
// a caller can keep it, as the symbol table does.
RectTransform& Place(GameObject& go, engine::Vec2 position, engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f}) {
  RectTransform& rt = RectTransformOf(go);
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return rt;
}

// The strip orders the game uses: index 1 is always MaxZoom.
const std::vector<std::vector<Action>> kStrips = {
    {Action::ScoreBonus, Action::MaxZoom, Action::ClearWind, Action::None},
    {Action::ClearWind, Action::MaxZoom, Action::None, Action::ScoreBonus},
    {Action::None, Action::MaxZoom, Action::ScoreBonus, Action::ClearWind},
};

// Keeps raw pointers to what it builds, so a test can read the symbols and buttons directly while
// the machine drives them. symbols[r][i] is entry i of strip r, the same order as in kStrips, so a
// drawn index can be used on both.
struct MachineScene : MatchScene {
  BoostMachine* machine = nullptr;
  std::vector<Booster*> buttons;
  std::vector<std::vector<RectTransform*>> symbols;

  // The draws are fractions that the client turns into integers: for "RandomInt 0 3", 0.1 gives 0,
  // 0.5 gives 1 and 0.9 gives 2. They are queued before the scene exists, so the first three are
  // ready for the three reels whenever the spin begins.
  explicit MachineScene(std::vector<float> draws = {}) {
    for (float v : draws) client.values.push_back(v);
    engine::BuildScope build(world);
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicRaycaster>();
    GameObject* window = engine::ui::CreateUIObject(world, "Window", &canvas->transform());
    Place(*window, {0, 200}, {900, 700});
    std::vector<SpinInfo> reels;
    for (size_t r = 0; r < kStrips.size(); ++r) {
      GameObject* strip = engine::ui::CreateUIObject(world, "Strip" + std::to_string(r), &window->transform());
      Place(*strip, {-240.0f + 240.0f * static_cast<float>(r), 0}, {200, 650});
      SpinInfo reel;
      symbols.emplace_back();
      for (size_t i = 0; i < kStrips[r].size(); ++i) {
        GameObject* symbol = engine::ui::CreateUIObject(world, "Symbol" + std::to_string(i), &strip->transform());
        auto* image = symbol->AddComponent<engine::ui::Image>();
        // Four symbols 162.5 apart fill the strip's 650 units: y = -162.5, 0, 162.5 and 325. The
        // last sits on the upper edge, which still counts as on the strip; the lower edge at -325
        // does not.
        symbols.back().push_back(&Place(*symbol, {0, -162.5f + 162.5f * static_cast<float>(i)}, {150, 150}));
        reel.Boosters.push_back({image, image, kStrips[r][i]});
      }
      reels.push_back(std::move(reel));
    }
    GameObject* core = engine::ui::CreateUIObject(world, "BoostMachine", &window->transform());
    Place(*core, {0, 0}, {600, 300});
    GameObject* line = engine::ui::CreateUIObject(world, "PayLine", &core->transform());
    // The pivot is the lower-left corner, so the band covers x from -300 to 300 and y from -70 to
    // 80. The settle limits checked below depend on these numbers.
    Place(*line, {-300, -70}, {600, 150}, {0, 0});
    line->AddComponent<Line>();

    for (int b = 0; b < 3; ++b) {
      GameObject* go = engine::ui::CreateUIObject(world, "Booster" + std::to_string(b), &canvas->transform());
      Place(*go, {-300.0f + 300.0f * static_cast<float>(b), -800}, {160, 160});
      go->AddComponent<engine::ui::Image>();
      go->AddComponent<engine::ui::Button>();
      auto* booster = go->AddComponent<Booster>();
      // The order of the variants carries meaning: 0 is the icon for ScoreBonus, 1 for MaxZoom and
      // 2 for ClearWind. None has no icon.
      for (int v = 0; v < 3; ++v)
        booster->BoostVariants.emplace_back(
            engine::ui::CreateUIObject(world, "Variant" + std::to_string(v), &go->transform())
                ->AddComponent<engine::ui::Image>());
      buttons.push_back(booster);
    }
    machine = core->AddComponent<BoostMachine>();
    machine->Spinners = std::move(reels);
    // Added in the order of the reels, since reel r loads its result into button r.
    for (Booster* b : buttons) machine->Boosters.emplace_back(b);
    machine->sound = match_test::Clip("ReelSpin");
  }

  double now() const { return world.time().time; }
  bool Interactable(int b) {
    return buttons[static_cast<size_t>(b)]->gameObject().GetComponent<engine::ui::Button>()->interactable;
  }
  /// Steps until the machine closes (false if it has not after the given seconds).
  bool RunUntilClosed(double seconds = 12) {
    // Counts frames, not game time, so a changed time scale does not alter the limit: 12 s is
    // about 720 steps. The machine is checked before each step, so none is taken after it has
    // closed.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (machine->closed()) return true;
      Step();
    }
    // Catches a machine that closed on the very last step, which the loop no longer looks at.
    return machine->closed();
  }
  // Keeps only the random draws from the client's call log, in call order. Each entry holds range
  // and result, such as "RandomInt 0 3 = 1", so a test can check who drew when as well as what
  // came out.
  std::vector<std::string> IntDraws() const {
    std::vector<std::string> out;
    for (const std::string& c : client.calls)
      if (c.rfind("Random", 0) == 0) out.push_back(c);
    return out;
  }
};

TEST(BoostMachineTest, WithoutATapTheReelsStartStopAndCloseOnTheirOwn) {
  // Game time runs at half speed: the start waits on the game clock, the stop on the real one.
  MachineScene scene({0.1f, 0.5f, 0.9f});
  scene.world.SetTimeScale(0.5f);
  double started = -1, stopped = -1;
  // -1 means not seen yet. Each time is written once, on the first frame the change shows, so
  // later frames cannot overwrite it.
  std::vector<double> moving(3, -1);
  std::vector<float> firstY;
  for (auto& reel : scene.symbols) firstY.push_back(reel[0]->anchoredPosition.y);
  // The limit is 20 s of real time, which at half speed is only 10 s of game time.
  for (int i = 0; i < 20 * 60 && !scene.machine->closed(); ++i) {
    scene.Step();
    const double real = scene.world.time().realtime;
    if (started < 0 && scene.machine->Clicked) started = real;
    // Needs the start to have been seen first, because Spinning is also false before the reels
    // begin.
    if (started >= 0 && stopped < 0 && !scene.machine->Spinning) stopped = real;
    for (size_t r = 0; r < 3; ++r)
      if (moving[r] < 0 && scene.symbols[r][0]->anchoredPosition.y != firstY[r]) moving[r] = scene.now();
  }
  ASSERT_TRUE(scene.machine->closed());
  // The start delay runs on the game clock, so at scale 0.5 it takes twice as long in real time.
  // The stop delay below is compared without that factor.
  EXPECT_NEAR(started, BoostMachine::kStartDelay / 0.5, 2 * kFrame);
  EXPECT_NEAR(stopped - started, BoostMachine::kStopDelay, 2 * kFrame);
  // Reel k moves 0.5 (k + 1) s of game time after the start.
  const double startGame = started * 0.5;
  for (size_t r = 0; r < 3; ++r) EXPECT_NEAR(moving[r] - startGame, 0.5 * static_cast<double>(r + 1), 3 * kFrame) << r;
  EXPECT_EQ(scene.Plays("ReelSpin"), 2);
}

TEST(BoostMachineTest, TheReelsDrawFirstSettleOnTheDrawnSymbolAndLoadTheButtons) {
  MachineScene scene({0.1f, 0.5f, 0.9f});  // indexes 0, 1, 2
  ASSERT_TRUE(scene.RunUntilClosed());
  scene.Step();
  const std::vector<std::string> draws = scene.IntDraws();
  ASSERT_GE(draws.size(), 4u);
  EXPECT_EQ(draws[0], "RandomInt 0 3 = 0");
  EXPECT_EQ(draws[1], "RandomInt 0 3 = 1");
  EXPECT_EQ(draws[2], "RandomInt 0 3 = 2");
  // Reels and match draw from one scripted stream, so the order matters: a draw added or moved
  // before this point would shift the values the match receives.
  EXPECT_EQ(draws[3].rfind("RandomInt 0 2", 0), 0u) << "the scenery is drawn next, by the match start";
  // Read off kStrips with the drawn indexes: strip 0 entry 0, strip 1 entry 1, strip 2 entry 2.
  const Action expected[] = {Action::ScoreBonus, Action::MaxZoom, Action::ScoreBonus};
  for (int r = 0; r < 3; ++r) {
    const SpinInfo& reel = scene.machine->Spinners[static_cast<size_t>(r)];
    EXPECT_TRUE(reel.SpinEnd);
    EXPECT_EQ(reel.GetBoost(), expected[r]) << r;
    const int index = r;  // the drawn index of reel r
    const float y = scene.symbols[static_cast<size_t>(r)][static_cast<size_t>(index)]->anchoredPosition.y;
    // The limits -20 and 5 are those between which a symbol overlaps the pay line, as the overlap
    // test shows with the same band and symbol size.
    EXPECT_GT(y, -20.0f) << "reel " << r << " settles its symbol under the pay line";
    EXPECT_LT(y, 5.0f) << r;
    EXPECT_EQ(scene.buttons[static_cast<size_t>(r)]->BoosterType, expected[r]);
    EXPECT_TRUE(scene.Interactable(r));
  }
  EXPECT_TRUE(scene.referee->GameStarted());
  EXPECT_FALSE(scene.machine->gameObject().activeSelf());
  // Only reel 1 drew index 1, the MaxZoom entry, so the saved count is 1; two such draws give 2 in
  // the next test.
  EXPECT_EQ(scene.Saved("Max_Target"), 1);
}

TEST(BoostMachineTest, ATapBeforeTheStartSpinsAtOnceAndTheStartStepStopsIt) {
  MachineScene scene({0.5f, 0.5f, 0.9f});
  scene.Step(6);
  scene.machine->Spin();  // the player's tap, 0.1 s in
  EXPECT_TRUE(scene.machine->Spinning);
  // All three results are drawn inside Spin itself, before another frame runs, so stopping the
  // spin early cannot change them.
  EXPECT_EQ(scene.IntDraws().size(), 3u);
  EXPECT_EQ(scene.Saved("Max_Target"), 2) << "two reels drew index 1";
  float reelsOneAndTwoTopSpeed = 0;
  while (scene.now() < BoostMachine::kStartDelay - kFrame) scene.Step();
  EXPECT_TRUE(scene.machine->Spinning);
  // The loop ends about a frame short of the start delay, so these two steps carry the clock
  // across it.
  scene.Step(2);
  EXPECT_FALSE(scene.machine->Spinning) << "the start step stops the early spin";
  for (int i = 0; i < 12 * 60 && !scene.machine->closed(); ++i) {
    scene.Step();
    // Reel 0 is left out because its wait is the shortest: 0.5 s, against 1 s and 1.5 s for the
    // other two. The speeds are sampled only after the stop.
    for (size_t r = 1; r < 3; ++r)
      reelsOneAndTwoTopSpeed = std::max(reelsOneAndTwoTopSpeed, scene.machine->Spinners[r].Speed);
  }
  ASSERT_TRUE(scene.machine->closed());
  EXPECT_EQ(reelsOneAndTwoTopSpeed, 0.0f) << "reels whose delay had not run out only creep into place";
  EXPECT_EQ(scene.IntDraws()[0], "RandomInt 0 3 = 1");
  // Although these reels never got up to speed, they still end on their drawn symbols: index 1 of
  // strip 1 and index 2 of strip 2.
  EXPECT_EQ(scene.buttons[1]->BoosterType, Action::MaxZoom);
  EXPECT_EQ(scene.buttons[2]->BoosterType, Action::ScoreBonus);
}

// The limits in the table fit a 25-unit square with its lower-left corner at the symbol's x, and
// 75 above its y when y is positive, otherwise 75 below. For y = 5 it spans 80 to 105 and only
// touches the band's top at 80; for y = -20 it spans -95 to -70 and only touches the bottom.
TEST(BoostMachineTest, PayLineOverlapIsStrictAndLooksAboveOrBelowTheSymbol) {
  engine::World world;
  engine::BuildScope build(world);
  GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  RectTransform& line =
      Place(*engine::ui::CreateUIObject(world, "Line", &canvas->transform()), {-300, -70}, {600, 150}, {0, 0});
  RectTransform& symbol = Place(*engine::ui::CreateUIObject(world, "Symbol", &canvas->transform()), {0, 0}, {150, 150});
  struct Case {
    float x, y;
    bool overlaps;
  } cases[] = {
      {0, 0, true},                         // square at (0, -75): inside the line's band
      {0, 4.9f, true},                      // above the centre the square sits 75 higher: (0, 79.9)
      {0, 5, false},                        // touching the band's top edge is not an overlap
      {0, -19.9f, true},  {0, -20, false},  // touching the bottom edge
      {0, 100, false},    {0, -325, false}, {299.9f, 0, true}, {300, 0, false},  // touching on x
      {-324.9f, 0, true}, {-325, 0, false},
  };
  for (const Case& c : cases) {
    symbol.anchoredPosition = {c.x, c.y};
    EXPECT_EQ(SpinInfo::rectOverlaps(line, symbol), c.overlaps) << c.x << ", " << c.y;
  }
}

TEST(BoostMachineTest, AStalledFrameAtFullSpeedStillWrapsTheStrip) {
  MachineScene scene({0.1f, 0.1f, 0.1f});
  scene.Step(192);  // 3.2 s: every reel at full speed, the stop not yet due
  ASSERT_TRUE(scene.machine->Spinning);
  // 1083 units in a third of a second is 3250 units per second, or five strips. One added strip is
  // not enough here: a symbol can end up to 1408 units below the centre and needs two.
  scene.world.Step(1.0 / 3);  // 1083 units in one frame, more than the whole strip
  for (auto& reel : scene.symbols)
    for (RectTransform* s : reel) {
      // The strip is half open: its lower edge is excluded and its upper edge included, so a
      // symbol exactly at the bottom has one place only, the top.
      EXPECT_GT(s->anchoredPosition.y, -SpinInfo::kStrip / 2);
      EXPECT_LE(s->anchoredPosition.y, SpinInfo::kStrip / 2);
    }
  EXPECT_TRUE(scene.RunUntilClosed());
}

// A clock no match runs at (a replay's time scale of 1e30) moves the reels 5e31 units in a frame:
// the wrap is computed, so the frame ends with every symbol on the strip.
TEST(BoostMachineTest, AMoveOfAnyLengthEndsWithEverySymbolOnTheStrip) {
  MachineScene scene({0.1f, 0.1f, 0.1f});
  scene.Step(192);
  ASSERT_TRUE(scene.machine->Spinning);
  scene.world.SetTimeScale(1e30f);
  // At this size neighbouring floats lie far more than 650 apart, so adding one strip would leave
  // the position unchanged and a loop of such adds would never end.
  scene.world.Step(1.0 / 60);
  scene.world.SetTimeScale(1);
  for (auto& reel : scene.symbols)
    for (RectTransform* s : reel) {
      EXPECT_GT(s->anchoredPosition.y, -SpinInfo::kStrip / 2);
      EXPECT_LE(s->anchoredPosition.y, SpinInfo::kStrip / 2);
    }
  EXPECT_TRUE(scene.RunUntilClosed());
}

TEST(BoostMachineTest, TheWrapIsTheStripsAddedOneAtATimeForARealFrameAndOnTheStripForAnyFloat) {
  constexpr float kHalf = SpinInfo::kStrip / 2;
  // Up to the two strips a frame at the world's longest step moves: bit for bit the adds of old.
  for (const float y : {-325.0f, -325.001f, -600.5f, -975.0f, -1083.3334f, -1300.25f, -1408.3334f, 10.0f, 325.0f}) {
    // The reference result. -975 becomes -325, which is still off the half-open strip, so a second
    // add brings it to 325; 10 and 325 pass through unchanged.
    float iterated = y;
    while (iterated <= -kHalf) iterated += SpinInfo::kStrip;
    // Compares the bits because float equality is looser: it would accept -0 for 0.
    EXPECT_EQ(std::bit_cast<uint32_t>(SpinInfo::WrapOnStrip(y)), std::bit_cast<uint32_t>(iterated)) << y;
  }
  for (const float y : {-1e6f, -5.4e31f, -std::numeric_limits<float>::max(), -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()}) {
    const float wrapped = SpinInfo::WrapOnStrip(y);
    // Here only the range is required, not a particular position. A NaN result would fail too,
    // since comparisons with NaN are false.
    EXPECT_GT(wrapped, -kHalf) << y;
    EXPECT_LE(wrapped, kHalf) << y;
  }
}

// ---------------------------------------------------------------- the booster buttons

struct LoadedButtons : MachineScene {
  // No draws are scripted, because these tests load the buttons by calling Activate themselves
  // instead of waiting for the reels.
  LoadedButtons() {
    Step();  // start hooks: every button dim and inert
  }
  engine::Color Tint(int b, int variant) {
    return buttons[static_cast<size_t>(b)]->BoostVariants[static_cast<size_t>(variant)]->color;
  }
  bool Shown(int b, int variant) {
    return buttons[static_cast<size_t>(b)]->BoostVariants[static_cast<size_t>(variant)]->gameObject().activeSelf();
  }
};

TEST(BoosterTest, ButtonsStartDimAndShowTheirActionsIconOnceLoaded) {
  LoadedButtons scene;
  for (int b = 0; b < 3; ++b) {
    EXPECT_FALSE(scene.Interactable(b));
    for (int v = 0; v < 3; ++v) EXPECT_FALSE(scene.Shown(b, v));
    EXPECT_EQ(scene.Tint(b, 0).a, 0.25f);
  }
  const struct {
    Action action;
    int variant;
  } cases[] = {{Action::ScoreBonus, 0}, {Action::MaxZoom, 1}, {Action::ClearWind, 2}, {Action::None, -1}};
  for (const auto& c : cases) {
    // The same button is loaded again for each case, so this also proves that the icon of the
    // previous action is hidden. None leaves it pressable but without an icon or a TargetBoost.
    scene.buttons[0]->Activate(c.action);
    EXPECT_TRUE(scene.Interactable(0));
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(scene.Shown(0, v), v == c.variant) << Booster::Name(c.action) << " variant " << v;
      EXPECT_EQ(scene.Tint(0, v).a, 1.0f);
    }
    EXPECT_EQ(scene.buttons[0]->TargetBoost.get() != nullptr, c.variant >= 0);
  }
}

TEST(BoosterTest, PressesBeforeTheMatchDoNothingAndANoneButtonOnlyDims) {
  LoadedButtons scene;
  scene.buttons[0]->Activate(Action::ClearWind);
  scene.buttons[1]->Activate(Action::None);
  scene.buttons[0]->ActivateBooster();
  EXPECT_TRUE(scene.Interactable(0)) << "before the match starts a press is ignored";
  EXPECT_FALSE(scene.shooter->useClearWind);

  scene.Start();
  // Makes sure there is a wind to remove; otherwise the null check after the press would prove
  // nothing.
  ASSERT_NE(scene.game->gameWind(), nullptr);
  scene.buttons[1]->ActivateBooster();
  EXPECT_FALSE(scene.Interactable(1));
  EXPECT_FALSE(scene.shooter->useClearWind || scene.shooter->useMaxZoom || scene.shooter->useScoreBouns);

  scene.buttons[0]->ActivateBooster();
  EXPECT_TRUE(scene.shooter->useClearWind);
  EXPECT_EQ(scene.game->gameWind(), nullptr) << "the wind goes at once";
  EXPECT_FALSE(scene.Interactable(0));
  EXPECT_EQ(scene.Tint(0, 2).a, 0.25f);
}

TEST(BoosterTest, AFlagAlreadyOnIgnoresTheSecondButtonAndEachBoosterActsOnOneShot) {
  LoadedButtons scene;
  scene.buttons[0]->Activate(Action::ScoreBonus);
  scene.buttons[1]->Activate(Action::ScoreBonus);
  scene.Start();
  scene.buttons[0]->ActivateBooster();
  scene.buttons[1]->ActivateBooster();
  // The refused button stays loaded, which is what lets it be pressed again for the third shot.
  EXPECT_TRUE(scene.Interactable(1)) << "a second score bonus for the same shot is refused and kept";

  scene.FireAndLand(10, 0);
  EXPECT_EQ(scene.record().gameScore, 1200);
  EXPECT_FALSE(scene.shooter->useScoreBouns) << "cleared after the shot";
  scene.FireAndLand(7, 0);
  // A 7 without the bonus adds 700, while the boosted one below adds 841. A flag left on after the
  // first shot would therefore show up in this sum.
  EXPECT_EQ(scene.record().gameScore, 1200 + 700);
  scene.buttons[1]->ActivateBooster();
  scene.FireAndLand(7, 0);
  EXPECT_EQ(scene.record().gameScore, 1200 + 700 + 841);
}

}  // namespace
