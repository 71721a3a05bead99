// The framework on a real X display (Xvfb in ./test): a form with a Japanese menu
// bar and a painted control, keys typed into the real window, the input box, and an
// always-on-top dialog with a read-only memo in the fixed-pitch Japanese font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vantir/framework/Dialogs.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/StdCtrls.h>
#include <vantir/platform/base/SystemClock.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/qt/QtHost.h>
#include "tests/support/QtTestHost.h"

namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TQtTestEnvironment());

// Handles the application's messages and Qt's events until done() or two seconds pass.
template <typename F>
bool PumpApplicationUntil(F done) {
  return PumpUntil(done, [] { Application->ProcessMessages(); });
}

QWidget* Native(HWND w) { return static_cast<QWidget*>(QtTestHost()->NativeWidget(w)); }
QWidget* Client(HWND w) { return static_cast<QWidget*>(QtTestHost()->ClientWidget(w)); }

// What the X server shows at a point of a widget.
QImage Capture(QWidget* widget, const QRect& area) {
  const QPoint global = widget->mapToGlobal(area.topLeft());
  return widget->screen()->grabWindow(0, global.x(), global.y(), area.width(), area.height()).toImage();
}
QColor ScreenColor(QWidget* widget, int x, int y) {
  return Capture(widget, QRect(x, y, 1, 1)).pixelColor(0, 0);
}

// Paints a red box on blue.
class TPaintedControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(RECT{20, 10, 60, 40});
  }
};

class FormsQt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QtTestHost()) GTEST_SKIP() << "no display";
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetCaption("Vantir");
    form_->SetBorderStyle(bsSingle);
    form_->SetBounds(40, 40, 300, 200);
    form_->SetClientWidth(320);
    form_->SetClientHeight(200);
    form_->KeyPreview = true;

    auto* menu = new TMainMenu(form_.get());
    auto* game = new TMenuItem(form_.get());
    game->SetCaption("ゲーム");
    menu->Items()->Add(game);
    auto* start = new TMenuItem(form_.get());
    start->SetCaption("開始");
    start->SetShortCut(VK_F1);
    start->OnClick = [this](TObject*) { log_.push_back("start"); };
    game->Add(start);
    auto* ranking = new TMenuItem(form_.get());
    ranking->SetCaption("ランキング");
    ranking->SetShortCut(VK_F4);
    ranking->OnClick = [this](TObject*) {
      log_.push_back(InputBox("1位入賞", "お名前を教えてください", "匿名", maxLength_));
    };
    menu->Items()->Add(ranking);
    form_->SetMenu(menu);

    painted_ = new TPaintedControl(form_.get());
    painted_->SetParent(form_.get());
    painted_->SetBounds(100, 40, 100, 80);
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Native(form_->Handle())));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Native(form_->Handle())));
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    form_.reset();
    PumpApplicationUntil([] { return true; });
  }

  std::unique_ptr<TForm> form_;
  TPaintedControl* painted_ = nullptr;
  std::vector<std::string> log_;
  int maxLength_ = 0;
};

TEST_F(FormsQt, MenuBarIsJapaneseAndKeysFireItsItems) {
  auto* window = qobject_cast<QMainWindow*>(Native(form_->Handle()));
  ASSERT_NE(window, nullptr);
  const auto top = window->menuBar()->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), QString("ゲーム"));
  EXPECT_EQ(top[1]->text(), QString("ランキング\tF4"));
  ASSERT_NE(top[0]->menu(), nullptr);
  EXPECT_EQ(top[0]->menu()->actions()[0]->text(), QString("開始\tF1"));

  QTest::keyClick(window->windowHandle(), Qt::Key_F1);
  EXPECT_TRUE(PumpApplicationUntil([&] { return !log_.empty(); }));
  EXPECT_EQ(log_, (std::vector<std::string>{"start"}));
}

