// Replays: checking a recorded match by playing it again, and what recording costs a frame.
//   BM_VerifyFiveShotReplay   a five-shot match's replay played headless in a world of its own,
//                             from the boot scene through the lobby's entry to the reported score;
//                             goal under 25 ms (a simulated match's budget)
//   BM_RecordFrame            the recorder's work for one frame of a running match: the frame kept,
//                             and every 30th frame the match-state check; goal under 1 us
//   BM_EncodeReplay           the finished match's replay written into its file's bytes
#include <benchmark/benchmark.h>

#include <optional>

#include "engine/log.h"
#include "engine/replay.h"
#include "scenes/shell_scenes.h"
#include "sim/match.h"
#include "tournament_local/local_service.h"
#include "tournament_local/replay_player.h"

namespace {

sim::SimOptions Steady() {
  sim::SimOptions o;
  o.level = 11;
  o.tournamentSeed = 7;
  return o;
}

std::optional<engine::Replay> RecordOne() {
  engine::Log::SetEcho(false);
  sim::Simulator simulator(Steady());
  std::optional<engine::Replay> replay;
  simulator.service().recorder().onReplay = [&](const engine::Replay& r, const tournament_local::MatchResult&) {
    replay = r;
  };
  if (!simulator.PlayMatch().finished) return std::nullopt;
  return replay;
}

void BM_VerifyFiveShotReplay(benchmark::State& state) {
  const std::optional<engine::Replay> replay = RecordOne();
  if (!replay) {
    state.SkipWithError("no match to replay");
    return;
  }
  for (auto _ : state) {
    const tournament_local::ReplayVerdict v =
        tournament_local::VerifyReplay(*replay, sim::RegisterSimScenes, content::kBootScene);
    if (!v.verified) {
      state.SkipWithError("the replay did not verify");
      return;
    }
  }
  state.counters["frames"] = static_cast<double>(replay->frames.size());
  state.counters["bytes"] = static_cast<double>(engine::EncodeReplay(*replay).size());
}
BENCHMARK(BM_VerifyFiveShotReplay)->Unit(benchmark::kMillisecond);

void BM_RecordFrame(benchmark::State& state) {
  engine::Log::SetEcho(false);
  sim::Simulator simulator(Steady());
  // Into a match, its recording running, with the rig and HUD the check reads.
  if (!simulator.BeginAim() || !simulator.service().recorder().recording()) {
    state.SkipWithError("no match under way");
    return;
  }
  tournament_local::MatchRecorder& recorder = simulator.service().recorder();
  engine::PointerFrame pointer;
  pointer.held = true;
  uint64_t n = 0;
  for (auto _ : state) {
    pointer.position.x = static_cast<float>(n++ & 255);
    recorder.Frame(1.0 / 60.0, pointer);
  }
}
// A fixed count: every frame is kept, as in a match, so the recording must stay a match's size or so.
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kNanosecond)->Iterations(200000);

void BM_EncodeReplay(benchmark::State& state) {
  const std::optional<engine::Replay> replay = RecordOne();
  if (!replay) {
    state.SkipWithError("no match to replay");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::EncodeReplay(*replay));
}
BENCHMARK(BM_EncodeReplay)->Unit(benchmark::kMicrosecond);

}  // namespace
