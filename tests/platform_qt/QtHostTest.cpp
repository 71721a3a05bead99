// The desktop host on a real X display (Xvfb in ./test).
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/base/SystemClock.h>
#include <vantir/platform/base/TextCatalogue.h>
#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/qt/QtHost.h>
#include "tests/support/QtTestHost.h"

namespace {

// Windows a failed test left open go while the host still stands.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TQtTestEnvironment(
    {}, [] {
      for (HWND w : GetTopLevelWindows()) DestroyWindow(w);
    }));

class QtHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QtTestHost()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    // The test window procedures capture the test body's locals by reference, and those are gone
    // by now. Each window and child is pointed back at DefWindowProcA first, so messages sent
    // while it is destroyed cannot reach a dead lambda.
    for (HWND w : GetTopLevelWindows()) {
      SetWindowProc(w, DefWindowProcA);
      for (HWND c : GetChildWindows(w)) SetWindowProc(c, DefWindowProcA);
      DestroyWindow(w);
    }
    // The predicate is already true, so this waits on no condition. It only gives PumpUntil its
    // pass over the events that the destruction queued, before the next test starts.
    PumpUntil([] { return true; });
  }
  // Native is the widget for the whole window: its title, menu bar, activation and top-level
  // flags. Client is the area the program paints, and the tests measure pixel and click positions
  // against it.
  QWidget* Native(HWND w) { return static_cast<QWidget*>(QtTestHost()->NativeWidget(w)); }
  QWidget* Client(HWND w) { return static_cast<QWidget*>(QtTestHost()->ClientWidget(w)); }
};

// Fills the 200 x 150 client blue, then the red square. RECT right and bottom are exclusive, so
// {20, 30, 60, 70} covers pixels 20..59 across and 30..69 down, which the edge checks at (59, 69)
// and (60, 70) rely on.
LRESULT PaintForm(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, ps);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Blue goes first: painted the other way round, it would cover the red square.
  FillRect(dc, RECT{0, 0, 200, 150}, blue);
  FillRect(dc, RECT{20, 30, 60, 70}, red);
  DeleteObject(blue);
  DeleteObject(red);
  EndPaint(h, ps);
  return 0;
}

// Fills the whole 50 x 50 pane green.
LRESULT PaintPane(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, ps);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, RECT{0, 0, 50, 50}, green);
  DeleteObject(green);
  EndPaint(h, ps);
  return 0;
}

// A shown form painted blue with a red square, and on it a child window painted green.
HWND FormWithPane(HWND& pane) {
  // The pane sits at (100, 40) in the form's client coordinates, so it covers x 100..149 and y
  // 40..89 of the form's client.
  HWND form = CreateWindowExA(0, "Form", "Vantir", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 40, 40,
                              200, 150, nullptr, nullptr, PaintForm);
  pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 100, 40, 50, 50, form, nullptr, PaintPane);
  return form;
}

// Maps the widget-local point to the global position, then reads one pixel at that point from the
// screen.
QColor ScreenColor(QWidget* widget, int x, int y) {
  // What the X server shows, not what the widget would paint.
  const QPoint global = widget->mapToGlobal(QPoint(x, y));
  // Window id 0 asks Qt to grab from the whole screen, so overlapping widgets and the X server's
  // own contents decide the colour.
  const QPixmap shot = widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1);
  return shot.toImage().pixelColor(0, 0);
}

TEST_F(QtHost, PaintedPixelsShowAtTheirPlaceOnTheScreen) {
  HWND pane = nullptr;
  HWND form = FormWithPane(pane);
  ASSERT_TRUE(form && pane);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Native(form)));
  QWidget* client = Client(form);
  EXPECT_EQ(client->size(), QSize(200, 150));
  EXPECT_EQ(Native(form)->windowTitle(), QString("Vantir"));
  // Painting reaches the server asynchronously, so this waits for the red square first. The exact
  // checks that follow assume the frame has arrived.
  EXPECT_TRUE(PumpUntil([&] { return ScreenColor(client, 30, 40) == QColor(255, 0, 0); }));
  EXPECT_EQ(ScreenColor(client, 5, 5), QColor(0, 0, 255));
  EXPECT_EQ(ScreenColor(client, 59, 69), QColor(255, 0, 0));
  EXPECT_EQ(ScreenColor(client, 60, 70), QColor(0, 0, 255));
  // (110, 50) in the form is (10, 10) inside the pane, which starts at x 100.
  EXPECT_EQ(ScreenColor(client, 110, 50), QColor(0, 255, 0)) << "the child over its parent";
  // One pixel left of the pane's edge the form's blue shows again.
  EXPECT_EQ(ScreenColor(client, 99, 50), QColor(0, 0, 255));
}

