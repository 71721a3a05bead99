/*
 * Implements the control hierarchy: TControl keeps bounds, colour, cursor, font and visibility,
 * and sends every message through its replaceable WindowProc. TWinControl adds a window made on
 * demand through HandleNeeded, a list of children that it lays out by alignment, and key routing
 * through the parent form. TCustomControl paints through a canvas that is bound to the paint
 * context only while painting. A file-wide map from window handle to control lets a parent find
 * the child that sent a notification. MainWndProc receives every platform message and keeps that
 * map and handle_ in step as windows are made and destroyed. Making a child's window first makes
 * its parent's, and making a parent's window makes those of its windowed children.
 */
#include <vantir/framework/Controls.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/Forms.h>

namespace {

constexpr UINT WM_LBUTTONDBLCLK_ = 0x0203;

// Holds a control for each window it has made; entries are added in CreateWnd and MainWndProc and
// erased in DestroyWnd and on WM_DESTROY. A function-local static exists before its first use,
// whatever order static objects are initialised in.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

struct TCursorName {
  TCursor Value;
  const char* Name;
};
// WithCursorNames searches this table in both directions, so a value or name missing here cannot
// be stored by name.
constexpr TCursorName kCursors[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"},         {crArrow, "crArrow"},
    {crCross, "crCross"},     {crIBeam, "crIBeam"},       {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},       {crHandPoint, "crHandPoint"},
};

// The platform's shape for a cursor; nullptr shows none.
HCURSOR CursorHandle(TCursor cursor) {
  // Values without a case of their own, such as crDefault, crArrow and crDrag, get the arrow.
  switch (cursor) {
    case crNone: return nullptr;
    case crIBeam: return LoadCursorA(nullptr, IDC_IBEAM);
    case crHourGlass: return LoadCursorA(nullptr, IDC_WAIT);
    case crCross: return LoadCursorA(nullptr, IDC_CROSS);
    case crHandPoint: return LoadCursorA(nullptr, IDC_HAND);
    default: return LoadCursorA(nullptr, IDC_ARROW);
  }
}

}  // namespace

void WithCursorNames(TPropInfo& p) {
  // Linear scan where the first matching entry wins; an unlisted value such as -5 returns false
  // and leaves s untouched.
  p.IntToIdent = [](int32_t v, std::string& s) {
    for (const auto& c : kCursors)
      if (c.Value == v) {
        s = c.Name;
        return true;
      }
    return false;
  };
  // Matching is exact and case-sensitive; on failure v is not written.
  p.IdentToInt = [](const std::string& s, int32_t& v) {
    for (const auto& c : kCursors)
      if (s == c.Name) {
        v = c.Value;
        return true;
      }
    return false;
  };
}

// Null until the application installs itself; until then MainWndProc prints to stderr instead.
void (*ApplicationHandleException)(TObject* Sender) = nullptr;

