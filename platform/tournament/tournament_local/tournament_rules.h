#pragma once
// The rules a tournament service keeps, as the local service uses them: the shared ones (periods,
// a period's seeds, the best on a seed, the reserved namespace) come from the service library the
// online server keeps them with; which kept replay belongs to which result is the local store's own.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/replay.h"
#include "service/rules.h"
#include "tournament_local/service_store.h"

namespace tournament_local::rules {

using service::rules::kReservedNamespace;
using service::rules::IsReservedNamespace;
using service::rules::PeriodSeconds;
using service::rules::PeriodOf;
using service::rules::PeriodStart;
using service::rules::PeriodSeed;

/// A tournament's best on a seed among the local store's results (service::rules::BestOnSeed).
inline std::optional<int32_t> BestOnSeed(std::span<const MatchResult> results, std::string_view tournament,
                                         uint64_t seed) {
  return service::rules::BestOnSeed(results, tournament, seed);
}

/// The replay is the one of that result: the same tournament, seed and score.
bool ReplayBelongsTo(const engine::ReplayHeader& header, const MatchResult& result);

}  // namespace tournament_local::rules