// Whether a thread of this process sleeps (waits in the kernel) now.
bool Sleeping(pid_t thread) {
  // An unreadable file yields an empty string, so rfind finds nothing and the thread counts as not
  // sleeping.
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind, not find, because the thread's name inside the parentheses may itself contain ')'.
  const size_t end = stat.rfind(')');  // the state follows the name in parentheses
  // For "1234 (name) S 1 ...", end is the ')', end + 1 is the space, and end + 2 is the state
  // letter checked against 'S'.
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

// A child window's pixels go to the X server from the memory it shares with it. The
// server shows what the memory held when they were sent, however soon the program
// writes there again: reaching the memory waits until the server has read it. So
// that the server cannot have read them first, another client holds it (a grab)
// from before the paint until the memory was written or the writer waits for the
// server.
TEST_F(QtHost, PixelsWrittenRightAfterBeingSentDoNotReachTheScreen) {
  HWND pane = nullptr;
  HWND form = FormWithPane(pane);
  ASSERT_TRUE(form && pane);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Native(form)));
  QWidget* shown = Client(pane);
  // Starts only once the pane's green is on screen, so the first round's paint is a change the
  // server must show.
  ASSERT_TRUE(PumpUntil([&] { return ScreenColor(shown, 25, 25) == QColor(0, 255, 0); }));
  // A second connection, apart from Qt's. While it grabs the server, the server serves no other
  // client.
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  // The id of the thread that writes the pixels, so the release thread can watch it in /proc.
  const pid_t writer = ::gettid();
  for (int round = 0; round < 10; ++round) {
    xcb_grab_server(other);
    // The round trip returns only after the server has handled the grab. Past this line the grab
    // is known to be in force, and the reply is freed with free as xcb requires.
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));  // held now
    std::atomic<bool> written = false;
    std::thread release([&] {
      // Polls every 20 ms. It gives the grab back once the write is done, or once the writer has
      // been seen sleeping on three polls in a row, about 60 ms. The writer then waits on the
      // server, and holding the grab longer would stall it for good. One awake poll resets the
      // count.
      for (int asleep = 0; !written && asleep < 3;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        asleep = Sleeping(writer) ? asleep + 1 : 0;
      }
      xcb_ungrab_server(other);
      xcb_flush(other);
    });
    // Odd rounds paint red and even rounds yellow, so each round's colour differs from the last. A
    // screen left from the round before cannot pass the check.
    const COLORREF colour = round % 2 ? RGB(255, 0, 0) : RGB(255, 255, 0);
    // Paints through a device context outside WM_PAINT, so the change comes from this code rather
    // than a repaint.
    HDC dc = GetDC(pane);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, RECT{0, 0, 50, 50}, brush);
    DeleteObject(brush);
    ReleaseDC(pane, dc);
    DispatchQueuedMessages();  // the host sends what changed
    TPixelView store;
    // Gives a view of the pane's pixel memory: bits is its start and pitch is the byte distance
    // between rows.
    const bool reached = GetWindowPixels(pane, store);
    // Overwrites all 50 x 50 pixels right after they were sent. The screen must still show the
    // colour painted above, not this one.
    if (reached)
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(store.bits) + y * store.pitch))[x] = 0x0000FF;
    // Lets the release thread drop the grab.
    written = true;
    // Joined before any assertion, so a failing ASSERT cannot return with the thread still
    // joinable and the server still grabbed.
    release.join();
    ASSERT_TRUE(reached);
    EXPECT_EQ(ScreenColor(shown, 25, 25), QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)))
        << "round " << round;
  }
  xcb_disconnect(other);
}

