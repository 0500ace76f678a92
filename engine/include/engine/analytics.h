#pragma once
// Analytics, kept on the machine: the per-world analytics service (world.service<Analytics>()).
// The boot starts its dependency check; the check's continuation runs on the main loop a frame or
// more later and normally switches collection on. Collected events are kept in memory and written
// to the engine log at Info level; nothing is sent anywhere.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ref.h"

namespace engine {

class GameObject;
class World;

/// Outcome of a dependency check.
enum class DependencyStatus { Available, Unavailable };

struct AnalyticsEvent {
  std::string name;
  std::vector<std::pair<std::string, std::string>> parameters;
  double realtime = 0;  // the world's real clock when it was logged, s
};

class Analytics {
 public:
  /// Frames a check takes before its continuation runs (values below 1 count as 1).
  int checkFrames = 2;
  /// What a check reports. The local log needs nothing, so it is Available unless a test says otherwise.
  DependencyStatus checkResult = DependencyStatus::Available;

  // dependency check
  /// Starts a check; onComplete runs in the per-frame step of a later frame (never inside this
  /// call). A request while a check is pending joins it: its continuation runs with the others,
  /// in request order. Needs a running world to drive it (a hidden "AnalyticsDriver" object that
  /// survives scene loads is made on first use).
  void CheckDependenciesAsync(World& world, std::function<void(DependencyStatus)> onComplete);
  bool checkPending() const { return !waiting_.empty(); }
  /// Checks started (joined requests not counted).
  int checksStarted() const { return checksStarted_; }

  // collection
  /// Off at start. A change is written to the log at Info.
  void SetCollectionEnabled(bool enabled);
  bool collectionEnabled() const { return enabled_; }
  /// Keeps the event and writes "analytics: <name> k=v ..." at Info; ignored while collection is off.
  void LogEvent(World& world, std::string name, std::vector<std::pair<std::string, std::string>> parameters = {});
  /// Events kept, oldest first.
  const std::vector<AnalyticsEvent>& events() const { return events_; }

  /// One step of the pending check; called by the driver each frame.
  void Advance(World& world);

 private:
  std::vector<std::function<void(DependencyStatus)>> waiting_;
  uint64_t checkStartFrame_ = 0;
  int checksStarted_ = 0;
  bool enabled_ = false;
  std::vector<AnalyticsEvent> events_;
  Ref<GameObject> driver_;
};

}  // namespace engine
