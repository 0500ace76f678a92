#pragma once
// What the customisation window knows about one weapon besides its model: the line that tells the
// player how to unlock it. Plain record; the list is scene data, one entry per weapon, in the order
// of the display's model children.
#include "engine/ref.h"
#include "engine/ui/graphics.h"

struct WeaponInfo {
  /// Shown under the locked-texts parent while this weapon is closed; optional.
  engine::Ref<engine::ui::Text> LockedText;
};
