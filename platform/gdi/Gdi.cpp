// GDI over pixel buffers: the registry of objects and contexts, the stock objects,
// contexts and their colours. Device-independent pixels and bitmaps are in
// GdiBitmaps.cpp, copies and shapes in GdiDraw.cpp, palettes in GdiPalettes.cpp, text
// in GdiText.cpp.
#include <algorithm>
#include <cstring>
#include <utility>

#include <vantir/platform/gdi/GdiInternal.h>
#include <vantir/platform/windows/Screen.h>

using namespace platform_internal;
using namespace gdi_internal;

namespace gdi_internal {

// Every live object handle, stock objects included; IsLiveObject tests membership here.
std::unordered_set<HGDIOBJ>& Objects() {
  static std::unordered_set<HGDIOBJ> objects;
  return objects;
}

// Every live context, added by NewContext and removed by FreeContext.
std::unordered_set<HDC>& Contexts() {
  static std::unordered_set<HDC> contexts;
  return contexts;
}

// Twenty entries in PALETTEENTRY order (red, green, blue, flags). They are the stock palette's
// entries and also the source of GetDIBits' 16-colour table.
const PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Only the fields that differ from each object's defaults are set. Every stock object is then
// flagged stock and registered, so IsLiveObject accepts it and DeleteObject leaves it in place.
TStock::TStock() {
  white.brush.lbColor = RGB(255, 255, 255);
  black.brush.lbColor = 0;
  null.brush.lbStyle = BS_NULL;
  whitePen.pen.lopnColor = RGB(255, 255, 255);
  whitePen.pen.lopnWidth.x = blackPen.pen.lopnWidth.x = 1;
  nullPen.pen.lopnStyle = PS_NULL;
  palette.entries = TPalette(kStaticColors, 20);
  // A negative lfHeight is the character height in pixels.
  systemFont.font.lfHeight = -16;
  systemFont.font.lfWeight = FW_BOLD;
  guiFont.font.lfHeight = -12;
  fixedFont.font.lfHeight = -12;
  fixedFont.font.lfPitchAndFamily = FIXED_PITCH;
  fixedFont.font.lfFaceName = "monospace";
  // The 1 x 1 monochrome bitmap every memory context starts with.
  bitmap.pixels = TPixelBuffer(1, 1, TPixelLayout{1, 0, 0, 0});
  bitmap.pixels.Colors()[1] = RGBQUAD{255, 255, 255, 0};
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{&white, &black, &null, &blackPen, &whitePen,
                                                  &nullPen, &palette, &systemFont, &guiFont,
                                                  &fixedFont, &bitmap}) {
    o->stock = true;
    Objects().insert(o);
  }
}

// Built on first call; its constructor fills Objects() with the stock objects.
TStock& Stock() {
  static TStock stock;
  return stock;
}

// A new context selects the stock white brush, black pen, GUI font and palette, and raises each
// one's selection count. Memory contexts also get the shared 1 x 1 bitmap. These counts are what
// DeleteObject checks before it frees an object.
HDC NewContext(HDC__::Kind kind) {
  auto* dc = new HDC__;
  dc->kind = kind;
  dc->brush = &Stock().white;
  dc->pen = &Stock().blackPen;
  dc->font = &Stock().guiFont;
  dc->palette = &Stock().palette;
  for (HGDIOBJ o : {dc->brush, dc->pen, dc->font, dc->palette}) ++o->selections;
  if (kind == HDC__::Memory) {
    dc->bitmap = &Stock().bitmap;
    ++dc->bitmap->selections;
  }
  Contexts().insert(dc);
  return dc;
}

// Undoes exactly the counts NewContext and SelectObject raised; dc must be live, as nothing here
// checks it.
void FreeContext(HDC dc) {
  for (HGDIOBJ o : {dc->brush, dc->pen, dc->font, dc->palette}) --o->selections;
  if (dc->bitmap) --dc->bitmap->selections;
  Contexts().erase(dc);
  delete dc;
}

// A window context tells its window first, then any listener set by SetPaintedListener.
void Painted(HDC dc, const RECT& area) {
  if (dc->kind == HDC__::Window) WindowPainted(dc->hwnd, area);
  if (dc->painted) dc->painted(area);
}

// Bitmaps of a given format, rows aligned to 4 bytes.
TBitmapObject* NewBitmap(int width, int height, const TPixelLayout& layout, bool topDown) {
  const int bitCount = layout.bitCount;
  // Both sides must be in 1..32768; the depth must be one of the six DIB depths.
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return nullptr;
  auto* bm = new TBitmapObject;
  bm->pixels = TPixelBuffer(width, height, layout, TPixelBuffer::TShape{.bottomUp = !topDown});
  bm->header.biWidth = width;
  // A negative biHeight marks top-down rows, as in BITMAPINFOHEADER.
  bm->header.biHeight = topDown ? -height : height;
  bm->header.biBitCount = static_cast<WORD>(bitCount);
  bm->header.biSizeImage = static_cast<DWORD>(bm->pixels.Size());
  return Register(bm);
}

