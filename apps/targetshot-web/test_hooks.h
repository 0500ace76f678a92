#pragma once
// What the browser tests read and drive in the page: a few functions exported to JavaScript
// (ts_state, ts_object_rect, ts_button_rect, ts_store_int; see test_hooks.cpp), the page's frame
// timed in its parts, and with ?bot=steady the simulator's steady bot aiming the match's shots
// through the pointer. The tests still tap every button themselves with real browser events.
#include <string>

namespace engine {
class World;
}
namespace sdl {
class Platform;
}
namespace tournament_local {
class LocalTournamentService;
struct ReplayVerdict;
}  // namespace tournament_local

namespace web_hooks {

/// Once the world, the platform and the service exist; they must outlive Detach. bot: the page's
/// ?bot= value; "steady" lets the steady bot aim, anything else leaves the pointer to the player.
/// engineSeed seeds the bot's own choices (never the engine's stream).
void Attach(engine::World& world, sdl::Platform& platform, tournament_local::LocalTournamentService& service,
            const std::string& bot, unsigned long long engineSeed);
void Detach();

/// One page frame instead of platform.Frame(realDeltaSeconds): events, the bot's finger, the
/// world's step, render and present, each timed. True when the world stepped. Without Attach it
/// does nothing and returns false.
bool Frame(double realDeltaSeconds);

/// A replay watched from the lobby has been played to its end (or given up): its verdict, which
/// ts_state reports as "lastReplay" from then on, in the worlds that follow too.
void ReplayEnded(const tournament_local::ReplayVerdict& verdict);

}  // namespace web_hooks
