#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <vantir/framework/DateTime.h>
#include <vantir/framework/Dialogs.h>
#include <vantir/framework/FileReplacement.h>
#include <vantir/framework/Forms.h>
#include "game/Ranking.h"
#include "game/rank.h"
#include <vantir/platform/base/CodePage.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace fs = std::filesystem;

namespace {

constexpr double kToday = 46000;

class RankingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantir-ranking-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    file_ = (dir_ / "Vantir.rnk").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<char> FileBytes() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteBytes(const std::vector<char>& bytes) const {
    std::ofstream out(file_, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(RankingFileTest, MissingFileLeavesTheDefaults) {
  TRankingTable t;
  LoadRanking(t, kToday, file_);
  EXPECT_EQ(t[1].Points, 5000);
  EXPECT_EQ(t[10].Points, 500);
}

// The end of a game that did not place: no name is asked and the ten default rows
// are written, 48 bytes each in the record's layout.
TEST_F(RankingFileTest, AGameScoringZeroWritesTheDefaults) {
  TRankingTable t;
  LoadRanking(t, kToday, file_);
  int asked = 0;
  EXPECT_EQ(EnterResult(t, 0, 0, 0, kToday, [&](auto&, auto&, auto& d) { ++asked; return d; }), 11);
  SaveRanking(t, file_);
  EXPECT_EQ(asked, 0);
  const std::vector<char> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 480u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], '-');
  int32_t points = 0;
  std::memcpy(&points, &bytes[48 + 24], 4);
  EXPECT_EQ(points, 4500);
  double when = 0;
  std::memcpy(&when, &bytes[40], 8);
  EXPECT_EQ(when, kToday);
}

TEST_F(RankingFileTest, SavedTableLoadsBackByteForByte) {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  EnterResult(t, 5001, 12, 3, kToday + 2, [](auto&, auto&, auto&) { return std::string("ゲーマー"); });
  SaveRanking(t, file_);
  const std::vector<char> first = FileBytes();
  TRankingTable back;
  LoadRanking(back, kToday, file_);
  EXPECT_EQ(back[1].NameSjis(), Utf8ToCp932("ゲーマー"));
  EXPECT_EQ(back[1].BestChain, 3);
  SaveRanking(back, file_);
  EXPECT_EQ(FileBytes(), first);
}

TEST_F(RankingFileTest, ShortFileKeepsTheRowsReadAndFails) {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  t[1].Points = 9999;
  t[2].Points = 8888;
  SaveRanking(t, file_);
  std::vector<char> bytes = FileBytes();
  bytes.resize(48 * 2 + 10);  // two whole rows and part of a third
  WriteBytes(bytes);
  TRankingTable loaded;
  EXPECT_THROW(LoadRanking(loaded, kToday, file_), EInOutError);
  EXPECT_EQ(loaded[1].Points, 9999);
  EXPECT_EQ(loaded[2].Points, 8888);
  EXPECT_EQ(loaded[3].Points, 4000) << "rows not read keep their defaults";
}

TEST_F(RankingFileTest, FailedSaveRaisesAndLeavesNothingBehind) {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  const std::string nowhere = (dir_ / "missing" / "Vantir.rnk").string();
  EXPECT_THROW(SaveRanking(t, nowhere), EInOutError);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// A FIFO in the file's place would stop start-up for good: it fails as an
// unreadable file does, and the defaults stand.
TEST_F(RankingFileTest, AFifoIsUnreadableAndNeverWaitedOn) {
  ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0);
  TRankingTable t;
  EXPECT_THROW(LoadRanking(t, kToday, file_), EInOutError);
  EXPECT_EQ(t[1].Points, 5000);
  EXPECT_THROW(SaveRanking(t, file_), EInOutError);
  EXPECT_TRUE(fs::is_fifo(file_));
}

TEST_F(RankingFileTest, EnteringAResultAsksWithThePlace) {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  std::string caption, prompt;
  const int k = EnterResult(t, 5001, 1, 1, kToday, [&](auto& c, auto& p, auto& d) {
    caption = c;
    prompt = p;
    return d;  // closed without confirming
  });
  EXPECT_EQ(k, 1);
  EXPECT_EQ(caption, "1位入賞");
  EXPECT_EQ(prompt, "お名前を教えてください");
  EXPECT_EQ(t[1].NameSjis(), Utf8ToCp932("匿名"));
  EXPECT_EQ(t[1].NameLength, 4);
}

// Two copies of the game started together in one folder, each ending a game in turn:
// the second enters its result into what the first saved, so both are kept.
TEST_F(RankingFileTest, TwoCopiesInOneFolderKeepBothResults) {
  TRankingTable a, b;
  LoadRanking(a, kToday, file_);
  LoadRanking(b, kToday, file_);
  std::vector<std::string> captions;
  auto answer = [&](const std::string& name) {
    return [&captions, name](auto& caption, auto&, auto&) {
      captions.push_back(caption);
      return name;
    };
  };
  EXPECT_EQ(EnterResultIntoFile(a, 6000, 3, 1, kToday, answer("Alpha"), file_), 1);
  EXPECT_EQ(EnterResultIntoFile(b, 5500, 2, 1, kToday, answer("Beta"), file_), 2);
  EXPECT_EQ(captions, (std::vector<std::string>{"1位入賞", "2位入賞"}));
  TRankingTable saved;
  LoadRanking(saved, 0, file_);
  EXPECT_EQ(saved[1].NameSjis(), "Alpha");
  EXPECT_EQ(saved[2].NameSjis(), "Beta");
  EXPECT_EQ(saved[3].Points, 5000);
  EXPECT_EQ(saved[10].Points, 1500);
  EXPECT_EQ(b[1].NameSjis(), "Alpha") << "the table shown is the one saved";
  EXPECT_EQ(FileBytes().size(), 480u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no lock file or other stray file";
}

// Another copy saves its result while this one's name prompt is open: the name goes
// into the file as that copy left it, so both results are kept.
TEST_F(RankingFileTest, AResultSavedWhileThePromptIsOpenIsKept) {
  TRankingTable first, second;
  LoadRanking(first, kToday, file_);
  LoadRanking(second, kToday, file_);
  const int place = EnterResultIntoFile(first, 6000, 3, 1, kToday, [&](auto& caption, auto&, auto&) {
    EXPECT_EQ(caption, "1位入賞");
    EXPECT_EQ(EnterResultIntoFile(second, 7000, 4, 2, kToday, [](auto&, auto&, auto&) { return std::string("Beta"); }, file_), 1);
    return std::string("Alpha");
  }, file_);
  EXPECT_EQ(place, 2) << "placed below the result saved meanwhile";
  TRankingTable saved;
  LoadRanking(saved, 0, file_);
  EXPECT_EQ(saved[1].NameSjis(), "Beta");
  EXPECT_EQ(saved[1].Points, 7000);
  EXPECT_EQ(saved[2].NameSjis(), "Alpha");
  EXPECT_EQ(saved[2].Points, 6000);
  EXPECT_EQ(saved[3].Points, 5000);
  EXPECT_EQ(first[1].NameSjis(), "Beta") << "the table shown is the one saved";
}

// While another program holds the folder's lock, the result waits for it.
TEST_F(RankingFileTest, EnteringWaitsForTheFoldersLock) {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  SaveRanking(t, file_);
  const std::vector<char> before = FileBytes();
  auto other = std::make_unique<TFolderLock>(file_);
  ASSERT_TRUE(other->Held());
  std::atomic<bool> done = false;
  std::thread game([&] {
    EnterResultIntoFile(t, 9000, 1, 1, kToday, [](auto&, auto&, auto&) { return std::string("Z"); }, file_);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  EXPECT_EQ(FileBytes(), before);
  other.reset();
  game.join();
  TRankingTable saved;
  LoadRanking(saved, 0, file_);
  EXPECT_EQ(saved[1].Points, 9000);
}

// Where the program supplies the folder's lock (the page's tabs share the browser's
// storage), entering a result takes it around each reading and around the save, and
// what another saved while the name was asked is kept.
TEST_F(RankingFileTest, EnteringTakesTheProvidedFolderLock) {
  struct TProvider final : TFolderLockProvider {
    std::vector<std::string> calls;
    std::function<void()> otherSaves;
    bool Acquire(const std::string& folder) override {
      calls.push_back("acquire " + folder);
      if (calls.size() == 3) otherSaves();  // before the result is saved
      return true;
    }
    void Release(const std::string& folder) override { calls.push_back("release " + folder); }
  } provider;
  struct TProvided {
    explicit TProvided(TFolderLockProvider* p) { SetFolderLockProvider(p); }
    ~TProvided() { SetFolderLockProvider(nullptr); }
  };
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  SaveRanking(t, file_);
  provider.otherSaves = [&] {
    TRankingTable other = t;
    StoreRankingName(other[PlaceResult(other, 8000, 2, 2, kToday)], "Other");
    SaveRanking(other, file_);
  };
  {
    TProvided provided(&provider);
    EnterResultIntoFile(t, 9000, 1, 1, kToday, [](auto&, auto&, auto&) { return std::string("Mine"); }, file_);
  }
  const std::string folder = fs::canonical(dir_).string();
  EXPECT_EQ(provider.calls, (std::vector<std::string>{"acquire " + folder, "release " + folder,
                                                      "acquire " + folder, "release " + folder}));
  TRankingTable saved;
  LoadRanking(saved, 0, file_);
  EXPECT_EQ(saved[1].NameSjis(), "Mine");
  EXPECT_EQ(saved[2].NameSjis(), "Other");
}

class RankingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHost(&host_); }
  void TearDown() override {
    Application->OnIdle = nullptr;
    Application->ProcessMessages();
    SetHost(nullptr);
  }
  THeadlessHost host_;
};

TEST_F(RankingWindowTest, ListsTheTableInItsStoredWindow) {
  std::unique_ptr<Tscoreform> form(NewForm<Tscoreform>(nullptr));
  EXPECT_EQ(form->Caption(), "ランキング");
  EXPECT_EQ(form->ClientWidth(), 376);
  EXPECT_EQ(form->ClientHeight(), 142);
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  ASSERT_NE(form->Memo1, nullptr);
  EXPECT_TRUE(form->Memo1->ReadOnly());
  EXPECT_FALSE(form->Memo1->WordWrap());
  EXPECT_EQ(form->Memo1->Font()->Name(), "ＭＳ ゴシック");

  TRankingTable t;
  FillDefaultRanking(t, kToday);
  bool shownModal = false;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    shownModal = form->Modal();
    form->ModalResult = mrOk;
  };
  form->ShowRanking(t);
  EXPECT_TRUE(shownModal);
  TStrings& lines = *form->Memo1->Lines();
  ASSERT_EQ(lines.Count(), 11);
  EXPECT_EQ(lines[0], "順位        名前             点数  ブロック 最高連鎖 日時");
  EXPECT_EQ(lines[1], " 1位:" + std::string(19, ' ') + "-,   5000点,     0個,  0連鎖," +
                          DateToStr(kToday));
}

// Lines longer than the designed width (a long date format) widen the window to show
// them whole, 6 pixels a byte in the -12 fixed-pitch font; Esc closes the window.
TEST_F(RankingWindowTest, WidensForLongLinesAndClosesOnEsc) {
  std::unique_ptr<Tscoreform> form(NewForm<Tscoreform>(nullptr));
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  t[1].Points = 1234567890;  // ten digits where the field holds seven
  int pressed = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (pressed++ == 0) host_.PressKey(form->Memo1->Handle(), VK_ESCAPE);
    if (pressed > 50) form->ModalResult = mrAbort;
  };
  form->ShowRanking(t);
  EXPECT_LT(pressed, 50) << "Esc closes it";
  size_t widest = 0;
  for (int i = 0; i < form->Memo1->Lines()->Count(); ++i)
    widest = std::max(widest, Utf8ToCp932(form->Memo1->Lines()->Get(i)).size());
  EXPECT_GE(form->ClientWidth(), static_cast<int>(widest) * 6);
  EXPECT_EQ(form->ClientHeight(), 142);
}

// The real prompt: an input box whose caption names the place; closing it without
// confirming stores the default name.
TEST_F(RankingWindowTest, ClosingTheNamePromptStoresTheDefault) {
  TRankingTable t;
  FillDefaultRanking(t, kToday);
  std::string caption, edited;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    TForm& box = *Application->Forms(Application->FormCount() - 1);
    caption = box.Caption();
    for (int i = 0; i < box.ControlCount(); ++i)
      if (auto* e = dynamic_cast<TEdit*>(box.Controls(i))) edited = e->Text();
    PostMessageA(box.Handle(), WM_CLOSE, 0, 0);
  };
  EnterResult(t, 5000, 0, 0, kToday,
              [](auto& c, auto& p, auto& d) { return InputBox(c, p, d); });
  EXPECT_EQ(caption, "2位入賞");
  EXPECT_EQ(edited, "匿名") << "the edit starts with the default";
  EXPECT_EQ(t[2].NameSjis(), Utf8ToCp932("匿名"));
  EXPECT_EQ(t[1].NameSjis(), "-");
}

}  // namespace
