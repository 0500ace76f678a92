#pragma once
// The template meta-game's loading scene "Load": a progress slider while the scene named in
// loadSceneName loads in the background. Not part of the match flow, which uses LoadManager.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"

class LoadSceneController : public engine::Component {
 public:
  /// The scene "Load" goes on to (class-wide).
  static inline std::string loadSceneName = "Level";

  // configured (scene data)
  engine::Ref<engine::ui::Slider> slider;
  /// The load's latest progress.
  float sliderValue = 0;

  /// loadSceneName := sceneName, then loads "Load" directly (class-wide).
  static void LoadScene(const std::string& sceneName);

  /// The running load, or null.
  const std::shared_ptr<engine::AsyncSceneLoad>& async() const { return async_; }

 protected:
  /// Time scale 1, slider 0, then after 0.7 s the background load of loadSceneName.
  void Start() override;
  /// The slider jumps up to the progress, or creeps up at 0.5 per second while it is ahead.
  void Update() override;

 private:
  engine::Sequence Begin();
  std::shared_ptr<engine::AsyncSceneLoad> async_;
};
