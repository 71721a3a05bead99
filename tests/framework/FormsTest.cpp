#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Dialogs.h>
#include <vantir/framework/Forms.h>
#include <vantir/framework/Resources.h>
#include <vantir/framework/StdCtrls.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

class TStoredForm : public TForm {
  VANTIR_CLASS(TStoredForm)
 public:
  using TForm::TForm;
  TMemo* Memo1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  std::vector<std::string> log;
  void FormCreate(TObject*) { log.push_back(Memo1 ? "create with memo" : "create without memo"); }
  void ItemClick(TObject* sender) {
    log.push_back(static_cast<TMenuItem*>(sender)->Name() + " " +
                  std::to_string(static_cast<TMenuItem*>(sender)->Tag));
  }
};

constexpr const char* kStoredForm = R"(object StoredForm: TStoredForm
  Left = 192
  Top = 107
  BorderStyle = bsDialog
  Caption = 'ランキング'
  ClientHeight = 142
  ClientWidth = 376
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  FormStyle = fsStayOnTop
  KeyPreview = True
  Menu = MainMenu1
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 12
  object Memo1: TMemo
    Left = 0
    Top = 0
    Width = 376
    Height = 142
    Align = alClient
    Color = clBtnFace
    Font.Charset = SHIFTJIS_CHARSET
    Font.Height = -12
    Font.Name = 'ＭＳ ゴシック'
    Font.Pitch = fpFixed
    ImeMode = imHira
    Lines.Strings = (
      ''
      '')
    ParentFont = False
    ReadOnly = True
    WordWrap = False
  end
  object MainMenu1: TMainMenu
    object N1: TMenuItem
      Caption = 'ゲーム'
      object N2: TMenuItem
        Caption = '開始'
        ShortCut = 112
        OnClick = ItemClick
      end
      object Exit1: TMenuItem
        Caption = '終了'
        ShortCut = 27
        OnClick = ItemClick
      end
    end
    object N8: TMenuItem
      Tag = 500
      Caption = '高速'
      ShortCut = 51
      OnClick = ItemClick
    end
    object N9: TMenuItem
      Tag = 300
      Caption = '中速'
      Enabled = False
      ShortCut = 50
      OnClick = ItemClick
    end
  end
end
)";

// Written for a stored form (it publishes a field), but none was compiled in.
class TUnembeddedForm : public TForm {
  VANTIR_CLASS(TUnembeddedForm)
 public:
  using TForm::TForm;
  TMemo* Memo1 = nullptr;
};

// Made in code: it publishes nothing for a stored form to fill.
class TCodedForm : public TForm {
  VANTIR_CLASS(TCodedForm)
 public:
  using TForm::TForm;
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host_);
    RegisterResourceText("TStoredForm", kStoredForm);
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    Application->ProcessMessages();
    SetHost(nullptr);
  }
  // Sends a key as the desktop would: to the window with the focus, else the form.
  static void PressKey(TForm& form, WORD key) {
    HWND target = GetFocus() ? GetFocus() : form.Handle();
    PostMessageA(target, WM_KEYDOWN, key, 0);
    PostMessageA(target, WM_KEYUP, key, 0);
    Application->ProcessMessages();
  }
  THeadlessHost host_;
};

}  // namespace

VANTIR_DEFINE_CLASS(TStoredForm, TForm, [](auto& c) {
  c.Field("Memo1", &TStoredForm::Memo1);
  c.Field("MainMenu1", &TStoredForm::MainMenu1);
  c.Method("FormCreate", &TStoredForm::FormCreate);
  c.Method("ItemClick", &TStoredForm::ItemClick);
})
VANTIR_DEFINE_CLASS(TUnembeddedForm, TForm, [](auto& c) { c.Field("Memo1", &TUnembeddedForm::Memo1); })
VANTIR_DEFINE_CLASS(TCodedForm, TForm, [](auto&) {})

namespace {

// The stored form is read after construction, and OnCreate runs after it.
TEST_F(FormsTest, FormIsReadFromItsStoredFormBeforeOnCreate) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  EXPECT_EQ(form->log, (std::vector<std::string>{"create with memo"}));
  EXPECT_EQ(form->Caption(), "ランキング");
  EXPECT_EQ(form->ClientWidth(), 376);
  EXPECT_EQ(form->ClientHeight(), 142);
  ASSERT_NE(form->Memo1, nullptr);
  EXPECT_EQ(form->Memo1->Font()->Name(), "ＭＳ ゴシック");
  EXPECT_EQ(form->Memo1->Font()->Pitch(), fpFixed);
  EXPECT_EQ(form->Memo1->Font()->Charset(), SHIFTJIS_CHARSET);
  EXPECT_TRUE(form->Memo1->ReadOnly());

