/*
 * Runs tournaments inside the game process: it keeps scores, progression and replays, hands
 * matches to the game and answers its requests. A request does its work on the store at once, but
 * its callback is queued and runs in a later frame, when the pump component's Update calls
 * DeliverDue. Entering a tournament seeds the match random stream and starts the recorder, and a
 * score then ends the match, stores the result and keeps its replay. The changed signal makes the
 * lobby view refresh. Seeds of the built-in tournaments are derived from a stored secret and the
 * current period, which KeepSchedule follows between matches.
 */
#include "tournament_local/local_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

#include "engine/log.h"
#include "engine/wall_clock.h"
#include "engine/world.h"
#include "tournament_local/lobby_view.h"
#include "tournament_local/tournament_rules.h"

namespace tournament_local {
namespace {

constexpr const char* kInjectedFailure = "service unavailable (injected failure)";
constexpr const char* kOwnRecords = "that namespace holds the service's own records";
// The service's own records in its store.
constexpr const char* kSecretKey = "Seed secret";
constexpr const char* kStoreIdKey = "Store id";

// How often new seeds were asked for in a period of that length.
std::string DrawKey(int64_t periodSeconds, int64_t period) {
  // A length of 86400 and period 3 give "Draw 86400 3". The length is part of the key because the
  // same period number means another stretch of time under another length.
  return "Draw " + std::to_string(periodSeconds) + " " + std::to_string(period);
}

// A whole decimal number that is all of the text; none otherwise.
template <class T>
std::optional<T> ParseWhole(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  T value = 0;
  const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The first test catches text with no digits and numbers too large for T, the second catches
  // trailing characters: "12x" stops at the x and counts as none. A minus sign is refused for
  // unsigned T.
  if (ec != std::errc() || ptr != text->data() + text->size()) return std::nullopt;
  return value;
}

// A store id goes into file names: sixteen lowercase hex digits and nothing else.
bool IsStoreId(const std::optional<std::string>& text) {
  // Because nothing but hex digits passes, a damaged record cannot bring a slash or dots into a
  // replay's path.
  return text && text->size() == 16 && text->find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Holds a lock on a folder for as long as it lives: shared while a replay is written there,
// exclusive while torn writes are cleared away. A process that dies lets go of it.
class FolderLock {
 public:
  FolderLock(const std::filesystem::path& folder, int operation) {
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, which
    // would hold the lock beyond this object's life.
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A signal only interrupts the wait, so the lock is asked for again. Any other failure,
    // including a busy lock under LOCK_NB, closes the descriptor and sets it to -1, which ends the
    // loop and makes held() false.
    while (fd_ >= 0 && flock(fd_, operation) != 0) {
      if (errno == EINTR) continue;
      close(fd_);
      fd_ = -1;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // drops the lock
  }
  // A copy would close the same descriptor twice, and the first close would already drop the lock.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// "2026-12-24 00:00 UTC"
std::string UtcTime(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The format needs 20 characters and the terminator for a four-digit year.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
  return text;
}

uint64_t FreshSeed() {
  std::random_device device;
  // The device gives 32 bits a call. The first draw is widened before the shift, so the two fill
  // separate halves and the xor merely joins them.
  return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

// A location the player named but that must not be used throws engine::StoreRefused out of here.
std::unique_ptr<ServiceStore> OpenServiceStore(const engine::StoreLocation& path) {
  // Falls back in steps: the named file, then memory, then an unusable store, so the service calls
  // its store without testing for null. An empty path goes straight to memory and logs no error.
  if (!path.empty()) {
    std::string error;
    if (auto store = ServiceStore::Open(path, &error)) return store;
    engine::Log::Error("Tournament service: cannot use its store \"" + path.string() + "\" (" + error +
                       "); the file is left as it is, and progression and results are kept in memory for this run");
  }
  if (auto store = ServiceStore::OpenInMemory()) return store;
  engine::Log::Error(
      "Tournament service: no store at all, not even in memory; progression and results are not kept "
      "this run");
  return ServiceStore::Unusable();
}

}  // namespace

// The trailing zeros are placeholder seeds. The constructor replaces them, either with the one
// fixed seed from the options or with the seeds of the current period.
std::vector<TournamentDef> DefaultTournaments() {
  return {
      {"Morning Range", 10, false, 0},
      {"Ridge Open", 11, false, 0},
      {"Summit Masters", 12, false, 0},
      {"Prize Shoot", 11, true, 0},
  };
}

void LocalServicePump::Update() {
  if (!service) return;
  service->DeliverDue();
  if (service) service->KeepSchedule();  // a delivery may have ended the service
}

// The initialisers read options_ and not the parameter, which has been moved from by then, so
// options_ has to stay declared ahead of store_ and failureRandom_. In the body, the secret must
// be read before UsePeriod derives seeds from it, and the world object must exist before the
// recorder is built on it.
LocalTournamentService::LocalTournamentService(engine::World& world, ServiceOptions options,
                                               std::vector<TournamentDef> tournaments)
    : world_(world),
      options_(std::move(options)),
      tournaments_(std::move(tournaments)),
      store_(OpenServiceStore(options_.storePath)),
      localRandom_(FreshSeed()),
      failureRandom_(options_.failureSeed) {
  const bool defaults = tournaments_.empty();
  if (defaults) tournaments_ = DefaultTournaments();
  // A fixed seed goes to every tournament, whether the list is built in or the caller's.
  if (options_.seed)
    for (TournamentDef& t : tournaments_) t.seed = *options_.seed;
  // A caller's own list keeps the seeds it came with, and a fixed seed must stay fixed, so neither
  // follows the periods.
  rotates_ = defaults && !options_.seed;
  storeId_ = KeptOrNewStoreId();
  if (rotates_) {
    secret_ = KeptOrNewSecret();
    UsePeriod(rules::PeriodOf(Now(), PeriodSeconds()), options_.rotate);
  }
  if (!store_->path().empty()) RemoveTornReplays();

  engine::GameObject* object = world_.CreateObject("TournamentService");
  object->DontDestroyOnLoad();
  object_ = object;
  LocalServicePump* pump = object->AddComponent<LocalServicePump>();
  pump->service = this;
  pump_ = pump;

  LobbyView* lobby = object->AddComponent<LobbyView>();
  lobby->service = this;
  lobby->Build(object->transform());
  lobby_ = lobby;
  recorder_ = std::make_unique<MatchRecorder>(world_, *object);
  // The lambda holds its own copy of the handle and tests it, so a signal raised after the view is
  // gone does nothing.
  changed.Subscribe([view = lobby_] {
    if (view) view->Refresh();
  });
}

// The recorder goes first because it was built on the object destroyed last. The pump and the
// lobby lose their pointers to the service before that, so neither can call into it if they
// outlive it. The current client is cleared only if it is this one, which leaves a successor in
// place.
LocalTournamentService::~LocalTournamentService() {
  recorder_.reset();
  if (TournamentClient::Current() == this) TournamentClient::SetCurrent(nullptr);
  if (LocalServicePump* pump = pump_.get()) pump->service = nullptr;
  if (LobbyView* lobby = lobby_.get()) lobby->service = nullptr;
  // A live handle means the world still lives.
  if (engine::GameObject* object = object_.get()) world_.Destroy(object);
}

std::unique_ptr<LocalTournamentService> StartLocalService(engine::World& world, int argc, const char* const* argv) {
  return StartLocalService(world, ServiceOptions::FromCommandLine(argc, argv));
}

std::unique_ptr<LocalTournamentService> StartLocalService(engine::World& world, ServiceOptions options) {
  auto service = std::make_unique<LocalTournamentService>(world, std::move(options));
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
  // Made current only once fully built. The caller owns the service, and its destructor takes the
  // registration back.
  tournament::TournamentClient::SetCurrent(service.get());
  return service;
}

// ---------------------------------------------------------------- seeds and their rotation

int64_t LocalTournamentService::Now() const { return world_.service<engine::WallClock>().UnixSeconds(); }

int64_t LocalTournamentService::PeriodSeconds() const { return rules::PeriodSeconds(options_.rotationHours); }

// The start of the period after the one in use, which is the end of the current seeds; none when
// the seeds do not rotate.
std::optional<int64_t> LocalTournamentService::nextRotation() const {
  if (!rotates_) return std::nullopt;
  return rules::PeriodStart(period_ + 1, PeriodSeconds());
}

uint64_t LocalTournamentService::KeptOrNewSecret() {
  // A missing or unreadable record leads to a new secret that is written over it. Since the seeds
  // are derived from the secret, keeping it is what gives a period the same seeds after a restart.
  if (const std::optional<uint64_t> kept = ParseWhole<uint64_t>(store_->Get(kOwnNamespace, kSecretKey))) return *kept;
  const uint64_t secret = FreshSeed();
  if (!store_->Put(kOwnNamespace, kSecretKey, std::to_string(secret)))
    engine::Log::Error(
        "Tournament service: its seed secret could not be kept in the store; the seeds hold for this "
        "run only");
  return secret;
}

std::string LocalTournamentService::KeptOrNewStoreId() {
  // An id that fails the check is replaced by a new one. Replay files named with the former id are
  // then no longer found, as ReplayFile builds names from the current id.
  if (std::optional<std::string> kept = store_->Get(kOwnNamespace, kStoreIdKey); IsStoreId(kept)) return *kept;
  char text[17];
  // Zero padding gives sixteen lowercase digits even for a small number, which is the form
  // IsStoreId accepts at the next start. The buffer's last byte is for the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(FreshSeed()));
  // Without an id kept, replays cannot be told from another store's: none are kept to files.
  if (!store_->Put(kOwnNamespace, kStoreIdKey, text)) return {};
  return text;
}

// Derives each tournament's seed from the secret, the period and its length, the draw count and
// the tournament's name. With no count kept, the draw is 0; asking for new seeds stores 1 and uses
// 1, and a later start without that request reads 1 back and arrives at the same seeds.
void LocalTournamentService::UsePeriod(int64_t period, bool newDraw) {
  const int64_t seconds = PeriodSeconds();
  const std::string drawKey = DrawKey(seconds, period);
  uint64_t draw = ParseWhole<uint64_t>(store_->Get(kOwnNamespace, drawKey)).value_or(0);
  // The count goes up inside the call, so it rises only when a new draw is asked for, and it stays
  // raised for this run even if the store refuses it.
  if (newDraw && !store_->Put(kOwnNamespace, drawKey, std::to_string(++draw)))
    engine::Log::Error("Tournament service: the new seeds could not be kept in the store; they hold for this run only");
  for (TournamentDef& t : tournaments_) t.seed = rules::PeriodSeed(secret_, seconds, period, draw, t.name);
  period_ = period;
  // Earlier results keep the seed they were played with, so nothing else changes.
  engine::Log::Info("Tournament service: " + std::string(newDraw ? "new seeds" : "the seeds") + " of the period from " +
                    UtcTime(rules::PeriodStart(period, seconds)) + " until " +
                    UtcTime(rules::PeriodStart(period + 1, seconds)));
}

void LocalTournamentService::KeepSchedule() {
  if (!rotates_) return;
  const int64_t now = Now();
  // Whichever way the clock moved: the period it now shows plays that period's seeds.
  if (const int64_t period = rules::PeriodOf(now, PeriodSeconds()); !match_ && period != period_) {
    UsePeriod(period, false);
    changed();
    return;
  }
  // Refreshes the lobby when the clock enters another minute, not on each frame: second 119 is in
  // minute 1, second 120 in minute 2. While the game has the screen nothing is refreshed.
  if (screenTaken_ && now / 60 != shownMinute_) {
    shownMinute_ = now / 60;
    changed();
  }
}

// ---------------------------------------------------------------- screens

void LocalTournamentService::Launch(std::shared_ptr<tournament::MatchEventReceiver> receiver) {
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
  // Outside a match, numbers come from a separate stream, so they do not advance the one seeded
  // for the match. Inside a match the order of calls matters, as each call draws from the shared
  // match stream.
  return match_ ? matchRandom_.Range(min, max) : localRandom_.Range(min, max);
}

int LocalTournamentService::RandomInt(int min, int max) {
  return match_ ? matchRandom_.Range(min, max) : localRandom_.Range(min, max);
}

// Ends the running match with this score; false means there was none, so a repeated score is not
// stored twice. The replay is kept before resultTaken is raised, so its subscribers can already
// ask for it, and the match is cleared only after them.
bool LocalTournamentService::RecordResult(int score) {
  if (!match_) return false;
  const TournamentDef& t = tournaments_[match_->tournament];
  MatchResult result{t.name, t.seed, t.level, score};
  const bool stored = store_->AddResult(result);
  // The id exists only once the store has taken the result. Replays are filed under it, so a
  // result that was not stored gets no replay.
  if (stored) result.id = store_->lastResultId();
  const bool recorded = recorder_->recording();
  recorder_->ResultTaken(result);
  if (stored && recorded && recorder_->last()) KeepReplay(result, *recorder_->last());
  resultTaken(result);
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
  // Decided before the score is recorded: an injected failure leaves the match running, and a
  // retry can still record it.
  if (NextRequestFails()) return PostFailure(std::move(onFailure), kInjectedFailure);
  // A second submission of a match already taken (the game submits again when it quits) is accepted.
  RecordResult(score);
  PostSuccess(std::move(onSuccess));
}

// ---------------------------------------------------------------- replays

std::filesystem::path ReplayFolderFor(const std::filesystem::path& store) {
  if (store.empty()) return {};
  // A store at "saves/scores.db" has its replays in "saves/scores-replays".
  return store.parent_path() / (store.stem().string() + "-replays");
}

std::filesystem::path LocalTournamentService::ReplayFile(int64_t resultId) const {
  // An empty path means there is no file to look for: the store is in memory, has no id, or the
  // result was not stored. Otherwise result 7 becomes the store id followed by "-7.tsreplay".
  if (store_->path().empty() || storeId_.empty() || resultId <= 0) return {};
  return ReplayFolderFor(store_->path()) / (storeId_ + "-" + std::to_string(resultId) + ".tsreplay");
}

void LocalTournamentService::RemoveTornReplays() {
  const std::filesystem::path folder = ReplayFolderFor(store_->path());
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  // Not while another process of the game is writing a replay there: its temporary file is whole
  // in a moment. Next time, then.
  const FolderLock alone(folder, LOCK_EX | LOCK_NB);
  if (!alone.held()) return;
  size_t removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".part" || !entry.is_regular_file(ec)) continue;
    if (std::filesystem::remove(entry.path(), ec)) ++removed;
  }
  if (removed > 0)
    engine::Log::Info("Tournament service: removed " + std::to_string(removed) +
                      " replay file(s) left half-written by an earlier run");
}

void LocalTournamentService::KeepReplay(const MatchResult& result, const engine::Replay& replay) {
  std::vector<uint8_t> bytes = engine::EncodeReplay(replay);
  // With no store file the encoded bytes stay in memory, and entries are dropped from the front of
  // the container once there are more than kReplaysKeptInMemory.
  if (store_->path().empty()) {
    keptReplays_[result.id] = std::move(bytes);
    while (keptReplays_.size() > kReplaysKeptInMemory) keptReplays_.erase(keptReplays_.begin());
    return;
  }
  const std::filesystem::path file = ReplayFile(result.id);
  if (file.empty()) {
    engine::Log::Error("Tournament service: the match's replay could not be kept: its store has no id to name it by");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string error;
  bool written = false;
  {
    // The shared lock lets several processes write at once while holding off the exclusive lock of
    // RemoveTornReplays. The block ends it as soon as the write is over.
    const FolderLock writing(file.parent_path(), LOCK_SH);
    written = engine::WriteReplayFile(file, bytes, &error);
  }
  if (!written) engine::Log::Error("Tournament service: the match's replay could not be kept: " + error);
  // The verdict is noted here from the header in hand, so the next HasReplay need not read the
  // file back.
  replayVerdicts_[result.id] = written && rules::ReplayBelongsTo(replay.header, result);
}

// Reads the replay afresh on each call, from memory or from its file, and gives none if it is
// absent, does not decode or belongs to another match. HasReplay and WatchReplay both rely on it
// for these checks.
std::optional<engine::Replay> LocalTournamentService::ReplayOf(const MatchResult& result) const {
  if (result.id <= 0) return std::nullopt;
  engine::ReplayRead read;
  if (store_->path().empty()) {
    const auto kept = keptReplays_.find(result.id);
    if (kept == keptReplays_.end()) return std::nullopt;
    read = engine::DecodeReplay(kept->second, replaySavedValues_);
  } else {
    const std::filesystem::path file = ReplayFile(result.id);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return std::nullopt;
    read = engine::ReadReplayFile(file, replaySavedValues_);
  }
  if (!read.replay) {
    engine::Log::Warning("Tournament service: the replay of that result does not read: " + read.message);
    return std::nullopt;
  }
  // A file under the result's name that tells of another match is never offered as its replay.
  if (!rules::ReplayBelongsTo(read.replay->header, result)) {
    engine::Log::Warning("Tournament service: the replay kept for that result is of another match (" +
                         read.replay->header.tournamentName + ", seed " +
                         std::to_string(read.replay->header.tournamentSeed) + ", score " +
                         std::to_string(read.replay->header.score) + ")");
    return std::nullopt;
  }
  // The move is needed to avoid a copy, since a member of a local is not moved from on return by
  // itself.
  return std::move(read.replay);
}

void LocalTournamentService::SetReplaySavedValueCheck(engine::SavedValueCheck check) {
  replaySavedValues_ = std::move(check);
  // Verdicts were reached under the former check, so they are dropped and the refresh that follows
  // asks again.
  replayVerdicts_.clear();
  changed();
}

bool LocalTournamentService::HasReplay(const MatchResult& result) const {
  if (result.id <= 0) return false;
  // Tested before the remembered verdicts, because a replay dropped from memory may still have a
  // verdict of true.
  if (store_->path().empty() && keptReplays_.count(result.id) == 0) return false;
  // Read and checked once; the lobby asks on every refresh.
  if (const auto known = replayVerdicts_.find(result.id); known != replayVerdicts_.end()) return known->second;
  const bool belongs = ReplayOf(result).has_value();
  replayVerdicts_[result.id] = belongs;
  return belongs;
}

bool LocalTournamentService::WatchReplay(const MatchResult& result) {
  std::optional<engine::Replay> replay = ReplayOf(result);
  if (!replay) {
    // Gone or spoiled since it was checked: the lobby says so from now on.
    if (std::exchange(replayVerdicts_[result.id], false)) changed();
    return false;
  }
  watchRequested(*replay);
  return true;
}

// ---------------------------------------------------------------- progression

void LocalTournamentService::ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                                             tournament::ReadCallback onSuccess,
                                             tournament::FailureCallback onFailure) {
  if (NextRequestFails()) return PostFailure(std::move(onFailure), kInjectedFailure);
  if (rules::IsReservedNamespace(nameSpace)) return PostFailure(std::move(onFailure), kOwnRecords);
  tournament::ProgressionData data;
  // Values are read now, not at delivery, so a write made while the answer waits does not show in
  // it. Keys without a value are left out of the answer, which can therefore be shorter than the
  // request.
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
  if (rules::IsReservedNamespace(nameSpace)) return PostFailure(std::move(onFailure), kOwnRecords);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [key, value] : updates) entries.emplace_back(key, std::to_string(value));
  // The updates go to the store in one call, so the caller hears a single success or failure for
  // the whole set.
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
  // From here on a match counts as running, although the receiver hears of it in a later frame.
  // Random draws made in between already come from the match stream.
  match_ = match;
  // Seeded anew at every entry, so each attempt at a tournament starts from the same point of its
  // sequence.
  matchRandom_.Seed(t.seed);
  recorder_->MatchEntered(t, match.info);
  TakeScreen(false);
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
  // Moving the receiver out leaves the member null, so the lobby can enter nothing more. The
  // queued call holds the receiver until it has been told, and only then is the world asked to
  // quit.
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
  return store_->BestScore(tournament, seed);
}

// ---------------------------------------------------------------- delivery

void LocalTournamentService::Post(std::function<void()> deliver) {
  const engine::Time& time = world_.time();
  // Records both the frame and the due time. Asked in frame 100 at 10.0 s with 0.5 s of latency,
  // the call waits for a frame after 100 whose clock has reached 10.5 s; with no latency it still
  // waits for a later frame.
  queue_.push_back({time.frameCount, time.realtime + options_.latencySeconds, std::move(deliver)});
}

void LocalTournamentService::PostSuccess(tournament::SuccessCallback onSuccess) {
  Post([onSuccess = std::move(onSuccess)] {
    if (onSuccess) onSuccess();
  });
}

// The queue holds the bare pointer, so the reason must outlive the wait; string literals do.
void LocalTournamentService::PostFailure(tournament::FailureCallback onFailure, const char* reason) {
  Post([onFailure = std::move(onFailure), reason] {
    if (onFailure) onFailure(reason);
  });
}

bool LocalTournamentService::NextRequestFails() {
  ++requestCount_;
  // Counted failures come first and use no random number: with failNext at 2, the next two
  // requests fail and the rate decides from the third. The count goes down in the options
  // themselves.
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