TEST_F(QtHost, MenuBarShowsJapaneseCaptionsAndSendsCommands) {
  std::vector<WPARAM> commands;
  // Created without WS_VISIBLE, so the menu is in place before the window is first shown.
  HWND form = CreateWindowExA(0, "Form", "メニュー", WS_CAPTION, 40, 40, 200, 100, nullptr, nullptr,
                              [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                if (m == WM_COMMAND) commands.push_back(wp);
                                return DefWindowProcA(h, m, wp, lp);
                              });
  HMENU bar = CreateMenu();
  HMENU game = CreatePopupMenu();
  // The text after the tab is the shortcut label, and the item keeps it verbatim: its text is
  // expected to include "\tF1".
  AppendMenuA(game, MF_STRING, 101, "開始\tF1");
  AppendMenuA(game, MF_STRING | MF_GRAYED, 102, "一時停止\tF2");
  // A popup's handle is passed where an item id goes, as the cast shows.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(game), "ゲーム");
  SetMenu(form, bar);
  ShowWindow(form, SW_SHOW);
  // With a menu set, the native widget is a QMainWindow; the cast yields null otherwise.
  auto* window = qobject_cast<QMainWindow*>(Native(form));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QMenuBar* menuBar = window->menuBar();
  ASSERT_TRUE(menuBar->isVisible());
  ASSERT_EQ(menuBar->actions().size(), 1);
  QAction* top = menuBar->actions().first();
  EXPECT_EQ(top->text(), QString("ゲーム"));
  ASSERT_NE(top->menu(), nullptr);
  const auto items = top->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QString("開始\tF1"));
  // MF_GRAYED makes the action disabled.
  EXPECT_FALSE(items[1]->isEnabled());
  EXPECT_TRUE(QFontMetrics(menuBar->font()).inFontUcs4(U'ゲ')) << "the caption's font has the glyphs";

  // Triggering the action must reach the window procedure as WM_COMMAND with the item id 101 in
  // wParam, once.
  items[0]->trigger();
  EXPECT_TRUE(PumpUntil([&] { return !commands.empty(); }));
  EXPECT_EQ(commands, (std::vector<WPARAM>{101}));

  // Changing the menu rebuilds the bar.
  CheckMenuItem(bar, 101, MF_CHECKED);
  // Checked without pumping, so the bar must be rebuilt inside CheckMenuItem.
  EXPECT_TRUE(menuBar->actions().first()->menu()->actions()[0]->isChecked());
}

// Chosen while the window shows, English reaches its title, menus and labels at once;
// an edit's text is the user's and stays.
TEST_F(QtHost, TheWindowFollowsAChangeOfLanguage) {
  HWND form = CreateWindowExA(0, "Form", "警告", WS_CAPTION, 40, 40, 200, 100, nullptr, nullptr, nullptr);
  HWND label = CreateWindowExA(0, "STATIC", "情報", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, form, nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "確認", WS_CHILD | WS_VISIBLE, 5, 30, 100, 24, form, nullptr, nullptr);
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 101, "キャンセル\tEsc");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(popup), "エラー");
  SetMenu(form, bar);
  ShowWindow(form, SW_SHOW);
  auto* window = qobject_cast<QMainWindow*>(Native(form));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->menuBar()->actions().first()->text(), QString("エラー"));

  // The title, menu and label are read right after the call with no pump, so switching language
  // updates shown windows at once.
  SetLanguage(lgEnglish);
  EXPECT_EQ(window->windowTitle(), QString("Warning"));
  QAction* top = window->menuBar()->actions().first();
  EXPECT_EQ(top->text(), QString("Error"));
  EXPECT_EQ(top->menu()->actions()[0]->text(), QString("Cancel\tEsc"));
  EXPECT_EQ(qobject_cast<QLabel*>(Native(label))->text(), QString("Information"));
  // The edit keeps its text in either language.
  EXPECT_EQ(qobject_cast<QLineEdit*>(Native(edit))->text(), QString("確認"));

  // Switching back restores every caption from the same source strings.
  SetLanguage(lgJapanese);
  EXPECT_EQ(window->windowTitle(), QString("警告"));
  EXPECT_EQ(window->menuBar()->actions().first()->text(), QString("エラー"));
}

