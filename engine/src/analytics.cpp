/*
 * Answers dependency checks after a delay counted in frames, and keeps events in memory and in the
 * log. CheckDependenciesAsync queues a callback and creates the driver object on first use; the
 * driver's Update calls Advance, which answers the whole queue once the check is due. LogEvent
 * depends on the collection switch alone, not on a finished check.
 */
#include "engine/analytics.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace detail {

/// Resumes the world's pending analytics check once per frame. Lives on "AnalyticsDriver".
class AnalyticsDriver final : public Component {
 protected:
  void Update() override { world().service<Analytics>().Advance(world()); }
};

}  // namespace detail

void Analytics::CheckDependenciesAsync(World& world, std::function<void(DependencyStatus)> onComplete) {
  if (!driver_) {
    GameObject* go = world.CreateObject("AnalyticsDriver");
    go->DontDestroyOnLoad();
    go->AddComponent<detail::AnalyticsDriver>();
    driver_ = go;
  }
  if (waiting_.empty()) {
    // Callers that join a pending check share its start frame and result.
    checkStartFrame_ = world.time().frameCount;
    ++checksStarted_;
  }
  // Calling an empty function would throw, so a do-nothing one takes its place.
  waiting_.push_back(onComplete ? std::move(onComplete) : [](DependencyStatus) {});
}

void Analytics::Advance(World& world) {
  if (waiting_.empty()) return;
  // At least one frame passes: with checkFrames 0, a check started on frame 10 is due on frame 11.
  const uint64_t due = checkStartFrame_ + static_cast<uint64_t>(std::max(1, checkFrames));
  if (world.time().frameCount < due) return;
  // Continuations may start a new check; that one must wait for frames of its own.
  const auto done = std::move(waiting_);
  waiting_.clear();
  const DependencyStatus status = checkResult;
  if (status != DependencyStatus::Available) Log::Warning("analytics: dependency check failed; collection stays off");
  for (const auto& callback : done) callback(status);
}

void Analytics::SetCollectionEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Log::Info(enabled ? "analytics: collection on (local log only)" : "analytics: collection off");
}

void Analytics::LogEvent(World& world, std::string name, std::vector<std::pair<std::string, std::string>> parameters) {
  if (!enabled_) return;
  std::string line = "analytics: " + name;
  for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
  Log::Info(line);
  events_.push_back({std::move(name), std::move(parameters), world.time().realtime});
}

}  // namespace engine