  form->Show();
  EXPECT_NE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(GetWindowLongA(form->Memo1->Handle(), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(GetClassNameA(form->Memo1->Handle()), "EDIT");
  // Aligned to the whole client area.
  EXPECT_EQ(form->Memo1->Width(), form->ClientWidth());
  EXPECT_EQ(form->Memo1->Height(), form->ClientHeight());
  EXPECT_EQ(GetMenu(form->Handle()), form->MainMenu1->Handle());
}

// A form whose stored form was not compiled in would show an empty window for ever:
// it is an error naming the class. A form made in code needs none.
TEST_F(FormsTest, AMissingStoredFormIsAnErrorNamingTheClass) {
  try {
    delete NewForm<TUnembeddedForm>(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "フォーム TUnembeddedForm のリソースがプログラムに組み込まれていません");
  }
  EXPECT_NO_THROW(delete NewForm<TCodedForm>(nullptr));
}

TEST_F(FormsTest, MemoLinesAreTheWindowText) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  form->Show();
  TStrings* lines = form->Memo1->Lines();
  lines->Clear();
  lines->Add("順位        名前");
  lines->Add(" 1位:  -");
  EXPECT_EQ(GetWindowTextA(form->Memo1->Handle()), "順位        名前\r\n 1位:  -");
  EXPECT_EQ(lines->Count(), 2);
  EXPECT_EQ(lines->Strings(1), " 1位:  -");
}

// A key typed in the form fires the enabled item with that shortcut.
TEST_F(FormsTest, MenuShortcutsFireTheirItems) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  form->Show();
  struct TCase {
    WORD Key;
    std::vector<std::string> Expected;
  };
  const TCase cases[] = {
      {VK_F1, {"N2 0"}},
      {VK_ESCAPE, {"Exit1 0"}},
      {'3', {"N8 500"}},
      {'2', {}},  // disabled
      {VK_F5, {}},
  };
  for (const TCase& c : cases) {
    form->log.clear();
    PressKey(*form, c.Key);
    EXPECT_EQ(form->log, c.Expected) << "key " << c.Key;
  }
}

TEST_F(FormsTest, ChoosingAMenuItemFiresIt) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  form->Show();
  form->log.clear();
  TMenuItem* n8 = form->MainMenu1->Items()->Items(1);
  PostMessageA(form->Handle(), WM_COMMAND, n8->Command(), 0);
  Application->ProcessMessages();
  EXPECT_EQ(form->log, (std::vector<std::string>{"N8 500"}));

  // Changes show in the window's menu at once.
  n8->SetChecked(true);
  n8->SetCaption("最高速");
  HMENU bar = GetMenu(form->Handle());
  EXPECT_NE(GetMenuState(bar, n8->Command(), MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuStringA(bar, n8->Command(), MF_BYCOMMAND), "最高速\t3");
  TMenuItem* n9 = form->MainMenu1->Items()->Items(2);
  EXPECT_NE(GetMenuState(bar, n9->Command(), MF_BYCOMMAND) & MF_GRAYED, 0u);
}

// The input box is modal: a test acts on it once from the idle processing of its loop.
void ActOnTheBoxOnce(std::function<void(TForm&)> act) {
  Application->OnIdle = [act, acted = false](TObject*, bool& done) mutable {
    done = false;
    if (acted) return;
    acted = true;
    act(*Application->Forms(Application->FormCount() - 1));
  };
}

