#pragma once
// The rules a tournament service keeps, whoever runs it (the local service inside the game and the
// online server alike): how time is cut into rotation periods, which seed a tournament plays in a
// period, what a best score is counted on, and the namespace a game may not read or write. Pure
// functions of their arguments, so two services that follow them give the same answers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace service::rules {

/// The namespace of a service's own records (its seed secret, its draws, its store id).
inline constexpr char kReservedNamespace[] = "TournamentService";
/// Progression reads and writes of the reserved namespace are refused: no game chooses its own
/// tournament.
bool IsReservedNamespace(std::string_view nameSpace);

/// A rotation period's length for a length in hours: whole seconds, at least a minute.
int64_t PeriodSeconds(double hours);
/// The period an instant (Unix seconds) falls in: period 0 begins at 1970-01-01 00:00 UTC, so the
/// daily periods turn at midnight UTC; earlier instants fall in negative periods.
int64_t PeriodOf(int64_t unixSeconds, int64_t periodSeconds);
/// When a period begins (Unix seconds).
int64_t PeriodStart(int64_t period, int64_t periodSeconds);

/// The seed a tournament plays in a period: a mix of the service's secret, the period's length and
/// number, the draw and the tournament's name. The same arguments always give the same seed, so a
/// period keeps its seeds however the clock moves; draw counts the times new seeds were asked for
/// within the period (0 at first).
uint64_t PeriodSeed(uint64_t secret, int64_t periodSeconds, int64_t period, uint64_t draw, std::string_view tournament);

/// A tournament's best on a seed: the highest score among the results (anything with tournament,
/// seed and score) of that tournament played with that seed; none without one.
template <class Results>
std::optional<int32_t> BestOnSeed(const Results& results, std::string_view tournament, uint64_t seed) {
  std::optional<int32_t> best;
  for (const auto& r : results)
    if (r.tournament == tournament && r.seed == seed && (!best || r.score > *best)) best = r.score;
  return best;
}

}  // namespace service::rules