TShiftState KeyboardShiftState() {
  TShiftState s;
  // GetKeyState reads negative while the key is down, so the sign test gives each modifier's
  // current state.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// The four bounds are published so stored forms go through SetLeft and the others, and so through
// SetBounds.
VANTIR_DEFINE_CLASS(TControl, TComponent, [](auto& c) {
  c.Property("Left", &TControl::Left, &TControl::SetLeft);
  c.Property("Top", &TControl::Top, &TControl::SetTop);
  c.Property("Width", &TControl::Width, &TControl::SetWidth);
  c.Property("Height", &TControl::Height, &TControl::SetHeight);
})

VANTIR_DEFINE_CLASS(TWinControl, TControl, [](auto&) {})
VANTIR_DEFINE_CLASS(TCustomControl, TWinControl, [](auto&) {})

// --- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont) {
  // WndProc is virtual, so the subclass's handling is the initial target; Perform and MainWndProc
  // both dispatch through this member, never through WndProc directly.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  // Any direct change to the font means it no longer follows the parent; ParentChanged sets the
  // flag back after its own Assign.
  font_->OnChange = [this](TObject*) {
    parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Detaching first lets the parent destroy a windowed child's window and lay out its remaining
  // children without this one.
  if (parent_) parent_->RemoveControl(this);
  // The lambda captures this, so it is cut off before the font goes.
  font_->OnChange = nullptr;
  delete font_;
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  // A copy: a hook may be put in or taken out while the message is handled.
  TWndMethod proc = WindowProc;
  proc(m);
  // Result starts at 0, so a message no handler answers returns 0.
  return m.Result;
}

void TControl::SetParent(TWinControl* value) {
  if (value == parent_) return;
  if (value == this) throw EInvalidOperation(SControlParentSelf);
  // RemoveControl clears parent_ and InsertControl sets it; passing nullptr only detaches.
  if (parent_) parent_->RemoveControl(this);
  if (value) value->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  // Only windowed components can be parents; any other component, or null, leaves the current
  // parent in place.
  if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // Repeating the same rectangle is a no-op, so layout passes do not recurse through RequestAlign
  // or fire OnResize.
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // BoundsChanged moves the window, then the parent lays out the siblings, then OnResize runs;
  // unlike UpdateBoundsFromWindow, a pure move fires OnResize too.
  BoundsChanged();
  RequestAlign();
  if (OnResize) OnResize(this);
}

void TControl::UpdateBoundsFromWindow(int32_t ALeft, int32_t ATop, int32_t AWidth,
                                      int32_t AHeight) {
  // Only a size change fires OnResize; nothing is moved or realigned, since the window already has
  // these bounds.
  const bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (resized && OnResize) OnResize(this);
}

// Adds the non-client margin: with width 120 and client width 100, a client width of 200 asks for
// 200 + 120 - 100 = 220.
void TControl::SetClientWidth(int32_t value) { SetWidth(value + width_ - ClientWidth()); }
void TControl::SetClientHeight(int32_t value) { SetHeight(value + height_ - ClientHeight()); }

POINT TControl::ClientToScreen(POINT p) const {
  if (!parent_) return p;
  // Each level adds its own position until a TWinControl with a window asks the platform, or a
  // parentless control returns the point as it stands.
  return parent_->ClientToScreen(POINT{p.x + left_, p.y + top_});
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  RequestAlign();
}

void TControl::RequestAlign() {
  // During loading nothing is laid out; Loaded calls this again once the stored properties are in.
  if (parent_ && !IsLoading()) parent_->Realign();
}

void TControl::SetColor(TColor value) {
  // Setting any colour, even the same one, stops following the parent.
  parentColor_ = false;
  if (value == color_) return;
  color_ = value;
  ColorChanged();
}

void TControl::SetCursor(TCursor value) {
  if (value == cursor_) return;
  cursor_ = value;
  CursorChanged();
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  VisibleChanged();
  // AlignControls skips hidden controls, so showing or hiding changes the siblings' layout.
  RequestAlign();
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  EnabledChanged();
}

void TControl::SetText(const std::string& value) {
  // For a windowed control GetText reads the window, so text the user typed is what is compared.
  if (value == GetText()) return;
  text_ = value;
  TextChanged();
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  // Turning it off keeps the current values; turning it on copies the parent's at once.
  if (value) ParentChanged();
}

void TControl::SetParentColor(bool value) {
  parentColor_ = value;
  if (value) ParentChanged();
}

void TControl::ParentChanged() {
  if (!parent_) return;
  if (parentFont_) {
    font_->Assign(parent_->Font());
    parentFont_ = true;  // the assignment above is not a choice of our own
  }
  // The field is set directly because SetColor would clear parentColor_; ColorChanged runs only on
  // a real difference.
  if (parentColor_ && color_ != parent_->Color()) {
    color_ = parent_->Color();
    ColorChanged();
  }
}

TForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::Invalidate() {
  // A control without a window repaints through its parent's; with no parent nothing happens.
  if (parent_) parent_->Invalidate();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Parent font and colour, and alignment, which wait while loading, are applied once the stored
  // properties are set.
  ParentChanged();
  RequestAlign();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::WndProc(TMessage& Message) {
  // Each coordinate is a signed 16-bit half of LParam; going through int16_t keeps points left of
  // or above the client area negative, e.g. 0xFFFF becomes -1.
  const int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(Message.LParam)));
  const int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(Message.LParam)));
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      // The pressed button joins the modifiers, so Shift holds ssLeft on a left press; releases
      // carry only the keyboard state.
      MouseDown(mbLeft, KeyboardShiftState() + TShiftState{ssLeft}, x, y);
      break;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, KeyboardShiftState() + TShiftState{ssRight}, x, y);
      break;
    case WM_LBUTTONUP:
      MouseUp(mbLeft, KeyboardShiftState(), x, y);
      break;
    case WM_RBUTTONUP:
      MouseUp(mbRight, KeyboardShiftState(), x, y);
      break;
    case WM_LBUTTONDBLCLK_:
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_MOUSEMOVE:
      MouseMove(KeyboardShiftState(), x, y);
      break;
  }
  // Every message, handled or not, goes on to DefaultHandler afterwards.
  DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage&) {}

