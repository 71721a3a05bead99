// Files saved in folders other users may write: links planted there, and the lock
// that keeps copies of a program saving in turn where the folder cannot be locked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <vantir/framework/Consts.h>
#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;
using test_support::kOtherUid;
using test_support::kPlayerUid;

namespace {

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::CanChangeProcesses()) GTEST_SKIP() << test_support::kNeedsSuperuser;
    dir_ = fs::path("/tmp") / ("vantir_shared_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms(0755));
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void MakeFolder(const std::string& name, int mode, uid_t owner) const {
    fs::create_directory(dir_ / name);
    ASSERT_EQ(::chown(Path(name).c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(Path(name).c_str(), static_cast<mode_t>(mode)), 0);
  }
  void MakeFile(const std::string& name, const std::string& text, uid_t owner) const {
    std::ofstream(Path(name)) << text;
    ASSERT_EQ(::chown(Path(name).c_str(), owner, owner), 0);
  }
  void MakeLink(const std::string& name, const std::string& to, uid_t owner) const {
    fs::create_symlink(to, dir_ / name);
    ASSERT_EQ(::lchown(Path(name).c_str(), owner, owner), 0);
  }
  std::string Text(const std::string& name) const {
    std::ifstream in(Path(name));
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

// A save as the player, through `name`: "saved", or the error's code.
std::string SaveAsPlayer(const std::string& name) {
  return test_support::RunAs(kPlayerUid, [&] {
    TTypedFile file(5);
    file.Assign(name);
    try {
      file.RewriteReplacing();
      file.Write("saved");
      file.Close();
    } catch (const EInOutError& e) {
      return "error " + std::to_string(e.ErrorCode);
    }
    return std::string("saved");
  });
}

}  // namespace

// Another user plants links in a sticky folder everyone may write (as /tmp is); the
// player's save through them must not reach the player's own files. Links of the
// player and of the folder's owner are followed, as the kernel's protection would.
TEST_F(SharedFolder, LinksPlantedByAnotherUserAreNotFollowedIntoThePlayersFiles) {
  MakeFolder("home", 0755, kPlayerUid);
  MakeFile("home/.bashrc", "the player's own", kPlayerUid);
  MakeFolder("shared", 01777, 0);
  MakeLink("shared/planted.rnk", "../home/.bashrc", kOtherUid);
  MakeLink("shared/dangling.rnk", "../home/.hushlogin", kOtherUid);
  MakeLink("shared/folder", "../home", kOtherUid);
  MakeLink("shared/own.rnk", "../home/own.rnk", kPlayerUid);
  MakeLink("shared/owners.rnk", "../home/owners.rnk", 0);
  // A folder another user owns: their links are followed, not the superuser's.
  MakeFolder("theirs", 01777, kOtherUid);
  MakeLink("theirs/owners.rnk", "../home/theirs.rnk", kOtherUid);
  MakeLink("theirs/roots.rnk", "../home/roots.rnk", 0);
  MakeFolder("private", 0777, 0);  // not sticky: its links are followed like any
  MakeLink("private/other.rnk", "../home/other.rnk", kOtherUid);

  const std::string refused = "error " + std::to_string(kUntrustedLink);
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"shared/planted.rnk", refused},       {"shared/dangling.rnk", refused},
      {"shared/folder/.bashrc", refused},    {"shared/own.rnk", "saved"},
      {"shared/owners.rnk", "saved"},        {"private/other.rnk", "saved"},
      {"theirs/owners.rnk", "saved"},        {"theirs/roots.rnk", refused},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveAsPlayer(Path(c.name)), c.expected) << c.name;

  EXPECT_EQ(Text("home/.bashrc"), "the player's own");
  EXPECT_FALSE(fs::exists(dir_ / "home/.hushlogin"));
  EXPECT_EQ(Text("home/own.rnk"), "saved");
  EXPECT_EQ(Text("home/owners.rnk"), "saved");
  EXPECT_TRUE(fs::is_symlink(dir_ / "shared/own.rnk")) << "the link stays";

  TTypedFile file(5);
  file.Assign(Path("shared/planted.rnk"));
  try {
    file.RewriteReplacing();
    ADD_FAILURE() << "the root's save followed the planted link too";
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message.find(SUntrustedLink), std::string::npos) << e.Message;
  }
}

