/*
 * Wraps the system's STATIC, EDIT and BUTTON window classes as label, edit, memo and button
 * controls, publishes their stored properties, and turns their notifications into events. Each
 * control keeps its settings in fields and writes them into the window style in CreateParams. A
 * setter whose setting is a style bit therefore recreates the window, while one backed by a
 * message (font, text limit) sends it to a live window. TStdControl answers colour queries with
 * the control's own colours and brush. A memo's lines live in its window text, except during an
 * update, when they are gathered in a list and written once.
 */
#include <vantir/framework/StdCtrls.h>

#include <algorithm>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>

namespace {

// The memo's lines are its window's text.
class TMemoStrings : public TStrings {
 public:
  // Outside an update it holds no lines itself: every read splits the memo's current text, so text
  // the user types shows at once.
  explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
  int Count() const override { return static_cast<int>(Lines().size()); }
  std::string Get(int index) const override {
    const auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
      throw EListError(Format(SListIndexError, index));
    return lines[static_cast<size_t>(index)];
  }
  void Insert(int index, const std::string& value) override {
    auto lines = Lines();
    // Insert accepts index == Count, which appends after the last line; Get and Delete stop at
    // Count - 1.
    if (index < 0 || index > static_cast<int>(lines.size()))
      throw EListError(Format(SListIndexError, index));
    lines.insert(lines.begin() + index, value);
    // Each insert or delete rewrites the whole window text, so n single-line changes outside an
    // update cost n rewrites.
    Store(lines);
  }
  void Delete(int index) override {
    auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
      throw EListError(Format(SListIndexError, index));
    lines.erase(lines.begin() + index);
    Store(lines);
  }
  void Clear() override { Store({}); }
  std::string Text() const override { return memo_->Text(); }
  void SetText(const std::string& value) override {
    memo_->SetText(value);
    Changed();
  }

 protected:
  // While updating, lines are gathered here and the window is written once.
  void SetUpdateState(bool updating) override {
    if (updating) {
      // The update starts from the window's current lines, so edits made during it apply on top of
      // them.
      pending_ = SplitLines(memo_->Text());
      buffering_ = true;
    } else {
      // buffering_ is cleared before Store so that Store writes the window instead of the pending
      // list again.
      buffering_ = false;
      Store(pending_);
    }
  }

 private:
  std::vector<std::string> Lines() const {
    // During an update, reads come from the pending list, so a Count or Get between edits sees
    // edits not yet written to the window.
    return buffering_ ? pending_ : SplitLines(memo_->Text());
  }
  void Store(const std::vector<std::string>& lines) {
    if (buffering_) {
      pending_ = lines;
      Changed();
      return;
    }
    std::string text;
    // Lines are joined with CR LF, so {"a", "b"} becomes "a\r\nb".
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    // A trailing empty line needs its break to survive.
    if (!lines.empty() && lines.back().empty()) text += "\r\n";
    // {"a", ""} is written as "a\r\n\r\n": one break comes from the join and one from the trailing
    // empty line.
    memo_->SetText(text);
    Changed();
  }

  TMemo* memo_;
  std::vector<std::string> pending_;
  bool buffering_ = false;
};

// These are the properties every standard control publishes, and each builder below calls this
// first.
template <typename C>
void PublishCommon(C& c) {
  c.Property("Align", &TControl::Align, &TControl::SetAlign);
  c.Color("Color", &TControl::Color, &TControl::SetColor);
  c.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled);
  c.Property("Font", &TControl::Font);
  c.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
  c.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
  c.Property("TabOrder", &TWinControl::TabOrder);
  c.Property("TabStop", &TWinControl::TabStop);
  c.Property("Visible", &TControl::Visible, &TControl::SetVisible);
  c.Property("OnClick", &TControl::OnClick);
  c.Property("OnEnter", &TWinControl::OnEnter);
  c.Property("OnExit", &TWinControl::OnExit);
  c.Property("OnKeyDown", &TWinControl::OnKeyDown);
  c.Property("OnKeyPress", &TWinControl::OnKeyPress);
  c.Property("OnKeyUp", &TWinControl::OnKeyUp);
}

}  // namespace

