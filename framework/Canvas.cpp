/*
 * Registers the published properties of fonts, brushes and pens, and implements their platform
 * objects and the canvas that draws with them. Each tool builds its object in Handle on first use
 * and keeps it. A setter that changes anything calls Changed, which fires OnChange and then
 * deletes the object, so the next Handle builds a fresh one. The canvas hooks each tool's OnChange
 * to put the context's original object back and clear that tool's bit in state_, so RequiredState
 * selects the rebuilt object before the next drawing call. Drawing operations are bracketed by
 * Changing and Changed, which raise the canvas's own events.
 */
#include <vantir/framework/Canvas.h>

#include <cstdint>
#include <cstring>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>

// Names in enumerator order, which TEnumNames supplies when these types are published as
// enumeration or set properties.
VANTIR_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
VANTIR_ENUM_NAMES(TFontPitch, "fpDefault", "fpVariable", "fpFixed")
VANTIR_ENUM_NAMES(TBrushStyle, "bsSolid", "bsClear")
VANTIR_ENUM_NAMES(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear")

namespace {

struct TCharsetName {
  int32_t Value;
  const char* Name;
};
constexpr TCharsetName kCharsets[] = {
    {0, "ANSI_CHARSET"},       {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},       {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"}, {255, "OEM_CHARSET"},
};

// Charsets are stored by name where they have one.
void WithCharsetNames(TPropInfo& p) {
  // Writing: a value in the table is given its identifier; for any other value this returns false,
  // so no name is reported.
  p.IntToIdent = [](int32_t v, std::string& s) {
    for (const auto& c : kCharsets)
      if (c.Value == v) {
        s = c.Name;
        return true;
      }
    return false;
  };
  // Reading: only an exact, case-sensitive match maps back to its number; any other text returns
  // false.
  p.IdentToInt = [](const std::string& s, int32_t& v) {
    for (const auto& c : kCharsets)
      if (s == c.Name) {
        v = c.Value;
        return true;
      }
    return false;
  };
}

// Computes a*b/c rounded half away from zero (for positive c), multiplying in 64 bits so the
// product cannot overflow int. Example: Size for height -12 at 96 dpi is MulDivRound(-12, 72, 96)
// = (-864 - 48) / 96 = -9, truncated, so the size is 9. SetSize(9) gives (864 + 36) / 72 = 12, so
// the height is -12 again.
int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

}  // namespace

VANTIR_DEFINE_CLASS(TGraphicsObject, TPersistent, [](auto&) {})

VANTIR_DEFINE_CLASS(TFont, TGraphicsObject, [](auto& c) {
  // Charset is published as an integer whose stored text uses the names above when the value has
  // one.
  WithCharsetNames(c.Property("Charset", &TFont::Charset, &TFont::SetCharset));
  c.Color("Color", &TFont::Color, &TFont::SetColor);
  c.Property("Height", &TFont::Height, &TFont::SetHeight);
  c.Property("Name", &TFont::Name, &TFont::SetName);
  c.Property("Pitch", &TFont::Pitch, &TFont::SetPitch);
  c.Property("Style", &TFont::Style, &TFont::SetStyle);
})

VANTIR_DEFINE_CLASS(TBrush, TGraphicsObject, [](auto& c) {
  c.Color("Color", &TBrush::Color, &TBrush::SetColor);
  c.Property("Style", &TBrush::Style, &TBrush::SetStyle);
})

VANTIR_DEFINE_CLASS(TPen, TGraphicsObject, [](auto& c) {
  c.Color("Color", &TPen::Color, &TPen::SetColor);
  c.Property("Style", &TPen::Style, &TPen::SetStyle);
  c.Property("Width", &TPen::Width, &TPen::SetWidth);
})

VANTIR_DEFINE_CLASS(TCanvas, TPersistent, [](auto&) {})

// --- graphics objects -------------------------------------------------------

TGraphicsObject::~TGraphicsObject() {
  // Only objects the tool created itself are deleted; the stock object that a clear brush borrows
  // is left alone.
  if (handle_ && ownsHandle_) DeleteObject(handle_);
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
  // Clearing the handle makes the next Handle call build one from the new settings; ownsHandle_
  // keeps a stock object from being deleted.
  if (handle_ && ownsHandle_) DeleteObject(handle_);
  handle_ = nullptr;
}

// The canvas default is a Japanese-capable sans face.
TFont::TFont() : name_("ＭＳ Ｐゴシック"), color_(clWindowText), height_(-12) {}

// Copies every setting except PixelsPerInch and raises Changed once at the end. Example: height
// -12 from a font at 96 into one at 120 gives MulDivRound(-12, 120, 96) = -15.
void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    name_ = f->name_;
    color_ = f->color_;
    height_ = MulDivRound(f->height_, PixelsPerInch, f->PixelsPerInch);
    style_ = f->style_;
    pitch_ = f->pitch_;
    charset_ = f->charset_;
    Changed();
    return;
  }
  // Sources that are not fonts go to the base class's Assign.
  TGraphicsObject::Assign(source);
}

