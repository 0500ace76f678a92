/*
 * Turns a match being played into a replay and hands it on when the result comes. A recording
 * passes through three stages: the match entry leaves a pending header, the building of the match
 * scene adds the world's start state to it, and then the world's frame observer appends one frame
 * at a time. The result closes the recording with the score and a last state check, and passes it
 * to a callback, which can write it to disk.
 */
#include "tournament_local/match_recorder.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "app/save_manager.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "match/match_state_check.h"
#include "tournament_local/local_service.h"

namespace tournament_local {
namespace {

// Focus changes reach every component; this one hands them to the recorder.
class FocusWatch final : public engine::Component {
 public:
  MatchRecorder* recorder = nullptr;

 protected:
  void OnApplicationFocus(bool focused) override {
    if (recorder) recorder->Focus(focused);
  }
};

}  // namespace

std::string GameBuildName() {
#if defined(__VERSION__)
  return std::string("targetshot 1 (") + __VERSION__ + ")";
#else
  return "targetshot 1";
#endif
}

bool SavedValueChangesPlay(std::string_view key) { return SaveManager::ChangesPlay(key); }

MatchRecorder::MatchRecorder(engine::World& world, engine::GameObject& object) : world_(world) {
  FocusWatch* watch = object.AddComponent<FocusWatch>();
  // A raw pointer back: the destructor clears it, since the watch can outlive the recorder.
  watch->recorder = this;
  focusWatch_ = watch;
  buildingListener_ = world_.sceneBuilding.Subscribe([this](const std::string& scene) { SceneBuilding(scene); });
  SetEnabled(true);
}

MatchRecorder::~MatchRecorder() {
  // The watch lives as long as the world does; without it there is no world to let go of.
  auto* watch = static_cast<FocusWatch*>(focusWatch_.get());
  if (!watch) return;
  watch->recorder = nullptr;
  SetEnabled(false);
  world_.sceneBuilding.Unsubscribe(buildingListener_);
}

// Enabling an enabled recorder keeps the recording under way; turning it on from off starts idle.
// Disabling clears the world's observer slot just when this recorder was enabled, so an observer
// that someone else has set since is left alone.
void MatchRecorder::SetEnabled(bool enabled) {
  if (enabled && !enabled_) active_ = false;
  if (enabled)
    world_.frameObserver = [this](double dt, const engine::PointerFrame& pointer) { Frame(dt, pointer); };
  else if (enabled_)
    world_.frameObserver = nullptr;
  enabled_ = enabled;
  if (!enabled) {
    active_ = false;
    entered_.reset();
  }
}

void MatchRecorder::MatchEntered(const TournamentDef& tournament, const tournament::MatchInfo& info) {
  if (!enabled_) return;
  engine::ReplayHeader h;
  h.gameBuild = GameBuildName();
  h.tournamentName = tournament.name;
  h.tournamentSeed = tournament.seed;
  h.gameParameters = info.gameParameters;
  h.cashFlag = info.cashFlag;
  h.engineSeed = engineSeed;
  h.checkInterval = checkInterval > 0 ? checkInterval : 30;
  entered_ = std::move(h);
  // A match left without a result is not a replay.
  active_ = false;
}

void MatchRecorder::SceneBuilding(const std::string& scene) {
  if (!enabled_) return;
  active_ = false;
  if (!entered_ || scene != kMatchScene) return;
  // The pending header is used up here, so a match scene built again without a new entry records
  // nothing.
  replay_.header = std::move(*entered_);
  entered_.reset();
  engine::ReplayHeader& h = replay_.header;
  h.clocks = world_.time();
  h.engineRandom = world_.random().state();
  h.screenWidth = world_.screen().width;
  h.screenHeight = world_.screen().height;
  h.screenDpi = world_.screen().dpi;
  h.saved.clear();
  const engine::KeyValueStore& store = world_.store();
  for (const std::string& key : store.Keys()) {
    if (!SavedValueChangesPlay(key)) continue;
    // A string value answers each fallback with itself.
    const int32_t low = store.GetInt(key, INT32_MIN);
    // A key with no number answers both fallbacks and is skipped. A stored INT32_MIN looks the
    // same at the first test but answers INT32_MIN to the second as well, so it is kept.
    if (low == INT32_MIN && store.GetInt(key, INT32_MAX) == INT32_MAX) continue;
    h.saved.emplace_back(key, low);
  }
  replay_.frames.clear();
  replay_.frames.reserve(60 * 90);
  focusBefore_.clear();
  active_ = true;
}

void MatchRecorder::Frame(double realDeltaSeconds, const engine::PointerFrame& pointer) {
  if (!active_) {
    focusBefore_.clear();
    return;
  }
  if (replay_.frames.size() >= engine::kReplayMostFrames) {
    // A match held open for hours (the pause window stops its clock): longer than any replay read.
    engine::Log::Warning("Replay: the match ran past " + std::to_string(engine::kReplayMostFrames) +
                         " frames, the most a replay keeps; this match's replay is not kept");
    active_ = false;
    replay_ = {};
    return;
  }
  engine::ReplayFrame& f = replay_.frames.emplace_back();
  // The world takes at most its longest step of a frame: a longer stall plays the same kept shorter.
  f.realDeltaSeconds = std::min(realDeltaSeconds, engine::kReplayLongestFrameSeconds);
  f.pointer = pointer;
  // The new frame's focus list is empty, so the swap also empties focusBefore_ for the next frame.
  if (!focusBefore_.empty()) f.focus.swap(focusBefore_);
  // Frame 0 is checked, then one in checkInterval: with 30, frames 0, 30 and 60. MatchEntered made
  // sure that the divisor is above zero.
  if ((replay_.frames.size() - 1) % replay_.header.checkInterval == 0) {
    f.check = MatchStateCheck(world_);
    f.shots = static_cast<uint8_t>(MatchShotsBooked());
  }
}

void MatchRecorder::Focus(bool focused) {
  if (active_) focusBefore_.push_back(focused);
}

// Clearing active_ first means that a second result for the same match is ignored. The final check
// reads the world as it stands now, and the callback borrows the replay from last_, where it stays
// afterwards.
void MatchRecorder::ResultTaken(const MatchResult& result) {
  if (!active_) return;
  active_ = false;
  replay_.header.score = result.score;
  replay_.header.finalCheck = MatchStateCheck(world_);
  last_ = std::move(replay_);
  replay_ = {};
  if (onReplay) onReplay(*last_, result);
}

void WriteReplaysTo(MatchRecorder& recorder, const std::string& path) {
  recorder.onReplay = [path, count = 0](const engine::Replay& replay, const MatchResult&) mutable {
    ++count;
    std::filesystem::path file = path;
    std::error_code ec;
    if (path.ends_with('/') || std::filesystem::is_directory(file, ec)) {
      // Made inside a folder that exists, as the path was checked at start; never a chain of them.
      std::filesystem::create_directory(file, ec);
      // With seed 77, the second match since this callback was set goes to "77-2.tsreplay"; the
      // count goes up even when a write fails.
      file /= std::to_string(replay.header.tournamentSeed) + "-" + std::to_string(count) + ".tsreplay";
    }
    std::string error;
    if (engine::WriteReplayFile(file, engine::EncodeReplay(replay), &error))
      engine::Log::Info("Replay of the match (score " + std::to_string(replay.header.score) + "): " + file.string());
    else
      engine::Log::Error("The match's replay could not be kept: " + error);
  };
}

// Call this as the match scene is being built, the moment at which the recorder read these values.
// Saved keys that the header does not list keep their present values.
void RestoreMatchStart(engine::World& world, const engine::ReplayHeader& header) {
  world.SetClocks(header.clocks);
  world.random().Restore(header.engineRandom);
  world.screen().width = header.screenWidth;
  world.screen().height = header.screenHeight;
  world.screen().dpi = header.screenDpi;
  for (const auto& [key, value] : header.saved) world.store().SetInt(key, value);
}

}  // namespace tournament_local
