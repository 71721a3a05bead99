#include <gtest/gtest.h>

#include <set>
#include <string>

#include <vantir/platform/windows/KeyTable.h>
#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/windows/WinUser.h>

namespace {

// Every row names one key: its position name and its scan code are unique, and its
// virtual key leads back to a scan code that leads to the same virtual key (Enter
// and keypad Enter share VK_RETURN, so the round trip is by virtual key).
TEST(KeyTable, RowsAreUniqueAndTheirMappingsAgree) {
  std::set<std::string> codes;
  std::set<int> scans;
  for (const TKeyRow& row : KeyRows()) {
    SCOPED_TRACE(row.code);
    EXPECT_TRUE(codes.insert(row.code).second);
    EXPECT_TRUE(scans.insert(ScanCodeIndex(row.scanCode, row.extended)).second);
    EXPECT_EQ(KeyOfCode(row.code), &row);
    EXPECT_EQ(VirtualKeyOfScan(row.scanCode, row.extended), row.virtualKey);
    bool extended = false;
    const BYTE scan = ScanCodeOfVirtualKey(row.virtualKey, extended);
    EXPECT_EQ(VirtualKeyOfScan(scan, extended), row.virtualKey);
  }
}

// The keys the game and its menu use, by every way a host names them.
TEST(KeyTable, HostsReachTheSameKeysByPositionEvdevCodeAndCharacter) {
  struct TCase {
    const char* code;
    uint32_t evdev;
    char32_t character;  // 0: not a printable key
    BYTE virtualKey;
    BYTE scan;
    bool extended;
  };
  const TCase cases[] = {
      {"F1", 59, 0, VK_F1, 0x3B, false},          {"F4", 62, 0, VK_F4, 0x3E, false},
      {"Escape", 1, 0, VK_ESCAPE, 0x01, false},   {"ArrowLeft", 105, 0, VK_LEFT, 0x4B, true},
      {"ArrowUp", 103, 0, VK_UP, 0x48, true},     {"Digit1", 2, '1', '1', 0x02, false},
      {"Digit3", 4, '3', '3', 0x04, false},       {"KeyH", 35, 'h', 'H', 0x23, false},
      {"Numpad4", 75, 0, VK_NUMPAD0 + 4, 0x4B, false},
      {"NumpadEnter", 96, 0, VK_RETURN, 0x1C, true},
      {"ControlRight", 97, 0, 0xA3, 0x1D, true},  {"Slash", 53, '/', 0xBF, 0x35, false},
      {"Space", 57, ' ', VK_SPACE, 0x39, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    const TKeyRow* row = KeyOfCode(c.code);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->virtualKey, c.virtualKey);
    EXPECT_EQ(row->scanCode, c.scan);
    EXPECT_EQ(row->extended, c.extended);
    BYTE scan = 0;
    bool extended = false;
    ASSERT_TRUE(ScanCodeOfEvdev(c.evdev, scan, extended));
    EXPECT_EQ(scan, c.scan);
    EXPECT_EQ(extended, c.extended);
    if (c.character) EXPECT_EQ(VirtualKeyOfCharacter(c.character), c.virtualKey);
  }
}

// The arrows steer the paddle: each one is its own key, the extended one beside the
// keypad's, by every way a host names it and on to the DirectInput code the game's
// key table holds.
TEST(KeyTable, EachArrowIsItsOwnKeyByEveryRoute) {
  const struct {
    const char* code;
    uint32_t evdev;
    BYTE virtualKey;
    BYTE directInput;  // DIK_UP, DIK_LEFT, ...
    BYTE keypadKey;    // the keypad key with the same scan code
  } arrows[] = {
      {"ArrowUp", 103, VK_UP, 0xC8, VK_NUMPAD0 + 8},
      {"ArrowLeft", 105, VK_LEFT, 0xCB, VK_NUMPAD0 + 4},
      {"ArrowRight", 106, VK_RIGHT, 0xCD, VK_NUMPAD0 + 6},
      {"ArrowDown", 108, VK_DOWN, 0xD0, VK_NUMPAD0 + 2},
  };
  for (const auto& a : arrows) {
    SCOPED_TRACE(a.code);
    const TKeyRow* row = KeyOfCode(a.code);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->virtualKey, a.virtualKey);
    EXPECT_EQ(ScanCodeIndex(row->scanCode, row->extended), a.directInput);
    BYTE scan = 0;
    bool extended = false;
    ASSERT_TRUE(ScanCodeOfEvdev(a.evdev, scan, extended));
    EXPECT_EQ(ScanCodeIndex(scan, extended), a.directInput);
    EXPECT_EQ(VirtualKeyOfScan(a.directInput & 0x7F, true), a.virtualKey);
    EXPECT_EQ(VirtualKeyOfScan(a.directInput & 0x7F, false), a.keypadKey);
    scan = ScanCodeOfVirtualKey(a.virtualKey, extended);
    EXPECT_EQ(ScanCodeIndex(scan, extended), a.directInput);
  }
}

TEST(KeyTable, UnknownKeysMapToNothing) {
  EXPECT_EQ(KeyOfCode(""), nullptr);
  EXPECT_EQ(KeyOfCode("Unidentified"), nullptr);
  EXPECT_EQ(KeyOfCode("keya"), nullptr);  // names are case-sensitive
  BYTE scan = 0;
  bool extended = false;
  EXPECT_FALSE(ScanCodeOfEvdev(0, scan, extended));
  EXPECT_FALSE(ScanCodeOfEvdev(240, scan, extended));
  EXPECT_EQ(VirtualKeyOfCharacter(U'あ'), 0);
  EXPECT_EQ(VirtualKeyOfScan(0x7F, true), 0);
  EXPECT_EQ(ScanCodeOfVirtualKey(0, extended), 0);
}

}  // namespace