// Builds the platform font from the current settings only when none is cached; Changed clears the
// cache.
HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONTA lf;
    lf.lfHeight = height_;
    // Bold selects FW_BOLD and anything else FW_NORMAL; there is no weight in between.
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    // fpDefault, and any pitch that is neither fixed nor variable, maps to DEFAULT_PITCH.
    lf.lfPitchAndFamily = pitch_ == fpFixed      ? FIXED_PITCH
                          : pitch_ == fpVariable ? VARIABLE_PITCH
                                                 : DEFAULT_PITCH;
    lf.lfFaceName = name_;
    handle_ = CreateFontIndirectA(&lf);
  }
  return handle_;
}

void TFont::SetName(const std::string& value) {
  // An empty name is ignored and the previous face is kept.
  if (value.empty() || value == name_) return;
  name_ = value;
  Changed();
}
void TFont::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  // Colour is not part of the platform font; listeners still need to hear of it.
  if (OnChange) OnChange(this);
}
void TFont::SetHeight(int32_t value) {
  if (value == height_) return;
  height_ = value;
  Changed();
}
int32_t TFont::Size() const { return -MulDivRound(height_, 72, PixelsPerInch); }
void TFont::SetSize(int32_t value) { SetHeight(-MulDivRound(value, PixelsPerInch, 72)); }
void TFont::SetStyle(TFontStyles value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}
void TFont::SetPitch(TFontPitch value) {
  if (value == pitch_) return;
  pitch_ = value;
  Changed();
}
void TFont::SetCharset(TFontCharset value) {
  if (value == charset_) return;
  charset_ = value;
  Changed();
}

TBrush::TBrush() : color_(clWhite) {}

void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    color_ = b->color_;
    style_ = b->style_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HBRUSH TBrush::Handle() {
  if (!handle_) {
    // Ownership is decided again each time a handle is built, because the style may have changed
    // since. A clear brush takes the stock NULL_BRUSH and must not delete it.
    ownsHandle_ = style_ != bsClear;
    handle_ = ownsHandle_ ? CreateSolidBrush(ColorToRGB(color_)) : GetStockObject(NULL_BRUSH);
  }
  return handle_;
}

void TBrush::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  // A colour asks for a visible brush.
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

TPen::TPen() : color_(clBlack) {}

void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

// psClear maps to PS_NULL. Every other style passes its enumerator ordinal unchanged as the
// platform pen style.
HPEN TPen::Handle() {
  if (!handle_)
    handle_ = CreatePen(style_ == psClear ? PS_NULL : static_cast<int>(style_), width_,
                        ColorToRGB(color_));
  return handle_;
}

