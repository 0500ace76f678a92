/*
 * Keeps the service's state in PostgreSQL and carries a match through it: a ticket is issued
 * against a tournament's current period, one result is submitted for it, a worker leases that
 * result and records a verdict, and verified results feed the leaderboard. The methods share one
 * connection, so a helper called between the opening of a transaction and its Commit works inside
 * that transaction. Exclusion between processes rests on row locks, unique keys and conditional
 * updates, not on anything held in memory. Migrate has to build the tables before the queries on
 * them can run.
 */
#include "service/store.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "service/rules.h"
#include "service/secrets.h"

namespace service {
namespace {

// Any number of processes may migrate at once: they take turns on this lock.
constexpr int64_t kMigrationLock = 0x7473'7376'6d69'67;  // "tssvmig"

// Migration 1: every table of the service. A seed is a uint64 kept in a bigint with the same bits.
const char* const kMigration1[] = {
    R"(CREATE TABLE players (
         id bigserial PRIMARY KEY,
         token_hash bytea NOT NULL UNIQUE,
         display_name text,
         created_ms bigint NOT NULL))",
    R"(CREATE TABLE tournaments (
         id bigserial PRIMARY KEY,
         name text NOT NULL UNIQUE,
         level integer NOT NULL,
         cash boolean NOT NULL,
         period_seconds bigint NOT NULL CHECK (period_seconds >= 60),
         attempts_per_period integer NOT NULL CHECK (attempts_per_period > 0)))",
    R"(CREATE TABLE periods (
         tournament_id bigint NOT NULL REFERENCES tournaments (id),
         period bigint NOT NULL,
         seed bigint NOT NULL,
         starts_ms bigint NOT NULL,
         ends_ms bigint NOT NULL,
         PRIMARY KEY (tournament_id, period)))",
    R"(CREATE TABLE tickets (
         id text PRIMARY KEY,
         player_id bigint NOT NULL REFERENCES players (id),
         tournament_id bigint NOT NULL,
         period bigint NOT NULL,
         seed bigint NOT NULL,
         level integer NOT NULL,
         cash boolean NOT NULL,
         engine_seed bigint NOT NULL,
         build text NOT NULL,
         saved jsonb NOT NULL,
         issued_ms bigint NOT NULL,
         expires_ms bigint NOT NULL,
         FOREIGN KEY (tournament_id, period) REFERENCES periods (tournament_id, period)))",
    "CREATE INDEX tickets_attempts ON tickets (player_id, tournament_id, period)",
    // A result is its ticket's one result and its own verification job (state 'queued' until a
    // worker gives the verdict; the lease says until when a worker holds it).
    R"(CREATE TABLE results (
         id bigserial PRIMARY KEY,
         ticket_id text NOT NULL UNIQUE REFERENCES tickets (id),
         player_id bigint NOT NULL REFERENCES players (id),
         tournament_id bigint NOT NULL,
         period bigint NOT NULL,
         claimed integer NOT NULL,
         replay bytea NOT NULL,
         replay_sha256 bytea NOT NULL,
         submitted_ms bigint NOT NULL,
         state text NOT NULL CHECK (state IN ('queued', 'verified', 'rejected')),
         verdict text,
         replayed integer,
         depart_frame bigint,
         depart_shot integer,
         reason text,
         verified_ms bigint,
         lease_until_ms bigint,
         attempts integer NOT NULL DEFAULT 0,
         worker text))",
    "CREATE INDEX results_queue ON results (id) WHERE state = 'queued'",
    R"(CREATE INDEX results_board ON results (tournament_id, period, player_id, replayed DESC, submitted_ms, id)
         WHERE state = 'verified')",
    R"(CREATE TABLE progression (
         player_id bigint NOT NULL REFERENCES players (id),
         namespace text NOT NULL,
         key text NOT NULL,
         value integer NOT NULL,
         PRIMARY KEY (player_id, namespace, key)))",
};

// Migration 2: the verdicts of the last minute are found without reading every result.
const char* const kMigration2[] = {
    "CREATE INDEX results_verified ON results (verified_ms) WHERE verified_ms IS NOT NULL",
};

