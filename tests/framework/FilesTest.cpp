#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/Files.h"
#include "framework/SysUtils.h"

namespace {

struct TRow {
  uint8_t Length;
  char Bytes[23];
  int32_t Points;
  int32_t Pad[3];
  double When;
};
static_assert(sizeof(TRow) == 48);

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("vantir_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  static TRow Row(int i) {
    TRow r{};
    r.Length = 1;
    r.Bytes[0] = '-';
    r.Points = (11 - i) * 500;
    r.When = 46000.0 + i;
    return r;
  }
  void WriteRows(const std::string& name, int count) {
    TFileOf<TRow> f;
    f.Assign(name);
    f.Rewrite();
    for (int i = 1; i <= count; ++i) f.Write(Row(i));
    f.Close();
  }
  std::filesystem::path dir_;
};

TEST_F(Files, FileStreamCreatesOpensAndFailsWithTheName) {
  const std::string name = Path("data.bin");
  {
    TFileStream s(name, fmCreate);
    s.WriteValue<int32_t>(5000);
    s.WriteBuffer("abc", 3);
    EXPECT_EQ(s.Size(), 7);
  }
  {
    TFileStream s(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(s.ReadValue<int32_t>(), 5000);
    char buf[4] = {};
    EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
  }
  EXPECT_TRUE(FileExists(name));
  EXPECT_FALSE(FileExists(Path("missing.bin")));
  EXPECT_FALSE(FileExists(dir_.string())) << "a directory is not a file";
  try {
    TFileStream s(Path("missing.bin"), fmOpenRead);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find("missing.bin"), std::string::npos) << e.Message;
  }
  EXPECT_THROW(TFileStream(Path("no/such/dir/x.bin"), fmCreate), EFCreateError);
}

TEST_F(Files, RecordsRoundTripAndShortFilesFailWithTheRuntimeError) {
  const std::string name = Path("Vantir.rnk");
  WriteRows(name, 10);
  EXPECT_EQ(std::filesystem::file_size(name), 480u);

  TFileOf<TRow> f;
  f.Assign(name);
  f.Reset();
  EXPECT_EQ(f.FileSize(), 10);
  for (int i = 1; i <= 10; ++i) {
    TRow r;
    f.Read(r);
    EXPECT_EQ(r.Points, (11 - i) * 500);
    EXPECT_EQ(r.When, 46000.0 + i);
  }
  EXPECT_TRUE(f.Eof());
  TRow extra;
  try {
    f.Read(extra);
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
    EXPECT_EQ(e.Message, "ファイルの終わりを越えて読み込もうとしました (" + name + ")");
  }
  EXPECT_NO_THROW(f.Close()) << "close also after a failed read";
  EXPECT_FALSE(f.IsOpen());

  // A file cut short in the middle of a record.
  std::filesystem::resize_file(name, 100);
  f.Reset();
  TRow r;
  f.Read(r);
  f.Read(r);
  EXPECT_THROW(f.Read(r), EInOutError);
  f.Close();
}

TEST_F(Files, OpeningAndUsingFailuresCarryErrno) {
  TFileOf<TRow> f;
  struct Case {
    std::function<void()> action;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {[&] { f.Reset(); }, 102, "ファイルが割り当てられていません"},
      {[&] { f.Assign(Path("absent.rnk")); f.Reset(); }, ENOENT, "ファイルが見つかりません"},
      {[&] { TRow r; f.Read(r); }, 103, "ファイルが開かれていません"},
      {[&] { f.Assign(Path("no/dir/x.rnk")); f.Rewrite(); }, ENOENT, "ファイルが見つかりません"},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << c.text;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      EXPECT_EQ(e.Message.rfind(c.text, 0), 0u) << e.Message;
    }
  }
}

TEST_F(Files, FailedWriteRaisesAndCloseStillWorks) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TFileOf<TRow> f;
  f.Assign("/dev/full");
  f.Rewrite();
  try {
    f.Write(Row(1));
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ENOSPC);
    EXPECT_EQ(e.Message, "ディスクに空きがありません (/dev/full)");
  }
  EXPECT_NO_THROW(f.Close());
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(Files, ReplacingRewriteKeepsTheOldFileUntilClose) {
  const std::string name = Path("Vantir.rnk");
  WriteRows(name, 10);
  ::chmod(name.c_str(), 0640);
  {
    // Abandoned half-way (an exception between writes): the old file stands.
    TFileOf<TRow> f;
    f.Assign(name);
    f.RewriteReplacing();
    f.Write(Row(5));
  }
  EXPECT_EQ(std::filesystem::file_size(name), 480u);
  EXPECT_EQ(EntryCount(), 1u) << "no new file left behind";

  TFileOf<TRow> f;
  f.Assign(name);
  f.RewriteReplacing();
  for (int i = 0; i < 3; ++i) f.Write(Row(9));
  EXPECT_EQ(std::filesystem::file_size(name), 480u) << "the old file until Close";
  f.Close();
  EXPECT_EQ(std::filesystem::file_size(name), 144u);
  EXPECT_EQ(EntryCount(), 1u);
  struct stat st;
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "permissions kept";
  f.Reset();
  TRow r;
  f.Read(r);
  EXPECT_EQ(r.Points, 1000);
  f.Close();

  // The new file cannot be made: the old one is untouched.
  TFileOf<TRow> g;
  g.Assign(Path("gone/Vantir.rnk"));
  EXPECT_THROW(g.RewriteReplacing(), EInOutError);
}

}  // namespace
