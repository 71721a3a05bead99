#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>

// The calls that make a save durable, recorded in order while a test asks: this
// program's fsync and rename are these, which pass each call on to the C library's.
namespace {
std::vector<std::string>* recordedCalls = nullptr;

std::string PathOfDescriptor(int fd) {
  char path[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : "?";
}

template <typename TFunction>
TFunction* Next(const char* name) {
  return reinterpret_cast<TFunction*>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd) {
  static auto* const next = Next<int(int)>("fsync");
  if (recordedCalls) recordedCalls->push_back("fsync " + PathOfDescriptor(fd));
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto* const next = Next<int(const char*, const char*)>("rename");
  if (recordedCalls) recordedCalls->push_back(std::string("rename ") + from + " " + to);
  return next(from, to);
}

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

// The new file is on the disk before it takes the old one's name, and the name after:
// a crash at any moment leaves the old file or the whole new one, never an empty one.
TEST_F(Files, ReplacingSyncsTheNewFileBeforeRenamingItAndTheFolderAfter) {
  const std::string name = Path("Vantir.rnk");
  WriteRows(name, 10);
  TFileOf<TRow> f;
  f.Assign(name);
  f.RewriteReplacing();
  f.Write(Row(1));
  std::vector<std::string> calls;
  recordedCalls = &calls;
  f.Close();
  recordedCalls = nullptr;
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  const std::string renamed = calls[1].substr(7, calls[1].find(' ', 7) - 7);
  const std::string folder = std::filesystem::canonical(dir_).string();
  const std::string newFile = renamed.substr(renamed.rfind('/') + 1);
  EXPECT_EQ(newFile.rfind("Vantir.rnk.saving-", 0), 0u) << renamed;
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + folder + "/" + newFile, "rename " + renamed + " " + name,
                                             "fsync " + folder}));
}

// A save respects the file as the user left it: one we may not write (read-only,
// or not even readable) is an error and stays exactly as it was.
TEST_F(Files, ReplacingRewriteRefusesAFileWeMayNotWrite) {
  for (const mode_t mode : {mode_t{0444}, mode_t{0000}}) {
    const std::string name = Path("Vantir.rnk");
    WriteRows(name, 10);
    ::chmod(name.c_str(), mode);
    TFileOf<TRow> f;
    f.Assign(name);
    try {
      f.RewriteReplacing();
      ADD_FAILURE() << std::oct << mode;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, EACCES);
    }
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
    EXPECT_EQ(st.st_size, 480);
    EXPECT_EQ(EntryCount(), 1u);
    std::filesystem::remove(name);
  }
}

// Through a symbolic link (relative, chained, or dangling) the target is replaced in
// its own directory and the link stays a link; a cycle of links is an error.
TEST_F(Files, ReplacingRewriteFollowsSymbolicLinks) {
  std::filesystem::create_directory(dir_ / "real");
  const std::string target = Path("real/Vantir.rnk");
  WriteRows(target, 10);
  std::filesystem::create_symlink("real/Vantir.rnk", dir_ / "middle");
  std::filesystem::create_symlink("middle", dir_ / "Vantir.rnk");
  TFileOf<TRow> f;
  f.Assign(Path("Vantir.rnk"));
  f.RewriteReplacing();
  f.Write(Row(3));
  f.Close();
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "Vantir.rnk"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "middle"));
  EXPECT_EQ(std::filesystem::file_size(target), 48u);
  EXPECT_EQ(EntryCount(), 3u) << "nothing new beside the link";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "real"), {}), 1);

  std::filesystem::create_symlink("real/new.rnk", dir_ / "dangling");
  f.Assign(Path("dangling"));
  f.RewriteReplacing();
  f.Write(Row(1));
  f.Close();
  EXPECT_EQ(std::filesystem::file_size(dir_ / "real" / "new.rnk"), 48u);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "dangling"));

  std::filesystem::create_symlink("loop2", dir_ / "loop1");
  std::filesystem::create_symlink("loop1", dir_ / "loop2");
  f.Assign(Path("loop1"));
  try {
    f.RewriteReplacing();
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ELOOP);
  }
}

// Reading a FIFO would wait for a writer for good; anything but a regular file is
// refused as a file we may not read, and a save does not replace it.
TEST_F(Files, NonRegularFilesAreRefusedWithoutWaiting) {
  const std::string fifo = Path("Vantir.rnk");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  TFileOf<TRow> f;
  for (const std::string& name : {fifo, std::string("/dev/null"), dir_.string()}) {
    f.Assign(name);
    try {
      f.Reset();
      ADD_FAILURE() << name;
    } catch (const EInOutError& e) {
      EXPECT_TRUE(e.ErrorCode == EACCES || e.ErrorCode == EISDIR) << name << " " << e.ErrorCode;
    }
    EXPECT_FALSE(f.IsOpen());
  }
  f.Assign(fifo);
  EXPECT_THROW(f.RewriteReplacing(), EInOutError);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(EntryCount(), 1u);
}

// A save killed half-way leaves its new file under a name that says whose it is;
// the next save of the same file removes it, but not a running save's nor
// anything else.
TEST_F(Files, NewFilesOfKilledSavesAreRemovedByTheNextSave) {
  const std::string name = Path("Vantir.rnk");
  WriteRows(name, 10);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TFileOf<TRow> f;
    f.Assign(name);
    f.RewriteReplacing();
    f.Write(Row(1));
    ::_exit(0);  // as if killed: no Close, no destructor
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string prefix = "Vantir.rnk.saving-" + std::to_string(child) + "-";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) left.push_back(entry.path().string());
  ASSERT_EQ(left.size(), 1u) << "the killed save's file, named after it";
  EXPECT_EQ(left[0].size(), Path("").size() + prefix.size() + 6);

  const std::string running = Path("Vantir.rnk.saving-1-abcdef");  // process 1 always runs
  const std::string foreign = Path("Vantir.rnk.saving-backup");
  const std::string other = Path("Other.rnk.saving-999999-abcdef");
  for (const std::string& n : {running, foreign, other}) std::ofstream(n) << "x";

  TFileOf<TRow> f;
  f.Assign(name);
  f.RewriteReplacing();
  f.Write(Row(2));
  f.Close();
  EXPECT_FALSE(std::filesystem::exists(left[0]));
  for (const std::string& n : {running, foreign, other}) EXPECT_TRUE(std::filesystem::exists(n)) << n;
  EXPECT_EQ(std::filesystem::file_size(name), 48u);
}

}  // namespace