// One schema step: its statements run in array order, and its version is recorded in
// schema_version once they have all run.
struct Migration {
  int version;
  std::span<const char* const> statements;
};
// Kept in ascending order, since Migrate walks it front to back. A database that has recorded a
// version skips it, so editing an applied migration changes nothing there; a schema change needs a
// new entry. kSchemaVersion must keep up with the highest version here, or the next Migrate would
// take the database for a newer server's and throw.
const Migration kMigrations[] = {{1, kMigration1}, {2, kMigration2}};

// The columns ReadTicket reads, in its order (t: tickets, tn: tournaments).
constexpr const char* kTicketColumns =
    "t.id, t.player_id, t.tournament_id, tn.name, t.period, t.seed, t.level, t.cash, t.engine_seed, t.build, "
    "t.saved::text, t.issued_ms, t.expires_ms";
// Match finds its own columns from this index on, so the count has to change together with
// kTicketColumns and ReadTicket.
constexpr int kTicketColumnCount = 13;

// Reads the kTicketColumns of one row, where c is the index of the first of them: Match selects
// them first and uses 0, TakeJob puts four job columns before them and passes 4. The reads go by
// position, so a column added in the middle shifts all that follow.
Ticket ReadTicket(const pg::Result& r, int row, int c = 0) {
  Ticket t;
  t.id = r.Text(row, c + 0);
  t.playerId = r.Int64(row, c + 1);
  t.tournamentId = r.Int64(row, c + 2);
  t.tournamentName = r.Text(row, c + 3);
  t.period = r.Int64(row, c + 4);
  t.seed = r.Uint64(row, c + 5);
  t.level = r.Int32(row, c + 6);
  t.cash = r.Bool(row, c + 7);
  t.engineSeed = r.Uint64(row, c + 8);
  t.build = r.Text(row, c + 9);
  // The column is selected as text and parsed here; an empty object leaves allowedSaved empty.
  const nlohmann::json saved = nlohmann::json::parse(r.Text(row, c + 10));
  for (auto it = saved.begin(); it != saved.end(); ++it) t.allowedSaved[it.key()] = it.value().get<int32_t>();
  t.issuedMs = r.Int64(row, c + 11);
  t.expiresMs = r.Int64(row, c + 12);
  return t;
}

// Reads five columns from c on: verdict, replayed, depart_frame, depart_shot, reason. A null
// verdict means that no worker has decided yet and gives nullopt. The numbers may each be null
// even when there is a verdict and then stay unset, whereas a null reason becomes an empty string.
std::optional<Verdict> ReadVerdict(const pg::Result& r, int row, int c) {
  if (r.IsNull(row, c)) return std::nullopt;
  Verdict v;
  v.kind = r.Text(row, c);
  if (!r.IsNull(row, c + 1)) v.replayed = r.Int32(row, c + 1);
  if (!r.IsNull(row, c + 2)) v.departFrame = r.Int64(row, c + 2);
  if (!r.IsNull(row, c + 3)) v.departShot = r.Int32(row, c + 3);
  v.reason = r.IsNull(row, c + 4) ? "" : r.Text(row, c + 4);
  return v;
}

pg::Param Optional(const std::optional<int64_t>& v) { return v ? pg::Param(*v) : pg::Param::Null(); }

// Expects rank, player id, display name, score and ticket id as columns 0 to 4, the order in which
// Leaderboard selects them.
BoardRow ReadRow(const pg::Result& r, int row) {
  return {r.Int64(row, 0), r.Int64(row, 1), r.Text(row, 2), r.Int32(row, 3), r.Text(row, 4)};
}

}  // namespace

Store::Store(const std::string& url) : db_(std::make_unique<pg::Connection>(url)) {}
Store::~Store() = default;

int Store::SchemaVersion() {
  // to_regclass gives null for a missing table where a plain SELECT would raise an error, so a
  // database that was never migrated reports version 0.
  const pg::Result exists = db_->Run("schema_exists", "SELECT to_regclass('schema_version') IS NOT NULL");
  if (!exists.Bool(0, 0)) return 0;
  const pg::Result v = db_->Run("schema_version", "SELECT coalesce(max(version), 0) FROM schema_version");
  return v.Int32(0, 0);
}

