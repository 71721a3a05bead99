#pragma once
// A connection to the embedded database: a file in write-ahead-log mode, every commit
// synced, writers waiting for each other rather than failing.
#include <string>

#include "server/Sql.h"

struct sqlite3;

class TSqliteConnection : public TSqlConnection {
 public:
  explicit TSqliteConnection(const std::string& path);
  ~TSqliteConnection() override;
  TSqliteConnection(const TSqliteConnection&) = delete;
  TSqliteConnection& operator=(const TSqliteConnection&) = delete;

  TSqlDialect Dialect() const override { return TSqlDialect::SQLite; }
  TSqlRows Exec(const std::string& sql, const std::vector<TSqlValue>& params = {}) override;
  void Begin() override { Exec("BEGIN IMMEDIATE"); }

 private:
  sqlite3* db_ = nullptr;
};
