#include "app/auto_loader.h"

#include "app/load_manager.h"
#include "engine/analytics.h"
#include "engine/log.h"
#include "engine/world.h"

void AutoLoader::Start() {
  Timer = PreloadingTime;
  // Routine engine chatter is off from here on, but an operator must still see what goes wrong.
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  world().device().targetFrameRate = 60;
  world().device().neverSleep = true;
}

void AutoLoader::Update() {
  if (Timer > 0)
    Timer -= world().time().deltaTime;
  else
    RequestLoad();

  if (Async && LoadManager::Instance && LoadingBar) {
    const auto& load = LoadManager::Instance->AsyncLoad();
    LoadingBar->SetFillAmount(load ? load->progress : 0.0f);
  }
}

void AutoLoader::RequestLoad() {
  engine::World& w = world();
  // The continuation runs a frame or more later, possibly after this scene is gone: it must only
  // touch the world's service.
  w.service<engine::Analytics>().CheckDependenciesAsync(w, [&w](engine::DependencyStatus status) {
    if (status == engine::DependencyStatus::Available) w.service<engine::Analytics>().SetCollectionEnabled(true);
  });
  LoadManager::LoadScene(LoadingScene, Async);
}
