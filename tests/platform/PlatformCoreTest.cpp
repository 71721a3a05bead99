/*
 * Tests a set of platform base services one at a time: in-process modules reached through
 * LoadLibraryA, GetProcAddress and FreeLibrary, a virtual millisecond clock driven by a headless
 * host, CP932 text conversion, rectangle arithmetic at the 32-bit limits, and colour names. The
 * clock test installs its host with SetHost and sets it back to null at the end, so later tests do
 * not see the host.
 */
#include <gtest/gtest.h>

#include <vantir/platform/base/CodePage.h>
#include <vantir/platform/base/Colors.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/base/Library.h>
#include <vantir/platform/windows/MMSystem.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

int Answer() { return 42; }

// Loads by either case give one handle and count twice. Each FreeLibrary undoes one load, so the
// third call fails.
TEST(Library, ModulesResolveCaselessAndCountLoads) {
  RegisterModule("Test.dll", {{"Answer", ToFarProc(&Answer)}});
  HMODULE a = LoadLibraryA("Test.dll");
  HMODULE b = LoadLibraryA("TEST.DLL");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ModuleLoadCount("test.dll"), 2);
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(a, "Answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(GetProcAddress(a, "answer"), nullptr) << "entry names are exact";
  EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_FALSE(FreeLibrary(b)) << "freed more often than loaded";

  // Withdrawal matches the name without case too; after it the module no longer loads.
  WithdrawModule("test.DLL");
  EXPECT_EQ(LoadLibraryA("Test.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA("Nothing.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

// The host starts 16 ticks short of the 32-bit wrap, so 0xFFFFFFF0 + 0x20 comes out as 0x10.
// Sleep(5) moves the virtual clock on by 5, to 0x15.
TEST(Clock, VirtualTickWrapsAround) {
  THeadlessHost host;
  SetHost(&host);
  host.SetTime(0xFFFFFFF0u);
  const DWORD before = timeGetTime();
  host.Advance(0x20);
  EXPECT_EQ(timeGetTime(), 0x10u);
  EXPECT_EQ(timeGetTime() - before, 0x20u) << "differences are taken modulo 2^32";
  Sleep(5);
  EXPECT_EQ(timeGetTime(), 0x15u);
  SetHost(nullptr);
}

TEST(CodePage, RoundTripsJapanese) {
  const std::string text = "匿名ランキングABC";
  const std::string sjis = Utf8ToCp932(text);
  // Seven double-byte characters plus three ASCII letters give 17 bytes.
  EXPECT_EQ(sjis.size(), 2u * 7 + 3);
  EXPECT_EQ(static_cast<uint8_t>(sjis[0]), 0x93);  // 匿
  EXPECT_EQ(Cp932ToUtf8(sjis), text);
}

TEST(CodePage, BadInputGetsDefinedResults) {
  EXPECT_EQ(Utf8ToCp932("a😀b"), "a?b") << "not in the code page";
  EXPECT_EQ(Utf8ToCp932("a\xFF" "b"), "a?b") << "invalid UTF-8";
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD") << "lead byte cut off";
  EXPECT_EQ(Cp932ToUtf8("\x81\x20z"), "\xEF\xBF\xBD z");
}

// Eleven kana make 22 bytes, and a 20-byte limit keeps ten of them. With one leading ASCII byte,
// 20 bytes would end inside the tenth kana's pair, so the prefix drops to 19.
TEST(CodePage, WholeCharacterPrefixNeverSplitsAPair) {
  const std::string eleven = Utf8ToCp932("あいうえおかきくけこさ");
  EXPECT_EQ(Cp932WholeCharPrefix(eleven, 20), 20u);
  const std::string shifted = "a" + eleven;
  EXPECT_EQ(Cp932WholeCharPrefix(shifted, 20), 19u);
  EXPECT_EQ(Cp932WholeCharPrefix("abc", 20), 3u);
}

// A double-byte character's trail byte can fall in the ASCII letter range, and it must stay as it
// is.
TEST(CodePage, LowerCasesOnlySingleByteLetters) {
  std::string s = "BALL" + Utf8ToCp932("ア") + "X";
  const std::string wide = Utf8ToCp932("ア");
  CharLowerBuffA(s);
  EXPECT_EQ(s, "ball" + wide + "x");
}

// Right and bottom are clamped rather than wrapped: INT32_MAX - 1 + 10 stops at INT32_MAX.
// WideRectWidth gives the full span of 2^32 - 1 in 64 bits, while RectWidth stops at INT32_MAX.
TEST(Rectangles, ExtentsAndBoundsStopAtThe32BitLimits) {
  EXPECT_EQ(Bounds(10, 20, 30, 40), (RECT{10, 20, 40, 60}));
  EXPECT_EQ(Bounds(INT32_MAX - 1, INT32_MIN + 1, 10, -10), (RECT{INT32_MAX - 1, INT32_MIN + 1, INT32_MAX, INT32_MIN}));
  EXPECT_EQ(Bounds(-5, 0, INT32_MAX, 1).right, INT32_MAX - 5);
  const RECT all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_EQ(WideRectWidth(all), int64_t{UINT32_MAX});
  EXPECT_EQ(RectWidth(all), INT32_MAX);
  EXPECT_EQ(RectHeight(RECT{0, INT32_MAX, 0, INT32_MIN}), INT32_MIN);
}

// clBtnFace resolves through the system colour table. clRed comes out in COLORREF order, with red
// in the low byte.
TEST(Colors, SystemColoursResolve) {
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  TColor c = 0;
  EXPECT_TRUE(IdentToColor("clWhite", c));
  EXPECT_EQ(c, clWhite);
  const char* name = nullptr;
  EXPECT_TRUE(ColorToIdent(clBtnFace, name));
  EXPECT_STREQ(name, "clBtnFace");
}

}  // namespace