// F4 opens the input box with its default selected: typing replaces it, End keeps it;
// Enter confirms, Esc gives the default. A limit counts bytes of code page 932 and
// takes whole characters; what that code page lacks is not taken at all.
TEST_F(FormsQt, KeysOpenTheInputBoxAndAnswerIt) {
  struct TCase {
    bool KeepDefault;
    QString Typed;
    Qt::Key Finish;
    int MaxLength;
    std::string Expected;
  };
  const TCase cases[] = {
      {true, "ABC", Qt::Key_Return, 0, "匿名ABC"},
      {false, "Zed", Qt::Key_Return, 0, "Zed"},
      {false, "XYZ", Qt::Key_Escape, 0, "匿名"},
      {false, "ABCDEFGHIJKLMNOPQRSTUVWXY", Qt::Key_Return, 20, "ABCDEFGHIJKLMNOPQRST"},
      {false, QString::fromUtf8("ABCDEFGHIJKLMNOPQRSあい"), Qt::Key_Return, 20, "ABCDEFGHIJKLMNOPQRS"},
      {false, QString::fromUtf8("あいうえおかきくけこさ"), Qt::Key_Return, 20, "あいうえおかきくけこ"},
      {false, QString::fromUtf8("é한名"), Qt::Key_Return, 20, "名"},
  };
  for (const TCase& c : cases) {
    log_.clear();
    maxLength_ = c.MaxLength;
    bool typed = false;
    const uint32_t start = SystemTickCount();
    Application->OnIdle = [&](TObject*, bool& done) {
      done = false;
      TForm* box = Application->Forms(Application->FormCount() - 1);
      if (box == form_.get()) return;
      if (SystemTickCount() - start > 5000) {
        ADD_FAILURE() << "the input box did not answer";
        box->ModalResult = mrAbort;
        return;
      }
      if (typed) return;
      TEdit* edit = nullptr;
      for (int i = 0; i < box->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TEdit*>(box->Controls(i))) edit = e;
      auto* line = edit ? qobject_cast<QLineEdit*>(Native(edit->Handle())) : nullptr;
      if (!line || !line->isVisible()) return;
      typed = true;
      EXPECT_EQ(Native(box->Handle())->windowTitle(), QString("1位入賞"));
      EXPECT_EQ(line->text(), QString("匿名"));
      if (c.KeepDefault) QTest::keyClick(line, Qt::Key_End);
      // Character by character, as an input method hands them over.
      for (const char32_t ch : c.Typed.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&ch, 1));
        QApplication::sendEvent(line, &press);
      }
      QTest::keyClick(line, c.Finish);
    };
    QTest::keyClick(Native(form_->Handle())->windowHandle(), Qt::Key_F4);
    EXPECT_TRUE(PumpApplicationUntil([&] { return !log_.empty(); }));
    Application->OnIdle = nullptr;
    EXPECT_EQ(log_, (std::vector<std::string>{c.Expected})) << c.Typed.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Native(form_->Handle())));
  }
}

// Nobody activates the box: with no window manager it must take the keyboard itself,
// on its edit, so that keys typed through the X server reach it.
TEST_F(FormsQt, TheInputBoxTakesTheKeyboardAsItOpens) {
  bool checked = false;
  const uint32_t start = SystemTickCount();
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    TForm* box = Application->Forms(Application->FormCount() - 1);
    if (box == form_.get() || checked) return;
    QWidget* window = Native(box->Handle());
    if (SystemTickCount() - start > 5000) {
      ADD_FAILURE() << "the input box never became the active window";
      box->ModalResult = mrCancel;
      return;
    }
    if (!window || !window->isVisible() || !window->isActiveWindow()) return;
    checked = true;
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr) << "the edit has the keyboard";
    EXPECT_EQ(line->window(), window);
    box->ModalResult = mrCancel;
  };
  QTest::keyClick(Native(form_->Handle())->windowHandle(), Qt::Key_F4);
  EXPECT_TRUE(PumpApplicationUntil([&] { return !log_.empty(); }));
  Application->OnIdle = nullptr;
  EXPECT_TRUE(checked);
}

