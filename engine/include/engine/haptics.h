#pragma once
// Vibration: the per-world haptics service (world.service<Haptics>()) and the small backend a
// platform implements to reach the device's vibrator. Without a platform backend the service
// records what the game asked for and vibrates nothing, so tests can assert the calls.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// What a platform implements. Calls on a device without a vibrator must be ignored.
class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  /// Whether the device can vibrate at all.
  virtual bool HasVibrator() const = 0;
  /// One pulse of this many milliseconds (values of 0 or less are ignored by the service).
  virtual void Vibrate(int64_t milliseconds) = 0;
  /// Alternating off/on durations in ms, starting with an off time; repeat is the index to loop
  /// back to, or -1 to play the pattern once.
  virtual void Vibrate(const std::vector<int64_t>& pattern, int repeat) = 0;
  /// Stops whatever vibrates now.
  virtual void Cancel() = 0;
};

/// One request as the recording backend saw it.
struct HapticsCall {
  enum class Kind { Pulse, Pattern, Cancel };
  Kind kind = Kind::Pulse;
  int64_t milliseconds = 0;      // Pulse
  std::vector<int64_t> pattern;  // Pattern
  int repeat = -1;               // Pattern
};

/// The default backend: vibrates nothing, keeps every call in order.
class RecordingHapticsBackend final : public HapticsBackend {
 public:
  /// What HasVibrator answers (a desktop or a headless run has none).
  bool hasVibrator = false;
  /// Every call, in call order.
  std::vector<HapticsCall> calls;

  /// Pulses requested, in order (ms).
  std::vector<int64_t> Pulses() const;

  bool HasVibrator() const override { return hasVibrator; }
  void Vibrate(int64_t milliseconds) override;
  void Vibrate(const std::vector<int64_t>& pattern, int repeat) override;
  void Cancel() override;
};

/// The world's vibrator. Main loop only.
class Haptics {
 public:
  /// Starts with a RecordingHapticsBackend.
  Haptics();

  /// Replaces the backend (null: a fresh recording one).
  void SetBackend(std::unique_ptr<HapticsBackend> backend);
  HapticsBackend& backend() { return *backend_; }
  /// The backend when it is the recording one, else nullptr.
  RecordingHapticsBackend* recording();

  bool HasVibrator() const { return backend_->HasVibrator(); }
  /// Ignored for 0 ms or less.
  void Vibrate(int64_t milliseconds);
  /// Ignored for an empty pattern; a repeat index outside the pattern plays it once (-1).
  void Vibrate(const std::vector<int64_t>& pattern, int repeat);
  void Cancel() { backend_->Cancel(); }

 private:
  std::unique_ptr<HapticsBackend> backend_;
};

}  // namespace engine