int Store::Migrate() {
  pg::Transaction tx(*db_);
  // Taken before the version is read: a process that waited here then sees the versions the
  // previous holder committed and skips them. PostgreSQL releases this kind of lock when the
  // transaction ends, so there is no unlock call.
  db_->Run("migrate_lock", "SELECT pg_advisory_xact_lock($1)", {kMigrationLock});
  db_->Run("migrate_versions", R"(CREATE TABLE IF NOT EXISTS schema_version (
                                    version integer PRIMARY KEY,
                                    applied_ms bigint NOT NULL))");
  // The version found on arrival, which is also what the caller gets back. On a new database it is
  // 0, so both migrations run; at version 1 only the second does.
  const int before = SchemaVersion();
  if (before > kSchemaVersion)
    throw std::runtime_error("the database's schema is at version " + std::to_string(before) +
                             ", newer than this server's " + std::to_string(kSchemaVersion) +
                             "; run the newer server against it");
  // The statements and their version records share the one transaction, so a failure part way
  // leaves no version recorded without its tables, nor tables without their version.
  for (const Migration& m : kMigrations) {
    if (m.version <= before) continue;
    int n = 0;
    for (const char* sql : m.statements)
      db_->Run("migration_" + std::to_string(m.version) + "_" + std::to_string(n++), sql);
    db_->Run("migrate_record",
             "INSERT INTO schema_version (version, applied_ms) VALUES ($1, "
             "(extract(epoch from clock_timestamp()) * 1000)::bigint)",
             {int64_t{m.version}});
  }
  tx.Commit();
  return before;
}

// ---------------------------------------------------------------- tournaments

void Store::EnsureTournaments(const std::vector<TournamentDef>& lineUp) {
  // A tournament whose name is already stored keeps its row as it is: a changed level, period
  // length or attempt limit in the line-up does not reach the database through this insert. The id
  // therefore stays the same across restarts, and periods and tickets can go on referring to it.
  pg::Transaction tx(*db_);
  for (const TournamentDef& t : lineUp)
    db_->Run("tournament_add",
             "INSERT INTO tournaments (name, level, cash, period_seconds, attempts_per_period) "
             "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (name) DO NOTHING",
             {t.name, t.level, t.cash, t.periodSeconds, t.attemptsPerPeriod});
  tx.Commit();
}

namespace {
// The order is the one ReadTournament reads by position; both tournament queries use this list, so
// a new column is added here and there together.
constexpr const char* kTournamentColumns = "id, name, level, cash, period_seconds, attempts_per_period";
Tournament ReadTournament(const pg::Result& r, int row) {
  return {r.Int64(row, 0), {r.Text(row, 1), r.Int32(row, 2), r.Bool(row, 3), r.Int64(row, 4), r.Int32(row, 5)}};
}
}  // namespace

std::vector<Tournament> Store::Tournaments() {
  const pg::Result r =
      db_->Run("tournaments", std::string("SELECT ") + kTournamentColumns + " FROM tournaments ORDER BY id");
  std::vector<Tournament> out;
  for (int i = 0; i < r.rows(); ++i) out.push_back(ReadTournament(r, i));
  return out;
}

std::optional<Tournament> Store::TournamentById(int64_t id) {
  const pg::Result r =
      db_->Run("tournament", std::string("SELECT ") + kTournamentColumns + " FROM tournaments WHERE id = $1", {id});
  if (r.rows() == 0) return std::nullopt;
  return ReadTournament(r, 0);
}