TEST_F(FormsTest, InputBoxGivesTheEditedTextOnlyWhenConfirmed) {
  struct TCase {
    const char* Name;
    std::function<void(TForm&)> Act;
    std::string Expected;
  };
  auto edit = [](TForm& f) {
    for (int i = 0; i < f.ControlCount(); ++i)
      if (auto* e = dynamic_cast<TEdit*>(f.Controls(i))) return e;
    return static_cast<TEdit*>(nullptr);
  };
  const TCase cases[] = {
      {"Esc", [](TForm& f) { PressKey(f, VK_ESCAPE); }, "匿名"},
      {"close", [](TForm& f) { PostMessageA(f.Handle(), WM_CLOSE, 0, 0); }, "匿名"},
      {"edit, then Esc",
       [&](TForm& f) {
         edit(f)->SetText("ABC");
         PressKey(f, VK_ESCAPE);
       },
       "匿名"},
      {"edit, then Enter",
       [&](TForm& f) {
         edit(f)->SetText("ABC   ");
         PressKey(f, VK_RETURN);
       },
       "ABC   "},
      {"Enter", [](TForm& f) { PressKey(f, VK_RETURN); }, "匿名"},
  };
  for (const TCase& c : cases) {
    std::string caption;
    ActOnTheBoxOnce([&](TForm& box) {
      caption = box.Caption();
      EXPECT_TRUE(box.Modal());
      c.Act(box);
    });
    EXPECT_EQ(InputBox("1位入賞", "お名前を教えてください", "匿名"), c.Expected) << c.Name;
    EXPECT_EQ(caption, "1位入賞");
    Application->OnIdle = nullptr;
  }
}

// A box whose answer is kept in code page 932 takes only what that code page has: a
// character it lacks would be stored as '?'. The player is told which were left out.
TEST_F(FormsTest, InputBoxWithAByteLimitLeavesOutWhatCodePage932LacksAndSaysWhich) {
  std::string note;
  ActOnTheBoxOnce([&](TForm& box) {
    for (int i = 0; i < box.ControlCount(); ++i)
      if (auto* e = dynamic_cast<TEdit*>(box.Controls(i))) {
        HostControlTextChanged(e->Handle(), "Zoë😀한글 あ?");  // as typed
        EXPECT_EQ(e->Text(), "Zo あ?");
      }
    for (int i = 0; i < box.ControlCount(); ++i)
      if (auto* l = dynamic_cast<TLabel*>(box.Controls(i)); l && l->Caption().find("「") != std::string::npos)
        note = l->Caption();
    PressKey(box, VK_RETURN);
  });
  EXPECT_EQ(InputBox("1位入賞", "お名前を教えてください", "匿名", 20), "Zo あ?");
  EXPECT_EQ(note, "「ë😀한글」は保存できない文字のため、入れられません。");
  Application->OnIdle = nullptr;
}

// While a menu of a form's bar is open, the menu's loop handles messages and the idle
// handler waits (a game stands still under an open menu); it runs again once the menu
// closes, or once the form whose menu was open is gone.
TEST_F(FormsTest, TheIdleHandlerWaitsWhileAMenuIsOpen) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  form->Show();
  Application->ProcessMessages();
  int calls = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++calls;
    done = false;
  };
  host_.MenuLoop(form->Handle(), true);
  Application->ProcessMessages();
  ASSERT_TRUE(Application->InMenuLoop());
  PostMessageA(form->Handle(), WM_NULL, 0, 0);
  Application->HandleMessage();  // the message
  bool waited = false;
  host_.OnWait = [&] {
    if (!waited) host_.MenuLoop(form->Handle(), false);
    waited = true;
  };
  Application->HandleMessage();  // nothing queued: waits, and the menu closes
  host_.OnWait = nullptr;
  EXPECT_TRUE(waited);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(Application->InMenuLoop());
  Application->HandleMessage();
  EXPECT_EQ(calls, 1);

  host_.MenuLoop(form->Handle(), true);
  Application->ProcessMessages();
  ASSERT_TRUE(Application->InMenuLoop());
  form.reset();
  EXPECT_FALSE(Application->InMenuLoop());
  Application->ProcessMessages();
  Application->HandleMessage();
  EXPECT_EQ(calls, 2);
}

TEST_F(FormsTest, ModalFormDisablesTheOthersUntilItCloses) {
  std::unique_ptr<TStoredForm> main(NewForm<TStoredForm>(nullptr));
  main->Show();
  std::unique_ptr<TForm> dialog(NewForm<TForm>(nullptr));
  bool mainEnabledMeanwhile = true;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    mainEnabledMeanwhile = IsWindowEnabled(main->Handle());
    dialog->ModalResult = mrOk;
  };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_FALSE(mainEnabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  EXPECT_FALSE(dialog->Visible());
}