// Gives the keyboard to no window, or to a window, as a window manager does between
// one window and the next.
void FocusX(QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window ? static_cast<xcb_window_t>(window->winId()) : XCB_NONE,
                      XCB_CURRENT_TIME);
  xcb_flush(c);
}

// A letter held down as the input box opens (the paddle's key as a game ends) types
// nothing there, whatever the keyboard did meanwhile: here it went to no window for a
// moment, as a window manager may give it, and the letter's release went there, so
// the box sees the next press of it (the X server's repeat) with no release before.
// Pressed anew after a release the box has seen, the letter types.
TEST_F(FormsQt, ALetterHeldAsTheInputBoxOpensTypesNothingThere) {
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "tools/install-deps installs xdotool";
  ASSERT_EQ(std::system("xdotool keydown h"), 0);
  enum { kOpening, kRefocused, kPressedAgain, kReleased, kPressedAnew, kDone } stage = kOpening;
  uint32_t since = SystemTickCount();
  const uint32_t start = since;
  QString whileHeld, afterANewPress;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    TForm* box = Application->Forms(Application->FormCount() - 1);
    if (box == form_.get() || stage == kDone) return;
    if (SystemTickCount() - start > 10000) {
      ADD_FAILURE() << "the input box did not open, or did not get the keyboard back";
      box->ModalResult = mrCancel;
      stage = kDone;
      return;
    }
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!line || line->window() != Native(box->Handle()) || !line->window()->isActiveWindow()) return;
    if (SystemTickCount() - since < 300) return;  // what was sent has arrived
    since = SystemTickCount();
    switch (stage) {
      case kOpening:
        FocusX(nullptr);
        EXPECT_EQ(std::system("xdotool keyup h"), 0);
        FocusX(line->window());
        stage = kRefocused;
        break;
      case kRefocused:
        EXPECT_EQ(std::system("xdotool keydown h"), 0);
        stage = kPressedAgain;
        break;
      case kPressedAgain:
        whileHeld = line->text();
        EXPECT_EQ(std::system("xdotool keyup h"), 0);
        stage = kReleased;
        break;
      case kReleased:
        EXPECT_EQ(std::system("xdotool key h"), 0);
        stage = kPressedAnew;
        break;
      default:
        afterANewPress = line->text();
        box->ModalResult = mrCancel;
        stage = kDone;
    }
  };
  QTest::keyClick(Native(form_->Handle())->windowHandle(), Qt::Key_F4);
  EXPECT_TRUE(PumpApplicationUntil([&] { return !log_.empty(); }));
  Application->OnIdle = nullptr;
  std::system("xdotool keyup h");
  EXPECT_EQ(whileHeld, QString("匿名"));
  EXPECT_TRUE(afterANewPress.contains('h')) << afterANewPress.toStdString();
}

// Keys pressed in an open menu are the menu's: Esc closes it and the window's own
// key handling (where Esc may end the program) never sees it.
TEST_F(FormsQt, KeysInAnOpenMenuStayInTheMenu) {
  std::vector<WORD> keys;
  form_->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
  auto* window = qobject_cast<QMainWindow*>(Native(form_->Handle()));
  QMenu* game = window->menuBar()->actions()[0]->menu();
  window->menuBar()->setActiveAction(window->menuBar()->actions()[0]);
  ASSERT_TRUE(PumpApplicationUntil([&] { return game->isVisible(); }));
  QTest::keyClick(game, Qt::Key_Down);
  QTest::keyClick(game, Qt::Key_Escape);
  EXPECT_TRUE(PumpApplicationUntil([&] { return !game->isVisible(); }));
  // Return chooses the item under the cursor, once.
  window->menuBar()->setActiveAction(window->menuBar()->actions()[0]);
  ASSERT_TRUE(PumpApplicationUntil([&] { return game->isVisible(); }));
  game->setActiveAction(game->actions()[0]);
  QTest::keyClick(game, Qt::Key_Return);
  EXPECT_TRUE(PumpApplicationUntil([&] { return !log_.empty() && !game->isVisible(); }));
  Application->ProcessMessages();
  EXPECT_EQ(log_, (std::vector<std::string>{"start"}));
  EXPECT_TRUE(keys.empty()) << "the window saw " << keys.size() << " keys, the first " << (keys.empty() ? 0 : keys[0]);
}

