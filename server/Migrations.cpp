#include "server/Migrations.h"

#include <cstring>
#include <utility>

namespace {

// A step's text, written once for both databases: @ID@, @BLOB@ and @INT@ stand for
// the column types that differ.
using TMigration = const char*;

// Never edit a step once released: add one.
const TMigration kMigrations[] = {
    // 1: results, each a verification job until its outcome is known.
    R"(CREATE TABLE results (
         id @ID@,
         recording_hash TEXT NOT NULL UNIQUE,
         recording @BLOB@ NOT NULL,
         name TEXT NOT NULL,
         client_version TEXT NOT NULL,
         submitted_ms @INT@ NOT NULL,
         state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'accepted', 'rejected')),
         reason TEXT,
         score @INT@, blocks @INT@, max_chain @INT@, frames @INT@,
         decided_ms @INT@,
         lease_token TEXT, lease_until_ms @INT@,
         attempts @INT@ NOT NULL DEFAULT 0);
       CREATE INDEX results_pending ON results (id) WHERE state = 'pending';
       CREATE INDEX results_ranking ON results (score DESC, id) WHERE state = 'accepted';)",
    // 2: a count of the changes to the ranking, which servers read to know whether
    // the top they keep in memory is still the ranking's.
    R"(CREATE TABLE ranking_version (version @INT@ NOT NULL);
       INSERT INTO ranking_version (version) VALUES (0);)",
};

std::string ForDialect(std::string text, TSqlDialect dialect) {
  const bool postgres = dialect == TSqlDialect::PostgreSQL;
  const std::pair<const char*, const char*> types[] = {
      {"@ID@", postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY"},
      {"@BLOB@", postgres ? "BYTEA" : "BLOB"},
      {"@INT@", postgres ? "BIGINT" : "INTEGER"},
  };
  for (const auto& [from, to] : types)
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::strlen(from), to);
  return text;
}

// SQLite runs one statement per call: split a step at its semicolons (none of ours
// holds one inside a literal).
void RunScript(TSqlConnection& db, const std::string& script) {
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find(';', start);
    if (end == std::string::npos) end = script.size();
    const std::string statement = script.substr(start, end - start);
    if (statement.find_first_not_of(" \n\t") != std::string::npos) db.Exec(statement);
    start = end + 1;
  }
}

}  // namespace

int64_t LatestSchemaVersion() { return static_cast<int64_t>(std::size(kMigrations)); }

int64_t Migrate(TSqlConnection& db) {
  const bool postgres = db.Dialect() == TSqlDialect::PostgreSQL;
  db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  int64_t found = -1;
  for (;;) {
    const bool done = InTransaction(db, [&] {
      // Servers starting together take turns here.
      if (postgres) db.Exec("LOCK TABLE schema_version IN EXCLUSIVE MODE");
      const TSqlRows rows = db.Exec("SELECT version FROM schema_version");
      if (rows.empty()) db.Exec("INSERT INTO schema_version (version) VALUES (0)");
      const int64_t version = rows.empty() ? 0 : SqlInt(rows[0][0]);
      if (found < 0) found = version;
      if (version > LatestSchemaVersion())
        throw ESqlError("the database has schema version " + std::to_string(version) +
                        ", newer than this program's " + std::to_string(LatestSchemaVersion()));
      if (version == LatestSchemaVersion()) return true;
      RunScript(db, ForDialect(kMigrations[version], db.Dialect()));
      db.Exec("UPDATE schema_version SET version = $1", {version + 1});
      return false;
    });
    if (done) return found;
  }
}
