// The window system's calls that draw through GDI: painting a window, and the colours
// a standard control asks its parent for. They sit with GDI so that the window system
// below it needs none of its contexts.
#include <strings.h>

#include <vantir/platform/gdi/GdiObjects.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowSystem.h>

using platform_internal::IsLiveWindow;
using window_system::IsChild;

HDC BeginPaint(HWND w, PAINTSTRUCT& paint) {
  paint = PAINTSTRUCT{};
  if (!IsLiveWindow(w)) return nullptr;
  const RECT area = w->invalid;
  const bool erase = w->erase;
  w->invalid = RECT{};
  w->erase = false;
  paint.hdc = GetDC(w);
  paint.rcPaint = area;
  // Drawing is limited to the area to repaint.
  if (paint.hdc) IntersectClipRect(paint.hdc, area.left, area.top, area.right, area.bottom);
  paint.fErase = erase ? TRUE : FALSE;
  if (erase && paint.hdc)
    paint.fErase = SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint.hdc), 0) ? FALSE : TRUE;
  return paint.hdc;
}

BOOL EndPaint(HWND w, const PAINTSTRUCT& paint) {
  if (paint.hdc) ReleaseDC(w, paint.hdc);
  return TRUE;
}

void GetControlColors(HWND control, COLORREF& text, COLORREF& background) {
  const bool edit = strcasecmp(GetClassNameA(control).c_str(), "EDIT") == 0;
  const bool readOnly = edit && (control->style & ES_READONLY);
  text = GetSysColor(edit && !readOnly ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
  background = GetSysColor(edit && !readOnly ? COLOR_WINDOW : COLOR_BTNFACE);
  if (!IsLiveWindow(control) || !control->parent || !IsChild(control)) return;
  const UINT message = edit ? (readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT)
                            : (strcasecmp(control->className.c_str(), "BUTTON") == 0
                                   ? WM_CTLCOLORBTN
                                   : WM_CTLCOLORSTATIC);
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
  const LRESULT brush = SendMessageA(control->parent, message, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(control));
  text = GetTextColor(dc);
  LOGBRUSH lb;
  if (brush && GetObjectA(reinterpret_cast<HGDIOBJ>(brush), sizeof(lb), &lb) == sizeof(lb) &&
      lb.lbStyle == BS_SOLID)
    background = lb.lbColor;
  DeleteDC(dc);
}
