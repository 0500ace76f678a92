#pragma once
// The online service's store in PostgreSQL, its one source of truth: players, tournaments and their
// periods and seeds, match tickets, results with their verification jobs, and progression values.
//
// The schema is versioned (schema_version); Migrate applies the missing migrations in order, in one
// transaction under an advisory lock, so any number of processes may start at once. Every change
// runs in a transaction on a session with synchronous commit, through prepared statements only.
// Times are Unix milliseconds from the caller's clock, so tests can move it.
//
// Verification jobs are the results still "queued": TakeJob leases the oldest free one with
// FOR UPDATE SKIP LOCKED, so workers on any number of machines share the queue through the
// database alone, and a job whose worker died (its lease ran out) is taken again. FinishJob sets a
// verdict only on a result still queued: a second verification of the same result changes nothing
// and is not counted.
//
// One Store is one connection: one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "service/pg.h"

namespace service {

/// The migrations this build knows; a database at a later version is refused (an older build must
/// not write into a newer schema).
inline constexpr int kSchemaVersion = 2;

struct TournamentDef {
  std::string name;
  int32_t level = 10;
  bool cash = false;
  int64_t periodSeconds = 86'400;
  int32_t attemptsPerPeriod = 10;
};

struct Tournament {
  int64_t id = 0;
  TournamentDef def;
};

struct Period {
  int64_t number = 0;
  uint64_t seed = 0;
  int64_t startsMs = 0, endsMs = 0;
};

/// The saved values a match may start from: key to value.
using SavedValues = std::map<std::string, int32_t>;

struct Ticket {
  /// The match's id: 32 hex digits from the system's generator.
  std::string id;
  int64_t playerId = 0;
  int64_t tournamentId = 0;
  std::string tournamentName;
  int64_t period = 0;
  uint64_t seed = 0;
  int32_t level = 0;
  bool cash = false;
  uint64_t engineSeed = 0;
  std::string build;
  SavedValues allowedSaved;
  int64_t issuedMs = 0, expiresMs = 0;
};

struct TicketIssue {
  enum class Refusal { None, NoSuchTournament, NoAttemptsLeft, NoSuchPlayer } refusal = Refusal::None;
  std::optional<Ticket> ticket;
  /// Attempts the player has left in the period after this one.
  int32_t attemptsLeft = 0;
};

/// A verdict as the store keeps it.
struct Verdict {
  /// "verified", "rejected", "unreadable", "header-mismatch", "wrong-build", "unverifiable".
  std::string kind;
  std::optional<int32_t> replayed;
  std::optional<int64_t> departFrame;
  std::optional<int32_t> departShot;
  std::string reason;
  bool verified() const { return kind == "verified"; }
};

struct Submission {
  enum class Outcome {
    /// Taken now, or the same result taken before (answered as the first time).
    Queued,
    /// The ticket already has another result.
    Conflict,
    NoSuchTicket,
    /// The ticket is another player's.
    NotYours,
    Expired,
  } outcome = Outcome::NoSuchTicket;
  int64_t resultId = 0;
  /// This call stored it (false: it was there already).
  bool created = false;
};

/// A match as its player (or anyone, once verified) reads it.
struct MatchState {
  Ticket ticket;
  /// "issued" (no result yet), "queued", "verified" or "rejected".
  std::string state;
  std::optional<int32_t> claimed;
  std::optional<Verdict> verdict;
  int64_t submittedMs = 0, verifiedMs = 0;
};

struct Job {
  int64_t resultId = 0;
  Ticket ticket;
  int32_t claimed = 0;
  std::vector<uint8_t> replay;
  int32_t attempts = 0;
};

struct BoardRow {
  int64_t rank = 0;
  int64_t playerId = 0;
  std::string displayName;
  int32_t score = 0;
  std::string matchId;
};

struct Board {
  std::vector<BoardRow> top;
  /// The rows from rank - around to rank + around of the caller (empty without a caller's result).
  std::vector<BoardRow> aroundCaller;
  std::optional<BoardRow> caller;
  int64_t entrants = 0;
};

struct QueueStats {
  int64_t queued = 0;
  /// Age of the oldest queued result, ms (0 when none).
  int64_t oldestQueuedMs = 0;
  std::map<std::string, int64_t> verdicts;
  /// Of the results given their verdict in the last minute: how many, and the 99th percentile of
  /// the time from submission to verdict, ms.
  int64_t verifiedLastMinute = 0;
  int64_t lagP99Ms = 0;
};

class Store {
 public:
  /// Connects; throws pg::Error.
  explicit Store(const std::string& url);
  ~Store();