namespace {

// Copies of the program taking the folder lock of dropbox/Vantir.rnk, in a folder the
// player may write but not read (0733), which cannot be locked itself: they tell the
// test what they did by letters, and a holder keeps the lock until the test releases it.
class SharedFolderLock : public SharedFolder {
 protected:
  void SetUp() override {
    SharedFolder::SetUp();
    if (IsSkipped()) return;
    MakeFolder("dropbox", 0733, 0);
    file_ = Path("dropbox/Vantir.rnk");
    ASSERT_EQ(::pipe(toParent_), 0);
    ASSERT_EQ(::pipe(release_), 0);
  }
  void TearDown() override {
    for (int fd : {toParent_[0], toParent_[1], release_[0], release_[1]})
      if (fd >= 0) ::close(fd);
    SharedFolder::TearDown();
  }
  bool Tell(char c) const { return ::write(toParent_[1], &c, 1) == 1; }
  // The letter a copy sent within the time, '\0' for none: an absent one shows
  // nothing wrong by itself, a present one shows the lock shared.
  char Heard(int ms) const {
    struct pollfd p{toParent_[0], POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, ms) == 1 && ::read(toParent_[0], &c, 1) == 1 ? c : '\0';
  }
  bool Release() const { return ::write(release_[1], "x", 1) == 1; }
  // A copy that takes the lock, says '1' ('!' when it holds none) and keeps it until
  // released.
  std::unique_ptr<test_support::TChildProcess> Holder() const {
    return std::make_unique<test_support::TChildProcess>(test_support::AsUser(kPlayerUid, [this] {
      TFolderLock lock(file_);
      Tell(lock.Held() ? '1' : '!');
      if (!lock.Held()) return std::string("the holder holds no lock");
      char c;
      return std::string(::read(release_[0], &c, 1) == 1 ? "" : "no release");
    }));
  }
  std::string file_;
  int toParent_[2] = {-1, -1};
  int release_[2] = {-1, -1};
};

}  // namespace

// In a folder the player may write but not read (0733), or wherever flock fails, the
// folder cannot be locked: a lock file made beside the file keeps two copies in turn,
// is gone afterwards, and one left by a copy that no longer runs is taken over.
TEST_F(SharedFolderLock, FolderLockWorksInAFolderThatMayNotBeRead) {
  const auto first = Holder();
  ASSERT_EQ(Heard(20000), '1') << first->Wait();
  test_support::TChildProcess second(test_support::AsUser(kPlayerUid, [&] {
    TFolderLock lock(file_);
    Tell('2');
    return std::string(lock.Held() ? "" : "the second copy holds no lock");
  }));
  EXPECT_EQ(Heard(1500), '\0') << "the second copy took the lock while the first held it";
  ASSERT_TRUE(Release());
  EXPECT_EQ(first->Wait(), "");
  EXPECT_EQ(Heard(20000), '2');
  EXPECT_EQ(second.Wait(), "");
  EXPECT_FALSE(fs::exists(file_ + ".lock")) << "the lock file goes with the lock";

  // A lock file whose process has ended does not keep anyone waiting.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(file_ + ".lock") << gone << "\n";
  EXPECT_EQ(test_support::RunAs(kPlayerUid, [&] {
              TFolderLock lock(file_);
              return std::string(lock.Held() ? "" : "a stale lock file was not taken over");
            }),
            "");
  EXPECT_FALSE(fs::exists(file_ + ".lock"));
}

namespace {

// A copy of the program taking the folder lock of `file` as the player: "held" or
// "not held", or "waiting" when it still waits after ms (it is then ended).
std::string LockAttempt(const std::string& file, int ms) {
  test_support::TChildProcess copy(test_support::AsUser(kPlayerUid, [&] {
    TFolderLock lock(file);
    return std::string(lock.Held() ? "held" : "not held");
  }));
  if (copy.EndsWithin(ms)) return copy.Wait();
  ::kill(copy.Pid(), SIGKILL);
  copy.Wait();
  return "waiting";
}

// When the process started, in clock ticks since the boot (the 22nd field).
std::string StartTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

std::string ThisBoot() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  in >> id;
  return id;
}

// A process that runs until the test ends it: a fork of the test (the same program)
// or another program.
struct TRunning {
  explicit TRunning(bool otherProgram) {
    pid = ::fork();
    if (pid == 0) {
      if (otherProgram) ::execl("/bin/sleep", "sleep", "60", nullptr);
      ::pause();
      ::_exit(0);
    }
    // Until the other program runs, it is still a copy of the test.
    for (int i = 0; otherProgram && i < 500; ++i) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      comm >> name;
      if (name == "sleep") break;
      ::usleep(1000);
    }
  }
  ~TRunning() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid_t pid;
};

void SetAge(const std::string& file, int seconds) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

}  // namespace