TEST_F(FormsQt, PaintedPixelsShowAtTheirPlace) {
  QWidget* client = Client(form_->Handle());
  EXPECT_EQ(client->size(), QSize(320, 200));
  EXPECT_TRUE(PumpApplicationUntil([&] { return ScreenColor(client, 100 + 30, 40 + 20) == QColor(255, 0, 0); }));
  EXPECT_EQ(ScreenColor(client, 100 + 2, 40 + 2), QColor(0, 0, 255));
  EXPECT_EQ(ScreenColor(client, 100 + 60, 40 + 40), QColor(0, 0, 255));
  EXPECT_EQ(ScreenColor(client, 100 + 59, 40 + 39), QColor(255, 0, 0));
  // The form's own background around the control is its colour.
  const COLORREF face = ColorToRGB(clBtnFace);
  EXPECT_EQ(ScreenColor(client, 5, 5), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
}

// The ranking window's shape: an always-on-top dialog holding a read-only memo in
// the fixed-pitch Japanese font.
TEST_F(FormsQt, AlwaysOnTopDialogShowsJapaneseTextInItsMemo) {
  std::unique_ptr<TForm> dialog(NewForm<TForm>(nullptr));
  dialog->SetCaption("ランキング");
  dialog->SetBorderStyle(bsDialog);
  dialog->SetFormStyle(fsStayOnTop);
  dialog->SetBounds(192, 107, 376, 142);
  dialog->SetClientWidth(376);
  dialog->SetClientHeight(142);
  auto* memo = new TMemo(dialog.get());
  memo->SetParent(dialog.get());
  memo->SetAlign(alClient);
  memo->SetReadOnly(true);
  memo->SetWordWrap(false);
  memo->SetColor(clBtnFace);
  memo->Font()->SetName("ＭＳ ゴシック");
  memo->Font()->SetPitch(fpFixed);
  memo->Font()->SetCharset(SHIFTJIS_CHARSET);
  memo->Font()->SetHeight(-12);

  // Each text drawn alone; glyphs differ from each other, missing glyphs would not.
  const std::vector<std::string> texts = {"順位 名前", "点数 連鎖", "\uE000\uE000 \uE000\uE000"};
  std::vector<QImage> shots;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    QWidget* window = Native(dialog->Handle());
    if (!window || !window->isVisible() || !shots.empty()) return;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QWidget* native = Native(memo->Handle());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->property("readOnly").toBool());
    const QFontInfo info(native->font());
    EXPECT_EQ(info.family(), QString("IPAGothic"));
    const QFontMetrics metrics(native->font());
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W')) << "fixed pitch";
    EXPECT_TRUE(metrics.inFontUcs4(U'順'));
    for (const std::string& text : texts) {
      memo->Lines()->Clear();
      memo->Lines()->Add(text);
      Application->ProcessMessages();
      QTest::qWait(200);
      shots.push_back(Capture(native, QRect(0, 0, 120, 30)));
    }
    dialog->ModalResult = mrOk;
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  Application->OnIdle = nullptr;
  ASSERT_EQ(shots.size(), 3u);
  int dark = 0;
  for (int y = 0; y < shots[0].height(); ++y)
    for (int x = 0; x < shots[0].width(); ++x) dark += shots[0].pixelColor(x, y).lightness() < 100;
  EXPECT_GT(dark, 20) << "the text shows";
  EXPECT_NE(shots[0], shots[1]);
  EXPECT_NE(shots[0], shots[2]);
  EXPECT_NE(shots[1], shots[2]);
}

}  // namespace
