/*
 * Checks loading of library entries through modules registered in memory. Each library is opened
 * once whatever the letter case of its name, and is cached under its lower-cased name in order of
 * first use. ReleaseLoadedLibraries closes and forgets all of them. A missing entry or library
 * raises an error that names the library. SetUp releases any cached libraries first, so load
 * counts start at zero.
 */
#include <gtest/gtest.h>

#include <vantir/components/DXClass.h>
#include <vantir/framework/SysUtils.h>

namespace {

int EntryA() { return 1; }
int EntryB() { return 2; }

class LibraryLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseLoadedLibraries();
    RegisterModule("TestLib.dll", {{"EntryA", ToFarProc(&EntryA)}, {"EntryB", ToFarProc(&EntryB)}});
    // Second.dll's EntryA points to EntryB, so a result of 2 shows which library answered.
    RegisterModule("Second.dll", {{"EntryA", ToFarProc(&EntryB)}});
  }
  void TearDown() override {
    ReleaseLoadedLibraries();
    WithdrawModule("TestLib.dll");
    WithdrawModule("Second.dll");
  }
};

TEST_F(LibraryLoading, OpensEachLibraryOnceWhateverTheLetterCase) {
  EXPECT_EQ(ResolveLibraryEntryAs<int()>("TestLib.dll", "EntryA")(), 1);
  EXPECT_EQ(ResolveLibraryEntryAs<int()>("TestLib.dll", "EntryB")(), 2);
  EXPECT_EQ(ResolveLibraryEntryAs<int()>("TESTLIB.DLL", "EntryA")(), 1);
  EXPECT_EQ(ResolveLibraryEntryAs<int()>("Second.dll", "EntryA")(), 2);
  // Three resolves through two spellings of the name still made one load.
  EXPECT_EQ(ModuleLoadCount("TestLib.dll"), 1);
  ASSERT_EQ(LoadedLibraries().size(), 2u);
  EXPECT_EQ(LoadedLibraries()[0].Name, "testlib.dll");
  EXPECT_EQ(LoadedLibraries()[1].Name, "second.dll");

  ReleaseLoadedLibraries();
  EXPECT_TRUE(LoadedLibraries().empty());
  EXPECT_EQ(ModuleLoadCount("TestLib.dll"), 0);
  EXPECT_EQ(ModuleLoadCount("Second.dll"), 0);
}

TEST_F(LibraryLoading, MissingLibraryOrEntryNamesTheLibrary) {
  try {
    // A missing entry gives the same message as a missing library, but the library stays open and
    // cached.
    ResolveLibraryEntry("TestLib.dll", "NoSuchEntry");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "TestLib.dll を読み込めません");
  }
  EXPECT_EQ(LoadedLibraries().size(), 1u) << "the library stays open and cached";
  EXPECT_EQ(ModuleLoadCount("TestLib.dll"), 1);
  try {
    // A library that cannot be found is not added to the cache.
    ResolveLibraryEntry("Missing.dll", "EntryA");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Missing.dll を読み込めません");
  }
  EXPECT_EQ(LoadedLibraries().size(), 1u);
}

}  // namespace
