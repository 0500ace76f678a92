/*
 * Plays the part of a tournament service inside the program: it keeps the tournaments and their
 * seeds, runs one match at a time, stores results, replays and progression, and owns the lobby
 * object. A match goes from EnterTournament, which seeds the match's random numbers and queues the
 * receiver's call, to RecordResult, which stores the score and takes the screen back. Answers to
 * the game are not given inside its own call: Post queues them, and the pump's Update delivers
 * them in a later frame through DeliverDue. What the lobby shows follows the changed event, so
 * state has to be set before that event fires. The seeds and the start of their period live in the
 * store under a namespace the game is refused.
 */
#include "tournament_local/local_service.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <random>
#include <utility>

#include "engine/log.h"
#include "engine/wall_clock.h"
#include "engine/world.h"
#include "tournament_local/lobby_view.h"

namespace tournament_local {
namespace {

constexpr const char* kInjectedFailure = "service unavailable (injected failure)";
constexpr const char* kOwnRecords = "that namespace holds the service's own records";
// Shares the service's namespace with the SeedKey entries. It cannot meet one of them, since those
// begin with "Seed " and this begins with "Seeds".
constexpr const char* kPeriodKey = "Seeds period start";

std::string SeedKey(const std::string& tournament) { return "Seed " + tournament; }

// A whole decimal number that is all of the text; none otherwise.
template <class T>
std::optional<T> ParseWhole(const std::optional<std::string>& text) {
  // Text that is absent or empty counts as unreadable. from_chars also stops at the first
  // character that does not fit, so "12x" leaves ptr before the end and gives none, and a number
  // too large for T gives none through ec.
  if (!text || text->empty()) return std::nullopt;
  T value = 0;
  const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || ptr != text->data() + text->size()) return std::nullopt;
  return value;
}

// "2026-12-24 00:00 UTC"
std::string UtcTime(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // With a four-digit year the text is 20 characters and its terminator, well within the buffer.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
  return text;
}

// Joins two draws of the device into the upper and lower 32 bits, as one draw fills only half of a
// 64-bit seed.
uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

// A location the player named but that must not be used throws engine::StoreRefused out of here.
std::unique_ptr<ServiceStore> OpenServiceStore(const engine::StoreLocation& path) {
  // Falls back in steps: the named file, then memory, then a store that keeps nothing. An empty
  // path goes straight to memory without an error in the log.
  if (!path.empty()) {
    std::string error;
    if (auto store = ServiceStore::Open(path, &error)) return store;
    engine::Log::Error("Tournament service: cannot use its store \"" + path.string() + "\" (" + error +
                       "); the file is left as it is, and progression and results are kept in memory for this run");
  }
  if (auto store = ServiceStore::OpenInMemory()) return store;
  engine::Log::Error("Tournament service: no store at all, not even in memory; progression and results are not kept "
                     "this run");
  return ServiceStore::Unusable();
}

}  // namespace

// The zeros are placeholders until the constructor sets the seeds. A name is also a key: it finds
// the kept seed and ties stored results to their tournament. Renaming one therefore makes
// LoadOrDrawSeeds miss its seed and draw new ones for the whole list.
std::vector<TournamentDef> DefaultTournaments() {
  return {
      {"Morning Range", 10, false, 0},
      {"Ridge Open", 11, false, 0},
      {"Summit Masters", 12, false, 0},
      {"Prize Shoot", 11, true, 0},
  };
}

// Deliveries go first, so when a handler reports the match's result, a rotation that was waiting
// for the match to end can happen in the same update.
void LocalServicePump::Update() {
  if (!service) return;
  service->DeliverDue();
  if (service) service->KeepSchedule();  // a delivery may have ended the service
}

