// GDI over pixel buffers: contexts, objects, palettes, fills, copies and
// device-independent pixels. Text lives in GdiText.cpp.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/Screen.h"
#include "platform/WindowInternal.h"

using namespace platform_internal;

namespace {

// The registry of every live GDI object, stock ones included; handles are checked against it
// before any dereference, so a deleted or foreign pointer is refused instead of used.
std::unordered_set<HGDIOBJ>& Objects() {
  static std::unordered_set<HGDIOBJ> objects;
  return objects;
}

// Every live device context; Live tests membership here, so a freed context is rejected.
std::unordered_set<HDC>& Contexts() {
  static std::unordered_set<HDC> contexts;
  return contexts;
}

// Marks a new object live and hands it back, so creators can return the call's result.
template <typename T>
T* Register(T* object) {
  Objects().insert(object);
  return object;
}

// Looks the handle up before the dynamic_cast, so a dead pointer is never dereferenced; a live
// object of another kind gives nullptr.
template <typename T>
T* As(HGDIOBJ object) {
  if (!IsLiveObject(object)) return nullptr;
  return dynamic_cast<T*>(object);
}

bool Live(HDC dc) { return dc && Contexts().count(dc) != 0; }

// The 20 static colours of a palette display.
const PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Process-wide stock objects: the constructor fills in their settings, flags them stock and
// registers them, so they can be selected anywhere and are never freed.
struct TStock {
  TBrushObject white, black, null;
  TPenObject blackPen, whitePen, nullPen;
  TPaletteObject palette;
  TFontObject systemFont, guiFont, fixedFont;
  TBitmapObject bitmap;
  TStock() {
    white.brush.lbColor = RGB(255, 255, 255);
    black.brush.lbColor = 0;
    null.brush.lbStyle = BS_NULL;
    whitePen.pen.lopnColor = RGB(255, 255, 255);
    whitePen.pen.lopnWidth.x = blackPen.pen.lopnWidth.x = 1;
    nullPen.pen.lopnStyle = PS_NULL;
    palette.entries.assign(kStaticColors, kStaticColors + 20);
    systemFont.font.lfHeight = -16;
    systemFont.font.lfWeight = FW_BOLD;
    guiFont.font.lfHeight = -12;
    fixedFont.font.lfHeight = -12;
    fixedFont.font.lfPitchAndFamily = FIXED_PITCH;
    fixedFont.font.lfFaceName = "monospace";
    // The 1 x 1 monochrome bitmap every memory context starts with.
    bitmap.memory.assign(4, 0);
    // Index 1 is white; the 1-bit view reads its pixels through this two-entry table.
    bitmap.colors[1] = RGBQUAD{255, 255, 255, 0};
    bitmap.view.bits = bitmap.memory.data();
    bitmap.view.width = bitmap.view.height = 1;
    // One pixel still takes a whole 4-byte row, the row alignment used for bitmaps here.
    bitmap.view.pitch = 4;
    bitmap.view.bitCount = 1;
    bitmap.view.colors = bitmap.colors.data();
    bitmap.view.colorCount = 2;
    for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{&white, &black, &null, &blackPen, &whitePen,
                                                    &nullPen, &palette, &systemFont, &guiFont,
                                                    &fixedFont, &bitmap}) {
      // The stock flag makes DeleteObject a no-op on these and lets the stock bitmap sit in many
      // memory contexts at once.
      o->stock = true;
      Objects().insert(o);
    }
  }
};

// Built on first call; RegisterObject and IsLiveObject call it before touching the registry, so
// the stock objects are registered before any lookup.
TStock& Stock() {
  static TStock stock;
  return stock;
}

// Every new context starts with the stock white brush, black pen, GUI font and default palette;
// only memory contexts also get the stock 1 x 1 bitmap.
HDC NewContext(HDC__::Kind kind) {
  auto* dc = new HDC__;
  dc->kind = kind;
  dc->brush = &Stock().white;
  dc->pen = &Stock().blackPen;
  dc->font = &Stock().guiFont;
  dc->palette = &Stock().palette;
  // These counts are what DeleteObject checks, so each selection has to be undone when the context
  // goes.
  for (HGDIOBJ o : {dc->brush, dc->pen, dc->font, dc->palette}) ++o->selections;
  if (kind == HDC__::Memory) {
    dc->bitmap = &Stock().bitmap;
    ++dc->bitmap->selections;
  }
  Contexts().insert(dc);
  return dc;
}

// Reverses NewContext's counts before forgetting and deleting the context; the bitmap check covers
// contexts that have none.
void FreeContext(HDC dc) {
  for (HGDIOBJ o : {dc->brush, dc->pen, dc->font, dc->palette}) --o->selections;
  if (dc->bitmap) --dc->bitmap->selections;
  Contexts().erase(dc);
  delete dc;
}

// Only window contexts report drawing, through WindowPainted; memory, pixel and screen contexts
// report nothing.
void Painted(HDC dc, const RECT& area) {
  if (dc->kind == HDC__::Window) WindowPainted(dc->hwnd, area);
}

RECT ViewRect(const TPixelView& v) { return RECT{0, 0, v.width, v.height}; }

