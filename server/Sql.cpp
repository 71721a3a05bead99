/*
 * Holds the helpers shared by both connection types: a rollback that tolerates a broken
 * connection, NULL-tolerant integer reading, and the choice of backend by the address's prefix.
 */
#include "server/Sql.h"

#include "server/PgConnection.h"
#include "server/SqliteConnection.h"

void TSqlConnection::Rollback() noexcept {
  try {
    Exec("ROLLBACK");
  } catch (const ESqlError&) {
    // A connection that broke has lost its transaction already.
  }
}

int64_t SqlInt(const std::optional<std::string>& value) {
  if (!value) return 0;
  return std::stoll(*value);
}

bool IsPostgresAddress(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<TSqlConnection> OpenSqlConnection(const std::string& database) {
  if (IsPostgresAddress(database)) return std::make_unique<TPgConnection>(database);
  // The seven characters of "sqlite:" are dropped: "sqlite:/data/r.db" opens "/data/r.db".
  const std::string path = database.rfind("sqlite:", 0) == 0 ? database.substr(7) : database;
  return std::make_unique<TSqliteConnection>(path);
}
