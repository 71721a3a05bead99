#pragma once
// Inside the platform only: the objects behind HDC and HGDIOBJ, shared by GDI and the
// software DirectDraw's surface contexts.
#include <functional>
#include <memory>
#include <vector>

#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/pixels/Palette.h>
#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/windows/WindowInternal.h>

// GDI objects.
struct HGDIOBJ__ {
  explicit HGDIOBJ__(UINT k) : kind(k) {}
  virtual ~HGDIOBJ__() = default;
  UINT kind;
  bool stock = false;
  int selections = 0;  // contexts holding it
};

namespace platform_internal {

struct TBitmapObject : HGDIOBJ__ {
  TBitmapObject() : HGDIOBJ__(OBJ_BITMAP) {}
  // Rows aligned to 4 bytes; a bottom-up section's view has a negative pitch.
  TPixelBuffer pixels;
  const TPixelView& View() const { return pixels.View(); }
  bool dib = false;
  BITMAPINFOHEADER header;
  DWORD masks[3] = {};
};

struct TBrushObject : HGDIOBJ__ {
  TBrushObject() : HGDIOBJ__(OBJ_BRUSH) {}
  LOGBRUSH brush;
};

struct TPenObject : HGDIOBJ__ {
  TPenObject() : HGDIOBJ__(OBJ_PEN) {}
  LOGPEN pen;
};

struct TFontObject : HGDIOBJ__ {
  TFontObject() : HGDIOBJ__(OBJ_FONT) {}
  LOGFONTA font;
};

struct TGdiPalette : HGDIOBJ__ {
  TGdiPalette() : HGDIOBJ__(OBJ_PAL) {}
  TPalette entries;
};

}  // namespace platform_internal

struct HDC__ {
  enum Kind { Window, Memory, Pixels, Screen } kind = Memory;
  HWND hwnd = nullptr;
  platform_internal::TBitmapObject* bitmap = nullptr;  // memory contexts
  TPixelView view;                                     // contexts over pixels
  std::vector<RGBQUAD> colors;                         // their colour table
  std::unique_ptr<TPixelBuffer> screen;                // the screen's context
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  POINT position;
  bool clipped = false;
  RECT clip;
  // Told the area of each drawing on the context (SetPaintedListener).
  std::function<void(const RECT&)> painted;
};

namespace platform_internal {
// The pixels a context draws on now (false: nothing to draw on).
bool ContextView(HDC dc, TPixelView& view);
const RECT* ContextClip(HDC dc);
// A colour reference resolved against the context's palette.
COLORREF ResolveColor(HDC dc, COLORREF color);
bool IsLiveObject(HGDIOBJ object);
HGDIOBJ RegisterObject(HGDIOBJ object);
}  // namespace platform_internal