// A copy stopped while it holds the lock file (suspended, or on a slow disk) keeps it
// however old the file grows: the next copy waits, telling the player, and saves
// once the first is done. Taking it over would let both save at once and lose a result.
TEST_F(SharedFolderLock, AStoppedHolderKeepsTheLockFileHoweverOld) {
  const auto holder = Holder();
  ASSERT_EQ(Heard(20000), '1') << holder->Wait();
  ASSERT_EQ(::kill(holder->Pid(), SIGSTOP), 0);
  SetAge(file_ + ".lock", 3600);  // far past any limit of age
  const std::string holderText = Text("dropbox/Vantir.rnk.lock");

  test_support::TChildProcess waiter(test_support::AsUser(kPlayerUid, [&] {
    TFolderLock lock(file_, {.NoticeAfterMs = 50, .Notice = [&] { Tell('w'); }});
    Tell(lock.Held() ? '2' : '!');
    return std::string();
  }));
  EXPECT_EQ(Heard(20000), 'w') << "the second copy did not wait for the stopped holder";
  EXPECT_EQ(Heard(300), '\0') << "the second copy took the lock of the stopped holder";
  EXPECT_EQ(Text("dropbox/Vantir.rnk.lock"), holderText);

  ::kill(holder->Pid(), SIGCONT);
  ASSERT_TRUE(Release());
  EXPECT_EQ(holder->Wait(), "");
  EXPECT_EQ(Heard(20000), '2');
  EXPECT_EQ(waiter.Wait(), "");
  EXPECT_FALSE(fs::exists(file_ + ".lock"));
}

// A holder whose lock file another copy has replaced (one of an older version that
// judged by age) leaves the other's file alone when it is done.
TEST_F(SharedFolderLock, AHolderRemovesOnlyItsOwnLockFile) {
  const auto holder = Holder();
  ASSERT_EQ(Heard(20000), '1') << holder->Wait();
  MakeFile("other", "1\n", 0);
  fs::rename(dir_ / "other", file_ + ".lock");
  ASSERT_TRUE(Release());
  EXPECT_EQ(holder->Wait(), "");
  EXPECT_EQ(Text("dropbox/Vantir.rnk.lock"), "1\n");
}

// What stands in the lock file's place is judged at once by what can be known of its
// maker: a holder that is gone (no such process, another program or a later process
// with its id, another boot, no id long after it was made) is taken over, something
// the program never makes is not waited for, and only a live holder is waited for.
TEST_F(SharedFolderLock, LockFilesAreJudgedAtOnceByTheirHolder) {
  const std::string& file = file_;
  const std::string lock = file + ".lock";
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const TRunning sameProgram(false), otherProgram(true);
  const std::string self = std::to_string(::getpid());
  const std::string ourStart = StartTicks(::getpid());
  ASSERT_FALSE(ourStart.empty());
  const std::string anotherBoot = ThisBoot() == "0" ? "1" : "0";
  const struct {
    const char* what;
    std::string text;
    int age;  // seconds
    const char* expected;
  } cases[] = {
      {"an ended process", std::to_string(ended) + "\n", 0, "held"},
      {"another program with the id", std::to_string(otherProgram.pid) + "\n", 0, "held"},
      {"pid 1", "1\n", 0, "held"},
      {"a process started after the file", std::to_string(sameProgram.pid) + "\n", 3600, "held"},
      {"another start", self + "\nstarted 1\nboot " + ThisBoot() + "\n", 0, "held"},
      {"another boot", self + "\nstarted " + ourStart + "\nboot " + anotherBoot + "\n", 0, "held"},
      {"an old empty file", "", 5, "held"},
      {"old junk", "junk", 5, "held"},
      {"the live holder", self + "\nstarted " + ourStart + "\nboot " + ThisBoot() + "\n", 3600, "waiting"},
      {"the live holder of an older copy", self + "\n", 0, "waiting"},
  };
  for (const auto& c : cases) {
    MakeFile("dropbox/Vantir.rnk.lock", c.text, 0);
    SetAge(lock, c.age);
    EXPECT_EQ(LockAttempt(file, std::string(c.expected) == "held" ? 5000 : 500), c.expected) << c.what;
    EXPECT_EQ(fs::exists(lock), std::string(c.expected) == "waiting") << c.what;
    fs::remove(lock);
  }

  // Never made by the program: not held, and not waited for either.
  fs::create_directory(lock);
  EXPECT_EQ(LockAttempt(file, 5000), "not held") << "a folder";
  fs::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
  EXPECT_EQ(LockAttempt(file, 5000), "not held") << "a FIFO";
  fs::remove(lock);
  MakeLink("dropbox/Vantir.rnk.lock", "elsewhere", 0);
  EXPECT_EQ(LockAttempt(file, 5000), "not held") << "a link";
}