// Bitmaps of a given format, rows aligned to 4 bytes.
TBitmapObject* NewBitmap(int width, int height, int bitCount, DWORD r, DWORD g, DWORD b,
                         bool topDown) {
  // Sizes outside 1 to 32768 and depths other than 1, 4, 8, 16, 24 and 32 give nullptr.
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return nullptr;
  auto* bm = new TBitmapObject;
  const int pitch = TPixelBuffer::Pitch(width, bitCount);
  bm->memory.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
  bm->view.width = width;
  bm->view.height = height;
  bm->view.bitCount = bitCount;
  bm->view.redMask = r;
  bm->view.greenMask = g;
  bm->view.blueMask = b;
  // Top-down rows start at the buffer; bottom-up ones start at the last stored row with a negative
  // pitch, so view row 0 is always the image's top. With height 3 and pitch 8, bits is at offset
  // 16 and row 2 at offset 0.
  if (topDown) {
    bm->view.bits = bm->memory.data();
    bm->view.pitch = pitch;
  } else {
    bm->view.bits = bm->memory.data() + static_cast<size_t>(pitch) * (height - 1);
    bm->view.pitch = -pitch;
  }
  // Only palettised depths get a colour table: 2, 16 or 256 entries.
  if (bitCount <= 8) {
    bm->view.colors = bm->colors.data();
    bm->view.colorCount = 1 << bitCount;
  }
  bm->header.biWidth = width;
  // A negative DIB height marks top-down rows.
  bm->header.biHeight = topDown ? -height : height;
  bm->header.biBitCount = static_cast<WORD>(bitCount);
  bm->header.biSizeImage = static_cast<DWORD>(bm->memory.size());
  return Register(bm);
}

// The colour table a DIB header carries, and its masks.
const uint8_t* AfterHeader(const BITMAPINFO* info) {
  // The colour table, or the bit masks, start biSize bytes past the header's start.
  return reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
}

// Returns true with all masks 0 unless the header uses BI_BITFIELDS; then only 16 and 32 bits are
// accepted, and every mask must be nonzero.
bool ReadMasks(const BITMAPINFO* info, DWORD masks[3]) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  masks[0] = masks[1] = masks[2] = 0;
  if (h.biCompression != BI_BITFIELDS) return true;
  if (h.biBitCount != 16 && h.biBitCount != 32) return false;
  // Version 4 and 5 headers hold the masks; a plain header is followed by them.
  const uint8_t* at = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : AfterHeader(info);
  std::memcpy(masks, at, 12);
  return masks[0] && masks[1] && masks[2];
}

// Always returns 256 entries, zero beyond those read and for every depth above 8 bits.
std::vector<RGBQUAD> ReadColorTable(const BITMAPINFO* info, UINT usage, HDC dc) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::vector<RGBQUAD> table(256);
  if (h.biBitCount > 8) return table;
  const int size = 1 << h.biBitCount;
  // biClrUsed limits the count but never beyond the depth's table: 4 bits with biClrUsed 20 reads
  // 16 entries.
  const int count = h.biClrUsed ? std::min<int>(static_cast<int>(h.biClrUsed), size) : size;
  const uint8_t* at = AfterHeader(info);
  // Palette-index tables hold 16-bit indices into the context's selected palette; an index past
  // its end, or a dead context, leaves that entry black.
  if (usage == DIB_PAL_COLORS) {
    auto* pal = Live(dc) ? As<TPaletteObject>(dc->palette) : nullptr;
    for (int i = 0; i < count; ++i) {
      WORD index;
      std::memcpy(&index, at + i * 2, 2);
      if (pal && index < pal->entries.size()) {
        const PALETTEENTRY& e = pal->entries[index];
        table[static_cast<size_t>(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
  } else {
    std::memcpy(table.data(), at, static_cast<size_t>(count) * sizeof(RGBQUAD));
  }
  return table;
}

// Accepts only headers the decoders here handle: positive width, nonzero height, at most 32768
// each way, a supported depth, and run-length data only bottom-up and at its own depth.
bool ValidHeader(const BITMAPINFOHEADER& h) {
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0) return false;
  if (h.biWidth > 32768 || h.biHeight > 32768 || h.biHeight < -32768) return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  switch (h.biCompression) {
    case BI_RGB: return true;
    case BI_BITFIELDS: return h.biBitCount == 16 || h.biBitCount == 32;
    case BI_RLE8: return h.biBitCount == 8 && h.biHeight > 0;
    case BI_RLE4: return h.biBitCount == 4 && h.biHeight > 0;
    default: return false;
  }
}

// Expands run-length pixels into bottom-up 8-bit rows; stops at the data's end.
void DecodeRle(const uint8_t* data, size_t size, bool four, int width, int height,
               std::vector<uint8_t>& out, int pitch) {
  // Zero-filled, so pixels skipped by deltas or line ends stay index 0.
  out.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
  int x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](int value) {
    // Pixels past the width or height are dropped but still advance x.
    if (x < width && y < height) out[static_cast<size_t>(y) * pitch + x] = static_cast<uint8_t>(value);
    ++x;
  };
  size_t i = 0;
  while (i + 1 < size && y < height) {
    const int count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // In 4-bit runs the pixels alternate high and low nibble: count 3 with value 0x12 gives 1,
      // 2, 1.
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? value & 0xF : value >> 4) : value);
      continue;
    }
    // A zero count is an escape: 0 ends the line, 1 ends the image, 2 moves by the next two bytes,
    // and larger values start an absolute run of that many pixels.
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= size) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      // Four-bit absolute runs pack two pixels a byte, so 5 pixels take 3 bytes.
      const size_t bytes = four ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
      if (i + bytes > size) break;
      for (int k = 0; k < value; ++k)
        put(four ? ((k & 1) ? data[i + k / 2] & 0xF : data[i + k / 2] >> 4) : data[i + k]);
      // Absolute runs are padded to an even byte count: 3 bytes advance i by 4.
      i += (bytes + 1) & ~size_t{1};
    }
  }
}

// A view over device-independent pixels given by a header. Holds what it decoded.
struct TDibSource {
  // view points into colors, decoded or the caller's bits, so it is valid only while this source
  // and those bits live.
  TPixelView view;
  std::vector<RGBQUAD> colors;
  std::vector<uint8_t> decoded;
  bool bottomUp = true;