// The options parameter is moved from first, so later initialisers read options_ instead. Members
// are initialised in the order the class declares them, so options_ must stay declared before
// store_ and failureRandom_.
LocalTournamentService::LocalTournamentService(engine::World& world, ServiceOptions options,
                                               std::vector<TournamentDef> tournaments)
    : world_(world),
      options_(std::move(options)),
      tournaments_(std::move(tournaments)),
      store_(OpenServiceStore(options_.storePath)),
      localRandom_(FreshSeed()),
      failureRandom_(options_.failureSeed) {
  // Noted before the list is filled in, because only the default list rotates. A list given by the
  // caller keeps its own seeds, and a fixed seed from the options goes to every tournament and
  // turns rotation off.
  const bool defaults = tournaments_.empty();
  if (defaults) tournaments_ = DefaultTournaments();
  if (options_.seed)
    for (TournamentDef& t : tournaments_) t.seed = *options_.seed;
  rotates_ = defaults && !options_.seed;
  // Must come before the lobby is built, whose first Refresh already shows the seeds and the time
  // of the next rotation.
  if (rotates_) LoadOrDrawSeeds();

  engine::GameObject* object = world_.CreateObject("TournamentService");
  object->DontDestroyOnLoad();
  object_ = object;
  LocalServicePump* pump = object->AddComponent<LocalServicePump>();
  pump->service = this;
  pump_ = pump;

  LobbyView* lobby = object->AddComponent<LobbyView>();
  // Set before Build, which reads the tournament list through it.
  lobby->service = this;
  lobby->Build(object->transform());
  lobby_ = lobby;
  recorder_ = std::make_unique<MatchRecorder>(world_, *object);
  // Subscribed after Build, which does its own first Refresh. The handle goes empty when the lobby
  // is destroyed, so a late event does nothing.
  changed.Subscribe([view = lobby_] {
    if (view) view->Refresh();
  });
}

// The recorder goes first, while the object it was given still exists. The current client is
// cleared only if it is still this one, so a service set later stays in place.
LocalTournamentService::~LocalTournamentService() {
  recorder_.reset();
  if (TournamentClient::Current() == this) TournamentClient::SetCurrent(nullptr);
  // The pump checks this pointer again after DeliverDue. Clearing it here is what keeps Update
  // from calling into a service that one of its own deliveries has ended.
  if (LocalServicePump* pump = pump_.get()) pump->service = nullptr;
  if (LobbyView* lobby = lobby_.get()) lobby->service = nullptr;
  // A live handle means the world still lives.
  if (engine::GameObject* object = object_.get()) world_.Destroy(object);
}

// The caller owns the returned service; SetCurrent gets only a plain pointer, which the destructor
// withdraws. The log gets the seeds in full because the lobby shortens them.
std::unique_ptr<LocalTournamentService> StartLocalService(engine::World& world, int argc, const char* const* argv) {
  auto service = std::make_unique<LocalTournamentService>(world, ServiceOptions::FromCommandLine(argc, argv));
  std::string seeds;
  for (const TournamentDef& t : service->tournaments())
    seeds += (seeds.empty() ? "" : ", ") + t.name + " " + std::to_string(t.seed);
  engine::Log::Info("Tournament service: store \"" + service->options().storePath.string() + "\"; seeds " + seeds +
                    " (repeat one with --tournament-seed N)");
  const ServiceOptions& o = service->options();
  if (o.failRate > 0 || o.failNext > 0 || o.latencySeconds > 0)
    engine::Log::Info("Tournament service: failure rate " + std::to_string(o.failRate) + ", next " +
                      std::to_string(o.failNext) + " requests fail, latency " + std::to_string(o.latencySeconds) +
                      " s");
  tournament::TournamentClient::SetCurrent(service.get());
  return service;
}

// ---------------------------------------------------------------- seeds and their rotation

int64_t LocalTournamentService::Now() const { return world_.service<engine::WallClock>().UnixSeconds(); }

// At least a minute, which also keeps PeriodStart from dividing by zero. For example, 0.01 hours
// is 36 seconds and becomes 60.
int64_t LocalTournamentService::PeriodSeconds() const {
  return std::max<int64_t>(60, std::llround(options_.rotationHours * 3600));
}