// TStdControl publishes nothing of its own, so each subclass calls PublishCommon and lists the
// shared properties under itself rather than inheriting them.
VANTIR_DEFINE_CLASS(TStdControl, TWinControl, [](auto&) {})

VANTIR_DEFINE_CLASS(TLabel, TStdControl, [](auto& c) {
  PublishCommon(c);
  c.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize);
  c.Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
})

VANTIR_DEFINE_CLASS(TEdit, TStdControl, [](auto& c) {
  PublishCommon(c);
  c.Property("ImeMode", &TWinControl::ImeMode);
  c.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength);
  c.Property("OEMConvert", &TEdit::OEMConvert, &TEdit::SetOEMConvert);
  c.Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly);
  c.Property("Text", &TEdit::Text, &TEdit::SetText);
  c.Property("OnChange", &TEdit::OnChange);
})

VANTIR_DEFINE_CLASS(TMemo, TStdControl, [](auto& c) {
  PublishCommon(c);
  c.Property("ImeMode", &TWinControl::ImeMode);
  c.Property("Lines", &TMemo::Lines);
  c.Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly);
  c.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars);
  c.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap);
  c.Property("OnChange", &TMemo::OnChange);
})

VANTIR_DEFINE_CLASS(TButton, TStdControl, [](auto& c) {
  PublishCommon(c);
  c.Property("Cancel", &TButton::Cancel);
  c.Property("Caption", &TButton::Caption, &TButton::SetCaption);
  c.Property("Default", &TButton::Default);
  c.Property("ModalResult", &TButton::ModalResult);
})

// --- TStdControl -------------------------------------------------------------------

TStdControl::TStdControl(TComponent* owner) : TWinControl(owner) {
  // The brush starts with the control's colour, so colour replies are right before any colour
  // change.
  brush_.SetColor(color_);
}

TStdControl::~TStdControl() { DestroyHandle(); }

void TStdControl::WndProc(TMessage& Message) {
  // For these three queries the reply sets the DC's text and background colours and returns a
  // brush handle for the background.
  if (Message.Msg == WM_CTLCOLOREDIT || Message.Msg == WM_CTLCOLORSTATIC ||
      Message.Msg == WM_CTLCOLORBTN) {
    // Asked by our own window (through the parent's reflection or directly).
    auto* dc = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    // The reply is only a handle, so the brush must stay alive after the message; it belongs to
    // the control, not to this call.
    Message.Result = reinterpret_cast<LRESULT>(brush_.Handle());
    return;
  }
  TWinControl::WndProc(Message);
}

void TStdControl::ColorChanged() {
  // The brush is remade in the new colour before the repaint; otherwise backgrounds would keep the
  // old colour.
  brush_.SetColor(color_);
  Invalidate();
}

void TStdControl::FontChanged() {
  // TRUE in LParam asks the window to redraw with the new font; without a window, only the repaint
  // request is made.
  if (HandleAllocated())
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
  Invalidate();
}

// --- TLabel -------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TStdControl(owner) {
  // SetParentColor(true) makes a new label take its parent's colour.
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

void TLabel::CreateParams(TCreateParams& Params) {
  TStdControl::CreateParams(Params);
  Params.WinClassName = "STATIC";
}

void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustSize();
}

void TLabel::TextChanged() {
  TStdControl::TextChanged();
  AdjustSize();
}

void TLabel::FontChanged() {
  TStdControl::FontChanged();
  AdjustSize();
}

void TLabel::AdjustSize() {
  // Sizing waits while the form is being read, when caption and font may still be partly set.
  if (!autoSize_ || IsLoading()) return;
  // A memory DC is enough to measure text, so sizing works before the label has a window.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SIZE size;
  // Sized for the text as shown, in the current language.
  const std::string text = Caption().empty() ? std::string(" ") : Translate(Caption());
  const bool ok = GetTextExtentPoint32A(dc, text, size);
  // The old font goes back in before the DC is deleted, so the font is not left selected in a
  // freed DC.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Only width and height change; if measuring fails, the bounds stay as they were.
  if (ok) SetBounds(Left(), Top(), size.cx, size.cy);
}

