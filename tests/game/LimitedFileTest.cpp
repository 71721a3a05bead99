#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "TempDirTest.h"
#include "game/LimitedFile.h"

namespace {

using LimitedFileTest = TempDirTest;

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

}  // namespace