TEST_F(QtHost, KeysSentToTheWindowArriveAsKeyMessages) {
  std::vector<std::pair<UINT, WPARAM>> keys;
  HWND form = CreateWindowExA(0, "Form", "Keys", WS_VISIBLE | WS_CAPTION, 40, 40, 120, 80, nullptr,
                              nullptr, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                if (m == WM_KEYDOWN || m == WM_KEYUP) keys.emplace_back(m, wp);
                                return DefWindowProcA(h, m, wp, lp);
                              });
  QWidget* window = Native(form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // A predicate that is never true pumps until PumpUntil gives up. This drains the messages from
  // showing and activation, which the clear below then discards.
  PumpUntil([] { return false; });
  keys.clear();
  // keyClick presses and releases F1. keyPress sends only Left's key-down, so Left stays held for
  // the keyboard-state check.
  QTest::keyClick(window->windowHandle(), Qt::Key_F1);
  QTest::keyPress(window->windowHandle(), Qt::Key_Left);
  // Three messages: F1 down, F1 up and Left down.
  EXPECT_TRUE(PumpUntil([&] { return keys.size() >= 3; }));
  std::array<BYTE, 256> state{};
  GetKeyboardState(state);
  // The high bit of a key's state byte marks it as down.
  EXPECT_TRUE(state[VK_LEFT] & 0x80) << "held down";
  QTest::keyRelease(window->windowHandle(), Qt::Key_Left);
  EXPECT_TRUE(PumpUntil([&] { return keys.size() >= 4; }));
  EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{
                      {WM_KEYDOWN, VK_F1}, {WM_KEYUP, VK_F1}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}}));
  GetKeyboardState(state);
  EXPECT_FALSE(state[VK_LEFT] & 0x80);
  EXPECT_EQ(GetForegroundWindow(), form);
}

TEST_F(QtHost, EditControlsAreNativeAndReportTheirText) {
  HWND form = CreateWindowExA(0, "Form", "名前", WS_VISIBLE | WS_CAPTION, 40, 40, 200, 60, nullptr,
                              nullptr, nullptr);
  // A child's id is passed in the menu argument; it is 1 here.
  HWND edit = CreateWindowExA(0, "EDIT", "匿名", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, form,
                              reinterpret_cast<HMENU>(1), nullptr);
  auto* line = qobject_cast<QLineEdit*>(Native(edit));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QString("匿名"));
  ASSERT_TRUE(QTest::qWaitForWindowActive(Native(form)));
  SetFocus(edit);
  // The typed "abc" replaces the whole text rather than being inserted into it.
  line->selectAll();
  QTest::keyClicks(line, "abc");
  // The result is not asserted here, because the next line checks the text either way.
  PumpUntil([&] { return GetWindowTextA(edit) == "abc"; });
  EXPECT_EQ(GetWindowTextA(edit), "abc");
  // The widget takes the new text with no pump.
  SetWindowTextA(edit, "たろう");
  EXPECT_EQ(line->text(), QString("たろう"));
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(line->isReadOnly());
  // EM_LIMITTEXT with 8 becomes the widget's maxLength of 8.
  SendMessageA(edit, EM_LIMITTEXT, 8, 0);
  EXPECT_EQ(line->maxLength(), 8);

  // Focus the user gives a control reaches the program.
  SetFocus(form);
  PumpUntil([&] { return !line->hasFocus(); });
  // A focus change made through the widget, as a user's click would give, must be reported back by
  // GetFocus.
  line->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
}

}  // namespace

