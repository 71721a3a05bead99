/*
 * Implements the top-level form window and registers its published properties under the names used
 * in stored form text. Creation has two phases: the constructor joins the Application's form list,
 * and AfterConstruction reads the class's stored form and fires OnCreate. Teardown runs once,
 * through TearDown, from whichever of BeforeDestruction or the destructor comes first. A client
 * size set before the window exists waits in clientWidth_/clientHeight_ until HandleCreated
 * applies it. Close and ShowModal share modal_ and ModalResult: a modal form's Close only sets a
 * result, and the loop in ShowModal then asks CloseQuery and OnClose.
 */
#include <vantir/framework/Forms.h>

#include <algorithm>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/Resources.h>
#include <vantir/framework/StoredForms.h>

namespace {

// Compared with WM_SIZE's wParam beside SIZE_MINIMIZED and SIZE_RESTORED.
constexpr WPARAM SIZE_MAXIMIZED_ = 2;

}  // namespace

// Visible is bound to TControl's accessors; every other property is bound to TForm's own members.
VANTIR_DEFINE_CLASS(TForm, TWinControl, [](auto& c) {
  c.Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons);
  c.Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle);
  c.Property("Caption", &TForm::Caption, &TForm::SetCaption);
  c.Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
  c.Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
  c.Color("Color", &TForm::Color, &TForm::SetColor);
  c.Property("Font", &TForm::Font);
  c.Property("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle);
  WithCursorNames(c.Property("Cursor", &TForm::Cursor, &TForm::SetCursor));
  c.Property("KeyPreview", &TForm::KeyPreview);
  c.Property("Menu", &TForm::Menu, &TForm::SetMenu);
  c.Property("OldCreateOrder", &TForm::OldCreateOrder);
  c.Property("Position", &TForm::Position, &TForm::SetPosition);
  c.Property("Scaled", &TForm::Scaled);
  c.Property("Visible", &TControl::Visible, &TControl::SetVisible);
  c.Property("WindowState", &TForm::WindowState, &TForm::SetWindowState);
  c.Property("OnActivate", &TForm::OnActivate);
  c.Property("OnClose", &TForm::OnClose);
  c.Property("OnCloseQuery", &TForm::OnCloseQuery);
  c.Property("OnCreate", &TForm::OnCreate);
  c.Property("OnDeactivate", &TForm::OnDeactivate);
  c.Property("OnDestroy", &TForm::OnDestroy);
  c.Property("OnHide", &TForm::OnHide);
  c.Property("OnKeyDown", &TForm::OnKeyDown);
  c.Property("OnKeyPress", &TForm::OnKeyPress);
  c.Property("OnKeyUp", &TForm::OnKeyUp);
  c.Property("OnShow", &TForm::OnShow);
  c.Property("PixelsPerInch", &TForm::PixelsPerInch);
  c.Property("TextHeight", &TForm::TextHeight);
})

// --- TForm -----------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  // A form starts hidden, 320 by 240, in the button-face colour, with a font of its own rather
  // than its parent's.
  visible_ = false;
  color_ = clBtnFace;
  SetParentFont(false);
  width_ = 320;
  height_ = 240;
  // The application's window hears activation for all forms.
  Application->Handle();
  // Being in the list lets ShowModal disable this form while another is modal; TearDown takes it
  // out again.
  Application->AddForm(this);
}

TForm::~TForm() { TearDown(); }

void TForm::BeforeDestruction() { TearDown(); }

// The tornDown_ guard makes the second caller, usually the destructor after BeforeDestruction, do
// nothing.
void TForm::TearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  // Marking the form as destroying first makes the WM_ACTIVATE handler and VisibleChanged skip
  // OnActivate, OnDeactivate and OnHide while the window goes.
  Destroying();
  Application->RemoveForm(this);
  DoDestroy();
  // The window goes while the form is whole, so hooks on it see WM_DESTROY.
  if (menu_) menu_->SetWindowHandle(nullptr);
  DestroyHandle();
  // Owned components go while the form is still whole: those that hooked its
  // message procedure put the old one back on their way out.
  DestroyComponents();
}

