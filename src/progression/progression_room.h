#pragma once
// The badge scene's way out.
#include "engine/component.h"

class ProgressionRoom : public engine::Component {
 public:
  /// Loads "EmptyRoom" through the scene loader (not asynchronously), then hands the screen back to
  /// the tournament service (nothing without a client).
  void BackToZobrix();
};