  // A positive rows replaces the header's height, for a band of scan lines; returns false on a bad
  // header, bad masks, or run-length data without biSizeImage.
  bool Open(const void* bits, const BITMAPINFO* info, UINT usage, HDC dc, int rows = 0) {
    if (!bits || !info || !ValidHeader(info->bmiHeader)) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    DWORD masks[3];
    if (!ReadMasks(info, masks)) return false;
    colors = ReadColorTable(info, usage, dc);
    bottomUp = h.biHeight > 0;
    const int height = rows > 0 ? rows : std::abs(h.biHeight);
    int bitCount = h.biBitCount;
    const uint8_t* data = static_cast<const uint8_t*>(bits);
    int pitch = TPixelBuffer::Pitch(h.biWidth, bitCount);
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
      // biSizeImage is the only length the run-length data carries, so it is required; the result
      // is always 8-bit rows, whatever the run-length depth.
      if (h.biSizeImage == 0) return false;
      pitch = TPixelBuffer::Pitch(h.biWidth, 8);
      DecodeRle(data, h.biSizeImage, h.biCompression == BI_RLE4, h.biWidth, height, decoded, pitch);
      data = decoded.data();
      bitCount = 8;
    }
    view.width = h.biWidth;
    view.height = height;
    view.bitCount = bitCount;
    view.redMask = masks[0];
    view.greenMask = masks[1];
    view.blueMask = masks[2];
    view.colors = colors.data();
    // colors always has 256 entries, so every index a depth of up to 8 bits can hold is in range.
    view.colorCount = 256;
    uint8_t* base = const_cast<uint8_t*>(data);
    // Bottom-up data starts from the last row with a negative pitch, the same layout NewBitmap
    // gives bottom-up bitmaps.
    if (bottomUp) {
      view.bits = base + static_cast<size_t>(pitch) * (height - 1);
      view.pitch = -pitch;
    } else {
      view.bits = base;
      view.pitch = pitch;
    }
    return true;
  }
};

// Tests bounds and clip pixel by pixel, so pen strokes may run off the view's edges.
void DrawPixel(const TPixelView& v, const TPixelFormat& f, int x, int y, uint32_t raw,
               const RECT* clip) {
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
  if (clip && !PtInRect(*clip, POINT{x, y})) return;
  f.Write(v, x, y, raw);
}

}  // namespace

namespace platform_internal {

// Calling Stock() first makes sure the stock objects are registered before any other object.
HGDIOBJ RegisterObject(HGDIOBJ object) {
  Stock();
  Objects().insert(object);
  return object;
}

bool IsLiveObject(HGDIOBJ object) {
  Stock();
  return object && Objects().count(object) != 0;
}

// Fills view according to the context's kind; false for a dead context or one whose view has no
// pixels. An 8-bit screen copy reads through the system colours.
bool ContextView(HDC dc, TPixelView& view) {
  if (!Live(dc)) return false;
  switch (dc->kind) {
    case HDC__::Window: return WindowView(dc->hwnd, view);
    case HDC__::Memory: view = dc->bitmap->view; return view.bits != nullptr;
    case HDC__::Pixels:
      view = dc->view;
      return view.bits != nullptr;
    case HDC__::Screen:
      view = dc->screen->View();
      if (view.bitCount == 8) {
        view.colors = SystemColors();
        view.colorCount = 256;
      }
      return true;
  }
  return false;
}

// nullptr means unclipped; dc must already be known to be live.
const RECT* ContextClip(HDC dc) { return dc->clipped ? &dc->clip : nullptr; }

// A top byte of 0x01 marks a palette index in the low 16 bits, looked up in the selected palette,
// and an index past its end gives black. Any other colour just loses its top byte: 0x01000005 is
// entry 5, and 0x02FF0000 reads as 0x00FF0000.
COLORREF ResolveColor(HDC dc, COLORREF color) {
  if ((color >> 24) == 0x01 && Live(dc)) {
    auto* pal = As<TPaletteObject>(dc->palette);
    const WORD index = static_cast<WORD>(color & 0xFFFF);
    if (pal && index < pal->entries.size()) {
      const PALETTEENTRY& e = pal->entries[index];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return 0;
  }
  return color & 0x00FFFFFF;
}

}  // namespace platform_internal

bool GetPixelView(HDC dc, TPixelView& view) { return ContextView(dc, view); }

// Rounds the 64-bit product half away from zero, and gives -1 for a zero denominator or a result
// outside 32 bits: 5 x 1 / 2 is 3, -5 x 1 / 2 is -3, and 7 x 1 / -2 is -4.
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
  // A null window gives a screen context over a private copy of the screen pixels; drawing goes
  // into that copy, and ReleaseDC writes it back.
  if (!hwnd) {
    HDC dc = NewContext(HDC__::Screen);
    const TPixelView format = ScreenPixelView();
    dc->screen = std::make_unique<TPixelBuffer>(GetScreenWidth(), GetScreenHeight(),
                                                format.bitCount, format.redMask,
                                                format.greenMask, format.blueMask);
    GetScreenPixels(RECT{0, 0, GetScreenWidth(), GetScreenHeight()}, dc->screen->View(), 0, 0);
    return dc;
  }
  // A window that is not live gets no context.
  if (!IsLiveWindow(hwnd)) return nullptr;
  HDC dc = NewContext(HDC__::Window);
  dc->hwnd = hwnd;
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  // Memory and pixel contexts are refused here and belong to DeleteDC; a window context reports
  // its whole client area painted before it is freed.
  if (!Live(dc) || dc->kind == HDC__::Memory || dc->kind == HDC__::Pixels) return 0;
  if (dc->kind == HDC__::Window) {
    RECT client;
    if (GetClientRect(dc->hwnd, client)) Painted(dc, client);
  } else if (dc->kind == HDC__::Screen) {
    const TPixelView& v = dc->screen->View();
    PutScreenPixels(v, ViewRect(v), ViewRect(v));
  }
  FreeContext(dc);
  return 1;
}

