#pragma once
// Forms: top-level windows made from their stored form resources. The application
// object that runs them is in Application.h.
#include <functional>
#include <string>
#include <vector>

#include <vantir/framework/Application.h>
#include <vantir/framework/Controls.h>
#include <vantir/framework/Menus.h>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window, made from its stored form when it has one.
class TForm : public TWinControl {
  VANTIR_CLASS(TForm)
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  // OnDestroy, the window and the owned components go here when the form is freed
  // by its owner or FreeComponent, while a derived form is still whole: their last
  // events may be bound to its methods. The destructor does it otherwise.
  void BeforeDestruction() override;

  // The second phase of creation: reads the stored form of the class (when one is
  // registered), then runs OnCreate. NewForm and CreateForm call it. A class that
  // publishes fields or handlers and has no stored form raises EResNotFound.
  virtual void AfterConstruction();

  void SetClientWidth(int32_t value) override;
  void SetClientHeight(int32_t value) override;
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState value);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* value);
  bool Active() const { return active_; }

  void SetVisible(bool value) override;
  void Close();
  // Shows the form and runs the message loop, idle processing included, until
  // ModalResult is set; the other forms are disabled meanwhile.
  virtual TModalResult ShowModal();
  bool Modal() const { return modal_; }
  // Frees the form once the messages now queued have been handled.
  void Release();

  // A key typed in the form: fires the menu item with that shortcut.
  bool IsShortCut(WORD Key, TShiftState Shift);

  bool KeyPreview = false;
  TModalResult ModalResult = mrNone;
  bool Scaled = true;
  int32_t PixelsPerInch = 96;
  int32_t TextHeight = 12;
  bool OldCreateOrder = false;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void VisibleChanged() override;
  virtual bool CloseQuery();
  void DoCreate();
  void DoDestroy();

 private:
  void TearDown();
  void ApplyClientSize();
  void PlaceOnScreen();
  void ApplyTopMost();

  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  TMainMenu* menu_ = nullptr;
  int32_t clientWidth_ = -1, clientHeight_ = -1;  // asked for before the window existed
  bool active_ = false;
  bool modal_ = false;
  bool placed_ = false;
  bool destroyed_ = false;
  bool tornDown_ = false;
};

// Makes a form in two phases: construction, then its stored form and OnCreate.
template <typename T>
T* NewForm(TComponent* owner) {
  T* form = new T(owner);
  try {
    form->AfterConstruction();
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}


VANTIR_ENUM_NAMES(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                  "bsSizeToolWin")
VANTIR_ENUM_NAMES(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
VANTIR_ENUM_NAMES(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                  "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
VANTIR_ENUM_NAMES(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
VANTIR_ENUM_NAMES(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
