#pragma once
// Controls: visual components with bounds, colour, cursor and a message procedure
// through which every message passes; windowed controls with a handle made on
// demand; custom controls that paint themselves on a canvas.
#include <functional>
#include <string>
#include <vector>

#include <vantir/framework/Canvas.h>
#include <vantir/framework/Component.h>
#include <vantir/framework/Messages.h>
#include <vantir/framework/Sets.h>
#include <vantir/framework/TypInfo.h>

// X11's headers, which a desktop program may include first, make KeyPress a macro;
// here it names a method. The macro is back at the end of this header.
#pragma push_macro("KeyPress")
#undef KeyPress

class TWinControl;
class TForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crHandPoint = -21;

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TDragMode { dmManual, dmAutomatic };
enum TImeMode {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
  imChinese, imSHanguel, imHanguel
};

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, bool& Accept)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

// The keyboard's modifier state now, as TShiftState.
TShiftState KeyboardShiftState();
// Lets a stored form spell cursors by name (crNone, crDefault, ...).
void WithCursorNames(TPropInfo& p);
// Where an exception raised while a window handled a message goes: the platform's
// event processing must not be unwound. The application installs itself here.
extern void (*ApplicationHandleException)(TObject* Sender);

// A visual component: bounds, colour, cursor, and a message procedure every message
// passes.
class TControl : public TComponent {
  VANTIR_CLASS(TControl)
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // Every message of the control goes through WindowProc; replacing it hooks the
  // control, and putting the old value back unhooks it.
  TWndMethod WindowProc;
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* value);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetLeft(int32_t v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int32_t v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int32_t v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int32_t v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  RECT BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  virtual int32_t ClientWidth() const { return width_; }
  virtual int32_t ClientHeight() const { return height_; }
  virtual void SetClientWidth(int32_t value);
  virtual void SetClientHeight(int32_t value);
  RECT ClientRect() const { return RECT{0, 0, ClientWidth(), ClientHeight()}; }
  // The screen position of a point of the client area.
  virtual POINT ClientToScreen(POINT p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& value) { SetText(value); }
  std::string Text() const { return GetText(); }
  void SetText(const std::string& value);
  TFont* Font() const { return font_; }
  void SetFont(TFont* value) { font_->Assign(value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);

  // The form this control sits on, or nullptr.
  TForm* GetParentForm() const;
  // Visible together with all its parents.
  bool Showing() const;

  virtual void Invalidate();
  virtual void Update() {}
  void Repaint() {
    Invalidate();
    Update();
  }
  virtual void Click();

  std::string Hint;
  bool ShowHint = false;
  bool ParentShowHint = true;
  TCursor DragCursor = crDrag;
  TDragMode DragMode = dmManual;  // only manual dragging: nothing starts a drag by itself

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDrag;
  TNotifyEvent OnResize;

 protected:
  // The control's own handling, the initial WindowProc.
  virtual void WndProc(TMessage& Message);
  // What happens to a message no one handled: the platform's default handling.
  virtual void DefaultHandler(TMessage& Message);
  virtual std::string GetText() const { return text_; }
  virtual void TextChanged() {}
  virtual void ColorChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  virtual void CursorChanged() {}
  virtual void BoundsChanged() {}
  void RequestAlign();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  void Loaded() override;
  // Takes font and colour from the parent where asked to.
  void ParentChanged();
  // Sets the fields only, for a window that moved by itself.
  void UpdateBoundsFromWindow(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);

  std::string text_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TWinControl* parent_ = nullptr;
  TFont* font_;
  TColor color_ = clWindow;
  bool visible_ = true;
  bool enabled_ = true;

 private:
  friend class TWinControl;
  TAlign align_ = alNone;
  TCursor cursor_ = crDefault;
  bool parentFont_ = true;
  bool parentColor_ = false;
};

// What a windowed control asks of the platform when it makes its window.
struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  std::string WinClassName;
};

// A control with a window of its own, made on demand.
class TWinControl : public TControl {
  VANTIR_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The window, made on first request.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  // Destroys the window and makes it anew (the new window gets WM_CREATE again).
  void RecreateWnd();
  void DestroyHandle();

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  POINT ClientToScreen(POINT p) const override;
  void Invalidate() override;
  void Update() override;
  bool Focused() const;
  virtual void SetFocus();
  // Offers Enter or Esc to the children (buttons that are default or cancel).
  virtual bool DialogKey(WORD Key);
  // Lays out the children that are aligned.
  void Realign();

  // The control whose window this is, or nullptr.
  static TWinControl* FindControl(HWND hwnd);

  int32_t TabOrder = -1;
  bool TabStop = false;
  TImeMode ImeMode = imDontCare;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // After the window exists: children, caption, menu...
  virtual void HandleCreated() {}
  virtual void HandleDestroying() {}
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  std::string GetText() const override;
  void TextChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void CursorChanged() override;
  void BoundsChanged() override;
  virtual void AlignControls(RECT& Rect);
  // Keys: the form's preview comes first; true when the key was used up.
  virtual bool DoKeyDown(WORD& Key, TShiftState Shift);
  virtual bool DoKeyUp(WORD& Key, TShiftState Shift);
  virtual bool DoKeyPress(char& Key);
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // A WM_COMMAND a parent passed on to the standard control that sent it.
  virtual void CommandNotify(WORD Code) { (void)Code; }
  virtual void PaintWindow(HDC dc) { (void)dc; }
  // Fills the background with Color (WM_ERASEBKGND of a window the program paints).
  void EraseBackground(TMessage& Message);
  // The window shows the control's cursor (none for crNone) while the pointer is over it.
  void ApplyCursor();

 private:
  LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void SyncBounds();

  HWND handle_ = nullptr;
  std::vector<TControl*> controls_;
  bool aligning_ = false;
};

// A windowed control that paints its own client area.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TWinControl* control) : control_(control) {}
  ~TControlCanvas() override { FreeHandle(); }
  // Gives the window's context back, if one was taken.
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TWinControl* control_;
  HDC windowDc_ = nullptr;
};

// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
  VANTIR_CLASS(TCustomControl)
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_; }
  // A control that paints every pixel itself needs no background first.
  bool Opaque = false;

 protected:
  virtual void Paint() {}
  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC dc) override;
  void HandleDestroying() override;

 private:
  TControlCanvas* canvas_;
};

VANTIR_ENUM_NAMES(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient")
VANTIR_ENUM_NAMES(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle",
                  "ssDouble")
VANTIR_ENUM_NAMES(TDragMode, "dmManual", "dmAutomatic")
VANTIR_ENUM_NAMES(TImeMode, "imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha",
                  "imHira", "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel")

#pragma pop_macro("KeyPress")
