#pragma once
// A small owner of libpq's handles: a connection, the statements it has prepared, their results,
// and transactions that roll back unless committed. Every statement goes through PQprepare and
// PQexecPrepared (parameters never spliced into SQL text); a failure throws pg::Error with the
// server's SQLSTATE, so callers tell a refused row from a database that is gone.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pg {

class Error : public std::runtime_error {
 public:
  Error(const std::string& what, std::string sqlstate) : std::runtime_error(what), sqlstate_(std::move(sqlstate)) {}
  /// Five characters from the server ("23505" a duplicate key), empty when the server never said.
  const std::string& sqlstate() const { return sqlstate_; }
  /// The database cannot take work now (connection lost, shutting down, out of disk or memory, too
  /// many connections): the request may be tried again later, nothing was changed.
  bool unavailable() const;

 private:
  std::string sqlstate_;
};

/// One statement parameter: text (PostgreSQL parses it to the column's type), bytes sent as binary
/// (bytea), or NULL.
struct Param {
  std::optional<std::string> value;
  bool binary = false;

  static Param Null() { return {}; }
  static Param Bytes(std::span<const uint8_t> bytes) {
    return {std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true};
  }
  Param() = default;
  Param(std::optional<std::string> v, bool b) : value(std::move(v)), binary(b) {}
  Param(std::string_view text) : value(std::string(text)) {}
  Param(const std::string& text) : value(text) {}
  Param(const char* text) : value(std::string(text)) {}
  Param(int64_t v) : value(std::to_string(v)) {}
  Param(int32_t v) : value(std::to_string(v)) {}
  /// A uint64 is kept in a bigint with the same 64 bits.
  Param(uint64_t v) : value(std::to_string(static_cast<int64_t>(v))) {}
  Param(bool v) : value(v ? "t" : "f") {}
};

/// The rows a statement gave (text format).
class Result {
 public:
  explicit Result(pg_result* result) : result_(result) {}
  ~Result();
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result& operator=(Result&& other) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int rows() const;
  /// Rows an INSERT, UPDATE or DELETE touched.
  int64_t affected() const;
  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;
  int64_t Int64(int row, int column) const;
  int32_t Int32(int row, int column) const { return static_cast<int32_t>(Int64(row, column)); }
  uint64_t Uint64(int row, int column) const { return static_cast<uint64_t>(Int64(row, column)); }
  bool Bool(int row, int column) const { return Text(row, column) == "t"; }
  /// A bytea column.
  std::vector<uint8_t> Bytes(int row, int column) const;

 private:
  pg_result* result_ = nullptr;
};

class Connection {
 public:
  /// Connects (a URL or key=value string, as libpq takes it) and sets the session up: synchronous
  /// commit on, UTC. Throws Error when it cannot.
  explicit Connection(const std::string& url);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Prepares sql under name on this connection (once; a second call with the same name is a no-op).
  void Prepare(const std::string& name, const std::string& sql);
  /// Runs a prepared statement. Throws Error on failure.
  Result Exec(const std::string& name, const std::vector<Param>& params = {});
  /// Prepares (if needed) and runs: for statements run once, such as a migration's.
  Result Run(const std::string& name, const std::string& sql, const std::vector<Param>& params = {});
  /// The connection still works (false after the server went away).
  bool ok() const;

 private:
  pg_conn* conn_ = nullptr;
  std::vector<std::string> prepared_;
};

/// BEGIN on construction; ROLLBACK on destruction unless Commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace pg