Period Store::CurrentPeriod(const Tournament& tournament, int64_t nowMs) {
  const int64_t seconds = tournament.def.periodSeconds;
  // Milliseconds are floored to seconds, since plain division rounds towards zero: -1 becomes
  // -1000 / 1000 = -1, and -1000 becomes -1999 / 1000 = -1 as well. With 3600-second periods,
  // 7200500 ms gives second 7200 and so period 2.
  const int64_t number = rules::PeriodOf(nowMs >= 0 ? nowMs / 1000 : (nowMs - 999) / 1000, seconds);
  const int64_t starts = rules::PeriodStart(number, seconds) * 1000;
  // The end is the next period's start, so neighbouring periods leave no gap; the end instant
  // itself already belongs to the next one. Period 2 of 3600 seconds runs from 7200000 to 10800000
  // ms.
  const int64_t ends = rules::PeriodStart(number + 1, seconds) * 1000;
  // The first to ask makes the period; everyone after reads the seed it drew (read first, so the
  // line-up's many readers write nothing).
  const char* const kRead = "SELECT seed FROM periods WHERE tournament_id = $1 AND period = $2";
  pg::Result r = db_->Run("period", kRead, {tournament.id, number});
  if (r.rows() == 0) {
    db_->Run("period_add",
             "INSERT INTO periods (tournament_id, period, seed, starts_ms, ends_ms) VALUES ($1, $2, $3, $4, $5) "
             "ON CONFLICT DO NOTHING",
             {tournament.id, number, RandomUint64(), starts, ends});
    // Read back instead of using the number just drawn: if another process inserted the row first,
    // ON CONFLICT dropped ours, and its seed is the one that every ticket of the period must
    // share.
    r = db_->Run("period", kRead, {tournament.id, number});
  }
  return {number, r.Uint64(0, 0), starts, ends};
}

// Counts tickets, not results, so an attempt is spent when its ticket is issued, even if nothing
// is ever submitted for it.
int32_t Store::AttemptsUsed(int64_t playerId, int64_t tournamentId, int64_t period) {
  const pg::Result r =
      db_->Run("attempts", "SELECT count(*) FROM tickets WHERE player_id = $1 AND tournament_id = $2 AND period = $3",
               {playerId, tournamentId, period});
  return r.Int32(0, 0);
}

// ---------------------------------------------------------------- players

int64_t Store::CreatePlayer(std::span<const uint8_t> tokenHash, int64_t nowMs) {
  pg::Transaction tx(*db_);
  // token_hash is unique, so the database refuses a second player with the same hash; it does not
  // hand back the first one's id.
  const pg::Result r = db_->Run("player_add",
                                "INSERT INTO players (token_hash, created_ms) VALUES ($1, $2) RETURNING id",
                                {pg::Param::Bytes(tokenHash), nowMs});
  tx.Commit();
  return r.Int64(0, 0);
}

std::optional<int64_t> Store::PlayerByTokenHash(std::span<const uint8_t> tokenHash) {
  const pg::Result r =
      db_->Run("player_by_token", "SELECT id FROM players WHERE token_hash = $1", {pg::Param::Bytes(tokenHash)});
  if (r.rows() == 0) return std::nullopt;
  return r.Int64(0, 0);
}

bool Store::SetDisplayName(int64_t playerId, const std::string& name) {
  pg::Transaction tx(*db_);
  const pg::Result r = db_->Run("player_name", "UPDATE players SET display_name = $2 WHERE id = $1", {playerId, name});
  tx.Commit();
  // PostgreSQL counts matched rows, so setting the name a player already has still returns true;
  // false means there is no such player.
  return r.affected() == 1;
}

std::optional<std::string> Store::DisplayName(int64_t playerId) {
  const pg::Result r = db_->Run("player_name_get", "SELECT display_name FROM players WHERE id = $1", {playerId});
  // An unknown player and a player who has not set a name look the same to the caller.
  if (r.rows() == 0 || r.IsNull(0, 0)) return std::nullopt;
  return r.Text(0, 0);
}

// ---------------------------------------------------------------- tickets and results