// --- TEdit ----------------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TStdControl(owner) {
  SetBounds(0, 0, 121, 24);
  // Edits, memos and buttons are reached with Tab; labels do not set this.
  TabStop = true;
}

void TEdit::CreateParams(TCreateParams& Params) {
  TStdControl::CreateParams(Params);
  Params.WinClassName = "EDIT";
  // Read-only and OEM conversion are style bits fixed when the window is made, which is why their
  // setters recreate it.
  Params.Style |= WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0) |
                  (oemConvert_ ? ES_OEMCONVERT : 0);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TEdit::HandleCreated() {
  // Runs for each new window, including those RecreateWnd makes, so the limit survives a change of
  // style. A limit of 0 sends nothing and leaves the window's default.
  if (maxLength_ > 0) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TEdit::SetMaxLength(int32_t value) {
  // A negative value is stored as 0, which means no limit is sent.
  maxLength_ = std::max(value, 0);
  if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TEdit::SetOEMConvert(bool value) {
  if (value == oemConvert_) return;
  oemConvert_ = value;
  RecreateWnd();
}

void TEdit::SelectAll() {
  // Selection 0 to -1 covers the whole text; without a window, nothing happens.
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETSEL, 0, -1);
}

void TEdit::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  RecreateWnd();
}

void TEdit::CommandNotify(WORD Code) {
  // Only EN_CHANGE reaches OnChange; other edit notifications are dropped.
  if (Code == EN_CHANGE && OnChange) OnChange(this);
}

// --- TMemo ----------------------------------------------------------------------------

TMemo::TMemo(TComponent* owner) : TStdControl(owner), lines_(new TMemoStrings(this)) {
  SetBounds(0, 0, 185, 89);
  TabStop = true;
}

// The window is destroyed while lines_ still exists, since member destructors run only after this
// body.
TMemo::~TMemo() { DestroyHandle(); }

void TMemo::CreateParams(TCreateParams& Params) {
  TStdControl::CreateParams(Params);
  Params.WinClassName = "EDIT";
  Params.Style |= WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
  if (readOnly_) Params.Style |= ES_READONLY;
  // Without word wrap, lines scroll sideways; with it, ES_AUTOHSCROLL stays off, so a multi-line
  // edit wraps at its edge.
  if (!wordWrap_) Params.Style |= ES_AUTOHSCROLL;
  // ssBoth sets both scroll-bar bits, one from each test.
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TMemo::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  RecreateWnd();
}

void TMemo::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  RecreateWnd();
}

void TMemo::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  RecreateWnd();
}

void TMemo::CommandNotify(WORD Code) {
  if (Code == EN_CHANGE && OnChange) OnChange(this);
}

// Enter makes a new line in an editable memo rather than pressing the default button.
bool TMemo::DialogKey(WORD Key) { return Key == VK_RETURN && !readOnly_ && Focused(); }

// --- TButton ----------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TStdControl(owner) {
  SetBounds(0, 0, 75, 25);
  TabStop = true;
}

void TButton::CreateParams(TCreateParams& Params) {
  TStdControl::CreateParams(Params);
  Params.WinClassName = "BUTTON";
  // Default is read only here, when the window is made, to choose the push-button style.
  Params.Style |= WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::Click() {
  // The form's result is set before the base Click runs, so anything it triggers already sees it;
  // mrNone leaves the form's result untouched.
  if (TForm* form = GetParentForm(); form && ModalResult != mrNone) form->ModalResult = ModalResult;
  TStdControl::Click();
}

void TButton::CommandNotify(WORD Code) {
  // A BN_CLICKED from the system button goes through Click, the same path that DialogKey uses.
  if (Code == BN_CLICKED) Click();
}

bool TButton::DialogKey(WORD Key) {
  // Enter presses only a Default button and Escape only a Cancel button; returning true reports
  // the key as used.
  if ((Key == VK_RETURN && Default) || (Key == VK_ESCAPE && Cancel)) {
    Click();
    return true;
  }
  return false;
}
