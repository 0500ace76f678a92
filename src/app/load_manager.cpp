#include "app/load_manager.h"

#include "engine/log.h"
#include "toolkit/component_singleton.h"

namespace {
constexpr double kSyncDelay = 1.0;        // s of game time before a synchronous load
constexpr double kPollInterval = 0.125;   // s between looks at an asynchronous load's progress
constexpr double kActivationDelay = 1.0;  // s after 0.9 before the asynchronous load may activate
constexpr float kHeldProgress = 0.9f;
}  // namespace

void LoadManager::Awake() {
  toolkit::RegisterFirstCreated(Instance, this);
  sceneLoaded_ = world().sceneLoaded.Subscribe([this](const std::string& scene) { OnSceneLoaded(scene); });
}

void LoadManager::OnDestroy() {
  if (sceneLoaded_ != 0) world().sceneLoaded.Unsubscribe(sceneLoaded_);
  sceneLoaded_ = 0;
}

void LoadManager::LoadScene(const std::string& loadingSceneName, bool async) {
  LoadManager* loader = Instance.get();
  if (!loader) {
    if (engine::World* world = engine::World::Current()) world->LoadScene(loadingSceneName);
    return;
  }
  loader->Request(loadingSceneName, async);
}

void LoadManager::Request(const std::string& name, bool async) {
  // Dropped, not queued: the first request's scene wins.
  if (async) {
    if (_asyncLoader) return;
    if (!world().HasScene(name)) {
      engine::Log::Error("LoadManager: no scene named '" + name + "' to load");
      return;
    }
    _asyncLoader = StartSequence(AsyncSequence(name));
  } else {
    if (!_loader) _loader = StartSequence(SyncSequence(name));
  }
}

engine::Sequence LoadManager::SyncSequence(std::string name) {
  co_await engine::WaitSeconds(kSyncDelay);
  Load(name, false);
}

engine::Sequence LoadManager::AsyncSequence(std::string name) {
  _asyncLoad = world().LoadSceneAsync(name);
  _asyncLoad->allowSceneActivation = false;
  // Request has checked the scene exists, so the engine keeps this load until it is activated or
  // a synchronous change supersedes it (then the steps below only free the loader).
  while (_asyncLoad && !_asyncLoad->isDone && _asyncLoad->progress < kHeldProgress)
    co_await engine::WaitSeconds(kPollInterval);
  co_await engine::WaitSeconds(kActivationDelay);
  Load(name, true);
}

void LoadManager::Load(const std::string& loadingSceneName, bool async) {
  if (async) {
    _asyncLoader = {};
    if (_asyncLoad) _asyncLoad->allowSceneActivation = true;
  } else {
    _loader = {};
    world().LoadScene(loadingSceneName);
  }
}

void LoadManager::OnSceneLoaded(const std::string& /*scene*/) {
  if (world().activeScene() != kStartScreen) _asyncLoad.reset();
}
