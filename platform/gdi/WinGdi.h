#pragma once
// GDI over pixel buffers of 8, 16, 24 and 32 bits: device contexts, bitmaps and
// device-independent sections, palettes, brushes, fonts and text (FreeType glyphs of
// fonts found through fontconfig), fills and copies between contexts.
#include <cstdint>
#include <functional>
#include <string>

#include <vantir/platform/base/Colors.h>
#include <vantir/platform/base/WinTypes.h>
#include <vantir/platform/pixels/PixelView.h>
#include <vantir/platform/windows/WinUser.h>

using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HPEN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HRGN = HGDIOBJ;

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  WORD bfType = 0;  // "BM"
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPCOREHEADER {
  DWORD bcSize = 12;
  WORD bcWidth = 0;
  WORD bcHeight = 0;
  WORD bcPlanes = 1;
  WORD bcBitCount = 0;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: rows stored top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;


// A header followed by up to 256 colour entries (or three BI_BITFIELDS masks).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[256];
};

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3] = {};
};

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;


// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMCOLORS = 24;
constexpr int RC_PALETTE = 0x0100;

// GetStockObject.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int WHITE_PEN = 6;
constexpr int ANSI_FIXED_FONT = 11;

// Font weights, charsets, pitch.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;

// lfHeight < 0: character height in pixels; > 0: cell height.
struct LOGFONTA {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = DEFAULT_PITCH;
  std::string lfFaceName;  // UTF-8 ("ＭＳ Ｐゴシック" maps to an installed equivalent)
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

struct TEXTMETRICA {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
};

// number * numerator / denominator rounded to nearest (-1 when denominator is 0); turns
// points into pixels: lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72).
int MulDiv(int number, int numerator, int denominator);

// Device contexts. A window's context draws into its client pixels, shown when the
// context is released; the screen's (nullptr) holds what the windows show and writes
// it back on release (platform/windows/Screen.h).
HDC GetDC(HWND hwnd);  // nullptr: the screen
int ReleaseDC(HWND hwnd, HDC dc);
// A memory context; select a bitmap into it to draw (it starts with a 1 x 1 monochrome
// bitmap, as on the desktop).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the previous object of that kind
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetDeviceCaps(HDC dc, int index);
int GetObjectA(HGDIOBJ object, int size, void* buffer);  // BITMAP, DIBSECTION, LOGFONTA...
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_DC = 3;
constexpr UINT OBJ_MEMDC = 10;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_PAL = 5;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// A device context over pixels someone else owns (the surfaces of the software
// DirectDraw): width x height, pitch in bytes, bitCount 8/16/24/32; masks for 16 and
// 32 bits (0: 5-5-5 or 8-8-8); palette entries for 8 bits may be given later with
// SetDIBColorTable.
HDC CreateDCOverPixels(void* bits, int width, int height, int pitch, int bitCount,
                       DWORD redMask, DWORD greenMask, DWORD blueMask);
// Each drawing on the context then tells the listener the area it may have changed (at
// least every pixel it changed; parts of it may lie off the pixels): the owner of the
// pixels learns what changed without comparing them.
void SetPaintedListener(HDC dc, std::function<void(const RECT&)> listener);

// Bitmaps. A compatible bitmap has the format of the context's current bitmap or
// pixels; for a memory context still holding its 1 x 1 monochrome bitmap, and for
// window and screen contexts, the screen's format.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A device-independent section of 1, 4, 8, 16, 24 or 32 bits (BI_RGB, or BI_BITFIELDS
// with three DWORD masks in bmiColors for 16 and 32 bits): bits receives its pixel
// memory (bottom-up unless biHeight < 0; rows aligned to 4 bytes); nullptr on failure.
// DIB_PAL_COLORS takes the colour table as indices into the context's palette. The
// memory is the platform's own: section and offset are not supported (nullptr then).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
// Copies device-independent pixels (also BI_RLE8 / BI_RLE4 for StretchDIBits) onto a
// context, stretching (StretchDIBits) or not. ySrc counts from the bottom row for
// bottom-up pixels, as on the desktop. Return the number of scan lines copied, 0 on
// failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                      int ySrc, UINT startScan, UINT scanLines, const void* bits,
                      const BITMAPINFO* info, UINT usage);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);

// Clipping: drawing on the context stays inside the rectangle (intersected with any
// earlier one); SelectClipRgn(dc, nullptr) lifts it.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT& rect);
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int ERROR_REGION = 0;

// Colour references that name palette entries.
constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Copies.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Brushes and fills.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;
};
struct LOGPEN {
  UINT lopnStyle = 0;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
int FillRect(HDC dc, const RECT& rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
HPEN CreatePen(int style, int width, COLORREF color);
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);

// Palettes.
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
// Zero-filled where the desktop has no palette.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// Text.
HFONT CreateFontIndirectA(const LOGFONTA* font);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// text is UTF-8.
BOOL TextOutA(HDC dc, int x, int y, const std::string& text);
BOOL GetTextExtentPoint32A(HDC dc, const std::string& text, SIZE& size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA& metrics);
// Text inside a rectangle: lines break at "\n" ("\r\n"), and with DT_WORDBREAK also
// where a line would pass the right edge (at spaces, or between any two characters of
// Japanese text). "&x" underlines nothing and shows "x" ("&&" shows "&") unless
// DT_NOPREFIX. DT_CALCRECT only measures: rect's right and bottom are set. Returns the
// height of the text.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
int DrawTextA(HDC dc, const std::string& text, RECT& rect, UINT format);

bool GetPixelView(HDC dc, TPixelView& view);

// Stretch modes. Copies always take the nearest source pixel.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
// Drawing is immediate; kept for callers that flush before touching section bits.
BOOL GdiFlush();