// dc is only checked for liveness; the new context draws into the stock 1 x 1 bitmap until a
// bitmap is selected.
HDC CreateCompatibleDC(HDC dc) {
  if (dc && !Live(dc)) return nullptr;
  return NewContext(HDC__::Memory);
}

// Wraps caller-owned pixels without copying them, and a negative pitch gives bottom-up rows. The
// size of pitch must cover a row: 10 pixels at 24 bits need 30 bytes.
HDC CreateDCOverPixels(void* bits, int width, int height, int pitch, int bitCount, DWORD redMask,
                       DWORD greenMask, DWORD blueMask) {
  if (!bits || width <= 0 || height <= 0) return nullptr;
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  if (std::abs(pitch) < width * (bitCount / 8)) return nullptr;
  HDC dc = NewContext(HDC__::Pixels);
  dc->colors.assign(256, RGBQUAD{});
  dc->view.bits = bits;
  dc->view.width = width;
  dc->view.height = height;
  dc->view.pitch = pitch;
  dc->view.bitCount = bitCount;
  dc->view.redMask = redMask;
  dc->view.greenMask = greenMask;
  dc->view.blueMask = blueMask;
  // An 8-bit context gets its own 256-entry table, all zero until SetDIBColorTable fills it.
  if (bitCount == 8) {
    dc->view.colors = dc->colors.data();
    dc->view.colorCount = 256;
  }
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!Live(dc)) return FALSE;
  // Window and screen contexts go through ReleaseDC, so a screen copy is written back.
  if (dc->kind == HDC__::Window || dc->kind == HDC__::Screen) return ReleaseDC(dc->hwnd, dc);
  FreeContext(dc);
  return TRUE;
}

// Moves the selection counts from the previous object to the new one and returns the previous
// object; palettes and dead handles give nullptr.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!Live(dc) || !IsLiveObject(object)) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (object->kind) {
    case OBJ_BRUSH: slot = &dc->brush; break;
    case OBJ_PEN: slot = &dc->pen; break;
    case OBJ_FONT: slot = &dc->font; break;
    case OBJ_BITMAP: {
      // Bitmaps go only into memory contexts; reselecting the current one returns it with the
      // counts unchanged.
      if (dc->kind != HDC__::Memory) return nullptr;
      auto* bm = static_cast<TBitmapObject*>(object);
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
  HGDIOBJ previous = *slot;
  --previous->selections;
  *slot = object;
  ++object->selections;
  return previous;
}

// Stock objects report success without being freed, and a selected object is refused, so no
// context is left pointing at freed memory.
BOOL DeleteObject(HGDIOBJ object) {
  if (!IsLiveObject(object)) return FALSE;
  if (object->stock) return TRUE;
  // Still selected into a context: deleting it would leave the context dangling.
  if (object->selections > 0) return FALSE;
  Objects().erase(object);
  delete object;
  return TRUE;
}

// The stock 1 x 1 bitmap has no index here, and unknown indices give nullptr.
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

// A null dc asks about the screen; a pixel context reports its own size and depth, and any other
// context reports the screen's. The palette answers follow an 8-bit depth.
int GetDeviceCaps(HDC dc, int index) {
  if (dc && !Live(dc)) return 0;
  const int screenBits = GetScreenFormat().bitCount;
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
    case NUMCOLORS: return bits == 8 ? 20 : -1;
    default: return 0;
  }
}

