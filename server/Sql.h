#pragma once
// The little of SQL the ranking store needs, spoken to SQLite and PostgreSQL alike.
// Statements are written once with numbered parameters ($1, $2, ... in order of first
// use, which both read) and values are always bound, never pasted into the text.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A database that cannot be reached or refused a statement.
class ESqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TSqlBlob {
  std::string Bytes;
};
using TSqlValue = std::variant<std::monostate, int64_t, std::string, TSqlBlob>;
// A column's value as text (blobs as their bytes); empty for NULL.
using TSqlRow = std::vector<std::optional<std::string>>;
using TSqlRows = std::vector<TSqlRow>;

enum class TSqlDialect { SQLite, PostgreSQL };

class TSqlConnection {
 public:
  virtual ~TSqlConnection() = default;
  virtual TSqlDialect Dialect() const = 0;
  virtual TSqlRows Exec(const std::string& sql, const std::vector<TSqlValue>& params = {}) = 0;
  // A transaction that takes the database's write lock at once (SQLite) so that two
  // writers never both read before either writes.
  virtual void Begin() = 0;
  void Commit() { Exec("COMMIT"); }
  void Rollback() noexcept;
};

// Runs `body` in a transaction: committed when it returns, rolled back when it throws.
template <typename F>
auto InTransaction(TSqlConnection& db, F&& body) {
  db.Begin();
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      db.Commit();
    } else {
      auto result = body();
      db.Commit();
      return result;
    }
  } catch (...) {
    db.Rollback();
    throw;
  }
}

int64_t SqlInt(const std::optional<std::string>& value);

// `sqlite:PATH` or a plain path opens SQLite; `postgresql://...` or `postgres://...`
// opens PostgreSQL.
std::unique_ptr<TSqlConnection> OpenSqlConnection(const std::string& database);
bool IsPostgresAddress(const std::string& database);