void DrawPixel(const TPixelView& v, const TPixelCodec& f, int x, int y, uint32_t raw,
               const RECT* clip) {
  // Pixels outside the view or the clip rectangle are dropped without error.
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
  if (clip && !PtInRect(*clip, POINT{x, y})) return;
  f.Write(v, x, y, raw);
}

}  // namespace gdi_internal

namespace platform_internal {

HGDIOBJ RegisterObject(HGDIOBJ object) {
  // Calling Stock() first builds and registers the stock objects, so the registry holds them
  // before any other object is added or looked up.
  Stock();
  Objects().insert(object);
  return object;
}

bool IsLiveObject(HGDIOBJ object) {
  Stock();
  return object && Objects().count(object) != 0;
}

bool ContextView(HDC dc, TPixelView& view) {
  if (!Live(dc)) return false;
  switch (dc->kind) {
    case HDC__::Window: return WindowView(dc->hwnd, view);
    // A memory context draws into its selected bitmap and fails when that bitmap has no pixels.
    case HDC__::Memory: view = dc->bitmap->View(); return view.bits != nullptr;
    case HDC__::Pixels:
      view = dc->view;
      return view.bits != nullptr;
    case HDC__::Screen:
      view = dc->screen->View();
      // An 8-bit screen copy reads through the system's 256 colours.
      if (view.bitCount == 8) {
        view.colors = SystemColors();
        view.colorCount = 256;
      }
      return true;
  }
  return false;
}

const RECT* ContextClip(HDC dc) { return dc->clipped ? &dc->clip : nullptr; }

// A COLORREF whose top byte is 0x01 is a palette index: the low 16 bits index the context's
// palette, so 0x01000005 gives entry 5's RGB, and a missing palette or entry gives black. Any
// other value keeps only its low 24 bits.
COLORREF ResolveColor(HDC dc, COLORREF color) {
  if ((color >> 24) == 0x01 && Live(dc)) {
    auto* pal = As<TGdiPalette>(dc->palette);
    const PALETTEENTRY* e = pal ? pal->entries.At(color & 0xFFFF) : nullptr;
    return e ? RGB(e->peRed, e->peGreen, e->peBlue) : 0;
  }
  return color & 0x00FFFFFF;
}

}  // namespace platform_internal

bool GetPixelView(HDC dc, TPixelView& view) { return ContextView(dc, view); }

// Rounds half away from zero: half the divisor's size is moved outward before a truncating 64-bit
// division. MulDiv(5,1,2) is (5+1)/2 = 3 and MulDiv(-5,1,2) is (-5-1)/2 = -3. A zero divisor or a
// result outside int gives -1.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  const int64_t half = std::abs(static_cast<int64_t>(denominator)) / 2;
  const int64_t rounded = ((product < 0) != (denominator < 0) ? product - (product < 0 ? half : -half)
                                                              : product + (product < 0 ? -half : half)) /
                          denominator;
  if (rounded > INT32_MAX || rounded < INT32_MIN) return -1;
  return static_cast<int>(rounded);
}

// ---- contexts ----

