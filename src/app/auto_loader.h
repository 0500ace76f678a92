#pragma once
// The boot loader: waits PreloadingTime, starts the analytics dependency check and requests
// LoadingScene through the scene loader, again every frame until the scene changes (the loader
// drops repeats while its sequence runs). With Async it shows the load's progress on LoadingBar.
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"

class AutoLoader : public engine::Component {
 public:
  // configured (scene data)
  /// Filled image showing the asynchronous load's progress (0 without a load). Optional.
  engine::Ref<engine::ui::Image> LoadingBar;
  std::string LoadingScene = "MainMenu";
  /// Seconds of game time before the first request.
  float PreloadingTime = 1;
  bool Async = false;
  /// Seconds left before the first request (set from PreloadingTime when first enabled).
  float Timer = 0;

 protected:
  /// Timer := PreloadingTime; quiets the engine log (warnings and errors still show); 60 frames
  /// per second; the screen never sleeps.
  void Start() override;
  void Update() override;

 private:
  void RequestLoad();
};
