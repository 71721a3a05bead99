#pragma once
// Drawing on a device context: fonts, brushes, pens and the canvas that uses them.
#include <functional>
#include <mutex>
#include <string>

#include <vantir/framework/Persistent.h>
#include <vantir/framework/Sets.h>
#include <vantir/platform/gdi/WinGdi.h>

class TGraphic;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A drawing tool whose platform object is made on first use and made again after
// every change; whoever draws with it hears of the change through OnChange.
class TGraphicsObject : public TPersistent {
  VANTIR_CLASS(TGraphicsObject)
 public:
  ~TGraphicsObject() override;
  TNotifyEvent OnChange;

 protected:
  // Tells the listener first, so that a canvas can deselect the old object before
  // it is deleted.
  void Changed();
  HGDIOBJ handle_ = nullptr;
  bool ownsHandle_ = true;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;

class TFont : public TGraphicsObject {
  VANTIR_CLASS(TFont)
 public:
  TFont();
  void Assign(TPersistent* source) override;

  HFONT Handle();

  const std::string& Name() const { return name_; }
  void SetName(const std::string& value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  // Negative: the character height in pixels; positive: the cell height.
  int32_t Height() const { return height_; }
  void SetHeight(int32_t value);
  // Points at PixelsPerInch.
  int32_t Size() const;
  void SetSize(int32_t value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset value);

  int32_t PixelsPerInch = 96;

 private:
  std::string name_;
  TColor color_;
  int32_t height_;
  TFontStyles style_;
  TFontPitch pitch_ = fpDefault;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
  VANTIR_CLASS(TBrush)
 public:
  TBrush();
  void Assign(TPersistent* source) override;
  HBRUSH Handle();

  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);

 private:
  TColor color_;
  TBrushStyle style_ = bsSolid;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TPen : public TGraphicsObject {
  VANTIR_CLASS(TPen)
 public:
  TPen();
  void Assign(TPersistent* source) override;
  HPEN Handle();

  TColor Color() const { return color_; }
  void SetColor(TColor value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle value);

 private:
  TColor color_;
  int32_t width_ = 1;
  TPenStyle style_ = psSolid;
};

// Drawing on a device context: text, lines, shapes and graphics with a font, brush and
// pen.
class TCanvas : public TPersistent {
  VANTIR_CLASS(TCanvas)
 public:
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The device context; a canvas that can find one itself (CreateHandle) does so.
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }

  TFont* Font() const { return font_; }
  void SetFont(TFont* value) { font_->Assign(value); }
  TBrush* Brush() const { return brush_; }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  TPen* Pen() const { return pen_; }
  void SetPen(TPen* value) { pen_->Assign(value); }

  // Text in the font's colour; on the brush's colour unless the brush is clear.
  void TextOut(int X, int Y, const std::string& Text);
  SIZE TextExtent(const std::string& Text);
  int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  void FillRect(const RECT& Rect);
  // Outlined with the pen, filled with the brush.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const RECT& Rect) { Rectangle(Rect.left, Rect.top, Rect.right, Rect.bottom); }
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  POINT PenPos() const { return penPos_; }
  COLORREF Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Color);
  // The graphic at its own size, and stretched into Rect.
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const RECT& Rect, TGraphic* Graphic);
  // Copies Source of another canvas into Dest, stretching, with CopyMode.
  void CopyRect(const RECT& Dest, TCanvas* Canvas, const RECT& Source);
  DWORD CopyMode = SRCCOPY;

  // Serialises drawing with other threads.
  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const { return lockCount_; }

  // Raised before and after every drawing operation.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();
  // Puts the context's own objects back, so the canvas's may be freed.
  void DeselectHandles();

 private:
  enum TState { stFont = 1, stBrush = 2, stPen = 4 };
  HDC RequiredState(int state);

  HDC dc_ = nullptr;
  int state_ = 0;
  HGDIOBJ oldFont_ = nullptr, oldBrush_ = nullptr, oldPen_ = nullptr;
  TFont* font_;
  TBrush* brush_;
  TPen* pen_;
  POINT penPos_;
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};