namespace {

TEST_F(QtHost, ClosingTopmostAndCursorReachTheNativeWindow) {
  int closes = 0;
  HWND dialog = CreateWindowExA(WS_EX_TOPMOST, "Form", "ランキング", WS_VISIBLE | WS_CAPTION, 60, 60,
                                120, 80, nullptr, nullptr, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                  if (m == WM_CLOSE) ++closes;
                                  return DefWindowProcA(h, m, wp, lp);
                                });
  // Without a procedure of its own, the pane still gets a client widget whose cursor can be set.
  HWND pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, dialog, nullptr, nullptr);
  QWidget* window = static_cast<QWidget*>(QtTestHost()->NativeWidget(dialog));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  auto* paneWidget = static_cast<QWidget*>(QtTestHost()->ClientWidget(pane));
  // A null cursor hides the pointer over the pane.
  SetWindowCursor(pane, nullptr);
  EXPECT_EQ(paneWidget->cursor().shape(), Qt::BlankCursor);
  SetWindowCursor(pane, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(paneWidget->cursor().shape(), Qt::ArrowCursor);

  // Closing through Qt must deliver one WM_CLOSE. DefWindowProcA then destroys the window, and the
  // host forgets its widget.
  window->close();
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(QtTestHost()->NativeWidget(dialog), nullptr);
}

}  // namespace

namespace {

// Encodes a size x size square of one colour as PNG bytes, the form SetWindowIcon takes.
std::string PngOf(int size, QColor colour) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST_F(QtHost, WindowsShowTheProgramsIconInEverySizeGiven) {
  const std::string small = PngOf(16, Qt::red), large = PngOf(48, Qt::blue);
  // Set before the window exists, so the window has to pick up the icon when it is created.
  ASSERT_TRUE(QtTestHost()->SetWindowIcon({small, large}));
  HWND form = CreateWindowExA(0, "Form", "Vantir", WS_VISIBLE | WS_CAPTION, 40, 40, 120, 80, nullptr,
                              nullptr, nullptr);
  QWidget* window = Native(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QIcon icon = window->windowHandle()->icon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
  EXPECT_EQ(icon.pixmap(48).toImage().pixelColor(10, 10), QColor(Qt::blue));

  // A damaged image leaves the icon as it was.
  EXPECT_FALSE(QtTestHost()->SetWindowIcon({small, large.substr(0, large.size() / 2)}));
  EXPECT_EQ(window->windowHandle()->icon().availableSizes().size(), 2);
  // The application icon is shared by every window; clearing it keeps later tests on the default.
  QApplication::setWindowIcon(QIcon());
}

}  // namespace

namespace {

TEST_F(QtHost, AnOwnedDialogStaysUsableWhileItsOwnerIsDisabled) {
  HWND form = CreateWindowExA(0, "Form", "Vantir", WS_VISIBLE | WS_CAPTION, 40, 40, 200, 150, nullptr,
                              nullptr, nullptr);
  // A top-level window with a parent and no WS_CHILD is owned by that parent; its widget's
  // transientParent is checked below.
  HWND dialog = CreateWindowExA(WS_EX_TOPMOST, "Form", "名前", WS_CAPTION, 60, 60, 150, 60, form, nullptr,
                                nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 24, dialog, nullptr, nullptr);
  // The owner is disabled before the dialog shows, as for a modal dialog.
  EnableWindow(form, FALSE);
  ShowWindow(dialog, SW_SHOW);
  auto* dialogWidget = static_cast<QWidget*>(QtTestHost()->NativeWidget(dialog));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogWidget));
  EXPECT_FALSE(static_cast<QWidget*>(QtTestHost()->NativeWidget(form))->isEnabled());
  EXPECT_TRUE(dialogWidget->isEnabled());
  EXPECT_TRUE(static_cast<QWidget*>(QtTestHost()->NativeWidget(edit))->isEnabled());
  EXPECT_EQ(dialogWidget->windowHandle()->transientParent(),
            static_cast<QWidget*>(QtTestHost()->NativeWidget(form))->windowHandle());
  EXPECT_EQ(GetActiveWindow(), dialog);

