#pragma once
// vantir-ranking's command line and configuration file. The file holds the same
// settings as the options, one `name = value` a line (without the dashes); options
// given on the command line win.
#include <cstdint>
#include <string>
#include <vector>

#include "server/RankingService.h"
#include "server/Workers.h"

struct TServerOptions {
  std::string Database;       // empty: ranking.sqlite beside the program
  std::string Listen = "127.0.0.1";
  int Port = 8080;
  bool WorkerOnly = false;    // --worker: verify only, serve nothing
  int Workers = 1;            // verification threads in this process
  std::string User;           // drop to this user when started as root
  TPageLinks Links;
  TServiceLimits Limits;
  TWorkerOptions Verify;
  std::string VerifyRecording;  // the child's mode
  bool Help = false, Version = false;
};

// Raises std::invalid_argument with the message for the user.
TServerOptions ParseServerOptions(const std::vector<std::string>& args);
// The lines of a configuration file as options ("port = 80" as "--port", "80").
std::vector<std::string> ConfigFileArguments(const std::string& text);

extern const char* const kServerUsage;
