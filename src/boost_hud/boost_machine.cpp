#include "boost_hud/boost_machine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "match/magistrate.h"

using engine::ui::RectTransform;

namespace {

constexpr const char* kMaxTarget = "Max_Target";

// Null when the image is gone or has no RectTransform, so callers must check the result.
RectTransform* RectOf(const engine::Ref<engine::ui::Image>& image) {
  engine::ui::Image* live = image.get();
  return live ? live->gameObject().GetComponent<RectTransform>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- SpinInfo

void SpinInfo::SetTimer(float value) {
  MaxSpeed = kMaxSpeed;
  Timer = value;
}

Booster::Action SpinInfo::GetBoost() const { return TargetBoost ? TargetBoost->BoostType : Booster::Action::None; }

bool SpinInfo::GetSpinStatus(const BoostMachine& machine) const { return machine.Clicked && !SpinEnd; }

// The 75-unit shift changes sign with the symbol's side of the centre: a symbol at y = 10 is
// tested at y = 85, one at y = -10 at y = -85.
bool SpinInfo::rectOverlaps(const RectTransform& rectTrans1, const RectTransform& rectTrans2) {
  const engine::Vec2 line = rectTrans1.anchoredPosition;
  const engine::Rect lineRect = rectTrans1.rect();
  const engine::Rect a{line.x, line.y, lineRect.width, lineRect.height};
  const engine::Vec2 symbol = rectTrans2.anchoredPosition;
  const engine::Rect b{symbol.x, symbol.y > 0 ? symbol.y + 75 : symbol.y - 75, 25, 25};
  return a.Overlaps(b);
}

float SpinInfo::WrapOnStrip(float y) {
  // One wrap is all a normal frame needs; a long stalled frame at full speed (the world's longest
  // step) moves up to two strips. Those are added one at a time, the same bits as ever; a move any
  // longer (a clock no match runs at) is wrapped in one computed step, never by counting strips,
  // which never ends for a float far larger than a strip. fmod is exact, so it is the same
  // everywhere.
  for (int wraps = 0; wraps < 2 && y <= -kStrip / 2; ++wraps) y += kStrip;
  if (y <= -kStrip / 2) {
    float r = std::fmod(y + kStrip / 2, kStrip);  // in (-kStrip, 0]
    if (r <= 0) r += kStrip;
    y = r - kStrip / 2;
  }
  if (!(y > -kStrip / 2)) y = kStrip / 2;  // not a number, or a rounding onto the edge
  return y;
}

void SpinInfo::MoveSymbols(float distance) {
  for (const BoostInfo& info : Boosters) {
    RectTransform* rt = RectOf(info.BoostImage);
    if (!rt) continue;
    rt->anchoredPosition.y = WrapOnStrip(rt->anchoredPosition.y - distance);
  }
}

void SpinInfo::Spin(BoostMachine& machine, float dt) {
  if (Timer > 0) {
    Timer -= dt;
    return;
  }
  const float top = static_cast<float>(MaxSpeed);
  if (machine.Spinning) {
    if (Speed < top) Speed = std::min(Speed + dt * top, top);
  } else if (Speed > 0) {
    Speed = std::max(Speed - dt * top, 0.0f);
  }
  if (Speed > 0) {
    MoveSymbols(Speed * dt);
    return;
  }
  if (SpinEnd || machine.Spinning) return;

  TargetBoost = SelectedBoost;
  RectTransform* symbol = TargetBoost ? RectOf(TargetBoost->BoostImage) : nullptr;
  RectTransform* line = machine.Line.get();
  if (!symbol || !line) {
    // Nothing to bring under the pay line: settle as it is rather than creep for ever (the match
    // starts only once every reel has settled).
    engine::Log::Error(std::string("BoostMachine: a reel cannot settle: ") +
                       (symbol ? "no pay line" : "no drawn symbol"));
    SpinEnd = true;
    return;
  }
  machine.gameObject().transform().SetParent(&symbol->gameObject().transform(), true);
  if (rectOverlaps(*line, *symbol)) {
    SpinEnd = true;
    return;
  }
  line->gameObject().transform().SetParent(&machine.gameObject().transform(), true);
  engine::Log::Debug("DUNKING");
  MoveSymbols(kCreepSpeed * dt);
}

// ---------------------------------------------------------------- BoostMachine

void BoostMachine::Awake() {
  Instance = this;
  if (!Line) {
    if (::Line* marker = world().FindObjectOfType<::Line>(true))
      Line = marker->gameObject().GetComponent<RectTransform>();
    if (!Line) engine::Log::Error("BoostMachine: no pay line in the scene (no object carries the Line marker)");
  }
}

void BoostMachine::OnEnable() {
  // Later activations must not queue another sequence: FirstClick would already be cleared, so
  // both of its Spin calls would act as stops.
  if (started_) return;
  started_ = true;
  StartSequence(SpinSequence());
}

engine::Sequence BoostMachine::SpinSequence() {
  co_await engine::WaitSeconds(kStartDelay);
  Spin();
  // Runs alongside this sequence, so the waits between the sounds do not delay the stop below.
  StartSequence(SoundSequence());
  co_await engine::WaitRealSeconds(kStopDelay);
  Spin();
}

engine::Sequence BoostMachine::SoundSequence() {
  co_await engine::WaitSeconds(kSoundDelay);
  SoundManager::PlayPlayerSound(sound);
  co_await engine::WaitSeconds(kSoundGap);
  SoundManager::PlayPlayerSound(sound);
}

// The first call starts the reels and every later one stops them, whoever makes the call. Clicked
// then lets Update run.
void BoostMachine::Spin() {
  if (FirstClick) {
    StartSpin();
    FirstClick = false;
  } else {
    StopSpin();
  }
  Clicked = true;
}

void BoostMachine::StartSpin() {
  float x = 0;
  for (SpinInfo& reel : Spinners) {
    const int a = Magistrate::ZobrixRandom(0, 3);
    reel.SelectedBoost.reset();
    if (a >= 0 && static_cast<size_t>(a) < reel.Boosters.size())
      reel.SelectedBoost = reel.Boosters[static_cast<size_t>(a)];
    if (a == 1) SaveManager::Increment(kMaxTarget);
    x += 0.5f;
    reel.SetTimer(x);
  }
  Spinning = true;
}

void BoostMachine::StopSpin() { Spinning = false; }

void BoostMachine::Update() {
  if (!Clicked) return;
  const auto dt = static_cast<float>(world().time().deltaTime);
  for (SpinInfo& reel : Spinners) reel.Spin(*this, dt);
  if (engine::ui::Image* fill = fillImage.get()) fill->SetFillAmount(fill->fillAmount() + kFillPerFrame);
  if (FirstClick || Spinning) return;
  for (const SpinInfo& reel : Spinners)
    if (reel.GetSpinStatus(*this)) return;
  if (Timer > 0)
    Timer -= dt;
  else
    ExitBoostMachine();
}

void BoostMachine::ExitBoostMachine() {
  if (closed_) return;  // the match starts once: a second start would redraw its scenery and level
  closed_ = true;
  for (size_t k = 0; k < Boosters.size(); ++k) {
    // A button without a matching reel is left as it was.
    if (k >= Spinners.size()) continue;
    if (Booster* button = Boosters[k].get()) button->Activate(Spinners[k].GetBoost());
  }
  if (Magistrate* referee = Magistrate::Instance.get()) referee->StartGame();
  gameObject().SetActive(false);
}