// --- TWinControl --------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  DestroyHandle();
  // Children are not deleted here; clearing parent_ keeps a child destroyed later from calling
  // RemoveControl on this object.
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
}

TControl* TWinControl::Controls(int index) const {
  // Throws EListError for an index outside 0..ControlCount()-1, e.g. 3 when there are 3 children.
  if (index < 0 || index >= ControlCount()) throw EListError(Format(SListIndexError, index));
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  // Insertion order is layout order: earlier children claim an edge first in AlignControls.
  controls_.push_back(control);
  control->parent_ = this;
  // parent_ must be set first, as ParentChanged reads it.
  control->ParentChanged();
  // A windowed child gets its window at once only if this control already has one; otherwise
  // CreateWnd makes it later.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && handle_) w->HandleNeeded();
  Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  // The child's window is a child of ours, so it goes before the link is cut; inserting the
  // control again makes it anew.
  if (auto* w = dynamic_cast<TWinControl*>(control)) w->DestroyHandle();
  controls_.erase(it);
  control->parent_ = nullptr;
  Realign();
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // As the root, its components without a parent (timers, input) come first.
  if (root == this) TComponent::GetChildren(proc, root);
  // Only controls owned by root are passed to proc; one owned by another component is left to that
  // owner.
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (handle_) return;
  // The parent's window comes first, since CreateParams uses it as WndParent; making it can
  // already make this window as CreateWnd walks its children, hence the second check.
  if (parent_) parent_->HandleNeeded();
  if (!handle_) CreateWnd();
}

TWinControl* TWinControl::FindControl(HWND hwnd) {
  // An unknown handle, such as a window no TWinControl made, gives nullptr.
  auto it = HandleMap().find(hwnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = text_;
  // Without a parent no WS_CHILD is set, so the window is top-level.
  Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (parent_) {
    Params.Style |= WS_CHILD;
    Params.WndParent = parent_->Handle();
  }
  if (visible_) Params.Style |= WS_VISIBLE;
  if (!enabled_) Params.Style |= WS_DISABLED;
  Params.X = left_;
  Params.Y = top_;
  Params.Width = width_;
  Params.Height = height_;
  Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  HWND h = CreateWindowExA(params.ExStyle, params.WinClassName, params.Caption, params.Style,
                           params.X, params.Y, params.Width, params.Height, params.WndParent,
                           nullptr, [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
                             return MainWndProc(hwnd, msg, w, l);
                           });
  if (!h) throw EOutOfResources(Format(SWindowCreateError, ClassName()));
  handle_ = h;
  // Writing the map again is harmless if MainWndProc already did so during creation.
  HandleMap()[h] = this;
  // Font, cursor and the bounds the platform actually gave are settled before subclasses add their
  // part in HandleCreated.
  SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), 0);
  ApplyCursor();
  SyncBounds();
  HandleCreated();
  // Children come after this window exists, so their CreateParams find parent_->Handle() ready.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
  Realign();
}