// Periods lie on a fixed grid counted from 1970, not from the first run. With a period of 3600,
// the time 7300 has remainder 100 and starts at 7200; the time -100 first gives 0, then steps back
// to -3600.
int64_t LocalTournamentService::PeriodStart(int64_t unixSeconds) const {
  const int64_t period = PeriodSeconds();
  int64_t start = unixSeconds - unixSeconds % period;
  if (unixSeconds % period < 0) start -= period;  // a clock before 1970 still floors
  return start;
}

std::optional<int64_t> LocalTournamentService::nextRotation() const {
  if (!rotates_) return std::nullopt;
  return periodStart_ + PeriodSeconds();
}

// Uses the kept seeds only when they belong to the current period and every one of them reads;
// otherwise all are drawn again. The period must match exactly, so a clock set back or a changed
// rotation length can also bring new seeds.
void LocalTournamentService::LoadOrDrawSeeds() {
  const int64_t start = PeriodStart(Now());
  if (options_.rotate) return DrawSeeds(start, "asked for at start");
  const std::optional<int64_t> kept = ParseWhole<int64_t>(store_->Get(kOwnNamespace, kPeriodKey));
  if (!kept) return DrawSeeds(start, "none kept yet");
  if (*kept != start) return DrawSeeds(start, "the period has turned");
  // Gathered aside first, so that one unreadable seed does not leave the list half kept and half
  // new.
  std::vector<uint64_t> seeds;
  for (const TournamentDef& t : tournaments_) {
    const std::optional<uint64_t> seed = ParseWhole<uint64_t>(store_->Get(kOwnNamespace, SeedKey(t.name)));
    if (!seed) return DrawSeeds(start, "a kept seed is missing or unreadable");
    seeds.push_back(*seed);
  }
  for (size_t i = 0; i < seeds.size(); ++i) tournaments_[i].seed = seeds[i];
  periodStart_ = start;
  engine::Log::Info("Tournament service: seeds kept since " + UtcTime(start) + "; new ones at " +
                    UtcTime(start + PeriodSeconds()));
}

// Changes the seeds in memory and then stores them together with the period start. It does not
// fire changed: in the constructor there is no lobby yet, and KeepSchedule fires it itself.
void LocalTournamentService::DrawSeeds(int64_t periodStart, const char* why) {
  std::vector<std::pair<std::string, std::string>> entries{{kPeriodKey, std::to_string(periodStart)}};
  for (TournamentDef& t : tournaments_) {
    t.seed = FreshSeed();
    entries.emplace_back(SeedKey(t.name), std::to_string(t.seed));
  }
  // Moved on even when the store then fails, or KeepSchedule would draw new seeds on every update.
  periodStart_ = periodStart;
  // Earlier results keep the seed they were played with, so nothing else changes.
  if (store_->PutAll(kOwnNamespace, entries))
    engine::Log::Info(std::string("Tournament service: new seeds (") + why + ") until " +
                      UtcTime(periodStart + PeriodSeconds()));
  else
    engine::Log::Error(std::string("Tournament service: new seeds (") + why +
                       ") could not be kept in the store; they hold for this run only");
}

void LocalTournamentService::KeepSchedule() {
  if (!rotates_) return;
  const int64_t now = Now();
  // Waits for a running match to end, because RecordResult takes the seed from the list and would
  // otherwise file the score under one that was not played. Missed periods cost one draw: with a
  // period of 3600 begun at 7200, the time 14500 goes straight to 14400.
  if (!match_ && now >= periodStart_ + PeriodSeconds()) {
    DrawSeeds(PeriodStart(now), "the period has turned");
    changed();
    return;
  }
  // Refreshes the lobby when the clock's minute changes, which keeps its countdown moving without
  // a refresh every frame.
  if (screenTaken_ && now / 60 != shownMinute_) {
    shownMinute_ = now / 60;
    changed();
  }
}

// ---------------------------------------------------------------- screens

