#pragma once
// The match state a replay is checked against: reads the referee, the shooter and the targets,
// never draws from any generator, so taking it does not change the match.
#include <cstdint>

namespace engine {
class World;
}

/// A check value over the referee's score and per-shot points, the shooter's view (camera pose and
/// field of view) and every live target's world pose, in creation order. 0 mixed in for what is absent.
uint32_t MatchStateCheck(const engine::World& world);
/// Shots fired so far in the running match (0 outside one).
int MatchShotsBooked();
