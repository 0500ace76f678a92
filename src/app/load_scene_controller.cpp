/*
 * Passes the target scene's name to the "Load" scene through a static, then shows that background
 * load's progress on a slider.
 */
#include "app/load_scene_controller.h"

namespace {
constexpr double kStartDelay = 0.7;  // s before the load begins
constexpr float kCreepPerSecond = 0.5f;
}  // namespace

void LoadSceneController::LoadScene(const std::string& sceneName) {
  loadSceneName = sceneName;
  if (engine::World* world = engine::World::Current()) world->LoadScene("Load");
}

void LoadSceneController::Start() { StartSequence(Begin()); }

engine::Sequence LoadSceneController::Begin() {
  // The wait below counts game time, so a time scale left at 0 would stall it.
  world().SetTimeScale(1);
  if (slider) slider->SetValue(0);
  co_await engine::WaitSeconds(kStartDelay);
  async_ = world().LoadSceneAsync(loadSceneName);
  async_->allowSceneActivation = true;
}

void LoadSceneController::Update() {
  if (!async_) return;
  sliderValue = async_->progress;
  engine::ui::Slider* s = slider.get();
  if (!s) return;
  // With the slider at 0.30 and progress 0.25, a 0.02 s frame creeps it to 0.31.
  if (sliderValue > s->value())
    s->SetValue(sliderValue);
  else
    s->SetValue(s->value() + kCreepPerSecond * world().time().deltaTime);
}