TicketIssue Store::IssueTicket(int64_t playerId, int64_t tournamentId, const std::string& build,
                               const SavedValues& allowed, int64_t nowMs, int64_t ttlMs) {
  TicketIssue issue;
  // The lock, the attempt count and the insert belong to one transaction. The player's row stays
  // locked until it ends, so a second request for the same player counts only after this ticket is
  // committed. The refusals return before Commit.
  pg::Transaction tx(*db_);
  // One player's tickets are issued one at a time, so two requests at once cannot both take the
  // last attempt.
  if (db_->Run("player_lock", "SELECT id FROM players WHERE id = $1 FOR UPDATE", {playerId}).rows() == 0) {
    issue.refusal = TicketIssue::Refusal::NoSuchPlayer;
    return issue;
  }
  const std::optional<Tournament> tournament = TournamentById(tournamentId);
  if (!tournament) {
    issue.refusal = TicketIssue::Refusal::NoSuchTournament;
    return issue;
  }
  const Period period = CurrentPeriod(*tournament, nowMs);
  // Must come after the player lock. Counted earlier, two requests with one attempt left could
  // both see it free.
  const int32_t used = AttemptsUsed(playerId, tournamentId, period.number);
  if (used >= tournament->def.attemptsPerPeriod) {
    issue.refusal = TicketIssue::Refusal::NoAttemptsLeft;
    return issue;
  }
  Ticket t;
  // 16 random bytes make a 32-digit id, which is the ticket's primary key.
  t.id = Hex(RandomBytes(16));
  t.playerId = playerId;
  t.tournamentId = tournamentId;
  t.tournamentName = tournament->def.name;
  t.period = period.number;
  // The period's seed is the same for all its tickets, while engineSeed below is drawn anew for
  // each one.
  t.seed = period.seed;
  // Level and cash are copied into the ticket's row, so an issued ticket keeps them whatever later
  // happens to the tournament's row. The name is not copied: readers get it by joining
  // tournaments.
  t.level = tournament->def.level;
  t.cash = tournament->def.cash;
  t.engineSeed = RandomUint64();
  t.build = build;
  t.allowedSaved = allowed;
  t.issuedMs = nowMs;
  // A ticket taken just before its period ends may still be played out.
  t.expiresMs = nowMs + ttlMs;
  // Starts as an object so that an empty map is stored as {}; a default json value would be
  // written as null.
  nlohmann::json saved = nlohmann::json::object();
  for (const auto& [key, value] : allowed) saved[key] = value;
  db_->Run("ticket_add",
           "INSERT INTO tickets (id, player_id, tournament_id, period, seed, level, cash, engine_seed, build, saved, "
           "issued_ms, expires_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10::jsonb, $11, $12)",
           {t.id, t.playerId, t.tournamentId, t.period, t.seed, t.level, t.cash, t.engineSeed, t.build, saved.dump(),
            t.issuedMs, t.expiresMs});
  tx.Commit();
  issue.ticket = std::move(t);
  // The count was taken before this ticket was added, hence the extra 1: with 3 attempts and 1
  // used, 3 - 1 - 1 leaves 1.
  issue.attemptsLeft = tournament->def.attemptsPerPeriod - used - 1;
  return issue;
}

std::optional<Ticket> Store::TicketById(const std::string& id) {
  const pg::Result r = db_->Run("ticket",
                                std::string("SELECT ") + kTicketColumns +
                                    " FROM tickets t JOIN tournaments tn ON tn.id = t.tournament_id "
                                    "WHERE t.id = $1",
                                {id});
  if (r.rows() == 0) return std::nullopt;
  return ReadTicket(r, 0);
}