void LocalTournamentService::Launch(std::shared_ptr<tournament::MatchEventReceiver> receiver) {
  // Held until Leave moves it out. Without it EnterTournament and EnterProgressionRoom refuse.
  receiver_ = std::move(receiver);
  TakeScreen(true);
}

void LocalTournamentService::SetLobbyMusic(const std::string& fileName) {
  lobbyMusic_ = fileName;
  changed();
}

void LocalTournamentService::SetLobbyMusicVolume(float volume) {
  lobbyMusicVolume_ = volume;
  changed();
}

void LocalTournamentService::ReturnToLobby() { TakeScreen(true); }

// The flag is set before the event, since Refresh reads it to show or hide the lobby and to choose
// its music. The event fires even when the flag stays the same.
void LocalTournamentService::TakeScreen(bool taken) {
  screenTaken_ = taken;
  changed();
}

// ---------------------------------------------------------------- the match

std::optional<tournament::MatchInfo> LocalTournamentService::GetMatchInfo() const {
  if (!match_) return std::nullopt;
  return match_->info;
}

float LocalTournamentService::RandomFloat(float min, float max) {
  // Draws outside a match come from a separate generator, so they do not shift the sequence that
  // the tournament's seed gives to the match.
  return match_ ? matchRandom_.Range(min, max) : localRandom_.Range(min, max);
}

int LocalTournamentService::RandomInt(int min, int max) {
  return match_ ? matchRandom_.Range(min, max) : localRandom_.Range(min, max);
}

// Ends the running match with this score. False means there was none, which is how a second report
// of the same match is told apart.
bool LocalTournamentService::RecordResult(int score) {
  if (!match_) return false;
  const TournamentDef& t = tournaments_[match_->tournament];
  MatchResult result{t.name, t.seed, t.level, score};
  const bool stored = store_->AddResult(result);
  // The id names the replay. A result that was not stored gets none here, and ReplayOf and
  // HasReplay answer no for ids of zero or less.
  if (stored) result.id = store_->lastResultId();
  // Read before ResultTaken tells the recorder that the match is over. Without it, whatever last()
  // holds could be kept under a match that was not being recorded.
  const bool recorded = recorder_->recording();
  recorder_->ResultTaken(result);
  if (stored && recorded && recorder_->last()) KeepReplay(result.id, *recorder_->last());
  resultTaken(result);
  // Cleared after resultTaken, so its subscribers can still ask GetMatchInfo, and before
  // TakeScreen, so the lobby returns with no match running.
  match_.reset();
  TakeScreen(true);
  return true;
}

void LocalTournamentService::ReportFinalScore(int score) {
  if (!RecordResult(score))
    engine::Log::Warning("Tournament service: no match is running; final score " + std::to_string(score) + " dropped");
}

void LocalTournamentService::SubmitScore(int score, tournament::SuccessCallback onSuccess,
                                         tournament::FailureCallback onFailure) {
  // Decided before the result is recorded: an injected failure leaves the match running, and a
  // retry can still deliver the score.
  if (NextRequestFails()) return PostFailure(std::move(onFailure), kInjectedFailure);
  // A second submission of a match already taken (the game submits again when it quits) is accepted.
  RecordResult(score);
  PostSuccess(std::move(onSuccess));
}

// ---------------------------------------------------------------- replays

std::filesystem::path LocalTournamentService::ReplayFile(int64_t resultId) const {
  // Needs a store with a path. For a store at saves/local.db, result 7 goes to
  // saves/local-replays/7.tsreplay.
  const std::filesystem::path& store = store_->path();
  return store.parent_path() / (store.stem().string() + "-replays") / (std::to_string(resultId) + ".tsreplay");
}

