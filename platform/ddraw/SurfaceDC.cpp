// Device contexts on surfaces: the platform's GDI drawing on the surface's own pixels.
#include <array>

#include <vantir/platform/ddraw/Objects.h>
#include <vantir/platform/ddraw/ScreenLink.h>

namespace ddraw {

HRESULT TSurface::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  if (memory_->Lost) return DDERR_SURFACELOST;
  if (dc_) return DDERR_DCALREADYCREATED;
  if (locked_) return DDERR_SURFACEBUSY;
  TakeBackFromWindow();
  const TPixelView& m = View();
  HDC made = ::CreateDCOverPixels(m.bits, m.width, m.height, m.pitch, m.bitCount, m.redMask,
                                  m.greenMask, m.blueMask);
  if (!made) return DDERR_CANTCREATEDC;
  // What is drawn through the context is no longer a known fill.
  ::SetPaintedListener(made, [memory = memory_](const RECT& area) {
    memory->Fills.Touch(area.left, area.top, area.right, area.bottom);
  });
  if (m.Indexed()) {
    std::array<RGBQUAD, 256> colors;
    PaletteColors(*this, colors);
    ::SetDIBColorTable(made, 0, 256, colors.data());
  }
  // Until ReleaseDC the surface counts as locked.
  dc_ = made;
  *dc = made;
  return DD_OK;
}

HRESULT TSurface::ReleaseDC(HDC dc) {
  if (!dc_ || dc != dc_) return DDERR_NODC;
  DropDC();
  ShowOnScreen(Bounds());
  return DD_OK;
}

void TSurface::DropDC() {
  if (!dc_) return;
  ::DeleteDC(dc_);
  dc_ = nullptr;
}

}  // namespace ddraw