Submission Store::SubmitResult(int64_t playerId, const std::string& ticketId, int32_t claimed,
                               std::span<const uint8_t> replay, int64_t nowMs) {
  Submission out;
  // Hashed before the transaction opens, so the ticket's row is not held locked while a long
  // replay is digested.
  const std::array<uint8_t, 32> digest = Sha256(replay);
  pg::Transaction tx(*db_);
  // The ticket's row is locked, so two submissions of one ticket at once take turns.
  const pg::Result t =
      db_->Run("submit_ticket", "SELECT player_id, expires_ms FROM tickets WHERE id = $1 FOR UPDATE", {ticketId});
  // An unknown ticket returns the Submission as it was constructed, with its default outcome.
  if (t.rows() == 0) return out;
  if (t.Int64(0, 0) != playerId) {
    out.outcome = Submission::Outcome::NotYours;
    return out;
  }
  const pg::Result before =
      db_->Run("submit_before", "SELECT id, claimed, replay_sha256 FROM results WHERE ticket_id = $1", {ticketId});
  // Repeating a submission is harmless: the same claimed score and the same replay digest give
  // Queued with the first result's id, and created is not set. A different score or replay gives
  // Conflict, also with that id, and the stored result stays unchanged. Queued here says that the
  // submission was accepted, even if a worker has since decided it.
  if (before.rows() > 0) {
    const std::vector<uint8_t> kept = before.Bytes(0, 2);
    const bool same = before.Int32(0, 1) == claimed &&
                      std::equal(kept.begin(), kept.end(), digest.begin(), digest.end());
    out.outcome = same ? Submission::Outcome::Queued : Submission::Outcome::Conflict;
    out.resultId = before.Int64(0, 0);
    return out;
  }
  // Checked after the look for an earlier result, so a client that lost the first answer can still
  // ask again once the ticket has expired. A submission at exactly expires_ms is still accepted.
  if (nowMs > t.Int64(0, 1)) {
    out.outcome = Submission::Outcome::Expired;
    return out;
  }
  // Player, tournament and period are copied from the ticket's row rather than taken from the
  // caller, so the result cannot disagree with its ticket. The new row in state 'queued' is at
  // once visible to TakeJob after Commit.
  const pg::Result added = db_->Run(
      "submit_add",
      "INSERT INTO results (ticket_id, player_id, tournament_id, period, claimed, replay, replay_sha256, "
      "submitted_ms, state) SELECT id, player_id, tournament_id, period, $2, $3, $4, $5, 'queued' FROM tickets "
      "WHERE id = $1 RETURNING id",
      {ticketId, claimed, pg::Param::Bytes(replay), pg::Param::Bytes(digest), nowMs});
  tx.Commit();
  out.outcome = Submission::Outcome::Queued;
  out.resultId = added.Int64(0, 0);
  out.created = true;
  return out;
}

std::optional<MatchState> Store::Match(const std::string& ticketId) {
  // The LEFT JOIN keeps a ticket that has no result yet; its result columns then all come back
  // null. No row at all means that the ticket does not exist.
  const pg::Result r =
      db_->Run("match",
               std::string("SELECT ") + kTicketColumns +
                   ", r.state, r.claimed, r.verdict, r.replayed, r.depart_frame, r.depart_shot, r.reason, "
                   "r.submitted_ms, r.verified_ms FROM tickets t JOIN tournaments tn ON tn.id = t.tournament_id "
                   "LEFT JOIN results r ON r.ticket_id = t.id WHERE t.id = $1",
               {ticketId});
  if (r.rows() == 0) return std::nullopt;
  MatchState m;
  m.ticket = ReadTicket(r, 0);
  const int c = kTicketColumnCount;
  // 'issued' is never stored: it stands for a ticket without a result. From c on the columns are
  // state, claimed, the five that ReadVerdict takes at c + 2, then submitted_ms at c + 7 and
  // verified_ms at c + 8.
  m.state = r.IsNull(0, c) ? "issued" : r.Text(0, c);
  if (!r.IsNull(0, c + 1)) m.claimed = r.Int32(0, c + 1);
  m.verdict = ReadVerdict(r, 0, c + 2);
  if (!r.IsNull(0, c + 7)) m.submittedMs = r.Int64(0, c + 7);
  if (!r.IsNull(0, c + 8)) m.verifiedMs = r.Int64(0, c + 8);
  return m;
}

std::optional<std::vector<uint8_t>> Store::Replay(const std::string& ticketId) {
  const pg::Result r = db_->Run("replay", "SELECT replay FROM results WHERE ticket_id = $1", {ticketId});
  if (r.rows() == 0) return std::nullopt;
  return r.Bytes(0, 0);
}

// ---------------------------------------------------------------- verification