// With no buffer, returns the size the object needs. A DIB section fills a DIBSECTION when the
// buffer can hold one and otherwise a BITMAP, and bmBits is set only for DIB sections. A palette
// gives its entry count as one WORD, and a buffer that is too small gives 0.
int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  if (!IsLiveObject(object)) return 0;
  if (auto* bm = As<TBitmapObject>(object)) {
    BITMAP b;
    b.bmWidth = bm->view.width;
    b.bmHeight = bm->view.height;
    b.bmWidthBytes = std::abs(bm->view.pitch);
    b.bmBitsPixel = static_cast<WORD>(bm->view.bitCount);
    b.bmBits = bm->dib ? bm->memory.data() : nullptr;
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
  if (auto* pal = As<TPaletteObject>(object)) {
    if (!buffer) return sizeof(WORD);
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    const WORD count = static_cast<WORD>(pal->entries.size());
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

// Returns the previous mode, or 0 for a dead context or a mode outside BLACKONWHITE to HALFTONE.
int SetStretchBltMode(HDC dc, int mode) {
  if (!Live(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int previous = dc->stretchMode;
  dc->stretchMode = mode;
  return previous;
}

int GetStretchBltMode(HDC dc) { return Live(dc) ? dc->stretchMode : 0; }

// Every drawing call here writes its pixels at once, so there is nothing to flush.
BOOL GdiFlush() { return TRUE; }

// The new rectangle is intersected with any current clip and becomes the single clip, and an empty
// result is stored as all zeros. With a clip of 0,0,100,100, a call with 50,50,200,200 leaves
// 50,50,100,100.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!Live(dc)) return ERROR_REGION;
  RECT r{left, top, right, bottom};
  if (dc->clipped) IntersectRect(r, r, dc->clip);
  if (IsRectEmpty(r)) r = RECT{};
  dc->clip = r;
  dc->clipped = true;
  return IsRectEmpty(r) ? NULLREGION : SIMPLEREGION;
}

// Only a null region is accepted, and it removes the clip; any region gives ERROR_REGION.
int SelectClipRgn(HDC dc, HRGN region) {
  if (!Live(dc) || region) return ERROR_REGION;
  dc->clipped = false;
  return SIMPLEREGION;
}

// Gives the view's full rectangle, cut down by the clip when there is one.
int GetClipBox(HDC dc, RECT& rect) {
  TPixelView v;
  if (!ContextView(dc, v)) return ERROR_REGION;
  rect = ViewRect(v);
  if (dc->clipped) IntersectRect(rect, rect, dc->clip);
  return IsRectEmpty(rect) ? NULLREGION : SIMPLEREGION;
}

// ---- bitmaps ----

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  // Only one plane is accepted; the screen's masks are used only when the depth matches the
  // screen's and is at least 16 bits, and the rows are top-down.
  if (planes != 1) return nullptr;
  const TScreenFormat screen = GetScreenFormat();
  DWORD r = 0, g = 0, b = 0;
  if (static_cast<int>(bitCount) == screen.bitCount && bitCount >= 16) {
    r = screen.redMask;
    g = screen.greenMask;
    b = screen.blueMask;
  }
  TBitmapObject* bm = NewBitmap(width, height, static_cast<int>(bitCount), r, g, b, true);
  if (!bm) return nullptr;
  // 1-bit bitmaps get index 1 white, and other palettised depths copy the system colours.
  if (bitCount == 1) {
    bm->colors[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bitCount <= 8) {
    std::copy(SystemColors(), SystemColors() + 256, bm->colors.begin());
  }
  if (bits) {
    // Device-dependent rows are aligned to two bytes.
    const int rowBytes = ((width * static_cast<int>(bitCount) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      std::memcpy(bm->memory.data() + static_cast<size_t>(y) * bm->view.pitch,
                  static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * rowBytes,
                  std::min(rowBytes, bm->view.pitch));
  }
  return bm;
}

// Takes its format from the screen, from a memory context's own non-stock bitmap, or from a pixel
// context, and copies up to 256 table colours for depths of 8 bits or less.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (dc && !Live(dc)) return nullptr;
  TPixelView format = ScreenPixelView();
  if (dc && dc->kind == HDC__::Memory && !dc->bitmap->stock) format = dc->bitmap->view;
  if (dc && dc->kind == HDC__::Pixels) format = dc->view;
  TBitmapObject* bm = NewBitmap(width, height, format.bitCount, format.redMask, format.greenMask,
                                format.blueMask, true);
  if (bm && format.bitCount <= 8 && format.colors)
    std::copy(format.colors, format.colors + std::min(format.colorCount, 256), bm->colors.begin());
  return bm;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD) {
  // bits is cleared first, so every failure leaves it null.
  if (bits) *bits = nullptr;
  // A non-null section or a run-length header gives nullptr.
  if (!info || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (!ValidHeader(h) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
    return nullptr;
  DWORD masks[3];
  if (!ReadMasks(info, masks)) return nullptr;
  TBitmapObject* bm = NewBitmap(h.biWidth, std::abs(h.biHeight), h.biBitCount, masks[0],
                                masks[1], masks[2], h.biHeight < 0);
  if (!bm) return nullptr;
  bm->dib = true;
  bm->header = h;
  // The stored header is normalised to 40 bytes with the real image size, the form GetObjectA
  // hands out.
  bm->header.biSize = 40;
  bm->header.biSizeImage = static_cast<DWORD>(bm->memory.size());
  std::copy(masks, masks + 3, bm->masks);
  if (h.biBitCount <= 8) {
    const std::vector<RGBQUAD> table = ReadColorTable(info, usage, dc);
    std::copy(table.begin(), table.end(), bm->colors.begin());  // the view points at colors
  }
  // The pointer handed back is the bitmap's own memory, usable while the bitmap lives.
  if (bits) *bits = bm->memory.data();
  return bm;
}

namespace {
// The colour table a context draws with (a palettised section, or 8-bit foreign
// pixels) and how many entries it has; nullptr when it has none.
std::vector<RGBQUAD>* ColorTableOf(HDC dc, UINT& size) {
  // Only a palettised DIB section in a memory context, or an 8-bit pixel context, has a table;
  // size becomes its entry count.
  if (dc->kind == HDC__::Memory && dc->bitmap->dib && dc->bitmap->view.bitCount <= 8) {
    size = 1u << dc->bitmap->view.bitCount;
    return &dc->bitmap->colors;
  }
  if (dc->kind == HDC__::Pixels && dc->view.bitCount == 8) {
    size = 256;
    return &dc->colors;
  }
  return nullptr;
}
}  // namespace

// count is clipped to the table's end: with 16 entries, start 10 and count 20 copy 6. A start past
// the end, a context without a table or null colours gives 0.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  if (!Live(dc) || !colors) return 0;
  UINT size = 0;
  std::vector<RGBQUAD>* table = ColorTableOf(dc, size);
  if (!table || start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(colors, colors + count, table->begin() + start);
  return count;
}

// Same clipping as SetDIBColorTable, copying the other way.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  if (!Live(dc) || !colors) return 0;
  UINT size = 0;
  const std::vector<RGBQUAD>* table = ColorTableOf(dc, size);
  if (!table || start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(table->begin() + start, table->begin() + start + count, colors);
  return count;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  TPixelView dest;
  TDibSource source;
  // The source view reads the caller's bits in place, or a decoded copy for run-length data.
  if (!ContextView(dc, dest) || !source.Open(bits, info, usage, dc)) return 0;
  // Bottom-up sources count ySrc from the bottom row.
  const int top = source.bottomUp ? source.view.height - ySrc - srcHeight : ySrc;
  CopyPixels(dest, RECT{xDest, yDest, xDest + destWidth, yDest + destHeight}, source.view,
             RECT{xSrc, top, xSrc + srcWidth, top + srcHeight}, rop, ContextClip(dc));
  // The painted area is normalised, so negative widths or heights still report a proper rectangle.
  Painted(dc, RECT{std::min(xDest, xDest + destWidth), std::min(yDest, yDest + destHeight),
                   std::max(xDest, xDest + destWidth), std::max(yDest, yDest + destHeight)});
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  TPixelView dest;
  TDibSource source;
  // Bottom-up bits hold only scanLines rows, so the source is opened with that many rows.
  if (!info || scanLines == 0) return 0;
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  if (!ContextView(dc, dest) ||
      !source.Open(bits, info, usage, dc, bottomUp ? static_cast<int>(scanLines) : 0))
    return 0;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The bits hold scan lines startScan .. startScan + scanLines - 1, counted from the
  // bottom; the band's top row is the highest of them.
  const int top = bottomUp ? static_cast<int>(startScan + scanLines) - 1 - (ySrc + h - 1) : ySrc;
  CopyPixels(dest, RECT{xDest, yDest, xDest + w, yDest + h}, source.view,
             RECT{xSrc, top, xSrc + w, top + h}, SRCCOPY, ContextClip(dc));
  Painted(dc, RECT{xDest, yDest, xDest + w, yDest + h});
  return static_cast<int>(scanLines);
}

// A zero biBitCount asks only for a description of the bitmap (size, depth, masks for 16 bits and
// image size) and returns its height.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  auto* bm = As<TBitmapObject>(bitmap);
  if (!Live(dc) || !bm || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const TPixelView& src = bm->view;
  if (h.biBitCount == 0) {
    // Describe the bitmap.
    h.biWidth = src.width;
    h.biHeight = src.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(src.bitCount);
    h.biCompression = BI_RGB;
    const TPixelView m = WithDefaultMasks(src);
    // A 16-bit layout whose green mask is not 0x03E0 is reported as BI_BITFIELDS, with the three
    // masks written where the colour table goes.
    if (src.bitCount == 16 && m.greenMask != 0x03E0) {
      h.biCompression = BI_BITFIELDS;
      DWORD masks[3] = {m.redMask, m.greenMask, m.blueMask};
      std::memcpy(info->bmiColors, masks, sizeof(masks));
    }
    h.biSizeImage = static_cast<DWORD>(TPixelBuffer::Pitch(src.width, src.bitCount) * src.height);
    return src.height;
  }
  // For a copy the caller's header needs at least 40 bytes, a positive width and a nonzero height.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0) return 0;
  if (h.biBitCount <= 8) {
    // The destination's colour table: the bitmap's own for its depth, else a colour cube.
    const int size = 1 << h.biBitCount;
    // The same depth copies the bitmap's own table.
    if (src.bitCount == h.biBitCount) {
      std::copy(bm->colors.begin(), bm->colors.begin() + size, info->bmiColors);
    } else {
      for (int i = 0; i < size; ++i) {
        RGBQUAD q{};
        // In 256 entries, 0 to 215 form a six-level cube in steps of 51 (i = 43 gives blue 51,
        // green 51, red 51), and 216 to 255 a grey ramp ending at 255. A 2-entry table is black
        // and white, and a 16-entry one takes static colours 0 to 7 and 12 to 19.
        if (size == 256 && i < 216) {
          q = RGBQUAD{static_cast<BYTE>((i % 6) * 51), static_cast<BYTE>((i / 6 % 6) * 51),
                      static_cast<BYTE>((i / 36) * 51), 0};
        } else if (size == 2) {
          q = i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{};
        } else if (size == 16 && i < 16) {
          const PALETTEENTRY& e = kStaticColors[i < 8 ? i : i + 4];
          q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        } else {
          const BYTE grey = static_cast<BYTE>((i - 216) * 255 / 39);
          q = RGBQUAD{grey, grey, grey, 0};
        }
        info->bmiColors[i] = q;
      }
    }
    h.biClrUsed = 0;
  }
  (void)usage;
  h.biSizeImage = static_cast<DWORD>(TPixelBuffer::Pitch(h.biWidth, h.biBitCount) * std::abs(h.biHeight));
  // With no bits, the header and table are filled in and the bitmap's height returned, with
  // nothing copied.
  if (!bits) return src.height;
  if (start >= static_cast<UINT>(src.height)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(src.height) - start);
  TDibSource dest;
  // The caller's buffer is opened as a writable view with the header and table just filled in.
  if (!dest.Open(bits, info, DIB_RGB_COLORS, dc)) return 0;
  // Scan line n is row height - 1 - n of the bitmap (scan lines count from the bottom).
  const int destHeight = dest.view.height;
  for (UINT n = start; n < start + lines; ++n) {
    const int srcRow = src.height - 1 - static_cast<int>(n);
    const int destRow = dest.bottomUp ? destHeight - 1 - static_cast<int>(n - start)
                                      : static_cast<int>(n - start);
    if (destRow < 0 || destRow >= destHeight) continue;
    CopyPixels(dest.view, RECT{0, destRow, dest.view.width, destRow + 1}, src,
               RECT{0, srcRow, src.width, srcRow + 1});
  }
  return static_cast<int>(lines);
}

// ---- copies ----

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  // A StretchBlt with source and destination of the same size.
  return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
  // These operations use no source, so src is never looked at.
  if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT ||
      rop == PATINVERT)
    return PatBlt(dest, x, y, width, height, rop);
  TPixelView d, s;
  if (!ContextView(dest, d) || !ContextView(src, s)) return FALSE;
  CopyPixels(d, RECT{x, y, x + width, y + height}, s,
             RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight}, rop, ContextClip(dest));
  Painted(dest, RECT{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                     std::max(y, y + height)});
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  TPixelView v;
  if (!ContextView(dc, v)) return FALSE;
  // Normalised first, so negative sizes fill leftward or upward.
  RECT r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
         std::max(y, y + height)};
  auto* brush = As<TBrushObject>(dc->brush);
  const bool nullBrush = !brush || brush->brush.lbStyle == BS_NULL;
  const COLORREF brushColor = nullBrush ? 0 : ResolveColor(dc, brush->brush.lbColor);
  switch (rop) {
    case BLACKNESS: FillPixels(v, r, 0, ContextClip(dc)); break;
    case WHITENESS: FillPixels(v, r, RGB(255, 255, 255), ContextClip(dc)); break;
    case PATCOPY:
      // A null brush makes PATCOPY draw nothing, yet the call still succeeds.
      if (!nullBrush) FillPixels(v, r, brushColor, ContextClip(dc));
      break;
    case DSTINVERT:
    case PATINVERT: {
      if (rop == PATINVERT && nullBrush) break;
      const TPixelFormat f(v);
      RECT area = r;
      // Limited to the view and the clip; an empty overlap skips the loop.
      if (!IntersectRect(area, area, ViewRect(v))) break;
      if (dc->clipped && !IntersectRect(area, area, dc->clip)) break;
      // Each pixel is decoded, XORed with white or the brush colour and re-encoded: 0xFF8000 XOR
      // 0xFFFFFF is 0x007FFF.
      const COLORREF mask = rop == DSTINVERT ? 0xFFFFFF : brushColor;
      for (LONG py = area.top; py < area.bottom; ++py)
        for (LONG px = area.left; px < area.right; ++px)
          f.Write(v, px, py, f.Encode((f.Decode(f.Read(v, px, py)) ^ mask) & 0xFFFFFF));
      break;
    }
    // Any other operation fails without drawing.
    default: return FALSE;
  }
  Painted(dc, r);
  return TRUE;
}

// A point outside the view or the clip gives CLR_INVALID; the result is the stored pixel decoded,
// so a low depth returns the colour it actually holds.
COLORREF GetPixel(HDC dc, int x, int y) {
  TPixelView v;
  if (!ContextView(dc, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return CLR_INVALID;
  if (dc->clipped && !PtInRect(dc->clip, POINT{x, y})) return CLR_INVALID;
  const TPixelFormat f(v);
  return f.Decode(f.Read(v, x, y));
}

// Returns the colour as stored after encoding, which on low depths can differ from the one asked
// for.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  TPixelView v;
  if (!ContextView(dc, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return CLR_INVALID;
  if (dc->clipped && !PtInRect(dc->clip, POINT{x, y})) return CLR_INVALID;
  const TPixelFormat f(v);
  const uint32_t raw = f.Encode(ResolveColor(dc, color));
  f.Write(v, x, y, raw);
  Painted(dc, RECT{x, y, x + 1, y + 1});
  return f.Decode(raw);
}

// ---- brushes, pens, shapes ----

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb;
  lb.lbColor = color;
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  // Only solid and null styles are made; any other gives nullptr.
  if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
  auto* b = new TBrushObject;
  b->brush = *brush;
  return Register(b);
}

// Fills with the brush passed in, not the selected one; a null-style brush succeeds without
// drawing, and a handle that is neither a system-colour value nor a live brush gives 0.
int FillRect(HDC dc, const RECT& rect, HBRUSH brush) {
  TPixelView v;
  if (!ContextView(dc, v)) return 0;
  COLORREF color;
  const auto value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= 31) {
    color = GetSysColor(static_cast<int>(value) - 1);  // COLOR_x + 1 names a system colour
  } else {
    auto* b = As<TBrushObject>(brush);
    if (!b) return 0;
    if (b->brush.lbStyle == BS_NULL) return 1;
    color = ResolveColor(dc, b->brush.lbColor);
  }
  FillPixels(v, rect, color, ContextClip(dc));
  Painted(dc, rect);
  return 1;
}

// A width below 1 becomes 1.
HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_NULL) style = PS_SOLID;  // dashes draw solid
  auto* p = new TPenObject;
  p->pen.lopnStyle = static_cast<UINT>(style);
  p->pen.lopnWidth.x = std::max(width, 1);
  p->pen.lopnColor = color;
  return Register(p);
}

// Only moves the position LineTo starts from; previous receives the old one.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (!Live(dc)) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  TPixelView v;
  if (!ContextView(dc, v)) return FALSE;
  const POINT from = dc->position;
  // The position moves even when the pen draws nothing, so the next LineTo starts here.
  dc->position = POINT{x, y};
  auto* pen = As<TPenObject>(dc->pen);
  if (!pen || pen->pen.lopnStyle == PS_NULL) return TRUE;
  const TPixelFormat f(v);
  const uint32_t raw = f.Encode(ResolveColor(dc, pen->pen.lopnColor));
  const int width = std::max<int>(pen->pen.lopnWidth.x, 1);
  // Each step paints a width x width square around the point: width 3 gives half 1 and covers -1
  // to +1, and width 4 also starts at -1 but reaches +2.
  const int half = (width - 1) / 2;
  // Bresenham; the last point is not drawn.
  int x0 = from.x, y0 = from.y;
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  // A line from a point to itself draws nothing.
  while (!(x0 == x && y0 == y)) {
    for (int oy = 0; oy < width; ++oy)
      for (int ox = 0; ox < width; ++ox) DrawPixel(v, f, x0 - half + ox, y0 - half + oy, raw, ContextClip(dc));
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  // A rectangle around the whole line, grown by the pen square; it can be larger than the pixels
  // touched.
  Painted(dc, RECT{std::min<LONG>(from.x, x) - half, std::min<LONG>(from.y, y) - half,
                   std::max<LONG>(from.x, x) + width, std::max<LONG>(from.y, y) + width});
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  TPixelView v;
  if (!ContextView(dc, v)) return FALSE;
  auto* brush = As<TBrushObject>(dc->brush);
  auto* pen = As<TPenObject>(dc->pen);
  const bool outline = pen && pen->pen.lopnStyle != PS_NULL;
  if (brush && brush->brush.lbStyle != BS_NULL) {
    // With an outline the fill stops one pixel inside, so the outline covers the edge; right and
    // bottom are exclusive.
    RECT inner = outline ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right, bottom};
    FillPixels(v, inner, ResolveColor(dc, brush->brush.lbColor), ContextClip(dc));
  }
  // The outline is one pixel wide whatever the pen width.
  if (outline) {
    const TPixelFormat f(v);
    const uint32_t raw = f.Encode(ResolveColor(dc, pen->pen.lopnColor));
    const RECT* clip = ContextClip(dc);
    for (int x = left; x < right; ++x) {
      DrawPixel(v, f, x, top, raw, clip);
      DrawPixel(v, f, x, bottom - 1, raw, clip);
    }
    for (int y = top; y < bottom; ++y) {
      DrawPixel(v, f, left, y, raw, clip);
      DrawPixel(v, f, right - 1, y, raw, clip);
    }
  }
  Painted(dc, RECT{left, top, right, bottom});
  return TRUE;
}

