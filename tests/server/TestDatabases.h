#pragma once
// The two stores every storage and service test runs against: a fresh SQLite file,
// and a fresh schema in the throwaway PostgreSQL cluster the test fixture started.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "server/Sql.h"

namespace test_server {

enum class TBackend { SQLite, PostgreSQL };

inline std::string BackendName(const testing::TestParamInfo<TBackend>& info) {
  return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::string UniqueName(const std::string& prefix) {
  std::random_device random;
  return prefix + std::to_string(::getpid()) + "_" + std::to_string(random());
}

// The cluster's address; empty when the fixture did not start it.
inline std::string ClusterAddress() {
  std::ifstream in(VANTIR_TEST_PG_STATE);
  std::string address;
  std::getline(in, address);
  return address;
}

// A database nobody else uses, removed with this object.
class TFreshDatabase {
 public:
  explicit TFreshDatabase(TBackend backend) : backend_(backend) {
    if (backend == TBackend::SQLite) {
      folder_ = std::filesystem::temp_directory_path() / UniqueName("vantir_ranking_");
      std::filesystem::create_directories(folder_);
      address_ = (folder_ / "ranking.sqlite").string();
      return;
    }
    const std::string cluster = ClusterAddress();
    if (cluster.empty())
      throw std::runtime_error("no PostgreSQL cluster: run the tests through ctest, whose fixture "
                               "pg_cluster starts one (tests/server/pg-cluster start " VANTIR_TEST_PG_STATE ")");
    schema_ = UniqueName("t");
    OpenSqlConnection(cluster)->Exec("CREATE SCHEMA " + schema_);
    address_ = cluster + "&options=-csearch_path%3D" + schema_ + "&application_name=" + schema_;
  }
  ~TFreshDatabase() {
    try {
      if (backend_ == TBackend::SQLite)
        std::filesystem::remove_all(folder_);
      else
        OpenSqlConnection(ClusterAddress())->Exec("DROP SCHEMA " + schema_ + " CASCADE");
    } catch (const std::exception&) {
    }
  }
  const std::string& Address() const { return address_; }
  // PostgreSQL: the schema, which is also the application name of its connections.
  const std::string& Schema() const { return schema_; }

 private:
  TBackend backend_;
  std::filesystem::path folder_;
  std::string schema_;
  std::string address_;
};

}  // namespace test_server
