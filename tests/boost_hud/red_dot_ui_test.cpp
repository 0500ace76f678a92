// The aiming overlay over the hand-built range: shown only while the player aims, multiplier label
// from the aim value, ring value under the sight.
#include <gtest/gtest.h>

#include "boost_hud/ui_red_dot_ui.h"
#include "engine/ui.h"
#include "match/game_controller.h"
#include "shooting/shooter_fixture.h"

namespace {

// Each step includes its lower bound: 0.75 gives x1.4 while 0.74 gives x1.3. The last step
// differs, as 0 itself already gives x1.0 and only values above it earn x1.1.
TEST(RedDotUiTest, MultiplierLabelFollowsTheAimFactors) {
  const struct {
    float v;
    const char* label;
  } cases[] = {{1, "x1.4"},     {0.75f, "x1.4"}, {0.74f, "x1.3"}, {0.5f, "x1.3"}, {0.25f, "x1.2"},
               {0.24f, "x1.1"}, {0.01f, "x1.1"}, {0, "x1.0"},     {-0.2f, "x1.0"}};
  for (const auto& c : cases) EXPECT_EQ(UI_RedDotUI::BonusLabel(c.v), c.label) << c.v;
}

struct OverlayRange : shooter_test::Range {
  UI_RedDotUI* overlay = nullptr;
  engine::GameObject* ui = nullptr;
  engine::ui::Text* bonus = nullptr;
  engine::ui::Text* ring = nullptr;
  engine::ui::Image* bar = nullptr;
  ShootingTarget* target = nullptr;

  OverlayRange() {
    engine::BuildScope build(world);
    world.CreateObject("GameController")->AddComponent<GameController>()->playerController = shooter;
    engine::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::GameObject* root = engine::ui::CreateUIObject(world, "RedDotCanvas", &canvas->transform());
    overlay = root->AddComponent<UI_RedDotUI>();
    // The part that is shown and hidden is a child of the overlay's object, so hiding it leaves
    // the object that carries the component active.
    ui = engine::ui::CreateUIObject(world, "AimInfo", &root->transform());
    bonus = engine::ui::CreateUIObject(world, "Bonus", &ui->transform())->AddComponent<engine::ui::Text>();
    ring = engine::ui::CreateUIObject(world, "Ring", &ui->transform())->AddComponent<engine::ui::Text>();
    bar = engine::ui::CreateUIObject(world, "Bar", &ui->transform())->AddComponent<engine::ui::Image>();
    bar->type = engine::ui::Image::Type::Filled;
    overlay->ui = ui;
    overlay->BonusText = bonus;
    overlay->targetNameText = ring;
    overlay->slider = bar;
    // rings worth 5..9 from the outside in
    target = shooter_test::AddTarget(world, {0, 0, 20}, false, 1);
    // Moves the ring values from 1..5 to 5..9, so the centre reads 9.
    for (RingData& r : target->ringDatas) r.ring += 4;
  }
};

TEST(RedDotUiTest, ShownWhileAimingWithTheBonusAndTheRingUnderTheSight) {
  OverlayRange range;
  range.Step(2);
  EXPECT_FALSE(range.ui->activeSelf()) << "hidden until the player aims";
  range.PressAndAim();
  range.Step();
  EXPECT_TRUE(range.ui->activeSelf());
  EXPECT_EQ(range.bonus->text, "x1.4");
  EXPECT_EQ(range.ring->text, "9Point");
  // The tolerance allows for the little aim time that has already run by this frame.
  EXPECT_NEAR(range.bar->fillAmount(), 1, 0.02f);

  // 75 % of the aim time gone: v = 0.25
  const float aimTime = range.shooter->aimTime;
  // Backdates the start of the aim instead of stepping through it. The extra 0.05 s covers the
  // next step: without it v would drop just under 0.25 and the label would be x1.1.
  range.shooter->aimStartTime = static_cast<float>(range.world.time().time) - 0.75f * aimTime + 0.05f;
  range.Step();
  EXPECT_EQ(range.bonus->text, "x1.2");

  // off the target: ring 0 shows nothing
  range.target->gameObject().transform().SetPosition({50, 0, 20});
  range.Step();
  EXPECT_EQ(range.ring->text, "");

  // The sight is off the target by now, so the overlay has to hide on the release itself, not on a
  // hit.
  range.pointer().Release();
  range.Step();
  EXPECT_FALSE(range.ui->activeSelf()) << "hidden once the shot goes";
}

}  // namespace