void TWinControl::DestroyWnd() {
  HWND h = handle_;
  // The local h is used because handling WM_DESTROY inside DestroyWindow can already clear handle_
  // and the map entry.
  DestroyWindow(h);
  HandleMap().erase(h);
  handle_ = nullptr;
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // The subclass lets go of what depends on the window, such as the canvas's context, while the
  // window still exists.
  HandleDestroying();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  // A control with no window stays without one; it will be made from current settings when first
  // needed.
  if (!handle_) return;
  DestroyHandle();
  HandleNeeded();
}

LRESULT TWinControl::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_CREATE arrives before CreateWindowExA has returned the handle.
  if (!handle_ && msg != WM_DESTROY) {
    // Recording the handle here lets WndProc and DefaultHandler use handle_ for messages sent
    // during creation.
    handle_ = hwnd;
    HandleMap()[hwnd] = this;
  }
  TMessage m{msg, wParam, lParam, 0};
  try {
    // Copied as in Perform, so a hook replaced during handling is not destroyed while running.
    TWndMethod proc = WindowProc;
    proc(m);
  } catch (...) {
    // Nothing may unwind through the platform: the application reports it.
    if (ApplicationHandleException)
      ApplicationHandleException(this);
    else
      std::fprintf(stderr, "unhandled exception in %s\n", ClassName().c_str());
  }
  // Comparing with handle_ keeps a WM_DESTROY for another window from clearing the current handle.
  if (msg == WM_DESTROY && hwnd == handle_) {
    // The platform may destroy the window without us (a parent going away).
    HandleMap().erase(hwnd);
    handle_ = nullptr;
  }
  return m.Result;
}

void TWinControl::DefaultHandler(TMessage& Message) {
  // Without a window, Result keeps whatever a handler set, 0 by default.
  if (handle_)
    Message.Result = DefWindowProcA(handle_, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(Message.WParam);
      // True means consumed: neither TControl::WndProc nor the default handler sees the key.
      if (DoKeyDown(key, KeyboardShiftState())) return;
      // A handler may replace the key; the replacement goes on to default handling.
      Message.WParam = key;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(Message.WParam);
      if (DoKeyUp(key, KeyboardShiftState())) return;
      Message.WParam = key;
      break;
    }
    case WM_CHAR: {
      // Writing back through unsigned char keeps a code above 127 from sign-extending into WParam.
      char ch = static_cast<char>(Message.WParam);
      if (DoKeyPress(ch)) return;
      Message.WParam = static_cast<unsigned char>(ch);
      break;
    }
    case WM_SETFOCUS:
      if (OnEnter) OnEnter(this);
      break;
    case WM_KILLFOCUS:
      if (OnExit) OnExit(this);
      break;
    case WM_SIZE:
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
      // Mouse and default handling run first so the window holds its new position when SyncBounds
      // reads it; then children are laid out in the new client area.
      TControl::WndProc(Message);
      SyncBounds();
      Realign();
      return;
    case WM_COMMAND:
      // A standard control tells its parent; the control itself acts on it.
      if (Message.LParam) {
        if (TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
          // A notification from a window not in the map, or with LParam 0 as for menus, falls
          // through to default handling.
          Message.Result = child->Perform(CN_COMMAND, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    case CN_COMMAND:
      // The high word of WParam is the notification code.
      CommandNotify(HIWORD(Message.WParam));
      return;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Forwarding a message that names our own window would only come back here.
      if (Message.LParam && reinterpret_cast<HWND>(Message.LParam) != handle_) {
        if (TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam))) {
          Message.Result = child->Perform(Message.Msg, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
  }
  TControl::WndProc(Message);
}

void TWinControl::SyncBounds() {
  if (!handle_) return;
  RECT r;
  // If the rectangle cannot be read, the fields keep their values.
  if (!GetWindowRect(handle_, r)) return;
  UpdateBoundsFromWindow(r.left, r.top, RectWidth(r), RectHeight(r));
}

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The base asks the parent to lay out siblings; this lays out the control's own children in its
  // new client area.
  Realign();
}

void TWinControl::BoundsChanged() {
  if (handle_) MoveWindow(handle_, left_, top_, width_, height_, TRUE);
}

int32_t TWinControl::ClientWidth() const {
  RECT r;
  // Without a window the whole width counts as client area.
  if (handle_ && GetClientRect(handle_, r)) return RectWidth(r);
  return width_;
}

int32_t TWinControl::ClientHeight() const {
  RECT r;
  if (handle_ && GetClientRect(handle_, r)) return RectHeight(r);
  return height_;
}

POINT TWinControl::ClientToScreen(POINT p) const {
  if (handle_) {
    ::ClientToScreen(handle_, p);
    return p;
  }
  return TControl::ClientToScreen(p);
}

void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() { ::SetFocus(Handle()); }

void TWinControl::Realign() {
  // aligning_ stops re-entry: a child's SetBounds calls RequestAlign, which comes back here
  // through parent_.
  if (aligning_ || IsLoading()) return;
  aligning_ = true;
  RECT r = ClientRect();
  try {
    AlignControls(r);
  } catch (...) {
    // Cleared on an exception too, or every later layout would be skipped.
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TWinControl::AlignControls(RECT& Rect) {
  // Each edge in turn takes strips off the remaining rectangle: in 300x200, a 30-high alTop, a
  // 20-high alBottom and an 80-wide alLeft leave alClient 220x150 at (80,30).
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->Align() != a || !c->Visible()) continue;
      const int w = RectWidth(Rect), h = RectHeight(Rect);
      switch (a) {
        case alTop:
          c->SetBounds(Rect.left, Rect.top, w, c->Height());
          Rect.top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.left, Rect.bottom - c->Height(), w, c->Height());
          Rect.bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.left, Rect.top, c->Width(), h);
          Rect.left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.right - c->Width(), Rect.top, c->Width(), h);
          Rect.right -= c->Width();
          break;
        default:
          // alClient gets what is left, clamped to 0 when strips overlap; several alClient
          // children all get the same rectangle.
          c->SetBounds(Rect.left, Rect.top, std::max(w, 0), std::max(h, 0));
          break;
      }
    }
  }
}