void LocalTournamentService::KeepReplay(int64_t resultId, const engine::Replay& replay) {
  std::vector<uint8_t> bytes = engine::EncodeReplay(replay);
  // An empty path means the store is not a file, so the encoded replay stays in memory, up to a
  // fixed number of them.
  if (store_->path().empty()) {
    keptReplays_[resultId] = std::move(bytes);
    while (keptReplays_.size() > kReplaysKeptInMemory) keptReplays_.erase(keptReplays_.begin());
    return;
  }
  const std::filesystem::path file = ReplayFile(resultId);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string error;
  if (!engine::WriteReplayFile(file, bytes, &error))
    engine::Log::Error("Tournament service: the match's replay could not be kept: " + error);
}

// No kept replay gives none silently; one that is there but does not decode gives none with a
// warning.
std::optional<engine::Replay> LocalTournamentService::ReplayOf(const MatchResult& result) const {
  if (result.id <= 0) return std::nullopt;
  engine::ReplayRead read;
  if (store_->path().empty()) {
    const auto kept = keptReplays_.find(result.id);
    if (kept == keptReplays_.end()) return std::nullopt;
    read = engine::DecodeReplay(kept->second);
  } else {
    const std::filesystem::path file = ReplayFile(result.id);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    read = engine::ReadReplayFile(file);
  }
  if (!read.replay) engine::Log::Warning("Tournament service: the replay of that result does not read: " + read.message);
  return std::move(read.replay);
}

// Looks only for the replay's presence, without decoding it, because the lobby asks for every
// filled row on each Refresh.
bool LocalTournamentService::HasReplay(const MatchResult& result) const {
  if (result.id <= 0) return false;
  if (store_->path().empty()) return keptReplays_.count(result.id) > 0;
  std::error_code ec;
  return std::filesystem::is_regular_file(ReplayFile(result.id), ec);
}

bool LocalTournamentService::WatchReplay(const MatchResult& result) {
  std::optional<engine::Replay> replay = ReplayOf(result);
  if (!replay) return false;
  // Hands the decoded replay to the event's subscribers; true means that it was read and handed
  // over.
  watchRequested(*replay);
  return true;
}

// ---------------------------------------------------------------- progression

void LocalTournamentService::ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                                             tournament::ReadCallback onSuccess,
                                             tournament::FailureCallback onFailure) {
  if (NextRequestFails()) return PostFailure(std::move(onFailure), kInjectedFailure);
  if (nameSpace == kOwnNamespace) return PostFailure(std::move(onFailure), kOwnRecords);
  // Keys without a stored value are left out, so the answer may be shorter than the request and
  // still be a success. The values are read now, so a write made before delivery does not show in
  // them.
  tournament::ProgressionData data;
  for (const std::string& key : keys)
    if (std::optional<std::string> value = store_->Get(nameSpace, key))
      data.emplace_back(key, tournament::ProgressionRecord{*value});
  Post([onSuccess = std::move(onSuccess), data = std::move(data)] {
    if (onSuccess) onSuccess(data);
  });
}

void LocalTournamentService::WriteProgression(const std::string& nameSpace,
                                              const tournament::ProgressionUpdates& updates,
                                              tournament::SuccessCallback onSuccess,
                                              tournament::FailureCallback onFailure) {
  if (NextRequestFails()) return PostFailure(std::move(onFailure), kInjectedFailure);
  if (nameSpace == kOwnNamespace) return PostFailure(std::move(onFailure), kOwnRecords);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [key, value] : updates) entries.emplace_back(key, std::to_string(value));
  // The store is written at once and only the answer waits. An injected failure has returned
  // before this and leaves the store untouched.
  if (!store_->PutAll(nameSpace, entries))
    return PostFailure(std::move(onFailure), "the progression store could not be written");
  PostSuccess(std::move(onSuccess));
}

// ---------------------------------------------------------------- lobby actions

