#pragma once
// A connection to PostgreSQL through libpq. A connection that broke (the server
// restarted, the network dropped) is opened again before the next statement; the
// statement that met the break fails, and its transaction with it.
#include <string>

#include "server/Sql.h"

struct pg_conn;

class TPgConnection : public TSqlConnection {
 public:
  explicit TPgConnection(const std::string& address);
  ~TPgConnection() override;
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  TSqlDialect Dialect() const override { return TSqlDialect::PostgreSQL; }
  TSqlRows Exec(const std::string& sql, const std::vector<TSqlValue>& params = {}) override;
  void Begin() override { Exec("BEGIN"); }

 private:
  pg_conn* conn_ = nullptr;
};
