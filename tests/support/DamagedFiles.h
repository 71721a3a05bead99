#pragma once
// Damaged files written to a folder of their own, and what reading one must raise: an
// error whose message begins with the file's name and then says what is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vantir/framework/SysUtils.h>

namespace test_support {

struct TDamagedFile {
  const char* Name;
  std::vector<uint8_t> Bytes;
  std::string Says;  // in the message, after the file's name
};

// Writes each file into folder and reads it with read(name); read must raise.
// Returns the errors' class names, in order.
template <typename Read>
std::vector<std::string> ExpectRefusedNamingTheFile(const std::filesystem::path& folder,
                                                    const std::vector<TDamagedFile>& files, Read read) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> classes;
  for (const TDamagedFile& f : files) {
    SCOPED_TRACE(f.Name);
    const std::string name = (folder / f.Name).string();
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.Bytes.data()), static_cast<std::streamsize>(f.Bytes.size()));
    try {
      read(name);
      ADD_FAILURE() << "read";
      classes.emplace_back();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message.rfind(name + ": ", 0), 0u) << e.Message;
      EXPECT_NE(e.Message.find(f.Says), std::string::npos) << e.Message;
      classes.emplace_back(e.ClassName());
    }
  }
  std::filesystem::remove_all(folder);
  return classes;
}

}  // namespace test_support