std::optional<Job> Store::TakeJob(const std::string& worker, const std::string& build, int64_t nowMs, int64_t leaseMs) {
  // Picks and leases the oldest free job for this build in a single statement. SKIP LOCKED makes
  // workers who ask at the same moment pass over each other's row instead of waiting, and OF r
  // locks the result but not its ticket. A job is free when it was never leased or its lease has
  // run out: taken at 1000 with a lease of 500, it can be taken again from 1500 on, so a crashed
  // worker's job comes back. attempts counts these takings.
  const pg::Result r =
      db_->Run("job_take",
               std::string(
                   "WITH job AS (UPDATE results SET lease_until_ms = $1::bigint + $2::bigint, attempts = attempts + 1, "
                   "worker = $3 WHERE id = (SELECT r.id FROM results r JOIN tickets k ON k.id = r.ticket_id "
                   "WHERE r.state = 'queued' AND k.build = $4 AND (r.lease_until_ms IS NULL OR r.lease_until_ms <= $1) "
                   "ORDER BY r.id LIMIT 1 FOR UPDATE OF r SKIP LOCKED) "
                   "RETURNING id, ticket_id, claimed, replay, attempts) "
                   "SELECT job.id, job.claimed, job.replay, job.attempts, ") +
                   kTicketColumns +
                   " FROM job JOIN tickets t ON t.id = job.ticket_id JOIN tournaments tn ON tn.id = "
                   "t.tournament_id",
               {nowMs, leaseMs, worker, build});
  if (r.rows() == 0) return std::nullopt;
  Job job;
  job.resultId = r.Int64(0, 0);
  job.claimed = r.Int32(0, 1);
  job.replay = r.Bytes(0, 2);
  job.attempts = r.Int32(0, 3);
  // The ticket's columns follow the four job columns, hence the offset 4.
  job.ticket = ReadTicket(r, 0, 4);
  return job;
}

bool Store::FinishJob(int64_t resultId, const Verdict& verdict, int64_t nowMs) {
  pg::Transaction tx(*db_);
  // The condition on 'queued' lets only the first verdict in: a job that was leased twice is
  // finished once, and the later worker gets false and changes nothing. Clearing the lease and
  // leaving 'queued' take the row out of TakeJob's reach. verified_ms is set for rejected results
  // too.
  const pg::Result r = db_->Run(
      "job_finish",
      "UPDATE results SET state = $2, verdict = $3, replayed = $4, depart_frame = $5, depart_shot = $6, reason = $7, "
      "verified_ms = $8, lease_until_ms = NULL WHERE id = $1 AND state = 'queued'",
      {resultId, verdict.verified() ? "verified" : "rejected", verdict.kind,
       verdict.replayed ? pg::Param(*verdict.replayed) : pg::Param::Null(), Optional(verdict.departFrame),
       verdict.departShot ? pg::Param(*verdict.departShot) : pg::Param::Null(), verdict.reason, nowMs});
  tx.Commit();
  return r.affected() == 1;
}