std::string TWinControl::GetText() const {
  // With a window its text is the source; text_ can lag behind user edits.
  if (handle_) return GetWindowTextA(handle_);
  return text_;
}

void TWinControl::TextChanged() {
  if (handle_) SetWindowTextA(handle_, text_);
}

void TWinControl::VisibleChanged() {
  // Showing a child whose parent already has a window makes this window too; otherwise it waits
  // for the parent.
  if (visible_ && parent_ && parent_->HandleAllocated()) HandleNeeded();
  if (handle_) ShowWindow(handle_, visible_ ? SW_SHOW : SW_HIDE);
}

void TWinControl::EnabledChanged() {
  if (handle_) EnableWindow(handle_, enabled_ ? TRUE : FALSE);
}

void TWinControl::CursorChanged() { ApplyCursor(); }

void TWinControl::ApplyCursor() {
  // crNone maps to nullptr, so the window shows no pointer.
  if (handle_) SetWindowCursor(handle_, CursorHandle(Cursor()));
}

// A key goes first to the form's menu shortcuts, then to the form when it previews
// keys, then to the control, and last to the form's default and cancel buttons.
bool TWinControl::DoKeyDown(WORD& Key, TShiftState Shift) {
  TForm* form = GetParentForm();
  if (form && form->IsShortCut(Key, Shift)) return true;
  // form != this keeps the form from getting its own keys twice.
  if (form && form != this && form->KeyPreview) {
    static_cast<TWinControl*>(form)->KeyDown(Key, Shift);
    // A handler sets Key to 0 to consume it, and the control's own KeyDown never runs.
    if (Key == 0) return true;
  }
  KeyDown(Key, Shift);
  if (Key == 0) return true;
  // DialogKey sees only a key nothing above consumed, e.g. Enter for a default button.
  return form && form->DialogKey(Key);
}