void LocalTournamentService::EnterTournament(size_t index) {
  if (!receiver_) {
    engine::Log::Warning("Tournament service: not launched; cannot enter a tournament");
    return;
  }
  if (index >= tournaments_.size()) {
    engine::Log::Warning("Tournament service: no tournament " + std::to_string(index));
    return;
  }
  const TournamentDef& t = tournaments_[index];
  Match match;
  match.tournament = index;
  match.info.gameParameters["level"] = std::to_string(t.level);
  if (t.cash) match.info.cashFlag = true;
  // From here RandomFloat and RandomInt use the match's generator, though the receiver hears of
  // the match only in a later frame. Seeding it anew on every entry gives the same sequence for
  // the same seed.
  match_ = match;
  matchRandom_.Seed(t.seed);
  recorder_->MatchEntered(t, match.info);
  TakeScreen(false);
  // Captures copies, so the call still has its receiver and match data if Leave empties receiver_
  // in the meantime.
  Post([receiver = receiver_, info = match.info] { receiver->OnMatchWillBegin(info); });
}

void LocalTournamentService::EnterProgressionRoom() {
  if (!receiver_) {
    engine::Log::Warning("Tournament service: not launched; cannot open the progression room");
    return;
  }
  TakeScreen(false);
  Post([receiver = receiver_] { receiver->OnProgressionRoomEntered(); });
}

void LocalTournamentService::Leave() {
  TakeScreen(false);
  // Moved out at once, so no tournament can be entered while the exit is waiting. The world quits
  // only after the receiver has been told.
  std::shared_ptr<tournament::MatchEventReceiver> receiver = std::move(receiver_);
  Post([this, receiver] {
    if (receiver) receiver->OnServiceWillExit();
    world_.Quit();
  });
}

// ---------------------------------------------------------------- what the lobby shows

std::vector<MatchResult> LocalTournamentService::RecentResults(size_t limit) const {
  return store_->RecentResults(limit);
}

std::optional<int32_t> LocalTournamentService::BestScore(const std::string& tournament) const {
  return store_->BestScore(tournament);
}

std::optional<int32_t> LocalTournamentService::BestScore(const std::string& tournament, uint64_t seed) const {
  // Asking with the seed makes the lobby's best score start over after a rotation.
  return store_->BestScore(tournament, seed);
}

// ---------------------------------------------------------------- delivery

void LocalTournamentService::Post(std::function<void()> deliver) {
  const engine::Time& time = world_.time();
  // Remembers both the frame and the time: asked in frame 100 at 5.0 s with a latency of 0.5 s,
  // the answer waits for 5.5 s. With no latency it still waits for frame 101.
  queue_.push_back({time.frameCount, time.realtime + options_.latencySeconds, std::move(deliver)});
}

void LocalTournamentService::PostSuccess(tournament::SuccessCallback onSuccess) {
  Post([onSuccess = std::move(onSuccess)] {
    if (onSuccess) onSuccess();
  });
}

void LocalTournamentService::PostFailure(tournament::FailureCallback onFailure, const char* reason) {
  // Only the pointer is kept until delivery, so the reason must be text that outlives the queue,
  // such as a literal.
  Post([onFailure = std::move(onFailure), reason] {
    if (onFailure) onFailure(reason);
  });
}

// Call it once per request, as each call counts and may use up a failure. With failNext at 2 the
// first two requests fail without a random draw, and later ones depend on the rate.
bool LocalTournamentService::NextRequestFails() {
  ++requestCount_;
  if (options_.failNext > 0) {
    --options_.failNext;
    return true;
  }
  // Drawn only while a rate is set, so the same flags give the same failures.
  return options_.failRate > 0 && failureRandom_.NextUnit() < options_.failRate;
}

void LocalTournamentService::DeliverDue() {
  // Slack for a clock that is a sum of frame steps.
  constexpr double kEpsilon = 1e-9;
  const engine::Time& time = world_.time();
  // A local list, so the final loop touches no member of the service, which a handler may have
  // ended. Answers that fall due together run in the order they were queued.
  std::vector<std::function<void()>> due;
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->requestFrame < time.frameCount && it->due <= time.realtime + kEpsilon) {
      due.push_back(std::move(it->deliver));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  // Taken out first: a handler that asks again (a retry) is queued for a later frame, not run here.
  for (std::function<void()>& deliver : due) deliver();
}

}  // namespace tournament_local
