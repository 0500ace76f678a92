/*
 * Turns time into numbered periods of a fixed length and derives seeds by chained mixing, with no
 * state kept between calls; a period number means something only together with the length it was
 * computed with.
 */
#include "service/rules.h"

#include <algorithm>
#include <cmath>

namespace service::rules {
namespace {

// SplitMix64's finaliser: every input bit moves about half the output bits.
uint64_t Mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// FNV-1a over the name's bytes.
uint64_t NameHash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

bool IsReservedNamespace(std::string_view nameSpace) { return nameSpace == kReservedNamespace; }

// Rounds to whole seconds and never goes below a minute: 0.5 hours gives 1800, while 0.001 hours
// rounds to 4 and becomes 60.
int64_t PeriodSeconds(double hours) { return std::max<int64_t>(60, std::llround(hours * 3600)); }

int64_t PeriodOf(int64_t unixSeconds, int64_t periodSeconds) {
  int64_t period = unixSeconds / periodSeconds;
  // With 60-second periods, -1 divides to 0 with remainder -1, so it lands in period -1, which
  // starts at -60.
  if (unixSeconds % periodSeconds < 0) --period;  // floors before 1970 too
  return period;
}

int64_t PeriodStart(int64_t period, int64_t periodSeconds) { return period * periodSeconds; }

uint64_t PeriodSeed(uint64_t secret, int64_t periodSeconds, int64_t period, uint64_t draw,
                    std::string_view tournament) {
  uint64_t h = Mix(secret);
  for (const uint64_t part :
       {static_cast<uint64_t>(periodSeconds), static_cast<uint64_t>(period), draw, NameHash(tournament)})
    h = Mix(h ^ part);
  return h;
}

}  // namespace service::rules
