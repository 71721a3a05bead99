#pragma once
// The pieces of replacing a file safely: where the new file goes (through symbolic
// links, into the target's own directory), whether the user left the file for us
// to write, and the temporary files that killed saves leave behind.
#include <sys/stat.h>

#include <functional>
#include <string>

// The directory a path names its file in ("." for a bare name).
std::string DirectoryPart(const std::string& path);

// Not an errno: a link that another user planted in a shared folder (sticky and
// writable by everyone), which the kernel's protection for such folders would not
// follow either.
constexpr int kUntrustedLink = 104;

// The file a name finally stands for, with every symbolic link in its path followed
// (also dangling ones: the target is where a new file would be made). Returns 0, or
// an errno (ELOOP for a cycle, EISDIR for a name ending in '/'), or kUntrustedLink:
// in a sticky folder that everyone may write, a link is followed only when it
// belongs to us or to the folder's owner.
int ResolveFileLinks(const std::string& fileName, std::string& target);

// 0 when the existing file st describes may be replaced by us, else an errno:
// EISDIR for a folder, EACCES for anything else but a regular file, or one we may
// not write. Even where
// the process could override them (as the superuser), a file without any write
// permission was made read-only on purpose and is left alone.
int CheckReplaceable(const std::string& target, const struct stat& st);

// The mkstemp pattern of the new file that replaces target: in the same
// directory, "<name>.saving-<pid>-XXXXXX", so that one left behind by a killed
// save is recognisable as ours and as whose.
std::string ReplacementPattern(const std::string& target);

// Removes the new files of earlier saves of target whose process no longer runs.
// Files of running processes, and every other name, are left alone.
void RemoveStaleReplacements(const std::string& target);

// How a lock is waited for while another copy holds it: for as long as it holds it,
// and once it has held it for NoticeAfterMs, Notice (when given) tells the user why
// nothing happens.
struct TLockWait {
  int NoticeAfterMs = 10000;  // a holder reads and writes a small file
  std::function<void()> Notice;
};

// An advisory lock (flock) on the directory that holds a file, for programs that
// read, change and replace that file in turn. A lock on the file itself would stay
// with the old file once a save renames the new one over it; the directory stays,
// and no lock file is left behind. Waits while another holds it. Where the directory
// cannot be locked (one we may write but not read, a file system without flock), a
// lock file "<file>.lock" made exclusively beside the file serves instead, naming its
// maker (process id, start, boot) and removed when released, if still its own. A live
// holder keeps it however long it holds it (stopped, or on a slow disk); one whose
// holder is gone (no such process, or another program or a process started after the
// file was made has its id now) is taken over at once. Where neither works (something
// else in the lock file's place), nothing is held: Held() tells, and the program goes
// on as it would alone.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& fileName, const TLockWait& wait = {});
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  std::string lockFile_;  // the lock file this lock made, when it holds one
  std::string lockText_;  // what it wrote there
  dev_t lockDevice_ = 0;
  ino_t lockInode_ = 0;
  bool held_ = false;
  bool provided_ = false;  // taken from the provider, for folder_
  std::string folder_;
};

// Where the programs that share a folder are not told apart by the file system (the
// page's tabs share the browser's storage, which has no locks of its own), the
// program supplies the folder lock. Acquire blocks until it is held and the folder
// shows what the others saved; false when it could not be had (the program goes on
// as it would alone). Not owned; nullptr goes back to the file system's locks.
class TFolderLockProvider {
 public:
  virtual ~TFolderLockProvider() = default;
  virtual bool Acquire(const std::string& folder) = 0;
  virtual void Release(const std::string& folder) = 0;
};
void SetFolderLockProvider(TFolderLockProvider* provider);
