// What our build-independent maths costs next to the C library's: a block of 1024 calls per
// iteration over the angles and ratios a match feeds them, and the rotation helpers built on them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/det_math.h"
#include "engine/math.h"

namespace {

// Evenly spaced with both ends included, because the divisor is size - 1: Inputs(-1, 1) starts at
// -1, steps by 2/1023 and ends on exactly 1.
std::vector<float> Inputs(float lo, float hi) {
  std::vector<float> v(1024);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(v.size() - 1);
  return v;
}

// Taking f as a template parameter lets the compiler inline the lambda, so the loop times the
// maths and not an indirect call.
template <typename F>
void Run(benchmark::State& state, const std::vector<float>& in, F f) {
  for (auto _ : state)
    for (float x : in) benchmark::DoNotOptimize(f(x));
  // Counts single calls, 1024 per iteration, so the items rate reads as calls per second while the
  // reported time is for a whole block.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// Just under two full turns each way, in radians, so Sin and Tan must also reduce angles beyond
// one turn.
const std::vector<float> kAngles = Inputs(-12.5f, 12.5f);
// Must stay within -1 to 1, since acos gives NaN outside it.
const std::vector<float> kUnit = Inputs(-1, 1);
const std::vector<float> kExponents = Inputs(-20, 20);

void BM_SinLibrary(benchmark::State& s) {
  Run(s, kAngles, [](float x) { return std::sin(x); });
}
void BM_SinOurs(benchmark::State& s) {
  Run(s, kAngles, [](float x) { return engine::dmath::Sin(x); });
}
void BM_TanLibrary(benchmark::State& s) {
  Run(s, kAngles, [](float x) { return std::tan(x); });
}
void BM_TanOurs(benchmark::State& s) {
  Run(s, kAngles, [](float x) { return engine::dmath::Tan(x); });
}
void BM_Atan2Library(benchmark::State& s) {
  // The second argument runs from 1.5 down to -0.5, turning negative once x passes 0.5, so more
  // than one quadrant is covered.
  Run(s, kUnit, [](float x) { return std::atan2(x, 0.5f - x); });
}
void BM_Atan2Ours(benchmark::State& s) {
  Run(s, kUnit, [](float x) { return engine::dmath::Atan2(x, 0.5f - x); });
}
void BM_AcosDoubleLibrary(benchmark::State& s) {
  // The cast selects the double overload; a plain float would time the float one.
  Run(s, kUnit, [](float x) { return std::acos(static_cast<double>(x)); });
}
void BM_AcosDoubleOurs(benchmark::State& s) {
  Run(s, kUnit, [](float x) { return engine::dmath::Acos(static_cast<double>(x)); });
}
void BM_ExpLibrary(benchmark::State& s) {
  Run(s, kExponents, [](float x) { return std::exp(x); });
}
void BM_ExpOurs(benchmark::State& s) {
  Run(s, kExponents, [](float x) { return engine::dmath::Exp(x); });
}
BENCHMARK(BM_SinLibrary);
BENCHMARK(BM_SinOurs);
BENCHMARK(BM_TanLibrary);
BENCHMARK(BM_TanOurs);
BENCHMARK(BM_Atan2Library);
BENCHMARK(BM_Atan2Ours);
BENCHMARK(BM_AcosDoubleLibrary);
BENCHMARK(BM_AcosDoubleOurs);
BENCHMARK(BM_ExpLibrary);
BENCHMARK(BM_ExpOurs);

// The rotation round trip every transform with Euler angles makes.
void BM_EulerRoundTrip(benchmark::State& s) {
  Run(s, kAngles, [](float x) { return engine::math::ToEuler(engine::math::FromEuler({x * 7, x * 13, x * 3})); });
}
BENCHMARK(BM_EulerRoundTrip);

}  // namespace
