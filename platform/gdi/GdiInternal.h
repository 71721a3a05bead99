#pragma once
// What the GDI sources share: the registry of live objects and contexts, the stock
// objects, new contexts and bitmaps, and views over device-independent pixels.
#include <unordered_set>
#include <vector>

#include <vantir/platform/gdi/GdiObjects.h>

namespace gdi_internal {


std::unordered_set<HGDIOBJ>& Objects();
std::unordered_set<HDC>& Contexts();

template <typename T>
T* Register(T* object) {
  Objects().insert(object);
  return object;
}

template <typename T>
T* As(HGDIOBJ object) {
  if (!platform_internal::IsLiveObject(object)) return nullptr;
  return dynamic_cast<T*>(object);
}

inline bool Live(HDC dc) { return dc && Contexts().count(dc) != 0; }

// The 20 static colours of a palette display.
extern const PALETTEENTRY kStaticColors[20];

struct TStock {
  platform_internal::TBrushObject white, black, null;
  platform_internal::TPenObject blackPen, whitePen, nullPen;
  platform_internal::TGdiPalette palette;
  platform_internal::TFontObject systemFont, guiFont, fixedFont;
  platform_internal::TBitmapObject bitmap;
  TStock();
};

TStock& Stock();
HDC NewContext(HDC__::Kind kind);
void FreeContext(HDC dc);
void Painted(HDC dc, const RECT& area);
inline RECT ViewRect(const TPixelView& v) { return RECT{0, 0, v.width, v.height}; }

// Bitmaps of a given format, rows aligned to 4 bytes.
platform_internal::TBitmapObject* NewBitmap(int width, int height, const TPixelLayout& layout,
                                            bool topDown);

// Writes one raw pixel when it lies inside the view and the clip.
void DrawPixel(const TPixelView& v, const TPixelCodec& f, int x, int y, uint32_t raw,
               const RECT* clip);

// The colour table a DIB header carries (entries looked up in the context's palette
// for DIB_PAL_COLORS), and its masks (all zero unless BI_BITFIELDS).
bool ReadMasks(const BITMAPINFO* info, DWORD masks[3]);
std::vector<RGBQUAD> ReadColorTable(const BITMAPINFO* info, UINT usage, HDC dc);
bool ValidHeader(const BITMAPINFOHEADER& h);

// A view over device-independent pixels given by a header. Holds what it decoded.
struct TDibSource {
  TPixelView view;
  std::vector<RGBQUAD> colors;
  TPixelBuffer decoded;  // rows of a run-length encoded source, bottom row first
  bool bottomUp = true;

  // False when the header is not one this platform reads.
  bool Open(const void* bits, const BITMAPINFO* info, UINT usage, HDC dc, int rows = 0);
};

}  // namespace gdi_internal
