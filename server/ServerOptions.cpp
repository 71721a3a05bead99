/*
 * Turns the argument list, together with any configuration files it names, into TServerOptions.
 * ConfigFileArguments rewrites file lines as the same "--name value" tokens the command line uses.
 * ParseServerOptions puts every named file's tokens ahead of the remaining command-line tokens and
 * then walks the combined list once, so a later setting overwrites an earlier one. Numeric values
 * pass through Whole, which checks their range. Every error is a std::invalid_argument carrying a
 * message meant for the user.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

const char* const kServerUsage =
    "Usage: vantir-ranking [OPTION]...\n"
    "The world ranking service of Vantir: results sent with their recordings, each\n"
    "verified by replaying it.\n"
    "\n"
    "  --config FILE        read settings from FILE (name = value a line)\n"
    "  --db DATABASE        a SQLite file, or postgresql://... (default: ranking.sqlite\n"
    "                       beside the program)\n"
    "  --listen ADDRESS     the address to listen on (default 127.0.0.1)\n"
    "  --port N             the port (default 8080)\n"
    "  --workers N          verification workers in this process (default 1)\n"
    "  --worker             verify only, serve nothing (workers on other machines)\n"
    "  --user NAME          the user to run as when started as root\n"
    "  --game-page URL      the game's page the ranking page's replays open\n"
    "  --public-url URL     this service's address as others reach it (default: the\n"
    "                       address a request was sent to, over http)\n"
    "  --max-body BYTES     the largest request body (default 262144)\n"
    "  --per-minute N       submissions per address per minute (default 10)\n"
    "  --max-pending N      results that may wait for verification (default 1000)\n"
    "  --http-threads N     requests served at once (default 8)\n"
    "  --cpu-seconds N      processor time for one verification (default 10)\n"
    "  --memory-mb N        memory for one verification (default 512)\n"
    "  --wall-seconds N     wall time for one verification (default 20)\n"
    "  --lease-seconds N    how long a worker holds a job before another may take it\n"
    "                       (default 60)\n"
    "  --help, --version\n";

namespace {

// The whole text must be consumed, so "8x", " 8" and "+8" are refused, like values out of range.
// For example, port 70000 gives "--port needs a whole number from 0 to 65535". A number too large
// for int64 fails through ec.
int64_t Whole(const std::string& name, const std::string& text, int64_t min, int64_t max) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    throw std::invalid_argument("--" + name + " needs a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max));
  return value;
}

std::string ReadConfig(const std::string& file) {
  // The whole file is read into one string; a file that cannot be opened raises an error that
  // names it.
  std::ifstream in(file);
  if (!in) throw std::invalid_argument("cannot read the configuration file " + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<std::string> ConfigFileArguments(const std::string& text) {
  std::vector<std::string> args;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Strips spaces, tabs and CR, so CRLF files parse. On an all-blank string the first find returns
  // npos and clears it, and the second find's npos + 1 wraps to 0, so the string stays empty.
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t\r"));
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
  };
  while (std::getline(lines, line)) {
    ++number;
    line = trim(line);
    // A comment must start the line after trimming; a '#' after a value stays part of that value.
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      args.push_back("--" + line);  // a switch such as "worker"
      continue;
    }
    const std::string name = trim(line.substr(0, eq));
    if (name.empty()) throw std::invalid_argument("configuration line " + std::to_string(number) + " has no name");
    args.push_back("--" + name);
    // An empty value after '=' is kept as "": string options take it as is, and numeric ones fail
    // in Whole.
    args.push_back(trim(line.substr(eq + 1)));
  }
  return args;
}

TServerOptions ParseServerOptions(const std::vector<std::string>& given) {
  // The configuration file first, so that the command line overrides it.
  std::vector<std::string> args;
  // Every --config on the command line is read in turn, in order. A file that names --config
  // itself is refused, so reading never recurses.
  for (size_t i = 0; i < given.size(); ++i)
    if (given[i] == "--config") {
      if (i + 1 >= given.size()) throw std::invalid_argument("--config needs a file");
      const auto fromFile = ConfigFileArguments(ReadConfig(given[i + 1]));
      for (const std::string& a : fromFile)
        if (a == "--config") throw std::invalid_argument("a configuration file cannot name another");
      args.insert(args.end(), fromFile.begin(), fromFile.end());
      ++i;
    }
  // With a file holding "port = 80" and the arguments "--config f --port 81", args becomes "--port
  // 80 --port 81", and Port ends as 81.
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--config") {
      ++i;
      continue;
    }
    args.push_back(given[i]);
  }

  TServerOptions o;
  using TSetter = std::function<void(const std::string&)>;
  // Each setter writes into o through its reference capture. The megabyte option is shifted left
  // by 20 bits (512 becomes 536870912 bytes), and the seconds options are multiplied by 1000 into
  // milliseconds.
  const std::map<std::string, TSetter> valued = {
      {"db", [&](const std::string& v) { o.Database = v; }},
      {"listen", [&](const std::string& v) { o.Listen = v; }},
      {"port", [&](const std::string& v) { o.Port = static_cast<int>(Whole("port", v, 0, 65535)); }},
      {"workers", [&](const std::string& v) { o.Workers = static_cast<int>(Whole("workers", v, 0, 64)); }},
      {"user", [&](const std::string& v) { o.User = v; }},
      {"game-page", [&](const std::string& v) { o.Links.GamePage = v; }},
      {"public-url", [&](const std::string& v) { o.Links.PublicUrl = v; }},
      {"max-body", [&](const std::string& v) { o.Limits.MaxBodyBytes = static_cast<size_t>(Whole("max-body", v, 1024, 64 << 20)); }},
      {"per-minute", [&](const std::string& v) { o.Limits.SubmissionsPerMinute = static_cast<int>(Whole("per-minute", v, 1, 1000000)); }},
      {"max-pending", [&](const std::string& v) { o.Limits.MaxPending = Whole("max-pending", v, 1, 100000000); }},
      {"http-threads", [&](const std::string& v) { o.Limits.Threads = static_cast<int>(Whole("http-threads", v, 1, 1024)); }},
      {"cpu-seconds", [&](const std::string& v) { o.Verify.Limits.CpuSeconds = static_cast<int>(Whole("cpu-seconds", v, 1, 3600)); }},
      {"memory-mb", [&](const std::string& v) { o.Verify.Limits.MemoryBytes = Whole("memory-mb", v, 64, 65536) << 20; }},
      {"wall-seconds", [&](const std::string& v) { o.Verify.Limits.WallMs = static_cast<int>(Whole("wall-seconds", v, 1, 3600) * 1000); }},
      {"lease-seconds", [&](const std::string& v) { o.Verify.LeaseMs = Whole("lease-seconds", v, 1, 86400) * 1000; }},
      {"verify-recording", [&](const std::string& v) { o.VerifyRecording = v; }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.Help = true;
    } else if (a == "--version") {
      o.Version = true;
    } else if (a == "--worker") {
      o.WorkerOnly = true;
    } else if (a.rfind("--", 0) == 0 && valued.count(a.substr(2))) {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      valued.at(a.substr(2))(args[++i]);
    } else {
      throw std::invalid_argument("unknown option '" + a + "'");
    }
  }
  // This check runs after the loop, so the order of --worker and --workers does not matter.
  if (o.WorkerOnly && o.Workers == 0) throw std::invalid_argument("--worker needs at least one of --workers");
  o.Verify.Threads = o.Workers;
  return o;
}
