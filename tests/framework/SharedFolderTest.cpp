// Files saved in folders other users may write: links planted there, and the lock
// that keeps copies of a program saving in turn where the folder cannot be locked.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// In a folder the player may write but not read (0733), or wherever flock fails, the
// folder cannot be locked: a lock file made beside the file keeps two copies in turn,
// is gone afterwards, and one left by a copy that no longer runs is taken over.
TEST_F(SharedFolder, FolderLockWorksInAFolderThatMayNotBeRead) {
  MakeFolder("dropbox", 0733, 0);
  const std::string file = Path("dropbox/Vantir.rnk");
  int toParent[2], release[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(release), 0);
  auto tell = [&](char c) { return ::write(toParent[1], &c, 1) == 1; };
  // Whether a letter came from a child within the time; an absent one shows nothing
  // wrong by itself, a present one shows the lock shared.
  auto heard = [&](int ms) {
    struct pollfd p{toParent[0], POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, ms) == 1 && ::read(toParent[0], &c, 1) == 1 ? c : '\0';
  };

  test_support::TChildProcess first(test_support::AsUser(kPlayerUid, [&] {
    TFolderLock lock(file);
    tell(lock.Held() ? '1' : '!');
    if (!lock.Held()) return std::string("the first copy holds no lock");
    char c;
    if (::read(release[0], &c, 1) != 1) return std::string("no release");
    return std::string();
  }));
  ASSERT_EQ(heard(20000), '1') << first.Wait();
  test_support::TChildProcess second(test_support::AsUser(kPlayerUid, [&] {
    TFolderLock lock(file);
    tell('2');
    return std::string(lock.Held() ? "" : "the second copy holds no lock");
  }));
  EXPECT_EQ(heard(1500), '\0') << "the second copy took the lock while the first held it";
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  EXPECT_EQ(first.Wait(), "");
  EXPECT_EQ(heard(20000), '2');
  EXPECT_EQ(second.Wait(), "");
  EXPECT_FALSE(fs::exists(file + ".lock")) << "the lock file goes with the lock";

  // A lock file whose process has ended does not keep anyone waiting.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  std::ofstream(file + ".lock") << gone << "\n";
  EXPECT_EQ(test_support::RunAs(kPlayerUid, [&] {
              TFolderLock lock(file);
              return std::string(lock.Held() ? "" : "a stale lock file was not taken over");
            }),
            "");
  EXPECT_FALSE(fs::exists(file + ".lock"));
  for (int fd : {toParent[0], toParent[1], release[0], release[1]}) ::close(fd);
}
