/*
 * Filters vibration requests before they reach a replaceable backend; the default one only records
 * each call, in order, for later inspection.
 */
#include "engine/haptics.h"

namespace engine {

std::vector<int64_t> RecordingHapticsBackend::Pulses() const {
  std::vector<int64_t> out;
  for (const HapticsCall& call : calls)
    if (call.kind == HapticsCall::Kind::Pulse) out.push_back(call.milliseconds);
  return out;
}

void RecordingHapticsBackend::Vibrate(int64_t milliseconds) {
  calls.push_back({HapticsCall::Kind::Pulse, milliseconds, {}, -1});
}

void RecordingHapticsBackend::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  calls.push_back({HapticsCall::Kind::Pattern, 0, pattern, repeat});
}

void RecordingHapticsBackend::Cancel() { calls.push_back({HapticsCall::Kind::Cancel, 0, {}, -1}); }

Haptics::Haptics() : backend_(std::make_unique<RecordingHapticsBackend>()) {}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
  // A null argument brings back a fresh recorder, so backend_ is not left null and Vibrate needs
  // no check.
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingHapticsBackend>();
}

// Gives null once another kind of backend is installed.
RecordingHapticsBackend* Haptics::recording() { return dynamic_cast<RecordingHapticsBackend*>(backend_.get()); }

void Haptics::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  backend_->Vibrate(milliseconds);
}

void Haptics::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  if (pattern.empty()) return;
  // Platforms fault on a repeat index past the end; treat it as "play once".
  if (repeat < -1 || repeat >= static_cast<int>(pattern.size())) repeat = -1;
  // For 3 entries, repeats from -1 to 2 pass unchanged, while 3 or -2 arrive as -1.
  backend_->Vibrate(pattern, repeat);
}

}  // namespace engine
