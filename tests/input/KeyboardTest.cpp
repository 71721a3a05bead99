/*
 * Tests keyboard reading in TDXInput: the table from scan codes to virtual keys, the default key
 * assignments, the rules shared by the DirectInput and key-state paths, and where the two paths
 * differ. Also tests how the key table is stored in form text and read back. EitherPath runs each
 * of its tests once per path. StoredKeyTable builds forms from text on a headless host, without
 * InputTest's ready-made component.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include <vantir/framework/Consts.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/platform/windows/Keyboard.h>
#include "tests/input/InputFixture.h"

namespace {

using KeyboardTest = InputTest;

// Each case pairs a scan-code index with its expected virtual key. Codes with no key, and indexes
// outside 0..255, give 0.
TEST(ScanCodes, PunctuationSharesCodesAndUnlistedKeysGiveNothing) {
  struct Case {
    int scan;
    int vk;
  } cases[] = {{1, 27},    {2, '1'},   {11, '0'},  {12, 0},   {13, 61},  {16, 'Q'},  {26, 91},
               {27, 93},   {30, 'A'},  {40, 39},   {41, 0},   {42, 16},  {54, 16},   {43, 92},
               {52, 46},   {55, 42},   {59, 112},  {68, 121}, {72, 104}, {83, 110},  {87, 122},
               {88, 123},  {156, 13},  {157, 17},  {181, 111}, {184, 18}, {200, 38},  {203, 37},
               {205, 39},  {208, 40},  {211, 46},  {219, 91}, {221, 93}, {255, 0},   {-1, 0},
               {256, 0}};
  for (const Case& c : cases) EXPECT_EQ(ScanCodeToVirtualKey(c.scan), c.vk) << "scan code " << c.scan;
}

TEST(DefaultKeyTable, HoldsTheListedKeysAndNothingElse) {
  const TKeyAssignList t = DefaultAssigns();
  EXPECT_EQ(t[inUp], (TKeyAssign{75, 38, 104}));
  EXPECT_EQ(t[inDown], (TKeyAssign{74, 40, 98}));
  EXPECT_EQ(t[inLeft], (TKeyAssign{72, 37, 100}));
  EXPECT_EQ(t[inRight], (TKeyAssign{76, 39, 102}));
  EXPECT_EQ(t[inButton1], (TKeyAssign{90, 32, 0}));
  EXPECT_EQ(t[inButton2], (TKeyAssign{88, 13, 0}));
  EXPECT_EQ(t[inButton9], (TKeyAssign{113, 0, 0}));
  // Each TKeyAssign holds up to three codes, and 0 marks an empty slot. The entries checked above
  // hold 3+3+3+3+2+2+1 = 17 codes, so no other entry has any code.
  int filled = 0;
  for (const TKeyAssign& a : t)
    for (int32_t code : a) filled += code != 0;
  EXPECT_EQ(filled, 17);
}

// Both ways of reading the keyboard, for the rules that hold either way.
class EitherPath : public InputTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // The parameter picks the path. The keyboard holds a device only on the DirectInput path.
    input->SetUseDirectInput(GetParam());
    ASSERT_EQ(input->Keyboard()->Device() != nullptr, GetParam());
  }
};

TEST_P(EitherPath, EachKeyOfAStateGivesItOnceAndOppositesTogether) {
  // K (75), VK_UP (38) and 104 are all inUp codes. Each gives the state alone.
  for (BYTE key : {BYTE{'K'}, VK_UP, BYTE{104}}) {
    Down(key);
    EXPECT_EQ(Update(), TInputStates{inUp}) << int(key);
    Up(key);
    EXPECT_TRUE(Update().Empty());
  }
  Down('K');
  Down(VK_UP);
  // Two held keys for the same state still give it only once.
  EXPECT_EQ(Update(), TInputStates{inUp});
  Up('K');
  Up(VK_UP);
  Down(VK_LEFT);
  Down(VK_RIGHT);
  // Left and right held together are both reported; opposites do not cancel.
  EXPECT_EQ(Update(), (TInputStates{inLeft, inRight}));
}

TEST_P(EitherPath, AnotherWindowInFrontShutsOutHeldKeysUnlessActiveOnlyIsOff) {
  Down(VK_LEFT);
  EXPECT_EQ(Update(), TInputStates{inLeft});
  // Left stays down in the key state: the program sees no release.
  LoseForeground();
  // The state stays out on every update while another window is in front.
  EXPECT_TRUE(Update().Empty());
  EXPECT_TRUE(Update().Empty());

  host.Activate(form->Handle());
  Pump();
  // Bringing the form back to the front makes the held key count again.
  EXPECT_EQ(Update(), TInputStates{inLeft});
}

TEST_P(EitherPath, CodesOutsideOneTo255AreNeverPressed) {
  TKeyboard* k = input->Keyboard();
  // Codes outside 1..255 never match. 0x125 is not treated as its low byte 0x25, even while Left
  // is held.
  k->Assigns[inButton3] = {256, -1, 0};
  k->Assigns[inButton4] = {0x125, 0, 0};  // 0x25 (Left) in the low byte
  Down(VK_LEFT);
  EXPECT_EQ(Update(), TInputStates{inLeft});
  for (int code : {0, -1, 256, 0x125, INT32_MIN}) EXPECT_FALSE(k->KeyPressed(code)) << code;
  EXPECT_TRUE(k->KeyPressed(VK_LEFT));
}

TEST_P(EitherPath, ADisabledKeyboardReportsNothingAndHoldsNoDevice) {
  Down('Z');
  // Z (90) is an inButton1 code.
  EXPECT_EQ(Update(), TInputStates{inButton1});
  input->Keyboard()->SetEnabled(false);
  // Disabling closes the keyboard and frees its device. Enabling it again makes the held Z count
  // once more.
  EXPECT_FALSE(input->Keyboard()->Opened());
  EXPECT_EQ(input->Keyboard()->Device(), nullptr);
  EXPECT_TRUE(Update().Empty());
  input->Keyboard()->SetEnabled(true);
  EXPECT_EQ(Update(), TInputStates{inButton1});
}

INSTANTIATE_TEST_SUITE_P(Keyboard, EitherPath, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectInput" : "KeyState"; });

// DirectInput reads scan codes and maps them by character; the key state has the
// platform's own code for the apostrophe key, which no state is assigned to.
TEST_F(KeyboardTest, ApostropheIsRightThroughDirectInputOnly) {
  Down(0xDE);  // the apostrophe key, scan code 40
  EXPECT_EQ(Update(), TInputStates{inRight});
  // KeyStates is indexed by the mapped virtual key. 39 is one of inRight's codes.
  EXPECT_EQ(input->Keyboard()->KeyStates[39], 0x80);
  input->SetUseDirectInput(false);
  // The key-state path sees 0xDE itself, and no state has that code.
  EXPECT_TRUE(Update().Empty());
}

TEST_F(KeyboardTest, KeysComeThroughDirectInputByScanCode) {
  EXPECT_EQ(input->Keyboard()->DeviceButtons(), 32);
  // A key whose virtual key has no state but whose scan code is H's.
  Down(0xE8, 0x23);
  // H (72) is one of inLeft's codes.
  EXPECT_EQ(Update(), TInputStates{inLeft});
  Up(0xE8, 0x23);
  EXPECT_TRUE(Update().Empty());
}

TEST_F(KeyboardTest, WithoutTheKeyboardDeviceTheKeyboardStaysClosed) {
  // A DirectInput exists but has no keyboard device. The keyboard stays closed, and unlike when
  // DirectInput is missing, the key state is not read.
  TDirectInputWithoutDevices::Install();
  input->OpenDevices();
  ASSERT_NE(input->DirectInput(), nullptr);
  EXPECT_FALSE(input->Keyboard()->Opened());
  Down(VK_LEFT);
  EXPECT_TRUE(Update().Empty()) << "the key state is no stand-in";
  // Devices are closed before the module is swapped back, because Install and Uninstall need the
  // shared object to be free.
  input->CloseDevices();
  TDirectInputWithoutDevices::Uninstall();
}

// Writes every code of every entry as four bytes, low byte first, each as two hex digits. For
// example, 'W' (0x57) becomes 57000000. The unsigned cast turns negative codes into their
// two's-complement bytes.
std::string Hex(const TKeyAssignList& table) {
  std::ostringstream s;
  for (const TKeyAssign& a : table)
    for (int32_t code : a)
      for (int b = 0; b < 4; ++b) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02X", (static_cast<uint32_t>(code) >> (8 * b)) & 0xFF);
        s << byte;
      }
  return s.str();
}

// Places the given keyboard property lines inside the text of a form holding one TDXInput.
std::string FormText(const std::string& keyboardLines) {
  return "object InputForm: TForm\n"
         "  object DXInput: TDXInput\n"
         "    ActiveOnly = True\n" +
         keyboardLines +
         "    UseDirectInput = True\n"
         "  end\n"
         "end\n";
}

class StoredKeyTable : public ::testing::Test {
 protected:
  void SetUp() override { SetHost(&host); }
  void TearDown() override {
    delete form;
    SetHost(nullptr);
  }
  // Returns nullptr if the component named DXInput is missing or is not a TDXInput.
  TDXInput* Read(const std::string& keyboardLines) {
    form = new TForm(nullptr);
    ReadComponentText(form, FormText(keyboardLines));
    return dynamic_cast<TDXInput*>(form->FindComponent("DXInput"));
  }
  THeadlessHost host;
  TForm* form = nullptr;
};

TEST_F(StoredKeyTable, EitherSpellingIsReadAndOnlyAssignsIsWritten) {
  TKeyAssignList wasd{};
  wasd[inUp] = {'W', 0, 0};
  wasd[inLeft] = {'A', 0, 0};
  TKeyAssignList other{};
  other[inDown] = {'S', 0, 0};

  // The Aissgns spelling is read, but writing uses only Keyboard.Assigns.
  TDXInput* input = Read("    Keyboard.Aissgns = {" + Hex(wasd) + "}\n");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->Keyboard()->Assigns, wasd);
  const std::string written = WriteComponentText(form);
  EXPECT_NE(written.find("Keyboard.Assigns"), std::string::npos) << written;
  EXPECT_EQ(written.find("Aissgns"), std::string::npos) << written;
  delete form;
  form = nullptr;

  // Both: the later one wins.
  input = Read("    Keyboard.Assigns = {" + Hex(wasd) + "}\n    Keyboard.Aissgns = {" + Hex(other) + "}\n");
  EXPECT_EQ(input->Keyboard()->Assigns, other);
  delete form;
  form = nullptr;
  input = Read("    Keyboard.Aissgns = {" + Hex(other) + "}\n    Keyboard.Assigns = {" + Hex(wasd) + "}\n");
  EXPECT_EQ(input->Keyboard()->Assigns, wasd);
  // And what was written reads back the same.
  TForm copy(nullptr);
  // Text written from the form reads back to the same table.
  ReadComponentText(&copy, WriteComponentText(form));
  EXPECT_EQ(dynamic_cast<TDXInput*>(copy.FindComponent("DXInput"))->Keyboard()->Assigns, wasd);
}

TEST_F(StoredKeyTable, AShortTableFailsWithTheStreamReadError) {
  const std::string full = Hex(DefaultAssigns());
  for (const char* name : {"Assigns", "Aissgns"}) {
    form = new TForm(nullptr);
    try {
      // Dropping the last two hex digits removes one byte. Either spelling then fails with
      // EReadError carrying SReadError.
      ReadComponentText(form, FormText(std::string("    Keyboard.") + name + " = {" + full.substr(0, full.size() - 2) + "}\n"));
      ADD_FAILURE() << name;
    } catch (const EReadError& e) {
      EXPECT_EQ(std::string(e.what()), SReadError);
    }
    delete form;
    form = nullptr;
  }
}

}  // namespace

namespace {

// A key reaches the key state by its virtual key and DirectInput by the scan code the
// platform gives it: both must name the same key, save where DirectInput reads the
// typed character (punctuation) or only the generic modifier.
TEST(ScanCodes, TheKeyStateAndDirectInputAgreeOnEveryKeyButPunctuation) {
  const std::map<int, int> differ = {
      {0xA0, 16}, {0xA1, 16}, {0xA2, 17}, {0xA3, 17}, {0xA4, 18}, {0xA5, 18},  // left/right modifiers
      {0xBA, 59}, {0xBB, 61}, {0xBC, 44}, {0xBD, 0},  {0xBE, 46}, {0xBF, 47},  // ; = , - . /
      {0xC0, 0},  {0xDB, 91}, {0xDC, 92}, {0xDD, 93}, {0xDE, 39},              // ` [ \ ] '
      {0x6A, 42}, {VK_PAUSE, 0}};
  // Keys with no scan code are skipped. The extended flag set by ScanCodeOfVirtualKey goes into
  // ScanCodeIndex, so extended keys map back to themselves.
  for (int vk = 1; vk < 256; ++vk) {
    bool extended = false;
    const BYTE scan = ScanCodeOfVirtualKey(static_cast<BYTE>(vk), extended);
    if (!scan) continue;
    const auto it = differ.find(vk);
    EXPECT_EQ(ScanCodeToVirtualKey(ScanCodeIndex(scan, extended)), it == differ.end() ? vk : it->second)
        << "virtual key " << vk;
  }
}

}  // namespace

namespace {

// The game's stored settings: keyboard on with the default table, the joystick
// configured but off (until the player asks for it), the mouse off.
TEST_F(StoredKeyTable, TheGamesSettingsOpenTheKeyboardAndKeepTheJoystickReady) {
  TDXInput* input = Read(
      "    Joystick.BindInputStates = True\n    Joystick.Enabled = False\n"
      "    Joystick.ForceFeedback = True\n    Joystick.AutoCenter = True\n"
      "    Joystick.DeadZoneX = 50\n    Joystick.DeadZoneY = 50\n    Joystick.DeadZoneZ = 50\n"
      "    Joystick.ID = 0\n    Joystick.RangeX = 300\n    Joystick.RangeY = 300\n    Joystick.RangeZ = 300\n"
      "    Keyboard.BindInputStates = True\n    Keyboard.Enabled = True\n    Keyboard.ForceFeedback = False\n"
      "    Keyboard.Assigns = {\n      " + Hex(DefaultAssigns()) + "}\n"
      "    Mouse.BindInputStates = False\n    Mouse.Enabled = False\n");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->Keyboard()->Assigns, DefaultAssigns());
  // Only the keyboard opens when the form is read. The joystick and mouse stay closed because
  // their Enabled is False.
  EXPECT_NE(input->Keyboard()->Device(), nullptr);
  EXPECT_FALSE(input->Joystick()->Opened());
  EXPECT_FALSE(input->Mouse()->Opened());

  // The pad is attached after reading, so only enabling the joystick finds it.
  const int pad = host.Joysticks.Attach();
  host.Joysticks.MoveAxis(pad, 0, 32767);
  // There is no InputTest fixture here, so the form is shown, activated and pumped by hand.
  form->Show();
  host.Activate(form->Handle());
  MSG m;
  while (PeekMessageA(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(m);
  input->Joystick()->SetEnabled(true);
  input->UpdateInput();
  EXPECT_EQ(input->States, TInputStates{inRight});
  // The stored RangeX of 300 maps full deflection to lX 300.
  EXPECT_EQ(input->Joystick()->StickState.lX, 300);
}

}  // namespace