  // A message box over the disabled owner can still be answered.
  QString shown;
  bool enabled = false;
  // MessageBoxA blocks in its own loop, so this timer answers it. After 300 ms it takes the active
  // modal widget, records its text and whether it is enabled, and clicks the button labelled
  // "いいえ". Without a box it does nothing.
  QTimer::singleShot(300, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    enabled = box->isEnabled();
    // The platform's buttons, labelled in the current language.
    for (QAbstractButton* button : box->buttons())
      if (button->text() == QString("いいえ")) button->click();
  });
  // The click on "いいえ" must come back as IDNO.
  EXPECT_EQ(MessageBoxA(form, "続けますか", "Vantir", MB_YESNO), IDNO);
  EXPECT_EQ(shown, QString("続けますか"));
  EXPECT_TRUE(enabled);
}

}  // namespace

namespace {

TEST_F(QtHost, ReadOnlyMemoTakesTheFixedJapaneseFontAndItsParentsColours) {
  HBRUSH face = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
  HWND form = CreateWindowExA(0, "Form", "ランキング", WS_VISIBLE | WS_CAPTION, 40, 40, 376, 142, nullptr,
                              nullptr, [face](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                // A read-only edit asks its parent for colours through
                                // WM_CTLCOLORSTATIC. The text colour set on the DC becomes the
                                // palette's Text, and the returned brush becomes its Base.
                                if (m == WM_CTLCOLORSTATIC) {
                                  SetTextColor(reinterpret_cast<HDC>(wp), RGB(0, 0, 128));
                                  return reinterpret_cast<LRESULT>(face);
                                }
                                return DefWindowProcA(h, m, wp, lp);
                              });
  // A multi-line edit becomes a QTextEdit rather than a QLineEdit.
  HWND memo = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0,
                              376, 142, form, nullptr, nullptr);
  LOGFONTA lf;
  lf.lfFaceName = "ＭＳ ゴシック";
  // A negative height gives the character height in pixels, so the font's pixelSize is 12.
  lf.lfHeight = -12;
  lf.lfPitchAndFamily = FIXED_PITCH;
  HFONT font = CreateFontIndirectA(&lf);
  SendMessageA(memo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SetWindowTextA(memo, " 1位 12345 たろう\r\n 2位 999 匿名");
  auto* widget = qobject_cast<QTextEdit*>(static_cast<QWidget*>(QtTestHost()->NativeWidget(memo)));
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget*>(QtTestHost()->NativeWidget(form))));
  EXPECT_TRUE(widget->isReadOnly());
  EXPECT_EQ(widget->lineWrapMode(), QTextEdit::NoWrap);
  // The widget holds "\n" line breaks, and GetWindowTextA below gives back the "\r\n" the program
  // set.
  EXPECT_EQ(widget->toPlainText(), QString(" 1位 12345 たろう\n 2位 999 匿名"));
  EXPECT_EQ(QFontInfo(widget->font()).family(), QString("IPAGothic"));
  EXPECT_EQ(widget->font().pixelSize(), 12);
  EXPECT_EQ(widget->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(widget->palette().color(QPalette::Text), QColor(0, 0, 128));
  EXPECT_EQ(GetWindowTextA(memo), " 1位 12345 たろう\r\n 2位 999 匿名");

  // Eleven lines of 61 half-width characters fill the 376 x 142 memo without a scroll
  // bar: lines are as far apart as the font is high (12), not its face's full height.
  std::string lines;
  for (int i = 0; i < 11; ++i) lines += (i ? "\r\n" : "") + std::string(" 1位:") + std::string(56, 'x');
  SetWindowTextA(memo, lines);
  QApplication::processEvents();
  EXPECT_FALSE(widget->verticalScrollBar()->isVisible());
  EXPECT_FALSE(widget->horizontalScrollBar()->isVisible());
  const QRect first = widget->cursorRect(QTextCursor(widget->document()->findBlockByNumber(0)));
  const QRect last = widget->cursorRect(QTextCursor(widget->document()->findBlockByNumber(10)));
  // Eleven lines have ten gaps, so the last line starts 10 * 12 = 120 pixels below the first.
  EXPECT_EQ(last.top() - first.top(), 10 * 12);
  // The last line ends inside the viewport, so no scrolling is needed to see it.
  EXPECT_LE(last.bottom(), widget->viewport()->height());
  // The window goes before the font and brush it still uses are deleted.
  DestroyWindow(form);
  DeleteObject(font);
  DeleteObject(face);
}

}  // namespace