HDC GetDC(HWND hwnd) {
  // A null window gives a screen context that draws on its own snapshot of the screen, which
  // ReleaseDC writes back.
  if (!hwnd) {
    HDC dc = NewContext(HDC__::Screen);
    const TPixelView format = ScreenPixelView();
    dc->screen = std::make_unique<TPixelBuffer>(GetScreenWidth(), GetScreenHeight(), format.Layout());
    GetScreenPixels(RECT{0, 0, GetScreenWidth(), GetScreenHeight()}, dc->screen->View(), 0, 0);
    return dc;
  }
  if (!IsLiveWindow(hwnd)) return nullptr;
  HDC dc = NewContext(HDC__::Window);
  dc->hwnd = hwnd;
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  // Memory and pixel contexts are not released here and answer 0; they go through DeleteDC.
  if (!Live(dc) || dc->kind == HDC__::Memory || dc->kind == HDC__::Pixels) return 0;
  if (dc->kind == HDC__::Window) {
    RECT client;
    // Releasing a window context reports its whole client area as painted.
    if (GetClientRect(dc->hwnd, client)) Painted(dc, client);
  } else if (dc->kind == HDC__::Screen) {
    const TPixelView& v = dc->screen->View();
    // The whole snapshot goes back to the screen, whether or not it was drawn on.
    PutScreenPixels(v, ViewRect(v), ViewRect(v));
  }
  FreeContext(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  // The given context is only checked for liveness. The new context always starts on the stock 1 x
  // 1 monochrome bitmap.
  if (dc && !Live(dc)) return nullptr;
  return NewContext(HDC__::Memory);
}

HDC CreateDCOverPixels(void* bits, int width, int height, int pitch, int bitCount, DWORD redMask,
                       DWORD greenMask, DWORD blueMask) {
  if (!bits || width <= 0 || height <= 0) return nullptr;
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  // A negative pitch is allowed, but its size must cover one row: 100 pixels at 24 bits need
  // |pitch| >= 300.
  if (std::abs(pitch) < width * (bitCount / 8)) return nullptr;
  HDC dc = NewContext(HDC__::Pixels);
  // The context owns the 8-bit colour table. It starts all zero until SetDIBColorTable fills it.
  dc->colors.assign(256, RGBQUAD{});
  dc->view.bits = bits;
  dc->view.width = width;
  dc->view.height = height;
  dc->view.pitch = pitch;
  dc->view.bitCount = bitCount;
  dc->view.redMask = redMask;
  dc->view.greenMask = greenMask;
  dc->view.blueMask = blueMask;
  if (bitCount == 8) {
    dc->view.colors = dc->colors.data();
    dc->view.colorCount = 256;
  }
  return dc;
}

void SetPaintedListener(HDC dc, std::function<void(const RECT&)> listener) {
  if (Live(dc)) dc->painted = std::move(listener);
}

BOOL DeleteDC(HDC dc) {
  if (!Live(dc)) return FALSE;
  // Window and screen contexts go through ReleaseDC, so their pixels are reported or written back.
  if (dc->kind == HDC__::Window || dc->kind == HDC__::Screen) return ReleaseDC(dc->hwnd, dc);
  FreeContext(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!Live(dc) || !IsLiveObject(object)) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (object->kind) {
    case OBJ_BRUSH: slot = &dc->brush; break;
    case OBJ_PEN: slot = &dc->pen; break;
    case OBJ_FONT: slot = &dc->font; break;
    case OBJ_BITMAP: {
      // Only memory contexts take bitmaps.
      if (dc->kind != HDC__::Memory) return nullptr;
      auto* bm = static_cast<TBitmapObject*>(object);
      // Selecting the current bitmap again changes no counts.
      if (bm == dc->bitmap) return bm;
      // A bitmap lives in one context at a time.
      if (bm->selections > 0 && !bm->stock) return nullptr;
      HGDIOBJ previous = dc->bitmap;
      --dc->bitmap->selections;
      dc->bitmap = bm;
      ++bm->selections;
      return previous;
    }
    default: return nullptr;  // palettes go through SelectPalette
  }
  // The count moves from the old object to the new one, and the old object is returned for
  // reselection.
  HGDIOBJ previous = *slot;
  --previous->selections;
  *slot = object;
  ++object->selections;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!IsLiveObject(object)) return FALSE;
  // Deleting a stock object reports success but keeps it.
  if (object->stock) return TRUE;
  // Still selected into a context: deleting it would leave the context dangling.
  if (object->selections > 0) return FALSE;
  Objects().erase(object);
  delete object;
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  TStock& s = Stock();
  switch (index) {
    case WHITE_BRUSH: return &s.white;
    case BLACK_BRUSH: return &s.black;
    case NULL_BRUSH: return &s.null;
    case WHITE_PEN: return &s.whitePen;
    case BLACK_PEN: return &s.blackPen;
    case NULL_PEN: return &s.nullPen;
    case DEFAULT_PALETTE: return &s.palette;
    case SYSTEM_FONT: return &s.systemFont;
    case DEFAULT_GUI_FONT: return &s.guiFont;
    case ANSI_FIXED_FONT: return &s.fixedFont;
    default: return nullptr;
  }
}

int GetDeviceCaps(HDC dc, int index) {
  // A null context stands for the screen; a dead one answers 0.
  if (dc && !Live(dc)) return 0;
  const int screenBits = GetScreenFormat().bitCount;
  // Only pixel contexts report their own size and depth; all others report the screen's.
  const int bits = dc && dc->kind == HDC__::Pixels ? dc->view.bitCount : screenBits;
  switch (index) {
    case HORZRES: return dc && dc->kind == HDC__::Pixels ? dc->view.width : GetScreenWidth();
    case VERTRES: return dc && dc->kind == HDC__::Pixels ? dc->view.height : GetScreenHeight();
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return bits == 8 ? RC_PALETTE : 0;
    case SIZEPALETTE: return bits == 8 ? 256 : 0;
    // At 8 bits, the 20 static colours are reported; otherwise -1.
    case NUMCOLORS: return bits == 8 ? 20 : -1;
    default: return 0;
  }
}

