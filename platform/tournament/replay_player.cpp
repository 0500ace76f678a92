/*
 * Plays a recorded match again in a live world and judges whether it comes out the same. The
 * player sets up a local service with the recorded tournament, enters it, and restores the
 * recorded start state as the match scene is built. Recorded frames are then fed in one by one
 * while the frame observer compares state checks. EnterMatch must succeed before frames can play,
 * because done() holds until the match is built. The verdict joins the first departure with the
 * score and the final state.
 */
#include "tournament_local/replay_player.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/log.h"
#include "engine/world.h"
#include "match/match_state_check.h"
#include "tournament/zobrix_controller.h"
#include "tournament_local/local_service.h"
#include "tournament_local/match_recorder.h"

namespace tournament_local {
namespace {

constexpr double kEntryFrame = 1.0 / 60.0;
// 3600 steps of 1/60 s: a minute of stepped time to reach the match before entry is given up.
constexpr int kEntryFrames = 60 * 60;

// The one tournament the replay was played in, as the lobby would enter it.
TournamentDef TournamentOf(const engine::ReplayHeader& h) {
  TournamentDef t;
  t.name = h.tournamentName;
  t.seed = h.tournamentSeed;
  t.cash = h.cashFlag.value_or(false);
  if (const auto level = h.gameParameters.find("level"); level != h.gameParameters.end()) {
    const std::string& text = level->second;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12" sets the level, while "12x" leaves the default.
    if (ec == std::errc() && ptr == text.data() + text.size()) t.level = value;
  }
  return t;
}

}  // namespace

std::string ReplayVerdict::Describe() const {
  if (verified) return "verified";
  std::string out = "departs";
  if (departedFrame)
    out += " at frame " + std::to_string(*departedFrame) + " (shot " + std::to_string(departedShot) + ")";
  if (!replayedScore) out += "; the replayed match reported no score";
  return out;
}

ReplayPlayer::ReplayPlayer(engine::World& world, engine::Replay replay, const std::string& bootScene)
    : world_(world), replay_(std::move(replay)) {
  const engine::ReplayHeader& h = replay_.header;
  const TournamentDef tournament = TournamentOf(h);
  if (tournament.cash != h.cashFlag.value_or(false) || h.gameParameters.size() != 1 ||
      !h.gameParameters.contains("level") || (h.cashFlag && !*h.cashFlag))
    engine::Log::Warning("Replay: its match information is not one the local service sends; it may not play the same");
  service_ = std::make_unique<LocalTournamentService>(world_, ServiceOptions{}, std::vector{tournament});
  // This must come before the player sets frameObserver below: disabling the recorder clears that
  // slot, and would wipe out the state checks.
  service_->recorder().SetEnabled(false);
  tournament::TournamentClient::SetCurrent(service_.get());
  service_->resultTaken.Subscribe([this](const MatchResult& result) {
    if (!inRecorded_ || replayedScore_) return;
    replayedScore_ = result.score;
    // next_ moves on after the step, so here it still names the frame being played.
    scoreFrame_ = next_;
    finalMatches_ = MatchStateCheck(world_) == replay_.header.finalCheck;
  });
  buildingListener_ = world_.sceneBuilding.Subscribe([this](const std::string& scene) {
    if (scene != kMatchScene || matchBuilt_) return;
    // The recorder read its start state on this same event, so both runs begin from the same
    // point.
    RestoreMatchStart(world_, replay_.header);
    matchBuilt_ = true;
  });
  world_.frameObserver = [this](double, const engine::PointerFrame&) {
    if (!inRecorded_) return;
    const engine::ReplayFrame& f = replay_.frames[next_];
    if (f.check && MatchStateCheck(world_) != *f.check) Depart(next_);
  };
  AttachPointer();
  // Loaded last, so that the subscriptions, the observer and the pointer are in place for the
  // first scene.
  world_.LoadSceneNow(bootScene);
}

ReplayPlayer::~ReplayPlayer() {
  world_.frameObserver = nullptr;
  world_.sceneBuilding.Unsubscribe(buildingListener_);
  if (world_.input().device() == &pointer_) world_.input().SetDevice(nullptr);
  service_.reset();
}

void ReplayPlayer::AttachPointer() { world_.input().SetDevice(&pointer_); }

bool ReplayPlayer::EnterMatch(const Stepper& step) {
  service_->Launch(std::make_shared<ZobrixController>());
  service_->EnterTournament(0);
  pointer_.Set({});
  for (int i = 0; i < kEntryFrames && !matchBuilt_ && !world_.quitRequested(); ++i) step(kEntryFrame);
  return matchBuilt_;
}

bool ReplayPlayer::done() const { return !matchBuilt_ || next_ >= replay_.frames.size() || replayedScore_.has_value(); }

double ReplayPlayer::NextFrameSeconds() const {
  if (done()) return 0;
  const double t = replay_.frames[next_].realDeltaSeconds;
  const double longest = world_.time().maximumDeltaTime;
  // A frame of 0.5 s in a world whose longest step is 0.1 s gives 0.1; a zero, negative or
  // non-finite time gives 0.
  if (!std::isfinite(t) || !std::isfinite(longest) || t <= 0 || longest <= 0) return 0;
  return std::min(t, longest);
}

bool ReplayPlayer::PlayFrame(const Stepper& step) {
  if (done()) return false;
  const engine::ReplayFrame& f = replay_.frames[next_];
  // Focus changes were recorded ahead of the frame they belong to, so they are applied before the
  // pointer and the step.
  for (bool focused : f.focus) world_.SetApplicationFocus(focused);
  pointer_.Set(f.pointer);
  inRecorded_ = true;
  step(f.realDeltaSeconds);
  inRecorded_ = false;
  ++next_;
  return true;
}

void ReplayPlayer::PlayAll(const Stepper& step) {
  while (PlayFrame(step)) {
  }
}

void ReplayPlayer::Depart(uint64_t frame) {
  if (departed_) return;
  departed_ = frame;
  departedShot_ = ShotAt(frame);
}

int ReplayPlayer::ShotAt(uint64_t frame) const {
  // The match still agreed with the record at the check before this frame: the shot that went
  // differently is the one after those fired by then.
  int shots = 0;
  // The search starts at frame - 1. With checks at 0, 30 and 60 and a departure at 60, frame 30
  // decides: 2 shots booked there give shot 3. No earlier check gives shot 1, and 5 is the
  // ceiling.
  for (uint64_t i = std::min<uint64_t>(frame, replay_.frames.size()); i-- > 0;)
    if (replay_.frames[i].check) {
      shots = replay_.frames[i].shots;
      break;
    }
  return std::min(shots + 1, 5);
}

ReplayVerdict ReplayPlayer::Verdict() const {
  ReplayVerdict v;
  v.recordedScore = replay_.header.score;
  v.replayedScore = replayedScore_;
  v.departedFrame = departed_;
  v.departedShot = departedShot_;
  const uint64_t last = replay_.frames.empty() ? 0 : replay_.frames.size() - 1;
  if (!v.departedFrame && done()) {
    // The checks held, but the end did not: the score came on another frame, or another score or
    // state came with it.
    const bool sameEnd = replayedScore_ && scoreFrame_ == last && *replayedScore_ == v.recordedScore && finalMatches_;
    if (!sameEnd) {
      // With no score to point at, the last recorded frame is named.
      v.departedFrame = replayedScore_ ? scoreFrame_ : last;
      v.departedShot = ShotAt(*v.departedFrame);
    }
  }
  v.verified = done() && matchBuilt_ && !v.departedFrame && replayedScore_.has_value();
  return v;
}

ReplayVerdict VerifyReplay(const engine::Replay& replay, const std::function<void(engine::World&)>& registerScenes,
                           const std::string& bootScene) {
  engine::World world;
  registerScenes(world);
  ReplayPlayer player(world, replay, bootScene);
  const ReplayPlayer::Stepper step = [&world](double dt) { world.Step(dt); };
  if (!player.EnterMatch(step)) {
    // The match was never reached: no recorded frame was played, so the departure is put at frame
    // 0, shot 1.
    ReplayVerdict v;
    v.recordedScore = replay.header.score;
    v.departedFrame = 0;
    v.departedShot = 1;
    return v;
  }
  player.PlayAll(step);
  return player.Verdict();
}

}  // namespace tournament_local
