// Easing curves, Bezier points, GUI_Alpha groups and the stand-alone tween components.
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/graphics.h"
#include "engine/world.h"
#include "toolkit/gui_alpha.h"
#include "toolkit/vok_alpha_tween.h"
#include "toolkit/vok_bezier_curve.h"
#include "toolkit/vok_ease_curve.h"
#include "toolkit/vok_position_tween.h"
#include "toolkit/vok_scale_tween.h"

using engine::GameObject;
using engine::Vec3;
using engine::World;

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr float kTol = 1e-5f;
}  // namespace

// A time that is not a number is in no segment: it takes the first key rather than a read past
// the last.
TEST(EaseCurve, ATimeThatIsNotANumberTakesTheFirstKey) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vok_EaseCurve curves[] = {Vok_EaseCurve(), Vok_EaseCurve::EaseIn(), Vok_EaseCurve::Linear(0, 2, 1, 3),
                                  Vok_EaseCurve({{0, 5, 0, 0}, {0.5f, 1, 0, 0}, {1, 7, 0, 0}})};
  for (const Vok_EaseCurve& curve : curves) EXPECT_EQ(curve.Evaluate(nan), curve.keys.front().value);
}

TEST(EaseCurve, ShapesAtTheirKeyPointsAndBetween) {
  struct Case {
    const char* name;
    Vok_EaseCurve curve;
    float t;
    float value;
  };
  // Expected values can be worked out by hand. In-out at 0.25 is 3 * 0.0625 - 2 * 0.015625 =
  // 0.15625. The linear span at 2.5 is three quarters of the way from 1 to 3, so 10 + 0.75 * 10 =
  // 17.5. Times outside the default curve's keys give the value of the nearest end key, and a
  // curve with no keys gives 0.
  const Case cases[] = {
      {"default", Vok_EaseCurve(), 0.3f, 0.3f},
      {"default before", Vok_EaseCurve(), -1.0f, 0.0f},
      {"default after", Vok_EaseCurve(), 2.0f, 1.0f},
      {"in-out", Vok_EaseCurve::EaseInOut(), 0.25f, 0.15625f},
      {"in-out middle", Vok_EaseCurve::EaseInOut(), 0.5f, 0.5f},
      {"in", Vok_EaseCurve::EaseIn(), 0.5f, 0.25f},
      {"out", Vok_EaseCurve::EaseOut(), 0.5f, 0.75f},
      {"linear span", Vok_EaseCurve::Linear(1, 10, 3, 20), 2.5f, 17.5f},
      {"three keys, at the middle key", Vok_EaseCurve({{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}}), 0.5f, 2.0f},
      {"three keys, second segment", Vok_EaseCurve({{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}}), 0.75f, 1.5f},
      {"no keys", Vok_EaseCurve(std::vector<Vok_CurveKey>{}), 0.5f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.value, kTol) << c.name;
  // The default is two keys from (0, 0) to (1, 1), exact at its ends.
  const Vok_EaseCurve def;
  ASSERT_EQ(def.keys.size(), 2u);
  // Exact comparison, without the tolerance: a tween that ends on the curve's last key should land
  // on its target and not just near it.
  EXPECT_EQ(def.Evaluate(0), 0.0f);
  EXPECT_EQ(def.Evaluate(1), 1.0f);
}

TEST(BezierCurve, PointAtAParameter) {
  World world;
  auto* curve = world.CreateObject("path")->AddComponent<Vok_BezierCurve>();
  // A curve without points answers with the origin instead of failing.
  EXPECT_EQ(curve->GetPoint(0.5f), Vec3(0));
  curve->points = {Vec3(0), Vec3(1, 2, 0), Vec3(2, 0, 0)};
  EXPECT_EQ(curve->GetPoint(0), Vec3(0));
  EXPECT_EQ(curve->GetPoint(1), Vec3(2, 0, 0));
  // Three points make a quadratic. At 0.5 the weights are 0.25, 0.5 and 0.25, so x = 0.5 * 1 +
  // 0.25 * 2 = 1 and y = 0.5 * 2 = 1.
  const Vec3 mid = curve->GetPoint(0.5f);
  EXPECT_NEAR(mid.x, 1.0f, kTol);
  EXPECT_NEAR(mid.y, 1.0f, kTol);
  // Cubic: the quarter point of (0,0,0) (0,4,0) (4,4,0) (4,0,0).
  curve->points = {Vec3(0), Vec3(0, 4, 0), Vec3(4, 4, 0), Vec3(4, 0, 0)};
  const Vec3 q = curve->GetPoint(0.25f);
  // Only the last two points have x = 4, so x uses their two weights: 4 * (0.140625 + 0.015625) =
  // 0.625. For y it is the two middle points: 4 * (0.421875 + 0.140625) = 2.25.
  EXPECT_NEAR(q.x, 4 * (3 * 0.25f * 0.25f * 0.75f + 0.25f * 0.25f * 0.25f), kTol);
  EXPECT_NEAR(q.y, 4 * (3 * 0.25f * 0.75f * 0.75f + 3 * 0.25f * 0.25f * 0.75f), kTol);
}

TEST(GuiAlpha, FadesEveryGraphicFromItsOwnAlphaAndPicksUpNewChildren) {
  World world;
  GameObject* root = world.CreateObject("group");
  auto* a = root->AddComponent<engine::ui::Image>();
  auto* b = world.CreateObject("b", &root->transform())->AddComponent<engine::ui::Image>();
  // Starts half transparent, so that scaling by the group's alpha can be told apart from
  // overwriting with it.
  b->color = {0.1f, 0.2f, 0.3f, 0.5f};
  auto* group = root->AddComponent<GUI_Alpha>();
  EXPECT_EQ(group->alpha(), 1.0f);
  // The group's own image counts as well as the child's.
  EXPECT_EQ(group->alphaInfos.size(), 2u);

  // The group's alpha multiplies the one recorded for a graphic: 1 * 0.5 = 0.5 and 0.5 * 0.5 =
  // 0.25.
  group->SetAlpha(0.5f);
  EXPECT_NEAR(a->color.a, 0.5f, kTol);
  EXPECT_NEAR(b->color.a, 0.25f, kTol);
  EXPECT_NEAR(b->color.r, 0.1f, kTol);
  EXPECT_NEAR(b->color.b, 0.3f, kTol);

  // The same value again changes nothing, even where something else wrote the colour.
  a->color.a = 0.9f;
  group->SetAlpha(0.5f);
  EXPECT_EQ(a->color.a, 0.9f);

  // A new child is collected with its own alpha; the known ones keep theirs (no compounding).
  GameObject* child = world.CreateObject("c");
  auto* c = child->AddComponent<engine::ui::Image>();
  // Reparenting alone makes the group collect again; the test calls nothing on the group. The
  // image is complete before it joins, so its own alpha is there to be recorded.
  child->transform().SetParent(&root->transform());
  EXPECT_EQ(group->graphics.size(), 3u);
  EXPECT_NEAR(c->color.a, 0.5f, kTol);
  // Recording the current 0.25 as this image's own alpha would have given 0.125 here.
  EXPECT_NEAR(b->color.a, 0.25f, kTol);
  // Back at 1, the graphics show their recorded alphas again, which proves that those were not
  // altered on the way.
  group->SetAlpha(1.0f);
  EXPECT_NEAR(b->color.a, 0.5f, kTol);
  EXPECT_NEAR(c->color.a, 1.0f, kTol);
}

TEST(StandAloneTween, FallTweenEndsAtItsPointAndReportsItsObject) {
  World world;
  GameObject* target = world.CreateObject("target");
  auto* fall = target->AddComponent<Vok_PositionTween>();
  // Configured after creation and started again, as a spawner does.
  fall->from = Vec3(2, 20, 30);
  fall->to = Vec3(2, -1, 30);
  fall->animationTime = 0.5f;
  fall->isLocal = false;
  fall->Play();
  GameObject* reported = nullptr;
  int finished = 0;
  // Two ways to hear of the end: this event passes the object that was moved, the callback below
  // takes no argument.
  fall->onFinishing.Subscribe([&](GameObject* go) { reported = go; });
  fall->AddOnFinished([&] { ++finished; });
  for (int i = 0; i < 15; ++i) world.Step(kFrame);
  // 15 frames are half of the 0.5 s, midway between 20 and -1.
  EXPECT_NEAR(target->transform().position().y, 9.5f, 1e-4f);
  for (int i = 0; i < 15; ++i) world.Step(kFrame);
  EXPECT_EQ(target->transform().position(), Vec3(2, -1, 30));
  EXPECT_EQ(reported, target);
  EXPECT_EQ(finished, 1);
  // The tween switches itself off at the end, so it no longer writes the position.
  EXPECT_FALSE(fall->enabled());
}

TEST(StandAloneTween, LoopingTweensNeverReportFinishing) {
  World world;
  GameObject* go = world.CreateObject("pulse");
  // Kept inactive while the fields are filled in, so that the creation hook, which runs on
  // activation, sees the final settings.
  go->SetActive(false);
  auto* scale = go->AddComponent<Vok_ScaleTween>();
  scale->playType = Vok_TweenClock::PlayType::PingPong;
  scale->from = Vec3(1);
  scale->to = Vec3(2);
  scale->curve = Vok_EaseCurve::EaseInOut();
  go->SetActive(true);
  int finishing = 0;
  scale->onFinishing.Subscribe([&](GameObject*) { ++finishing; });
  // 150 frames cover two full passes and half of a third, so both turning points have been crossed
  // without a report.
  for (int i = 0; i < 150; ++i) world.Step(kFrame);
  EXPECT_EQ(finishing, 0);
  // 2.5 s into a 1 s ping-pong: halfway back down on the eased curve.
  EXPECT_NEAR(go->transform().localScale().x, 1.5f, 1e-4f);
}

TEST(StandAloneTween, AlphaTweenFadesTheGraphicKeepingItsColour) {
  World world;
  GameObject* go = world.CreateObject("label");
  go->SetActive(false);
  auto* image = go->AddComponent<engine::ui::Image>();
  // Three different colour channels, so that a tween writing more than alpha would show.
  image->color = {1, 0.5f, 0, 1};
  auto* fade = go->AddComponent<Vok_AlphaTween>();
  fade->from = 1;
  fade->to = 0;
  fade->animationTime = 0.25f;
  go->SetActive(true);
  for (int i = 0; i < 6; ++i) world.Step(kFrame);
  // 6 frames are 0.1 s of 0.25 s, a progress of 0.4, which leaves an alpha of 0.6.
  EXPECT_NEAR(image->color.a, 0.6f, 1e-4f);
  EXPECT_EQ(image->color.g, 0.5f);
  for (int i = 0; i < 9; ++i) world.Step(kFrame);
  EXPECT_EQ(image->color.a, 0.0f);
}