// With a null buffer the call returns the size needed, and a buffer smaller than that gives 0. A
// DIB section fills a DIBSECTION when there is room, else a BITMAP. A palette gives its entry
// count as a WORD.
int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  if (!IsLiveObject(object)) return 0;
  if (auto* bm = As<TBitmapObject>(object)) {
    BITMAP b;
    const TPixelView& v = bm->View();
    b.bmWidth = v.width;
    b.bmHeight = v.height;
    b.bmWidthBytes = std::abs(v.pitch);
    b.bmBitsPixel = static_cast<WORD>(v.bitCount);
    // Only DIB sections expose their pixel pointer.
    b.bmBits = bm->dib ? bm->pixels.Data() : nullptr;
    if (!buffer) return bm->dib ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    if (bm->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
      DIBSECTION ds;
      ds.dsBm = b;
      ds.dsBmih = bm->header;
      std::copy(bm->masks, bm->masks + 3, ds.dsBitfields);
      std::memcpy(buffer, &ds, sizeof(ds));
      return sizeof(DIBSECTION);
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(buffer, &b, sizeof(b));
    return sizeof(BITMAP);
  }
  if (auto* br = As<TBrushObject>(object)) {
    if (!buffer) return sizeof(LOGBRUSH);
    if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
    std::memcpy(buffer, &br->brush, sizeof(LOGBRUSH));
    return sizeof(LOGBRUSH);
  }
  if (auto* pen = As<TPenObject>(object)) {
    if (!buffer) return sizeof(LOGPEN);
    if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
    std::memcpy(buffer, &pen->pen, sizeof(LOGPEN));
    return sizeof(LOGPEN);
  }
  if (auto* font = As<TFontObject>(object)) {
    // LOGFONTA holds a string: the buffer must be a LOGFONTA.
    if (!buffer) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    *static_cast<LOGFONTA*>(buffer) = font->font;
    return sizeof(LOGFONTA);
  }
  if (auto* pal = As<TGdiPalette>(object)) {
    if (!buffer) return sizeof(WORD);
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    const WORD count = static_cast<WORD>(pal->entries.Size());
    std::memcpy(buffer, &count, sizeof(WORD));
    return sizeof(WORD);
  }
  return 0;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  if (!Live(dc)) return nullptr;
  switch (kind) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_PAL: return dc->palette;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
  }
}

namespace {
// A context setting and its new value, the old one returned; failed when the context is
// gone or the value is refused.
template <typename T>
T ExchangeSetting(HDC dc, T HDC__::*setting, T value, bool valid, T failed) {
  // Both the setting's validity and the context's liveness are checked before the swap, and either
  // failure leaves the context untouched.
  if (!valid || !Live(dc)) return failed;
  return std::exchange(dc->*setting, value);
}
}  // namespace

int SetStretchBltMode(HDC dc, int mode) {
  // Accepts the modes from BLACKONWHITE to HALFTONE; others fail with 0.
  return ExchangeSetting(dc, &HDC__::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}

int GetStretchBltMode(HDC dc) { return Live(dc) ? dc->stretchMode : 0; }

BOOL GdiFlush() { return TRUE; }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!Live(dc)) return ERROR_REGION;
  RECT r{left, top, right, bottom};
  // Each call narrows the existing clip, so the clip is always a single rectangle.
  if (dc->clipped) IntersectRect(r, r, dc->clip);
  // An empty result is stored as an all-zero rectangle.
  if (IsRectEmpty(r)) r = RECT{};
  dc->clip = r;
  dc->clipped = true;
  return IsRectEmpty(r) ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC dc, HRGN region) {
  // Only a null region is taken, and it removes clipping; any real region fails.
  if (!Live(dc) || region) return ERROR_REGION;
  dc->clipped = false;
  return SIMPLEREGION;
}

int GetClipBox(HDC dc, RECT& rect) {
  TPixelView v;
  // The clip box is the drawable area cut by any clip rectangle.
  if (!ContextView(dc, v)) return ERROR_REGION;
  rect = ViewRect(v);
  if (dc->clipped) IntersectRect(rect, rect, dc->clip);
  return IsRectEmpty(rect) ? NULLREGION : SIMPLEREGION;
}

// ---- context colours ----

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // Any colour is accepted; CLR_INVALID comes back only for a dead context.
  return ExchangeSetting(dc, &HDC__::textColor, color, true, CLR_INVALID);
}

COLORREF GetTextColor(HDC dc) { return Live(dc) ? dc->textColor : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF color) {
  return ExchangeSetting(dc, &HDC__::bkColor, color, true, CLR_INVALID);
}

COLORREF GetBkColor(HDC dc) { return Live(dc) ? dc->bkColor : CLR_INVALID; }

int SetBkMode(HDC dc, int mode) {
  // Only TRANSPARENT and OPAQUE are accepted.
  return ExchangeSetting(dc, &HDC__::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}

int GetBkMode(HDC dc) { return Live(dc) ? dc->bkMode : 0; }