// ---- palettes ----

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  // Accepts 1 to 256 entries and copies them in.
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
  auto* p = new TPaletteObject;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return Register(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto* p = As<TPaletteObject>(palette);
  if (!p) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  // A null entries pointer asks for the palette's size.
  if (!entries) return size;
  if (start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + count, entries);
  return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto* p = As<TPaletteObject>(palette);
  // The stock palette cannot be changed.
  if (!p || p->stock || !entries) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(entries, entries + count, p->entries.begin() + start);
  return count;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  // The third argument is ignored; the counts move as in SelectObject.
  if (!Live(dc) || !As<TPaletteObject>(palette)) return nullptr;
  HGDIOBJ previous = dc->palette;
  --previous->selections;
  dc->palette = palette;
  ++palette->selections;
  return previous;
}

// On an 8-bit screen, a non-stock palette in a window or screen context is copied, skipping
// PC_EXPLICIT entries and clearing flags, into system entries 10 to 245 (at most 236), and the
// number placed is returned. Otherwise nothing changes and the palette's size is returned.
UINT RealizePalette(HDC dc) {
  if (!Live(dc)) return GDI_ERROR;
  auto* p = As<TPaletteObject>(dc->palette);
  if (!p) return GDI_ERROR;
  // On a palette screen a window's foreground palette takes the free system entries.
  if ((dc->kind == HDC__::Window || dc->kind == HDC__::Screen) && GetScreenFormat().bitCount == 8 &&
      !p->stock) {
    PALETTEENTRY system[256];
    GetScreenPalette(0, 256, system);
    UINT mapped = 0;
    for (size_t i = 0; i < p->entries.size() && 10 + mapped < 246; ++i) {
      if (p->entries[i].peFlags & PC_EXPLICIT) continue;
      system[10 + mapped] = p->entries[i];
      system[10 + mapped].peFlags = 0;
      ++mapped;
    }
    SetScreenPalette(10, 236, system + 10, dc->hwnd);
    return mapped;
  }
  return static_cast<UINT>(p->entries.size());
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (dc && !Live(dc)) return 0;
  // On a deeper screen, count entries are zeroed and 0 returned; on a palette screen, null entries
  // asks for the size of 256.
  if (GetScreenFormat().bitCount != 8) {
    // A true-colour desktop has no system palette.
    if (entries)
      for (UINT i = 0; i < count; ++i) entries[i] = PALETTEENTRY{};
    return 0;
  }
  if (!entries) return 256;
  if (start >= 256) return 0;
  count = std::min<UINT>(count, 256 - start);
  GetScreenPalette(start, count, entries);
  return count;
}

// Uses squared RGB distance, and the first entry with the smallest distance wins; a dead palette
// gives CLR_INVALID.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto* p = As<TPaletteObject>(palette);
  if (!p) return CLR_INVALID;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    const int d = (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) +
                  (e.peBlue - b) * (e.peBlue - b);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

// ---- context colours ----

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // Returns the previous colour; a dead context gives CLR_INVALID and changes nothing.
  if (!Live(dc)) return CLR_INVALID;
  const COLORREF previous = dc->textColor;
  dc->textColor = color;
  return previous;
}

COLORREF GetTextColor(HDC dc) { return Live(dc) ? dc->textColor : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!Live(dc)) return CLR_INVALID;
  const COLORREF previous = dc->bkColor;
  dc->bkColor = color;
  return previous;
}

COLORREF GetBkColor(HDC dc) { return Live(dc) ? dc->bkColor : CLR_INVALID; }

// Only TRANSPARENT and OPAQUE are accepted; anything else, or a dead context, returns 0 and
// changes nothing.
int SetBkMode(HDC dc, int mode) {
  if (!Live(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

int GetBkMode(HDC dc) { return Live(dc) ? dc->bkMode : 0; }