  /// Brings the schema to kSchemaVersion; returns the version it was at. Throws pg::Error, or
  /// std::runtime_error for a database of a later version.
  int Migrate();
  int SchemaVersion();

  // tournaments
  /// Adds the tournaments whose names are not there yet; those there are kept as they are.
  void EnsureTournaments(const std::vector<TournamentDef>& lineUp);
  std::vector<Tournament> Tournaments();
  std::optional<Tournament> TournamentById(int64_t id);
  /// The tournament's period at nowMs, made with a fresh seed from the system's generator the first
  /// time it is asked for.
  Period CurrentPeriod(const Tournament& tournament, int64_t nowMs);
  /// Tickets the player took in the tournament's period.
  int32_t AttemptsUsed(int64_t playerId, int64_t tournamentId, int64_t period);

  // players
  /// A new player with the token's hash; returns its id.
  int64_t CreatePlayer(std::span<const uint8_t> tokenHash, int64_t nowMs);
  std::optional<int64_t> PlayerByTokenHash(std::span<const uint8_t> tokenHash);
  /// False when there is no such player.
  bool SetDisplayName(int64_t playerId, const std::string& name);
  std::optional<std::string> DisplayName(int64_t playerId);

  // tickets and results
  /// A one-time ticket for the tournament's current period, unless the player has used its
  /// attempts. ttlMs: how long it may be submitted.
  TicketIssue IssueTicket(int64_t playerId, int64_t tournamentId, const std::string& build, const SavedValues& allowed,
                          int64_t nowMs, int64_t ttlMs);
  std::optional<Ticket> TicketById(const std::string& id);
  /// Takes a result for a ticket (idempotent: the same claim and replay again answer Queued).
  Submission SubmitResult(int64_t playerId, const std::string& ticketId, int32_t claimed,
                          std::span<const uint8_t> replay, int64_t nowMs);
  std::optional<MatchState> Match(const std::string& ticketId);
  /// The replay of the match's result (none without a result).
  std::optional<std::vector<uint8_t>> Replay(const std::string& ticketId);

  // verification
  /// Leases the oldest queued result of a ticket issued to build whose lease is free (never leased,
  /// or run out) to worker for leaseMs; none when there is no such job. A worker takes only the
  /// jobs of the build its verifier plays, so the workers of an older build finish its tickets.
  std::optional<Job> TakeJob(const std::string& worker, const std::string& build, int64_t nowMs, int64_t leaseMs);
  /// Sets the verdict of a result still queued; false (nothing changed) when it had one already.
  bool FinishJob(int64_t resultId, const Verdict& verdict, int64_t nowMs);
  QueueStats Queue(int64_t nowMs);

  // leaderboards
  /// Best verified score per player in the tournament's period, ties to the earlier result.
  Board Leaderboard(int64_t tournamentId, int64_t period, std::optional<int64_t> caller, int32_t top, int32_t around);

  // progression
  /// The player's values in the namespace (only those of keys, when keys is not empty).
  std::map<std::string, int32_t> Progression(int64_t playerId, const std::string& nameSpace,
                                             const std::vector<std::string>& keys = {});
  /// Writes every value in one transaction.
  void PutProgression(int64_t playerId, const std::string& nameSpace, const std::map<std::string, int32_t>& values);

  /// The connection still works.
  bool ok() const { return db_->ok(); }
  pg::Connection& connection() { return *db_; }

 private:
  std::unique_ptr<pg::Connection> db_;
};

}  // namespace service
