/*
 * Turns libpq calls into C++ objects and exceptions. Run prepares a statement by name and then
 * executes it; Exec hands the libpq result to a Result, whose readers convert the text values to
 * C++ types. Transaction sends BEGIN, COMMIT and ROLLBACK along the same path, so they too are
 * prepared once per connection.
 */
#include "service/pg.h"

#include <libpq-fe.h>

#include <algorithm>

namespace pg {
namespace {

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

// Each rfind at position 0 is a prefix test: 57P01 counts as unavailable, while a duplicate key,
// 23505, does not.
bool Error::unavailable() const {
  // 08: connection exceptions, 53: insufficient resources (disk full, out of memory, too many
  // connections), 57P: operator intervention (shutdown), and no answer at all.
  return sqlstate_.empty() || sqlstate_.rfind("08", 0) == 0 || sqlstate_.rfind("53", 0) == 0 ||
         sqlstate_.rfind("57P", 0) == 0 || sqlstate_ == "58030";
}

Result::~Result() {
  if (result_) PQclear(result_);
}

Result& Result::operator=(Result&& other) noexcept {
  if (this != &other) {
    if (result_) PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

int Result::rows() const { return result_ ? PQntuples(result_) : 0; }

int64_t Result::affected() const {
  const char* n = result_ ? PQcmdTuples(result_) : "";
  return n && *n ? std::stoll(n) : 0;
}

bool Result::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string Result::Text(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
}

// A NULL reads as an empty string, on which stoll throws std::invalid_argument, so call IsNull
// first for a nullable column. A uint64 with all bits set is stored as -1 and comes back whole
// through the cast in Uint64.
int64_t Result::Int64(int row, int column) const { return std::stoll(Text(row, column)); }

std::vector<uint8_t> Result::Bytes(int row, int column) const {
  size_t length = 0;
  // Exec asks for text results, so a bytea arrives escaped. The decoded buffer is allocated by
  // libpq and has to be freed with PQfreemem.
  unsigned char* raw =
      PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column)), &length);
  if (!raw) throw Error("a bytea value could not be read", "");
  std::vector<uint8_t> bytes(raw, raw + length);
  PQfreemem(raw);
  return bytes;
}

Connection::Connection(const std::string& url) {
  conn_ = PQconnectdb(url.c_str());
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // libpq returns a handle even when connecting failed, and its message has to be copied before
    // PQfinish frees it.
    const std::string why = conn_ ? Trimmed(PQerrorMessage(conn_)) : "out of memory";
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    throw Error("cannot connect to the database: " + why, "08001");
  }
  // The service's promise that an acknowledged change survives a crash does not rest on the
  // server's configuration.
  Run("session_commit", "SET synchronous_commit = on");
  Run("session_zone", "SET TIME ZONE 'UTC'");
  // The server's notices ("already exists, skipping") are not the service's log.
  Run("session_notices", "SET client_min_messages = warning");
}

Connection::~Connection() {
  if (conn_) PQfinish(conn_);
}

bool Connection::ok() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void Connection::Prepare(const std::string& name, const std::string& sql) {
  // Only the name is compared: another SQL text under a known name is ignored and the first one
  // stays. A name is remembered after success alone, so a failed one can be tried again.
  if (std::find(prepared_.begin(), prepared_.end(), name) != prepared_.end()) return;
  PGresult* raw = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
  if (!raw || PQresultStatus(raw) != PGRES_COMMAND_OK) {
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    std::string code = state ? state : "";
    if (code.empty() && PQstatus(conn_) != CONNECTION_OK) code = "08006";
    const std::string why = Trimmed(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_));
    if (raw) PQclear(raw);
    throw Error("preparing " + name + ": " + why, code);
  }
  PQclear(raw);
  prepared_.push_back(name);
}

Result Connection::Exec(const std::string& name, const std::vector<Param>& params) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& p : params) {
    // A null pointer sends NULL. For text parameters libpq ignores the length and reads up to the
    // terminating zero; binary ones go by their length.
    values.push_back(p.value ? p.value->data() : nullptr);
    lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
    formats.push_back(p.binary ? 1 : 0);
  }
  PGresult* raw = PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                                 formats.data(), 0);
  const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    std::string why = Trimmed(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_));
    if (why.empty()) why = Trimmed(PQerrorMessage(conn_));
    std::string code = state ? state : "";
    // A lost connection may come without a SQLSTATE; 08006 then marks the error as a connection
    // failure.
    if (code.empty() && PQstatus(conn_) != CONNECTION_OK) code = "08006";
    if (raw) PQclear(raw);
    throw Error(name + ": " + why, code);
  }
  return Result(raw);
}

Result Connection::Run(const std::string& name, const std::string& sql, const std::vector<Param>& params) {
  Prepare(name, sql);
  return Exec(name, params);
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.Run("tx_begin", "BEGIN"); }

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.Run("tx_rollback", "ROLLBACK");
  } catch (const Error&) {
    // The connection is gone: the server rolled the transaction back itself.
  }
}

void Transaction::Commit() {
  connection_.Run("tx_commit", "COMMIT");
  // Cleared only after COMMIT went through, so when it throws, the destructor still sends a
  // ROLLBACK.
  open_ = false;
}

}  // namespace pg
