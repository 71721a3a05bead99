// Device contexts on surfaces: the platform's GDI drawing on the surface's own pixels.
#include "platform/ddraw/Objects.h"

namespace ddraw {

HRESULT TSurface::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  // Device contexts over pixels arrive with the window system's GDI.
  return DDERR_CANTCREATEDC;
}

HRESULT TSurface::ReleaseDC(HDC dc) {
  if (!dc_ || dc != dc_) return DDERR_NODC;
  return DD_OK;
}

void TSurface::DropDC() {}

}  // namespace ddraw