namespace {

TEST_F(QtHost, MouseClicksOnAPaintedControlArriveWithTheirPosition) {
  std::vector<std::pair<UINT, LPARAM>> clicks;
  HWND form = CreateWindowExA(0, "Form", "Mouse", WS_VISIBLE | WS_CAPTION, 40, 40, 120, 80, nullptr,
                              nullptr, nullptr);
  HWND pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 20, 10, 60, 40, form, nullptr,
                              [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) clicks.emplace_back(m, lp);
                                return DefWindowProcA(h, m, wp, lp);
                              });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget*>(QtTestHost()->NativeWidget(form))));
  // The pane is at (20, 10) in the form, but the click position reaches the program in the pane's
  // own coordinates: (7, 9), unchanged.
  QTest::mouseClick(static_cast<QWidget*>(QtTestHost()->ClientWidget(pane)), Qt::LeftButton, {}, QPoint(7, 9));
  EXPECT_TRUE(PumpUntil([&] { return clicks.size() >= 2; }));
  EXPECT_EQ(clicks, (std::vector<std::pair<UINT, LPARAM>>{{WM_LBUTTONDOWN, MAKELPARAM(7, 9)},
                                                          {WM_LBUTTONUP, MAKELPARAM(7, 9)}}));
}

}  // namespace

namespace {

TEST_F(QtHost, NativeKeyCodesGiveLayoutFreeKeysAndScanCodes) {
  std::vector<std::pair<WPARAM, DWORD>> downs;
  HWND form = CreateWindowExA(0, "Form", "Keys", WS_VISIBLE | WS_CAPTION, 40, 40, 120, 80, nullptr,
                              nullptr, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                if (m == WM_KEYDOWN) downs.emplace_back(wp, static_cast<DWORD>(lp));
                                return DefWindowProcA(h, m, wp, lp);
                              });
  QWidget* client = static_cast<QWidget*>(QtTestHost()->ClientWidget(form));
  ASSERT_TRUE(QTest::qWaitForWindowActive(static_cast<QWidget*>(QtTestHost()->NativeWidget(form))));
  // X key codes are evdev codes + 8: Shift+1 types "!" but is the key '1'; Up is extended.
  QKeyEvent bang(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 2 + 8, 0, 0, "!");
  // Evdev 103 is Up, which is X key code 111.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 103 + 8, 0, 0);
  QApplication::sendEvent(client, &bang);
  QApplication::sendEvent(client, &up);
  EXPECT_TRUE(PumpUntil([&] { return downs.size() >= 2; }));
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].first, static_cast<WPARAM>('1'));
  // Bits 16 to 23 of the key message's lParam hold the scan code, 0x02 for the '1' key.
  EXPECT_EQ((downs[0].second >> 16) & 0xFF, 0x02u);
  EXPECT_EQ(downs[1].first, VK_UP);
  // Bit 24 of lParam marks Up as an extended key.
  EXPECT_TRUE(downs[1].second & (1u << 24));
  std::array<BYTE, 256> scans{};
  GetScanCodeState(scans);
  EXPECT_TRUE(scans[0x02] & 0x80);
  // Extended keys are indexed at their scan code plus 0x80: 0x48 + 0x80 = 0xC8.
  EXPECT_TRUE(scans[0xC8] & 0x80) << "Up at 0x48 + 0x80";
  QKeyEvent bangUp(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, 2 + 8, 0, 0, "!");
  QKeyEvent upUp(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, 103 + 8, 0, 0);
  QApplication::sendEvent(client, &bangUp);
  QApplication::sendEvent(client, &upUp);
  // An already-true predicate pumps only what the two key-up events queued.
  PumpUntil([] { return true; });
  GetScanCodeState(scans);
  // Releasing Up clears its entry.
  EXPECT_FALSE(scans[0xC8] & 0x80);
}

}  // namespace

