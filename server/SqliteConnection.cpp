/*
 * Runs TSqlConnection over the SQLite C library. Exec prepares the statement, binds the parameters
 * by position, steps through all rows and turns each column into text or bytes. TStatement
 * finalizes the statement even when an error throws. Failures become ESqlError carrying SQLite's
 * message. The handle is opened with NOMUTEX, so a connection must be used by one thread at a
 * time, which the store's pool gives.
 */
#include "server/SqliteConnection.h"

#include <sqlite3.h>

namespace {

// How long a writer waits for another before giving up.
constexpr int kBusyTimeoutMs = 10000;

// A null handle comes only from a failed allocation, which is why the message falls back to "out
// of memory".
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw ESqlError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

struct TStatement {
  sqlite3_stmt* Handle = nullptr;
  // sqlite3_finalize accepts a null handle, so a failed prepare leaves nothing to undo.
  ~TStatement() { sqlite3_finalize(Handle); }
};

void Bind(sqlite3* db, sqlite3_stmt* statement, int index, const TSqlValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(statement, index);
  } else if (const auto* n = std::get_if<int64_t>(&value)) {
    rc = sqlite3_bind_int64(statement, index, *n);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time.
    rc = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else {
    const std::string& bytes = std::get<TSqlBlob>(value).Bytes;
    rc = sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) Fail(db, "cannot bind a parameter");
}

}  // namespace

TSqliteConnection::TSqliteConnection(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // The message is taken before the handle is closed, because closing frees the message.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw ESqlError("cannot open " + path + ": " + message);
  }
  // A writer blocked by another connection's lock retries for up to 10 seconds before failing as
  // busy.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // A commit is on the disk when it returns: an accepted entry survives a crash of the
  // program or of the machine.
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=FULL");
  // Foreign keys are a per-connection setting, so every pooled connection turns them on.
  Exec("PRAGMA foreign_keys=ON");
}

TSqliteConnection::~TSqliteConnection() { sqlite3_close(db_); }

TSqlRows TSqliteConnection::Exec(const std::string& sql, const std::vector<TSqlValue>& params) {
  TStatement statement;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement.Handle, nullptr) != SQLITE_OK)
    Fail(db_, "cannot prepare \"" + sql + "\"");
  // An unbound SQLite parameter would read as NULL, so a count mismatch throws instead. For
  // example, "$1 ... $2" with one value is refused.
  if (sqlite3_bind_parameter_count(statement.Handle) != static_cast<int>(params.size()))
    throw ESqlError("wrong number of parameters for \"" + sql + "\"");
  for (size_t i = 0; i < params.size(); ++i) Bind(db_, statement.Handle, static_cast<int>(i + 1), params[i]);
  TSqlRows rows;
  for (;;) {
    const int rc = sqlite3_step(statement.Handle);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(db_, "cannot run \"" + sql + "\"");
    TSqlRow row;
    const int columns = sqlite3_column_count(statement.Handle);
    for (int c = 0; c < columns; ++c) {
      const int type = sqlite3_column_type(statement.Handle, c);
      if (type == SQLITE_NULL) {
        row.emplace_back();
      } else if (type == SQLITE_BLOB) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement.Handle, c));
        // A zero-length blob can come back as a null pointer, so "" stands in for the data.
        row.emplace_back(std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(statement.Handle, c))));
      } else {
        // Integers and reals are read back in SQLite's text form, which SqlInt then parses.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.Handle, c));
        row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement.Handle, c))));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
