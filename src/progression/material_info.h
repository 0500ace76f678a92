#pragma once
// One material's look captured from a weapon model before it is turned into a silhouette, so the
// reveal can bring it back. Plain record.
#include "engine/math.h"

struct MaterialInfo {
  /// The material's colour.
  engine::Color MaterialColor = engine::Color::White();
  /// The material's "_Metallic" value, 0..1.
  float MaterialMetallic = 0;
  /// Kept for the record's shape; nothing reads or writes it.
  float MaterialSmoothness = 0;
};
