#pragma once
// The scene loader: every scene change of the match flow goes through LoadManager::LoadScene.
// With a live loader a request runs as a timed sequence (synchronous: 1 s on the game clock, then
// the load; asynchronous: load in the background, hold at 0.9, activate 1 s after reaching it);
// a request while a sequence of the same kind runs is dropped. Without one it loads at once.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/world.h"

class LoadManager : public engine::Component {
 public:
  /// The live loader: the first created while none lives. Each scene that has one registers it anew.
  static inline engine::Ref<LoadManager> Instance;
  /// The only scene after whose load the asynchronous load handle is kept.
  static constexpr const char* kStartScreen = "StartScreen";

  /// Requests a change to the scene (class-wide). Allowed at any time; the change itself happens
  /// at the end of a frame.
  static void LoadScene(const std::string& loadingSceneName, bool async);
  /// The last step of a sequence: clears its handle, then loads synchronously (async false) or
  /// lets the held asynchronous load activate (async true).
  void Load(const std::string& loadingSceneName, bool async);

  /// The running asynchronous load, or null.
  const std::shared_ptr<engine::AsyncSceneLoad>& AsyncLoad() const { return _asyncLoad; }
  bool syncSequenceRunning() const { return static_cast<bool>(_loader); }
  bool asyncSequenceRunning() const { return static_cast<bool>(_asyncLoader); }

 protected:
  /// Registers (first created wins) and listens for finished scene loads.
  void Awake() override;
  void OnDestroy() override;

 private:
  void Request(const std::string& name, bool async);
  engine::Sequence SyncSequence(std::string name);
  engine::Sequence AsyncSequence(std::string name);
  void OnSceneLoaded(const std::string& scene);

  std::shared_ptr<engine::AsyncSceneLoad> _asyncLoad;
  engine::SequenceHandle _asyncLoader;
  engine::SequenceHandle _loader;
  engine::ListenerId sceneLoaded_ = 0;  // 0 while not listening
};