bool TWinControl::DoKeyUp(WORD& Key, TShiftState Shift) {
  TForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview) {
    static_cast<TWinControl*>(form)->KeyUp(Key, Shift);
    if (Key == 0) return true;
  }
  KeyUp(Key, Shift);
  return Key == 0;
}

bool TWinControl::DoKeyPress(char& Key) {
  TForm* form = GetParentForm();
  if (form && form != this && form->KeyPreview) {
    static_cast<TWinControl*>(form)->KeyPress(Key);
    if (Key == 0) return true;
  }
  KeyPress(Key);
  return Key == 0;
}

bool TWinControl::DialogKey(WORD Key) {
  // Depth-first over visible, enabled windowed children; the first that accepts ends the search.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible() && w->Enabled() && w->DialogKey(Key))
      return true;
  return false;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

// --- painting -------------------------------------------------------------------

void TControlCanvas::CreateHandle() {
  // Handle() makes the window on demand; only if that yields no handle is there nothing to draw
  // on.
  if (!control_->HandleAllocated() && !control_->Handle()) return;
  // A context from GetDC must go back through ReleaseDC, so windowDc_ keeps it for FreeHandle.
  windowDc_ = GetDC(control_->Handle());
  SetHandle(windowDc_);
}

void TControlCanvas::FreeHandle() {
  if (!windowDc_) return;
  SetHandle(nullptr);
  // If the window is already gone, the context is only forgotten.
  if (control_->HandleAllocated()) ReleaseDC(control_->Handle(), windowDc_);
  windowDc_ = nullptr;
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(new TControlCanvas(this)) {}

TCustomControl::~TCustomControl() {
  // Needed here because inside ~TWinControl the virtual HandleDestroying resolves to the empty
  // base version and the canvas would keep its context.
  DestroyHandle();
  delete canvas_;
  canvas_ = nullptr;
}

void TWinControl::EraseBackground(TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  // With no context, Result stays as it was.
  if (!dc) return;
  // A brush is made and deleted for each erase; Result 1 tells the platform the background is
  // done.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
  ::FillRect(dc, ClientRect(), brush);
  DeleteObject(brush);
  Message.Result = 1;
}

void TCustomControl::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    // Opaque reports the background erased without drawing, since Paint covers every pixel.
    if (Opaque)
      Message.Result = 1;
    else
      EraseBackground(Message);
    return;
  }
  // BeginPaint and EndPaint must pair even when Paint throws.
  if (Message.Msg == WM_PAINT && HandleAllocated()) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle(), ps);
    try {
      PaintWindow(dc);
    } catch (...) {
      EndPaint(Handle(), ps);
      throw;
    }
    EndPaint(Handle(), ps);
    return;
  }
  // TWinControl runs first, so MouseUp handlers see the release before Click.
  TWinControl::WndProc(Message);
  // A press and release inside the control is a click.
  if (Message.Msg == WM_LBUTTONUP) {
    const POINT p{static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(Message.LParam))),
                  static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(Message.LParam)))};
    // A release at (-5, 10) lies outside the client area and gives no click.
    if (PtInRect(ClientRect(), p)) Click();
  }
}

// Runs from DestroyHandle while the window exists, so ReleaseDC still has its window.
void TCustomControl::HandleDestroying() { canvas_->FreeHandle(); }

void TCustomControl::PaintWindow(HDC dc) {
  // A context taken outside painting is given back first, so the canvas holds only the paint
  // context.
  canvas_->FreeHandle();
  // In both paths the handle is cleared before Unlock, so the canvas never keeps the context past
  // EndPaint.
  canvas_->Lock();
  canvas_->SetHandle(dc);
  try {
    // Each paint starts from the control's font and colour, so changes the last Paint made do not
    // carry over.
    canvas_->Font()->Assign(Font());
    canvas_->Brush()->SetColor(Color());
    Paint();
  } catch (...) {
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
    throw;
  }
  canvas_->SetHandle(nullptr);
  canvas_->Unlock();
}
