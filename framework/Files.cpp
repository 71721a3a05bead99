/*
 * Implements file access over POSIX descriptors. TFileStream wraps one descriptor for the stream
 * interface, and TTypedFile reads and writes fixed-size records, raising EInOutError through Fail
 * with a message chosen by code. Both move data through ReadFully and WriteFully, which retry
 * interrupted calls until the count is done or the file ends or fails. A typed file is named by
 * Assign, then opened by Reset, Rewrite or RewriteReplacing. RewriteReplacing writes into a
 * temporary file beside the resolved target; Close syncs it, renames it over the target and syncs
 * the directory, while Abandon discards it on failure or destruction.
 */
#include <vantir/framework/Files.h>

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/SysUtils.h>

VANTIR_DEFINE_CLASS(TFileStream, TStream, [](auto&) {})

namespace {

// Codes of our own, passed to Fail alongside errno values and mapped there to their own messages,
// as kUntrustedLink from FileReplacement.h is.
constexpr int kReadPastEnd = 100;
constexpr int kDiskWriteError = 101;
constexpr int kNotAssigned = 102;
constexpr int kNotOpen = 103;

// Loops because read may return fewer bytes than asked; EINTR retries, and zero (end of file)
// stops short with error 0. For example, 6 bytes left for a 10-byte record returns 6 with no
// error, so callers compare the count.
int64_t ReadFully(int fd, void* buffer, int64_t count, int& error) {
  int64_t done = 0;
  error = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// A write returning zero stops the loop with error 0, so callers must check the returned count and
// not only the error.
int64_t WriteFully(int fd, const void* buffer, int64_t count, int& error) {
  int64_t done = 0;
  error = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      break;
    }
    done += n;
  }
  return done;
}

// dirname may modify its argument, so it works on a NUL-terminated copy; "a/b.dat" gives "a", and
// a bare "b.dat" gives ".".
std::string DirectoryOf(const std::string& fileName) {
  std::vector<char> copy(fileName.begin(), fileName.end());
  copy.push_back('\0');
  return dirname(copy.data());
}

}  // namespace

// ---------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
  // fmCreate is tested as a whole value first: its low two bits are zero and would otherwise
  // select a read-only open.
  if (mode == fmCreate) {
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError(Format(SFCreateError, fileName, std::strerror(errno)));
    return;
  }
  // Only the low two bits choose the access, so share flags change nothing, and the value 3 stays
  // read-only.
  int flags = O_RDONLY;
  if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
  if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
  fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
  if (fd_ < 0) throw EFOpenError(Format(SFOpenError, fileName, std::strerror(errno)));
  // A folder opens for reading, then reads as nothing: an empty file in disguise.
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError(Format(SFOpenError, fileName, std::strerror(EISDIR)));
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// A short count means end of file or a read error; the error code itself is not passed on.
int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int error;
  return ReadFully(fd_, buffer, count, error);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int error;
  return WriteFully(fd_, buffer, count, error);
}

// Returns the new absolute position that lseek reports.
int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) throw EStreamError(Format(SFileStreamError, fileName_, std::strerror(errno)));
  return at;
}

// A negative size is refused with EINVAL before ftruncate runs; a position past the new end is
// then pulled back, e.g. 500 becomes 100 after SetSize(100).
void TFileStream::SetSize(int64_t newSize) {
  if (newSize < 0 || ::ftruncate(fd_, static_cast<off_t>(newSize)) != 0)
    throw EStreamError(Format(SFileStreamError, fileName_, std::strerror(newSize < 0 ? EINVAL : errno)));
  if (Position() > newSize) SetPosition(newSize);
}

