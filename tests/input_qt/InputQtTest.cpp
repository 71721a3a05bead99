// Keys pressed through the X server (XTest, by xdotool) over the real window reach
// States at the next UpdateInput, through DirectInput and through the key state alike.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <string>

#include <vantir/framework/Forms.h>
#include <vantir/input/DXInput.h>
#include <vantir/platform/qt/QtHost.h>
#include "tests/support/QtTestHost.h"

namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TQtTestEnvironment());

// Sends a key through the X server to the focused window.
void XKey(const std::string& action, const std::string& key) {
  ASSERT_EQ(std::system(("xdotool " + action + " " + key).c_str()), 0) << "xdotool " << action << " " << key;
}

class InputQt : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!QtTestHost()) GTEST_SKIP() << "no display";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "tools/install-deps installs xdotool";
    form = new TForm(nullptr);
    form->SetBounds(50, 50, 320, 240);
    form->Show();
    auto* widget = static_cast<QWidget*>(QtTestHost()->NativeWidget(form->Handle()));
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == form->Handle(); }));
    input = new TDXInput(form);
    input->SetUseDirectInput(GetParam());
    ASSERT_EQ(input->Keyboard()->Device() != nullptr, GetParam());
  }
  void TearDown() override { delete form; }
  // Until the key has reached the program; then one UpdateInput.
  TInputStates StatesOnceKeyIs(BYTE vk, bool down) {
    PumpUntil([&] {
      std::array<BYTE, 256> keys{};
      GetKeyboardState(keys);
      return ((keys[vk] & 0x80) != 0) == down;
    });
    input->UpdateInput();
    return input->States;
  }
  TForm* form = nullptr;
  TDXInput* input = nullptr;
};

TEST_P(InputQt, AKeyThroughTheXServerShowsInStates) {
  XKey("keydown", "Left");
  EXPECT_EQ(StatesOnceKeyIs(VK_LEFT, true), TInputStates{inLeft});
  XKey("keydown", "z");
  EXPECT_EQ(StatesOnceKeyIs('Z', true), (TInputStates{inLeft, inButton1}));
  XKey("keyup", "Left");
  XKey("keyup", "z");
  StatesOnceKeyIs(VK_LEFT, false);
  EXPECT_TRUE(StatesOnceKeyIs('Z', false).Empty());
  XKey("keydown", "KP_Left");  // keypad 4 with Num Lock off: the same key, scan code 75
  const TInputStates keypad = StatesOnceKeyIs(0x64, true);
  XKey("keyup", "KP_Left");
  StatesOnceKeyIs(0x64, false);
  EXPECT_EQ(keypad, TInputStates{inLeft});
}

// The apostrophe key is the Right arrow's code by scan code only.
TEST_P(InputQt, TheApostropheKeyDiffersByPathAsOnTheDesktop) {
  XKey("keydown", "apostrophe");
  const TInputStates states = StatesOnceKeyIs(0xDE, true);
  XKey("keyup", "apostrophe");
  StatesOnceKeyIs(0xDE, false);
  EXPECT_EQ(states, GetParam() ? TInputStates{inRight} : TInputStates{});
}

INSTANTIATE_TEST_SUITE_P(Keyboard, InputQt, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectInput" : "KeyState"; });

}  // namespace
