/*
 * Gives each test its own folder in the system temporary directory, named from suite and test;
 * File and Write work inside it, and TearDown removes it whole.
 */
#pragma once
// A fresh directory per test, removed afterwards, for tests of the game's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vantir-" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left at this path, since the name is the same on every run.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  void Write(const char* name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
  }

  std::filesystem::path dir_;
};
