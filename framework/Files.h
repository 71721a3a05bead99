#pragma once
// Files: a file stream, a file-exists test, and typed files of fixed-size records.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include <vantir/framework/Streams.h>

// TFileStream modes: fmCreate, or one of the open modes; the share flags are
// accepted and have no effect here.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A stream over a file.
class TFileStream : public TStream {
  VANTIR_CLASS(TFileStream)
 public:
  // fmCreate creates or truncates (EFCreateError on failure); the open modes open
  // an existing file, never a folder (EFOpenError).
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;  // EStreamError on failure
  void SetSize(int64_t newSize) override;                     // EStreamError on failure
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  int fd_ = -1;
};

// True when a file (not a directory) of that name exists.
bool FileExists(const std::string& fileName);

// Runs read, which reads the file of that name; an error it raises goes on as the same
// exception with the file's name before its message ("ship.png: ..."), unless the
// message names the file already (as failing to open it does).
void ReadingFile(const std::string& fileName, const std::function<void()>& read);

// A file of fixed-size records, used as the runtime's typed files are: Assign a
// name, Reset or Rewrite, Read and Write records, Close. Every failure raises
// EInOutError with the runtime's message and ErrorCode: the system's errno, or 100
// (read past the end), 102 (no name assigned), 103 (not open).
class TTypedFile {
 public:
  explicit TTypedFile(size_t recordSize);
  // Closes the file; an unfinished replacing rewrite is discarded.
  ~TTypedFile();
  TTypedFile(const TTypedFile&) = delete;
  TTypedFile& operator=(const TTypedFile&) = delete;

  void Assign(const std::string& fileName);
  // Opens the existing file at its first record, for reading and writing, or only
  // for reading when writing is not allowed. Anything but a regular file (a FIFO,
  // a device) fails as a file we may not read (EACCES), without waiting on it.
  void Reset();
  // Creates the file, or empties an existing one.
  void Rewrite();
  // Like Rewrite, but the records go to a new file beside the old one, which Close
  // puts in its place only once everything is written and synced to disk: a
  // failure at any point leaves the old file as it was. A symbolic link is
  // followed and its target replaced; a target that is not a regular file, or that
  // we may not write, fails with EACCES and stays as it is. New files that killed
  // saves of the same target left behind are removed first.
  void RewriteReplacing();

  void Read(void* record);
  void Write(const void* record);
  void Seek(int64_t recordNumber);
  int64_t FileSize();  // in records
  bool Eof();

  // Closes the file; also after a failed read or write (then a replacing rewrite is
  // abandoned quietly, the write having raised already). Closing a closed file does
  // nothing. Raises when the data cannot be made safe on disk.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& FileName() const { return fileName_; }
  size_t RecordSize() const { return recordSize_; }

 private:
  [[noreturn]] void Fail(int code) const;
  void CheckOpen() const;
  void Open(int flags, bool regularOnly);
  void Abandon();

  size_t recordSize_;
  std::string fileName_;
  std::string tempName_;    // the new file of a replacing rewrite
  std::string targetName_;  // the file it replaces: the name, or where its links lead
  int fd_ = -1;
  bool failed_ = false;
};

template <typename T>
class TFileOf : public TTypedFile {
  static_assert(std::is_trivially_copyable_v<T>, "records are stored byte for byte");

 public:
  TFileOf() : TTypedFile(sizeof(T)) {}
  void Read(T& record) { TTypedFile::Read(&record); }
  void Write(const T& record) { TTypedFile::Write(&record); }
};
