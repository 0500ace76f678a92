#pragma once
// The match's target rigs (GameLevel::TargetPrefs): classic five-ring faces worth 12, 10, 9, 8
// and 7 from the centre out, on a still stand, on a carriage sliding side to side, on a post that
// rises and sinks, and dropped from above by a spawning rig. Every rig's root stands on the
// ground at its origin (the level places it at its distance) and carries ShootingTargetSetting.
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/template.h"

namespace content {

/// Face radius of every match target, world units.
inline constexpr float kTargetRadius = 1.1f;
/// Ring values from the centre out.
inline constexpr int kRingValues[] = {12, 10, 9, 8, 7};

/// One rig template with its display name.
struct RigDef {
  std::string name;
  engine::TemplateRef rig;
};

/// Still, sliding, rising and spawning, in that order.
std::vector<RigDef> MatchRigs();
/// The rig templates alone, in MatchRigs order.
std::vector<engine::TemplateRef> MatchRigTemplates();

/// A ring target at parent's origin facing -z (the shooter): ShootingTarget with the classic
/// rings, a thin box collider over the face, hit effect and its face child built.
engine::GameObject* AddRingTarget(engine::GameObject& parent, float radius = kTargetRadius);

}  // namespace content