namespace {

// A main window made larger by the user shows its client area scaled by the largest
// factor that fits, keeping its shape, centred; at a whole factor the pixels stay
// sharp, and the pointer's positions reach the program in the client's own pixels.
TEST_F(QtHost, AResizedMainWindowShowsItsClientScaledAndCentredAndThePointerFollows) {
  std::vector<LPARAM> clicks;
  HWND form = CreateWindowExA(0, "Form", "Vantir", WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 40, 40,
                              200, 150, nullptr, nullptr, PaintForm);
  HWND pane = CreateWindowExA(0, "Pane", "", WS_CHILD | WS_VISIBLE, 100, 40, 50, 50, form, nullptr,
                              [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                if (m == WM_LBUTTONDOWN) clicks.push_back(lp);
                                return PaintPane(h, m, wp, lp);
                              });
  QWidget* top = Native(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  // Kept so the window can go back to exactly the size it had before scaling.
  const QSize normal = top->size();
  // The pane shows its pixels straight from memory the X server reads, one to one.
  EXPECT_TRUE(Client(pane)->testAttribute(Qt::WA_PaintOnScreen)) << "the X server shares memory (Xvfb does)";
  // Width 600 / 200 = 3 and height 300 / 150 = 2; the smaller factor, 2, wins. The client is 400 x
  // 300, centred across at (600 - 400) / 2 = 100.
  top->resize(600, 300);  // room for 3 x 2: the height sets the factor
  QWidget* client = Client(form);
  EXPECT_TRUE(PumpUntil([&] { return client->geometry() == QRect(100, 0, 400, 300); })) << client->geometry().x();
  // The pane's (100, 40, 50, 50) doubled, relative to the scaled client.
  EXPECT_EQ(Client(pane)->geometry(), QRect(200, 80, 100, 100));
  RECT rect;
  GetWindowRect(form, rect);
  EXPECT_EQ(RectWidth(rect), 200) << "the program's window keeps its size";
  // The red square's corner (30, 40) lands at (60, 80) at factor 2.
  EXPECT_TRUE(PumpUntil([&] { return ScreenColor(client, 2 * 30, 2 * 40) == QColor(255, 0, 0); }));
  // The square ends at (60, 70) exclusive, so at factor 2 its last red pixel is (119, 139) and
  // (120, 140) is blue.
  EXPECT_EQ(ScreenColor(client, 2 * 60 - 1, 2 * 70 - 1), QColor(255, 0, 0)) << "sharp to the square's edge";
  EXPECT_EQ(ScreenColor(client, 2 * 60, 2 * 70), QColor(0, 0, 255));
  EXPECT_EQ(ScreenColor(client, 2 * 110, 2 * 50), QColor(0, 255, 0));
  // (14, 18) on the doubled pane is (7, 9) in the pane's own pixels, the position the program must
  // receive.
  QTest::mouseClick(Client(pane), Qt::LeftButton, {}, QPoint(14, 18));
  EXPECT_TRUE(PumpUntil([&] { return !clicks.empty(); }));
  EXPECT_EQ(clicks, (std::vector<LPARAM>{MAKELPARAM(7, 9)}));
  EXPECT_FALSE(Client(pane)->testAttribute(Qt::WA_PaintOnScreen)) << "scaled by Qt's painter";
  // Width 400 / 200 = 2 and height 500 / 150 is over 3, so the factor is 2 again. 400 x 300 fills
  // the width and sits (500 - 300) / 2 = 100 down.
  top->resize(400, 500);  // the width sets the factor: centred up and down
  EXPECT_TRUE(PumpUntil([&] { return client->geometry() == QRect(0, 100, 400, 300); }))
      << client->geometry().x() << "," << client->geometry().y();

  // Back to its own size: one to one again, and straight from memory as before.
  top->resize(normal);
  EXPECT_TRUE(PumpUntil([&] { return client->geometry().size() == QSize(200, 150); }));
  // A repaint is asked for so the pane paints again at one to one and can return to painting on
  // screen.
  InvalidateRect(pane, nullptr, FALSE);
  EXPECT_TRUE(PumpUntil([&] { return Client(pane)->testAttribute(Qt::WA_PaintOnScreen); }));
  EXPECT_TRUE(PumpUntil([&] { return ScreenColor(Client(pane), 5, 5) == QColor(0, 255, 0); }));
}

}  // namespace
