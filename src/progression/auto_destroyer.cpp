#include "progression/auto_destroyer.h"

#include "engine/game_object.h"
#include "engine/world.h"

void AutoDestroyer::Start() { timer_ = DestroyingTime; }

void AutoDestroyer::Update() {
  if (timer_ > 0) {
    timer_ -= world().time().deltaTime;
    return;
  }
  // The destroy is applied at the end of the frame; asking again on a later frame cannot happen.
  world().Destroy(&gameObject());
}
