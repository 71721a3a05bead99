// vantir --headless as the program runs it, in a child process (a run ends the
// application object): what it leaves alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/HeadlessPlay.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// Plays as `vantir --headless` would with these options, in a child process, from
// `folder` if one is given: "status N" and a new line, then what it wrote to standard
// output and to standard error.
std::string PlayInChild(const TPlayOptions& options, const fs::path& folder = {}) {
  return test_support::TChildProcess([&] {
           if (!folder.empty() && ::chdir(folder.c_str()) != 0) return std::string("cannot enter the folder");
           std::FILE* out = std::tmpfile();
           std::FILE* err = std::tmpfile();
           const int status = RunHeadless(options, true, out, err);
           return "status " + std::to_string(status) + "\n" + Contents(out) + Contents(err);
         })
      .Wait();
}

}  // namespace

// Without --ranking, headless play neither reads nor writes the player's Vantir.rnk:
// a damaged one in the folder is not reported and stays as it is.
TEST(HeadlessPlay, WithoutARankingOfItsOwnVantirRnkIsNotTouched) {
  const fs::path dir = fs::temp_directory_path() / ("vantir_headless_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string damaged(100, 'x');  // not the 480 bytes of a ranking
  std::ofstream(dir / "Vantir.rnk", std::ios::binary) << damaged;
  TPlayOptions options;
  options.Headless = true;
  options.Seed = 7;
  options.Frames = 30;
  const std::string played = PlayInChild(options, dir);
  EXPECT_EQ(played.rfind("status 0\n{\"seed\":7,", 0), 0u) << played;
  EXPECT_EQ(std::count(played.begin(), played.end(), '\n'), 2) << "the result's line and no other: " << played;
  EXPECT_EQ(Contents(dir / "Vantir.rnk"), damaged);
  fs::remove_all(dir);
}

// A verifier plays recordings without drawing them: the games must end exactly as
// drawn ones do, frame for frame (three games of the player that follows the ball,
// the last one cut short).
TEST(HeadlessPlay, GamesPlayedWithoutDrawingEndAsDrawnOnesDo) {
  const auto results = [](bool draw) {
    TPlayOptions options;
    options.Headless = true;
    options.Seed = 11;
    options.Games = 3;
    options.Frames = 4000;
    options.Draw = draw;
    return PlayInChild(options);
  };
  const std::string drawn = results(true);
  EXPECT_EQ(drawn.rfind("status 0\n{\"seed\":11,", 0), 0u) << drawn;
  EXPECT_EQ(results(false), drawn);
}
