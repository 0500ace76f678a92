#pragma once
// The match's weapons, sights and projectiles as templates: procedural rifles and red dots from
// content/art dressed with the game's weapon, sight and projectile components, a procedural
// animator on every rifle (bools "Aim" and "End", trigger "Shoot") carrying the sight with it, the
// rifle lowered out of view while a shot flies, while its hit shows and after the match, muzzle
// flash, trail, hit sparks and the bullet-hole decal. Every weapon and sight object is on the weapon layer (8) from
// the moment it is built, so no frame ever shows one through the world camera.
#include <string>
#include <vector>

#include "engine/template.h"

namespace content {

/// One choosable rifle: its art style, display name and its projectile's wind resistance
/// (0 takes the wind in full, 100 cancels it).
struct RifleDef {
  int style = 0;
  std::string name;
  float windResistance = 0;
};

/// The rifles offered (six), in the order of the saved "Weapon" index; new ones are appended.
const std::vector<RifleDef>& MatchRifles();

/// Weapon templates, one per MatchRifles entry, each firing its own projectile template.
std::vector<engine::TemplateRef> WeaponTemplates();
/// Sight templates, one per red-dot style (three), in the order of the saved "RedDot" index.
std::vector<engine::TemplateRef> SightTemplates();
/// The projectile template: trail, hit sparks, hole decal, fly sound.
engine::TemplateRef BulletTemplate(float windResistance);
/// The bullet-hole decal a struck target places (shared by every projectile).
engine::TemplateRef HoleDecalTemplate();

}  // namespace content
