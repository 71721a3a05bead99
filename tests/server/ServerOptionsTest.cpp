// The command line and the configuration file: the file's settings under the command
// line's, and a clear refusal of what cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server/ServerOptions.h"

namespace {

TEST(ServerOptions, TheCommandLineWinsOverTheConfigurationFile) {
  const auto file = std::filesystem::temp_directory_path() / ("vantir_ranking_conf_" + std::to_string(::getpid()));
  std::ofstream(file) << "# comment\n db = /var/lib/r.sqlite \nport=9000\nworkers = 2\nworker\n";
  const TServerOptions o = ParseServerOptions({"--port", "9100", "--config", file.string()});
  std::filesystem::remove(file);
  EXPECT_EQ(o.Database, "/var/lib/r.sqlite");
  EXPECT_EQ(o.Port, 9100);
  EXPECT_EQ(o.Workers, 2);
  EXPECT_EQ(o.Verify.Threads, 2);
  EXPECT_TRUE(o.WorkerOnly);
}

TEST(ServerOptions, RefusesWhatCannotBeUsed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--port", "65536"}, {"--port", "80x"}, {"--port"}, {"--workers", "-1"}, {"--fast"},
      {"--worker", "--workers", "0"}, {"--config", "/nonexistent/vantir-ranking.conf"}, {"--memory-mb", "1"},
  };
  for (const auto& args : bad) EXPECT_THROW(ParseServerOptions(args), std::invalid_argument) << args[0];
}

}  // namespace