QueueStats Store::Queue(int64_t nowMs) {
  QueueStats q;
  // min over no rows is null, so an empty queue reports an age of 0. Jobs under a lease are still
  // 'queued' and count here.
  const pg::Result r =
      db_->Run("queue_stats",
               "SELECT count(*), coalesce($1 - min(submitted_ms), 0) FROM results WHERE state = 'queued'", {nowMs});
  q.queued = r.Int64(0, 0);
  q.oldestQueuedMs = r.Int64(0, 1);
  const pg::Result v =
      db_->Run("verdict_stats", "SELECT verdict, count(*) FROM results WHERE verdict IS NOT NULL GROUP BY verdict");
  for (int i = 0; i < v.rows(); ++i) q.verdicts[v.Text(i, 0)] = v.Int64(i, 1);
  // percentile_disc returns a lag that really occurred: of 200 sorted lags it takes the 198th, and
  // of 10 the largest. Rejected results count as well, since they also carry a verified_ms; a
  // minute without verdicts gives 0.
  const pg::Result lag = db_->Run("lag_stats",
                                  "SELECT count(*), coalesce(percentile_disc(0.99) WITHIN GROUP "
                                  "(ORDER BY verified_ms - submitted_ms), 0) FROM results WHERE verified_ms >= $1",
                                  {nowMs - 60'000});
  q.verifiedLastMinute = lag.Int64(0, 0);
  q.lagP99Ms = lag.Int64(0, 1);
  return q;
}

// ---------------------------------------------------------------- leaderboards

Board Store::Leaderboard(int64_t tournamentId, int64_t period, std::optional<int64_t> caller, int32_t top,
                         int32_t around) {
  // Each player's best verified result (the earlier of equal scores), ranked by score and then by
  // which came first; the caller's rank picks the rows around it.
  const pg::Result r =
      db_->Run("board",
               "WITH best AS (SELECT DISTINCT ON (player_id) player_id, replayed AS score, submitted_ms, id, ticket_id "
               "FROM results WHERE tournament_id = $1 AND period = $2 AND state = 'verified' "
               "ORDER BY player_id, replayed DESC, submitted_ms, id), "
               "ranked AS (SELECT row_number() OVER (ORDER BY score DESC, submitted_ms, id) AS rank, * FROM best), "
               "me AS (SELECT rank FROM ranked WHERE player_id = $3) "
               "SELECT r.rank, r.player_id, coalesce(p.display_name, ''), r.score, r.ticket_id, "
               "(SELECT count(*) FROM ranked), r.rank <= $4, r.player_id = $3 "
               "FROM ranked r JOIN players p ON p.id = r.player_id "
               "WHERE r.rank <= $4 OR r.rank BETWEEN (SELECT rank FROM me) - $5 AND (SELECT rank FROM me) + $5 "
               "ORDER BY r.rank",
               {tournamentId, period, Optional(caller), top, around});
  Board board;
  // The query returns the top rows and the caller's neighbourhood together, in rank order and
  // without duplicates. With top 3, around 1 and the caller at rank 10, the ranks are 1, 2, 3, 9,
  // 10, 11. Without a ranked caller the BETWEEN compares with null and only the top rows remain.
  // The total of entrants is repeated on each row.
  for (int i = 0; i < r.rows(); ++i) {
    const BoardRow row = ReadRow(r, i);
    board.entrants = r.Int64(i, 5);
    if (r.Bool(i, 6)) board.top.push_back(row);
    // Without a caller $3 is null, and so is the comparison in column 7; it is read only when
    // there is a caller.
    if (caller) {
      if (r.Bool(i, 7)) board.caller = row;
    }
  }
  // A second pass, because the caller's rank is not known until the first is done. A row can be in
  // both lists: at rank 2 with top 3 and around 1, ranks 1 to 3 appear in each.
  if (board.caller)
    for (int i = 0; i < r.rows(); ++i)
      if (const int64_t rank = r.Int64(i, 0);
          rank >= board.caller->rank - around && rank <= board.caller->rank + around)
        board.aroundCaller.push_back(ReadRow(r, i));
  // With no rows there is no count to read from them, though entrants may exist, for example when
  // top is 0 and the caller has no verified result. They are then counted directly.
  if (r.rows() == 0) {
    const pg::Result n = db_->Run(
        "board_entrants",
        "SELECT count(DISTINCT player_id) FROM results WHERE tournament_id = $1 AND period = $2 AND state = 'verified'",
        {tournamentId, period});
    board.entrants = n.Int64(0, 0);
  }
  return board;
}

// ---------------------------------------------------------------- progression

std::map<std::string, int32_t> Store::Progression(int64_t playerId, const std::string& nameSpace,
                                                  const std::vector<std::string>& keys) {
  std::map<std::string, int32_t> out;
  const pg::Result r =
      db_->Run("progression", "SELECT key, value FROM progression WHERE player_id = $1 AND namespace = $2 ORDER BY key",
               {playerId, nameSpace});
  for (int i = 0; i < r.rows(); ++i) {
    std::string key = r.Text(i, 0);
    // An empty key list means the whole namespace. Otherwise keys that were not asked for are
    // dropped, and keys asked for but not stored are absent from the answer, not 0.
    if (!keys.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
    out[std::move(key)] = r.Int32(i, 1);
  }
  return out;
}

void Store::PutProgression(int64_t playerId, const std::string& nameSpace,
                           const std::map<std::string, int32_t>& values) {
  // The values are stored together or not at all. A key that exists is overwritten, and stored
  // keys that are not in the map keep their values.
  pg::Transaction tx(*db_);
  for (const auto& [key, value] : values)
    db_->Run("progression_put",
             "INSERT INTO progression (player_id, namespace, key, value) VALUES ($1, $2, $3, $4) "
             "ON CONFLICT (player_id, namespace, key) DO UPDATE SET value = EXCLUDED.value",
             {playerId, nameSpace, key, value});
  tx.Commit();
}

}  // namespace service