void TForm::AfterConstruction() {
  // A plain TForm reads nothing; a derived class looks up a resource under its class name.
  if (&ClassType() != &TForm::StaticClass()) {
    if (FindResourceText(ClassName()))
      ReadComponentResource(this, ClassName());
    else if (ClassType().PublishesMembers())  // it would come up empty and wait for ever
      throw EResNotFound(Format(SFormResourceNotFound, ClassName()));
  }
  DoCreate();
}

void TForm::DoCreate() {
  // An error in OnCreate is reported, and the form is made all the same.
  try {
    if (OnCreate) OnCreate(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

// Catching here keeps a throwing OnDestroy from leaving TearDown, which runs from the destructor,
// where an escaping exception would end the program.
void TForm::DoDestroy() {
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // Assigned, not or'ed, so the base class's style bits are replaced; a null parent makes the
  // window top-level.
  Params.Style = WS_CLIPCHILDREN;
  Params.WndParent = nullptr;
  Params.ExStyle = 0;
  switch (borderStyle_) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      Params.Style |= WS_CAPTION;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // The system menu needs a border. Minimise and maximise boxes come only with bsSingle or
  // bsSizeable, so bsDialog with all icons gets WS_SYSMENU alone.
  if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) {
    Params.Style |= WS_SYSMENU;
    const bool plain = borderStyle_ == bsSingle || borderStyle_ == bsSizeable;
    if (plain && borderIcons_.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (plain && borderIcons_.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  }
  if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // These fill the window's outer size with the client size for now; ApplyClientSize adds the
  // frame once the window exists.
  if (clientWidth_ >= 0) Params.Width = clientWidth_;
  if (clientHeight_ >= 0) Params.Height = clientHeight_;
}

void TForm::HandleCreated() {
  if (menu_) menu_->SetWindowHandle(Handle());
  ApplyClientSize();
}

void TForm::HandleDestroying() {
  if (menu_) menu_->SetWindowHandle(nullptr);
}

// Adds the frame to the asked-for client size. With a 336x279 window around a 320x240 client,
// ClientWidth 400 gives a window 416 wide. An unset side keeps its current client size. The
// pending values are reset to -1 so later reads come from the window.
void TForm::ApplyClientSize() {
  if (clientWidth_ < 0 && clientHeight_ < 0) return;
  RECT w, c;
  GetWindowRect(Handle(), w);
  GetClientRect(Handle(), c);
  const int cw = clientWidth_ >= 0 ? clientWidth_ : RectWidth(c);
  const int ch = clientHeight_ >= 0 ? clientHeight_ : RectHeight(c);
  clientWidth_ = clientHeight_ = -1;
  SetBounds(left_, top_, cw + RectWidth(w) - RectWidth(c), ch + RectHeight(w) - RectHeight(c));
}

void TForm::SetClientWidth(int32_t value) {
  clientWidth_ = value;
  if (HandleAllocated()) ApplyClientSize();
}

void TForm::SetClientHeight(int32_t value) {
  clientHeight_ = value;
  if (HandleAllocated()) ApplyClientSize();
}

// Before the window exists, the requested value is reported rather than the base class's.
int32_t TForm::ClientWidth() const {
  if (!HandleAllocated() && clientWidth_ >= 0) return clientWidth_;
  return TWinControl::ClientWidth();
}

int32_t TForm::ClientHeight() const {
  if (!HandleAllocated() && clientHeight_ >= 0) return clientHeight_;
  return TWinControl::ClientHeight();
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  // While loading, only the field changes; CreateParams applies it when the window is made.
  if (!IsLoading()) RecreateWnd();
}

void TForm::SetBorderIcons(TBorderIcons value) {
  if (value == borderIcons_) return;
  borderIcons_ = value;
  if (!IsLoading()) RecreateWnd();
}

void TForm::SetFormStyle(TFormStyle value) {
  if (value == formStyle_) return;
  formStyle_ = value;
  // Topmost is switched in place without rebuilding the window; before a handle exists,
  // CreateParams sets WS_EX_TOPMOST instead.
  ApplyTopMost();
}

void TForm::ApplyTopMost() {
  if (!HandleAllocated()) return;
  SetWindowPos(Handle(), formStyle_ == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetWindowState(TWindowState value) {
  if (value == windowState_) return;
  windowState_ = value;
  // A hidden form only records the state; VisibleChanged applies it when the form is shown.
  if (HandleAllocated() && visible_)
    ShowWindow(Handle(), value == wsMinimized   ? SW_MINIMIZE
                         : value == wsMaximized ? SW_MAXIMIZE
                                                : SW_RESTORE);
}

// The free notification lets Notification clear menu_ if the menu is destroyed first. The old menu
// is detached from the window before the new one is attached.
void TForm::SetMenu(TMainMenu* value) {
  if (value == menu_) return;
  if (menu_) {
    menu_->SetWindowHandle(nullptr);
    menu_->RemoveFreeNotification(this);
  }
  menu_ = value;
  if (menu_) {
    menu_->FreeNotification(this);
    if (HandleAllocated()) {
      menu_->SetWindowHandle(Handle());
      Realign();
    }
  }
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == menu_) menu_ = nullptr;
}

void TForm::SetVisible(bool value) {
  // Showing an already visible modal form again does nothing; hiding still passes through.
  if (value && modal_ && visible_) return;
  TWinControl::SetVisible(value);
}

// On show: the handle, one-time placement, then OnShow before the window appears, and the
// foreground unless minimised. On hide: OnHide, unless the form is being destroyed.
void TForm::VisibleChanged() {
  if (visible_) {
    HandleNeeded();
    if (!placed_) PlaceOnScreen();
    if (OnShow) OnShow(this);
    ShowWindow(Handle(), windowState_ == wsMinimized   ? SW_SHOWMINIMIZED
                         : windowState_ == wsMaximized ? SW_MAXIMIZE
                                                       : SW_SHOW);
    if (windowState_ != wsMinimized) SetForegroundWindow(Handle());
  } else {
    if (OnHide && !IsDestroying()) OnHide(this);
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}

// Runs once per form. For the screen centres, a 320x240 form on a 1920x1080 screen lands at (800,
// 420), and negative results clamp to 0. With no other main form, the main-form centres keep
// left_/top_. Any other position leaves the bounds alone.
void TForm::PlaceOnScreen() {
  placed_ = true;
  int x = left_, y = top_;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      x = (GetSystemMetrics(SM_CXSCREEN) - width_) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - height_) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter:
      if (TForm* main = Application->MainForm(); main && main != this) {
        x = main->Left() + (main->Width() - width_) / 2;
        y = main->Top() + (main->Height() - height_) / 2;
      }
      break;
    default:
      return;
  }
  SetBounds(std::max(x, 0), std::max(y, 0), width_, height_);
}

// A modal form only sets mrCancel here and lets ShowModal's loop ask CloseQuery and OnClose.
// Otherwise OnClose starts from caHide. The main form ends the application whatever action besides
// caNone is chosen, and caFree means Release.
void TForm::Close() {
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// The form is freed when the application window handles CM_RELEASE, which carries the form
// pointer.
void TForm::Release() {
  PostMessageA(Application->Handle(), CM_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

TModalResult TForm::ShowModal() {
  // Raises EInvalidOperation for a form that is already visible, disabled or modal.
  if (visible_ || !enabled_ || modal_) throw EInvalidOperation(SCannotShowModal);
  std::vector<HWND> disabled;
  // Only forms that are enabled now are disabled and remembered, so restore re-enables just those.
  // IsWindow skips any that were destroyed meanwhile.
  for (int i = 0; i < Application->FormCount(); ++i) {
    TForm* f = Application->Forms(i);
    if (f != this && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
      EnableWindow(f->Handle(), FALSE);
      disabled.push_back(f->Handle());
    }
  }
  // The window the dialog was opened from takes the keys back when it closes, also
  // where the program looked inactive meanwhile (a window manager that left the
  // keyboard nowhere between the two windows).
  const HWND opener = GetActiveWindow();
  // Undoes the modal state after a normal exit or an exception. Activation goes back to the opener
  // only if it is visible and not minimised, and nothing else took activation.
  auto restore = [&] {
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    modal_ = false;
    if (visible_) Hide();
    const HWND active = GetActiveWindow();
    if (opener && opener != Handle() && IsWindowVisible(opener) && !IsIconic(opener) &&
        (!active || active == Handle()))
      SetActiveWindow(opener);
  };
  modal_ = true;
  ModalResult = mrNone;
  try {
    Show();
    while (true) {
      Application->HandleMessage();
      if (Application->Terminated()) ModalResult = mrCancel;
      if (ModalResult == mrNone) continue;
      // Closing may still be refused.
      TCloseAction action = caNone;
      if (CloseQuery()) {
        action = caHide;
        if (OnClose) OnClose(this, action);
      }
      if (action != caNone || Application->Terminated()) break;
      // A refused close clears the result and the loop goes on.
      ModalResult = mrNone;
    }
  } catch (...) {
    restore();
    throw;
  }
  // Read before restore, whose Hide can run OnHide.
  const TModalResult result = ModalResult;
  restore();
  return result;
}

bool TForm::IsShortCut(WORD Key, TShiftState Shift) {
  // Shortcuts apply only to an enabled form that has a menu.
  return menu_ && enabled_ && menu_->IsShortCut(Key, Shift);
}

void TForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Returning skips the base handling, so Close and its handlers decide what happens.
    case WM_CLOSE:
      Close();
      return;
    case WM_ERASEBKGND:
      EraseBackground(Message);
      return;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Without BeginPaint and EndPaint the update region stays invalid and WM_PAINT keeps coming.
      BeginPaint(Handle(), ps);  // erases what needs it
      EndPaint(Handle(), ps);
      return;
    }
    case WM_ACTIVATE:
      // Falls through to the base handler afterwards, so it also sees activation.
      active_ = LOWORD(Message.WParam) != WA_INACTIVE;
      // A form on its way out tells no handler: the derived parts are gone already.
      if (!IsDestroying()) {
        if (active_ && OnActivate) OnActivate(this);
        if (!active_ && OnDeactivate) OnDeactivate(this);
      }
      break;
    case WM_SIZE:
      // Other WM_SIZE codes, such as those sent when another window is maximised, keep the current
      // state.
      windowState_ = Message.WParam == SIZE_MINIMIZED   ? wsMinimized
                     : Message.WParam == SIZE_MAXIMIZED_ ? wsMaximized
                     : Message.WParam == SIZE_RESTORED  ? wsNormal
                                                        : windowState_;
      break;
    case WM_SYSCOMMAND:
      // The main form's minimise button minimises the application.
      if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && Application->MainForm() == this) {
        Application->Minimize();
        return;
      }
      break;
    case WM_COMMAND:
      // A zero LParam means the command came from a menu or accelerator, not a control; it is
      // swallowed only if the menu dispatches it.
      if (!Message.LParam && menu_ && menu_->DispatchCommand(LOWORD(Message.WParam))) return;
      break;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      // Tells the application which form is in a menu loop and whether it is entering or leaving
      // it.
      Application->SetInMenuLoop(this, Message.Msg == WM_ENTERMENULOOP);
      break;
  }
  TWinControl::WndProc(Message);
}
