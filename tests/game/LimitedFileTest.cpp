#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "TempDirTest.h"
#include "game/LimitedFile.h"

namespace {

using LimitedFileTest = TempDirTest;

// The read calls a thread of this process has made so far (the kernel's count).
uint64_t ReadCalls(pid_t thread) {
  std::ifstream io("/proc/self/task/" + std::to_string(thread) + "/io");
  std::string field;
  uint64_t value = 0;
  while (io >> field >> value)
    if (field == "syscr:") return value;
  return 0;
}

TEST_F(LimitedFileTest, ReadsFilesUpToTheLimit) {
  Write("small", "1 left\n");
  std::string bytes, error;
  EXPECT_TRUE(ReadLimitedFile(File("small"), 7, bytes, error));
  EXPECT_EQ(bytes, "1 left\n");
  EXPECT_FALSE(ReadLimitedFile(File("small"), 6, bytes, error));
  EXPECT_EQ(error, "larger than 0 MiB");
  EXPECT_FALSE(ReadLimitedFile(File("none"), 100, bytes, error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(ReadLimitedFile("/dev/zero", 1 << 20, bytes, error));
  EXPECT_EQ(error, "larger than 1 MiB");
}

TEST_F(LimitedFileTest, AFifoNobodyWritesIsRefusedAfterTheWait) {
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  std::string bytes, error;
  EXPECT_FALSE(ReadLimitedFile(File("fifo"), 100, bytes, error, 200));
  EXPECT_EQ(error, "nothing was written to it within 200 ms");
}

TEST_F(LimitedFileTest, PipesAndFifosWithAWriterAreReadToTheirEnd) {
  // A FIFO whose writer comes a little later and writes in two pieces.
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  std::thread writer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int fd = ::open(File("fifo").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "1 left\n", 7), 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(fd, "9 -\n", 4), 4);
    ::close(fd);
  });
  std::string bytes, error;
  EXPECT_TRUE(ReadLimitedFile(File("fifo"), 100, bytes, error, 2000)) << error;
  writer.join();
  EXPECT_EQ(bytes, "1 left\n9 -\n");

  // A pipe as the shell hands it over (/dev/fd/N).
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "3 up\n", 5), 5);
  ::close(ends[1]);
  EXPECT_TRUE(ReadLimitedFile("/dev/fd/" + std::to_string(ends[0]), 100, bytes, error, 2000)) << error;
  ::close(ends[0]);
  EXPECT_EQ(bytes, "3 up\n");
}

// A writer that sends a line and then falls silent: the reader sleeps until more
// comes or the wait is over, however many bytes came before. Whether it sleeps is seen
// in the read calls it makes; a reader that reads on regardless is stopped by ending
// the pipe.
TEST_F(LimitedFileTest, AWriterFallingSilentIsWaitedForNotReadInALoop) {
  if (ReadCalls(::gettid()) == 0) GTEST_SKIP() << "the kernel does not count read calls";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "1 left\n", 7), 7);
  std::atomic<pid_t> readerThread = 0;
  std::atomic<bool> done = false;
  bool read = false;
  std::string bytes, error;
  std::thread reader([&] {
    readerThread = ::gettid();
    read = ReadLimitedFile("/dev/fd/" + std::to_string(ends[0]), 100, bytes, error, 300);
    done = true;
  });
  constexpr uint64_t kSpinning = 1000;
  uint64_t calls = 0;
  while (!done && calls < kSpinning) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (readerThread) calls = std::max(calls, ReadCalls(readerThread));
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_LT(calls, kSpinning) << "the reader read on without waiting";
  EXPECT_FALSE(read);
  EXPECT_EQ(error, "nothing was written to it within 300 ms");
}

}  // namespace
