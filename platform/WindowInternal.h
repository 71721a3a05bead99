#pragma once
// Inside the platform only: the objects behind HWND, HMENU, HDC and HGDIOBJ, shared
// by the window system, GDI and the screen.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Pixels.h"
#include "platform/WinGdi.h"
#include "platform/WinUser.h"

struct HWND__ {
  std::string className;
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG id = 0;
  HWND parent = nullptr;       // parent of a child, owner of a top-level window
  std::vector<HWND> children;  // bottom to top
  RECT rect;                   // child: in the parent's client; top-level: on the screen
  std::shared_ptr<TWndProc> proc;
  HMENU menu = nullptr;
  bool iconic = false;
  bool destroying = false;
  bool standard = false;       // EDIT, BUTTON, STATIC
  RECT invalid;                // bounding box of the area to repaint
  bool erase = false;
  std::unique_ptr<TPixelBuffer> pixels;
  HGDIOBJ font = nullptr;
  int textLimit = 0;
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  // Covering the screen (SetWindowFullScreen), with what it had before.
  bool fullScreen = false;
  DWORD normalStyle = 0;
  DWORD normalExStyle = 0;
  RECT normalRect;
};

struct HMENU__ {
  struct Item {
    UINT flags = 0;
    UINT id = 0;
    HMENU submenu = nullptr;
    std::string text;
  };
  bool popup = false;
  std::vector<Item> items;
};

namespace platform_internal {

bool IsLiveWindow(HWND hwnd);
// Client rectangle of the window on the screen.
RECT ScreenClientRect(HWND hwnd);
// The window's buffer view (colour table of 8-bit screens included).
bool WindowView(HWND hwnd, TPixelView& view);
// The pixels of the window changed in rect (client coordinates).
void WindowPainted(HWND hwnd, const RECT& rect);
// The screen's system palette as RGBQUAD, for 8-bit views.
const RGBQUAD* SystemColors();
// Window buffers follow a new screen format / palette.
void ScreenChanged();
// Told when the program gains (true) or loses (false) the foreground, once every
// window has heard WM_ACTIVATEAPP (what exclusive full-screen mode answers to).
void SetForegroundListener(std::function<void(bool)> listener);

}  // namespace platform_internal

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
  std::vector<uint8_t> memory;
  std::vector<RGBQUAD> colors = std::vector<RGBQUAD>(256);
  TPixelView view;  // top row first (negative pitch for bottom-up sections)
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

struct TPaletteObject : HGDIOBJ__ {
  TPaletteObject() : HGDIOBJ__(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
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