// The program's loop: an error in a menu command is shown in the standard message
// box and the program keeps running until its main form is closed.
TEST_F(FormsTest, RunReportsErrorsAndEndsWhenTheMainFormCloses) {
  Application->SetTitle("Vantir");
  TStoredForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  TMenuItem* start = form->MainMenu1->Items()->Items(0)->Items(0);
  start->OnClick = [](TObject*) { throw EInOutError("Vantir.rnk に書き込めません", 5); };
  TMenuItem* exit = form->MainMenu1->Items()->Items(0)->Items(1);
  exit->OnClick = [form](TObject*) { form->Close(); };
  bool scripted = false;
  host_.OnWait = [&] {
    if (scripted) return;
    scripted = true;
    host_.PressKey(form->Handle(), VK_F1);
    host_.ChooseMenuItem(form->Handle(), form->MainMenu1->Items()->Items(1)->Command());
    host_.PressKey(form->Handle(), VK_ESCAPE);
  };
  Application->Run();
  host_.OnWait = nullptr;
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_EQ(host_.MessageBoxes()[0].text, "Vantir.rnk に書き込めません");
  EXPECT_EQ(host_.MessageBoxes()[0].caption, "Vantir");
  EXPECT_NE(host_.MessageBoxes()[0].type & MB_ICONERROR, 0u);
  EXPECT_EQ(form->log, (std::vector<std::string>{"create with memo", "N8 500"}));
  EXPECT_TRUE(Application->Terminated());
  delete form;
}

// An error in OnCreate is reported and the form is made all the same.
TEST_F(FormsTest, AnErrorInOnCreateIsReportedAndTheFormStands) {
  class TFailingForm : public TForm {
   public:
    explicit TFailingForm(TComponent* owner) : TForm(owner) {
      OnCreate = [](TObject*) { throw EInOutError("読み込めません", 2); };
    }
  };
  std::unique_ptr<TFailingForm> form(NewForm<TFailingForm>(nullptr));
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_EQ(host_.MessageBoxes()[0].text, "読み込めません");
}

// The desktop asks a standard control's parent for its colours; the control answers.
TEST_F(FormsTest, StandardControlsShowTheirOwnColours) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  form->Memo1->Font()->SetColor(clMaroon);
  form->Memo1->SetColor(clAqua);
  form->Show();
  COLORREF text = 0, background = 0;
  GetControlColors(form->Memo1->Handle(), text, background);
  EXPECT_EQ(text, ColorToRGB(clMaroon));
  EXPECT_EQ(background, ColorToRGB(clAqua));
}

// Activation through the desktop: the form hears WM_ACTIVATE, the application its
// notices once the queue is handled.
TEST_F(FormsTest, ActivationThroughTheDesktopReachesFormAndApplication) {
  std::unique_ptr<TStoredForm> form(NewForm<TStoredForm>(nullptr));
  std::vector<std::string> heard;  // a form being freed tells its handlers nothing
  form->Show();
  Application->ProcessMessages();
  form->OnDeactivate = [&](TObject*) { heard.push_back("form off"); };
  form->OnActivate = [&](TObject*) { heard.push_back("form on"); };
  Application->OnDeactivate = [&](TObject*) { heard.push_back("app off"); };
  Application->OnActivate = [&](TObject*) { heard.push_back("app on"); };
  host_.Activate(nullptr);
  Application->ProcessMessages();
  EXPECT_FALSE(Application->Active());
  host_.Activate(form->Handle());
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Active());
  EXPECT_EQ(heard, (std::vector<std::string>{"form off", "app off", "form on", "app on"}));
  Application->OnActivate = Application->OnDeactivate = nullptr;
}

TEST_F(FormsTest, ControlsShowTheirCursorOverTheirWindow) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  auto* display = new TCustomControl(form.get());
  display->SetParent(form.get());
  display->SetCursor(crNone);  // before the window exists
  form->Show();
  EXPECT_EQ(GetWindowCursor(display->Handle()), nullptr);
  EXPECT_EQ(CursorId(GetWindowCursor(form->Handle())), IDC_ARROW);
  display->SetCursor(crDefault);
  EXPECT_EQ(CursorId(GetWindowCursor(display->Handle())), IDC_ARROW);
  display->SetCursor(crNone);
  display->RecreateWnd();
  EXPECT_EQ(GetWindowCursor(display->Handle()), nullptr);
}

}  // namespace
