/*
 * Forwards a component's requests to its owner and world, and turns changes of the enabled flag
 * into enable and disable calls on the world.
 */
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/world.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy() && !destroying_; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so isActiveAndEnabled picks it up once the owner becomes active;
  // until then no world call is due.
  if (destroying_ || !owner_->activeInHierarchy()) return;
  if (enabled)
    world().AwakeAndEnable(*this);
  else
    world().DisableComponent(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) { return world().StartSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceHandle handle) { world().StopSequence(*this, handle); }
void Component::StopAllSequences() { world().StopSequencesOf(*this); }

}  // namespace engine
