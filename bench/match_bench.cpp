// Whole matches through the real scenes, played by the simulator's bots through the pointer.
//   BM_GameFrameWhileAiming   one "Game" frame while the player holds the aim (shot solution,
//                             display, rig, HUD); goal under 10 us
//   BM_GameFrameInBoostMachine  one "Game" frame while the boost machine that opens the match
//                             spins and settles its reels (reels, fill bar, the HUD under it)
//   BM_WholeMatchSteady       a headless match with the steady bot, lobby tap through the boost
//                             machine to the finish window and back to the lobby; goal under 25 ms
//   BM_ThousandMatches        1,000 matches in one process: objects alive and open files at the
//                             10th and the 1,000th (they must not grow)
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/log.h"
#include "sim/match.h"

namespace {

sim::SimOptions Steady() {
  sim::SimOptions o;
  o.level = 11;
  o.tournamentSeed = 7;
  return o;
}

void BM_GameFrameWhileAiming(benchmark::State& state) {
  engine::Log::SetEcho(false);
  sim::Simulator simulator(Steady());
  if (!simulator.BeginAim()) {
    state.SkipWithError("could not start aiming");
    return;
  }
  int held = 0;
  for (auto _ : state) {
    simulator.StepFrame();
    // The shot fires by itself after 12 s of aiming: lift, and aim the next one off the clock.
    if (++held == 600) {
      state.PauseTiming();
      held = 0;
      if (!simulator.BeginAim()) {
        state.SkipWithError("could not aim again");
        break;
      }
      state.ResumeTiming();
    }
  }
  engine::Log::SetEcho(true);
}
BENCHMARK(BM_GameFrameWhileAiming)->Unit(benchmark::kMicrosecond);

void BM_GameFrameInBoostMachine(benchmark::State& state) {
  engine::Log::SetEcho(false);
  sim::Simulator simulator(Steady());
  if (!simulator.EnterBoostMachine()) {
    state.SkipWithError("no boost machine in the match scene");
    return;
  }
  int64_t machines = 1;
  for (auto _ : state) {
    simulator.StepFrame();
    // The machine closes after some 400 frames: play that match out off the clock and open the next.
    if (!simulator.BoostMachineShown()) {
      state.PauseTiming();
      ++machines;
      if (!simulator.EnterBoostMachine()) {
        state.SkipWithError("could not open the next boost machine");
        break;
      }
      state.ResumeTiming();
    }
  }
  state.counters["machines"] = static_cast<double>(machines);
  engine::Log::SetEcho(true);
}
BENCHMARK(BM_GameFrameInBoostMachine)->Unit(benchmark::kMicrosecond);

void BM_WholeMatchSteady(benchmark::State& state) {
  engine::Log::SetEcho(false);
  sim::Simulator simulator(Steady());
  simulator.PlayMatch();  // boot, menu, tutorial and the first lobby are not part of a match
  uint64_t frames = 0;
  int64_t matches = 0;
  for (auto _ : state) {
    const sim::MatchReport r = simulator.PlayMatch();
    if (!r.finished) state.SkipWithError("match not finished");
    frames += r.frames;
    ++matches;
  }
  state.counters["frames/match"] = matches ? static_cast<double>(frames) / static_cast<double>(matches) : 0;
  engine::Log::SetEcho(true);
}
BENCHMARK(BM_WholeMatchSteady)->Unit(benchmark::kMillisecond);

double OpenFiles() {
  double n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

void BM_ThousandMatches(benchmark::State& state) {
  engine::Log::SetEcho(false);
  for (auto _ : state) {
    sim::Simulator simulator(Steady());
    for (int i = 1; i <= 1000; ++i) {
      if (!simulator.PlayMatch().finished) {
        state.SkipWithError("match not finished");
        break;
      }
      if (i == 10) {
        state.counters["objects@10"] = static_cast<double>(simulator.world().objectCount());
        state.counters["files@10"] = OpenFiles();
      }
    }
    state.counters["objects@1000"] = static_cast<double>(simulator.world().objectCount());
    state.counters["files@1000"] = OpenFiles();
  }
  engine::Log::SetEcho(true);
}
BENCHMARK(BM_ThousandMatches)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