// stat follows links, so a dangling link counts as absent, like any other stat failure.
bool FileExists(const std::string& fileName) {
  struct stat st;
  return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// ---------------------------------------------------------------------------

TTypedFile::TTypedFile(size_t recordSize) : recordSize_(recordSize) {}

// An unfinished replacing rewrite is abandoned, not committed, so dropping an unclosed file leaves
// the old target untouched.
TTypedFile::~TTypedFile() {
  if (fd_ < 0) return;
  if (!tempName_.empty()) {
    Abandon();
  } else {
    ::close(fd_);
    fd_ = -1;
  }
}

// Known codes get translated runtime messages, and any other gets a generic text with strerror.
// The message then names the assigned file, and code travels as ErrorCode.
void TTypedFile::Fail(int code) const {
  const char* text = nullptr;
  switch (code) {
    case ENOENT: text = SFileNotFound; break;
    case ENOTDIR: text = SPathNotFound; break;
    case EACCES:
    case EPERM: text = SAccessDenied; break;
    case EROFS: text = SReadOnlyFileSystem; break;
    case ENOSPC:
    case EDQUOT: text = SDiskFull; break;
    case kReadPastEnd: text = SEndOfFile; break;
    case kDiskWriteError: text = SDiskWriteError; break;
    case kNotAssigned: text = SFileNotAssigned; break;
    case kNotOpen: text = SFileNotOpen; break;
    case kUntrustedLink: text = SUntrustedLink; break;
    case EISDIR: text = SIsAFolder; break;
    default: break;
  }
  const std::string message = text ? std::string(TranslateText(text)) : Format(SInOutErrorCode, code, std::strerror(code));
  throw EInOutError(Format(SInOutErrorIn, message, fileName_), code);
}

void TTypedFile::CheckOpen() const {
  if (fd_ < 0) Fail(kNotOpen);
}

void TTypedFile::Assign(const std::string& fileName) {
  if (fd_ >= 0) Close();
  fileName_ = fileName;
}

// An earlier descriptor is closed and failed_ cleared, so a new open never inherits a failed
// write's state.
void TTypedFile::Open(int flags, bool regularOnly) {
  if (fileName_.empty()) Fail(kNotAssigned);
  if (fd_ >= 0) Close();
  failed_ = false;
  // Without O_NONBLOCK, opening a FIFO waits for a writer, and reading it waits for data.
  fd_ = ::open(fileName_.c_str(), flags | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0), 0666);
  if (fd_ < 0) Fail(errno);
  // Rewrite passes false and so accepts devices and FIFOs. For Reset the type is checked after the
  // non-blocking open, and O_NONBLOCK is cleared afterwards so later reads block normally.
  if (!regularOnly) return;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    Fail(EACCES);  // a FIFO, a device, a socket: as a file we may not read
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

// Falls back to read-only only for EACCES, EROFS and EPERM; a missing file and other errors come
// from the first attempt. A non-regular file fails EACCES twice.
void TTypedFile::Reset() {
  try {
    Open(O_RDWR, true);
  } catch (const EInOutError& e) {
    if (e.ErrorCode != EACCES && e.ErrorCode != EROFS && e.ErrorCode != EPERM) throw;
    Open(O_RDONLY, true);
  }
}

void TTypedFile::Rewrite() { Open(O_RDWR | O_CREAT | O_TRUNC, false); }

// Links are resolved first so the temporary file is made in the target's own directory and the
// rename stays within it. The target is checked before anything is created, and stale files of
// killed saves are removed before mkstemp adds a new one.
void TTypedFile::RewriteReplacing() {
  if (fileName_.empty()) Fail(kNotAssigned);
  if (fd_ >= 0) Close();
  failed_ = false;
  // Through a symbolic link the link stays and its target is replaced.
  std::string target;
  if (const int error = ResolveFileLinks(fileName_, target)) Fail(error);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // Only absence (ENOENT) is accepted; an absent target comes into being through the rename in
  // Close.
  if (!exists && errno != ENOENT) Fail(errno);
  if (exists) {
    if (const int error = CheckReplaceable(target, st)) Fail(error);
  }
  RemoveStaleReplacements(target);
  std::string name = ReplacementPattern(target);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(errno);
  // The new file gets the old one's owner and permissions, or those a new file would get.
  mode_t mode;
  // Keeps all permission bits, setuid, setgid and sticky included (07777).
  if (exists) {
    mode = st.st_mode & 07777;
    // Where the owner is not ours to give, the file becomes the saver's as a new one would.
    [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once; a mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  // The replacement is recorded only here, so a failure above leaves nothing pending for Close or
  // the destructor.
  fd_ = fd;
  tempName_ = name;
  targetName_ = target;
}

// A read error raises its errno first; a record cut short by end of file raises kReadPastEnd.
void TTypedFile::Read(void* record) {
  CheckOpen();
  int error;
  const int64_t n = ReadFully(fd_, record, static_cast<int64_t>(recordSize_), error);
  if (error) Fail(error);
  if (n != static_cast<int64_t>(recordSize_)) Fail(kReadPastEnd);
}

// failed_ is set before raising, so Close then discards a replacing rewrite instead of committing
// a partial file and does not raise a second time.
void TTypedFile::Write(const void* record) {
  CheckOpen();
  int error;
  const int64_t n = WriteFully(fd_, record, static_cast<int64_t>(recordSize_), error);
  if (n != static_cast<int64_t>(recordSize_)) {
    failed_ = true;
    Fail(error ? error : kDiskWriteError);
  }
}

// The byte offset is recordNumber × recordSize; record 3 of 16-byte records is offset 48.
void TTypedFile::Seek(int64_t recordNumber) {
  CheckOpen();
  if (recordNumber < 0) Fail(EINVAL);
  if (::lseek(fd_, static_cast<off_t>(recordNumber * static_cast<int64_t>(recordSize_)), SEEK_SET) < 0)
    Fail(errno);
}

// Counts whole records only: 50 bytes of 16-byte records give 3. A record size of zero gives 0
// instead of dividing.
int64_t TTypedFile::FileSize() {
  CheckOpen();
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail(errno);
  return recordSize_ ? st.st_size / static_cast<int64_t>(recordSize_) : 0;
}

// Compares the current offset with the size, so this is true after the last record and also when
// positioned past the end.
bool TTypedFile::Eof() {
  CheckOpen();
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) Fail(errno);
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail(errno);
  return at >= st.st_size;
}

// Closes and unlinks the temporary file, ignoring errors of either, since the target was never
// touched.
void TTypedFile::Abandon() {
  ::close(fd_);
  fd_ = -1;
  ::unlink(tempName_.c_str());
  tempName_.clear();
}

// For a plain open, close errors raise unless EINTR came or a write already failed. For a
// replacing rewrite, fsync, close and rename run in that order, so the data is on disk before the
// target's name shows it. Any failure on the way unlinks the temporary file and keeps the old
// target.
void TTypedFile::Close() {
  if (fd_ < 0) return;
  if (tempName_.empty()) {
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 && errno != EINTR && !failed_) Fail(errno);
    return;
  }
  if (failed_) {
    Abandon();
    return;
  }
  if (::fsync(fd_) != 0) {
    const int error = errno;
    Abandon();
    Fail(error);
  }
  if (::close(fd_) != 0 && errno != EINTR) {
    const int error = errno;
    fd_ = -1;
    ::unlink(tempName_.c_str());
    tempName_.clear();
    Fail(error);
  }
  fd_ = -1;
  if (::rename(tempName_.c_str(), targetName_.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempName_.c_str());
    tempName_.clear();
    Fail(error);
  }
  tempName_.clear();
  // Make the rename itself durable; a failure here loses nothing already written.
  const int dir = ::open(DirectoryOf(targetName_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Catches any Exception, changes e.Message in place and rethrows the same object, keeping its
// type. A message that already names the file is left as it is, so nesting adds the name once.
void ReadingFile(const std::string& fileName, const std::function<void()>& read) {
  try {
    read();
  } catch (Exception& e) {
    if (e.Message.find(fileName) == std::string::npos) e.Message = Format(SErrorInFile, fileName, e.Message);
    throw;
  }
}