void TPen::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Changed();
}
void TPen::SetWidth(int32_t value) {
  // Negative widths are ignored; zero is accepted.
  if (value == width_ || value < 0) return;
  width_ = value;
  Changed();
}
void TPen::SetStyle(TPenStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

// --- canvas -------------------------------------------------------------------

TCanvas::TCanvas() : font_(new TFont), brush_(new TBrush), pen_(new TPen) {
  // The context must let go of an object before the object is remade.
  font_->OnChange = [this](TObject*) {
    // Runs before Changed deletes the old font, so the context holds its own font again and never
    // a deleted one. Clearing oldFont_ lets the next RequiredState record the original afresh. The
    // brush and pen handlers below work the same way.
    if (dc_ && oldFont_) SelectObject(dc_, oldFont_);
    oldFont_ = nullptr;
    state_ &= ~stFont;
  };
  brush_->OnChange = [this](TObject*) {
    if (dc_ && oldBrush_) SelectObject(dc_, oldBrush_);
    oldBrush_ = nullptr;
    state_ &= ~stBrush;
  };
  pen_->OnChange = [this](TObject*) {
    if (dc_ && oldPen_) SelectObject(dc_, oldPen_);
    oldPen_ = nullptr;
    state_ &= ~stPen;
  };
}

// Releasing the context first puts its own objects back, before the tools and their handles are
// deleted.
TCanvas::~TCanvas() {
  SetHandle(nullptr);
  delete pen_;
  delete brush_;
  delete font_;
}

HDC TCanvas::Handle() {
  // The base CreateHandle does nothing, so Handle can still return null when no context was set.
  if (!dc_) CreateHandle();
  return dc_;
}

void TCanvas::SetHandle(HDC dc) {
  // Setting the same context changes nothing and keeps the current selections. Otherwise the
  // originals go back into the old context, and state_ is zeroed so that each tool is selected
  // again into the new one.
  if (dc == dc_) return;
  DeselectHandles();
  dc_ = dc;
  state_ = 0;
}

void TCanvas::DeselectHandles() {
  if (dc_) {
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    if (oldPen_) SelectObject(dc_, oldPen_);
  }
  oldFont_ = oldBrush_ = oldPen_ = nullptr;
  state_ = 0;
}

// Selects only the requested tools that are not already selected. The guard keeps the first object
// replaced, the context's own, as the one to restore.
HDC TCanvas::RequiredState(int state) {
  HDC dc = Handle();
  // Throws when no context can be had, for example on a base canvas that was never given one with
  // SetHandle.
  if (!dc) throw EInvalidOperation(SNoCanvasHandle);
  if ((state & stFont) && !(state_ & stFont)) {
    HGDIOBJ old = SelectObject(dc, font_->Handle());
    if (!oldFont_) oldFont_ = old;
    state_ |= stFont;
  }
  if ((state & stBrush) && !(state_ & stBrush)) {
    HGDIOBJ old = SelectObject(dc, brush_->Handle());
    if (!oldBrush_) oldBrush_ = old;
    state_ |= stBrush;
  }
  if ((state & stPen) && !(state_ & stPen)) {
    HGDIOBJ old = SelectObject(dc, pen_->Handle());
    if (!oldPen_) oldPen_ = old;
    state_ |= stPen;
  }
  // Colours and background are cheap to set and may have been changed under us.
  if (state & stFont) {
    SetTextColor(dc, ColorToRGB(font_->Color()));
    // The background behind text is the brush's colour, and it is transparent when the brush is
    // clear.
    SetBkColor(dc, ColorToRGB(brush_->Color()));
    SetBkMode(dc, brush_->Style() == bsClear ? TRANSPARENT : OPAQUE);
  }
  return dc;
}

// Example: TextOut(10, 5, s) where s is 40 pixels wide leaves the pen position at (50, 5).
// TextWidth measures with the same font, which is already selected.
void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  Changing();
  HDC dc = RequiredState(stFont | stBrush);
  TextOutA(dc, X, Y, Text);
  // The pen stops at the 32-bit limit rather than wrapping round to the far side.
  penPos_ = POINT{SaturatedLong(int64_t{X} + TextWidth(Text)), Y};
  Changed();
}

SIZE TCanvas::TextExtent(const std::string& Text) {
  SIZE size;
  // Measuring draws nothing, so no Changing or Changed is raised.
  GetTextExtentPoint32A(RequiredState(stFont), Text, size);
  return size;
}

void TCanvas::FillRect(const RECT& Rect) {
  Changing();
  HDC dc = RequiredState(stBrush);
  // A clear brush paints nothing, but the change events are raised all the same.
  if (brush_->Style() != bsClear) ::FillRect(dc, Rect, brush_->Handle());
  Changed();
}

// Selects both brush and pen: the pen draws the outline and the brush fills the inside.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Changing();
  ::Rectangle(RequiredState(stBrush | stPen), X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::MoveTo(int X, int Y) {
  // Only moves the position, so no change events are raised.
  MoveToEx(RequiredState(stPen), X, Y, nullptr);
  penPos_ = POINT{X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  Changing();
  ::LineTo(RequiredState(stPen), X, Y);
  penPos_ = POINT{X, Y};
  Changed();
}

// State 0 needs only the context, no tools. The result is a COLORREF, not a TColor.
COLORREF TCanvas::Pixels(int X, int Y) { return GetPixel(RequiredState(0), X, Y); }

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  Changing();
  SetPixel(RequiredState(0), X, Y, ColorToRGB(Color));
  Changed();
}

// Only this canvas's brush is selected, and the source needs only its context. Unequal rectangle
// sizes make StretchBlt scale. The source canvas raises no events.
void TCanvas::CopyRect(const RECT& Dest, TCanvas* Canvas, const RECT& Source) {
  Changing();
  HDC dc = RequiredState(stBrush);
  HDC src = Canvas->RequiredState(0);
  StretchBlt(dc, Dest.left, Dest.top, RectWidth(Dest), RectHeight(Dest), src, Source.left,
             Source.top, RectWidth(Source), RectHeight(Source), CopyMode);
  Changed();
}

// The mutex is recursive, so the owning thread may nest calls. lockCount_ is changed only while
// the lock is held, so it counts the owner's nesting depth.
void TCanvas::Lock() {
  lock_.lock();
  ++lockCount_;
}

void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

// The count rises only when the lock was actually acquired.
bool TCanvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

// Virtual, so a subclass can react to drawing before the events are raised.
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}
