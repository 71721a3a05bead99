// The rules the 遊び方 window shows are the README's "How to play", line for line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/HelpTexts.h"

TEST(HelpTextsTest, ReadmeHowToPlayHoldsTheWindowsText) {
  std::ifstream in(std::string(VANTIR_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(in) << "README.md";
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string readme = whole.str();
  const size_t section = readme.find("\n## How to play\n");
  ASSERT_NE(section, std::string::npos);
  // The text as an indented block: each line after four blanks, empty lines empty.
  std::string block;
  std::istringstream lines(kHowToPlayText);
  for (std::string line; std::getline(lines, line);) block += (line.empty() ? "" : "    " + line) + "\n";
  const size_t found = readme.find("\n" + block, section);
  EXPECT_NE(found, std::string::npos) << "README's How to play differs from the window's text:\n" << block;
  EXPECT_LT(found, readme.find("\n## ", section + 1)) << "inside How to play";
}
