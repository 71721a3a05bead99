// What goes through the surface's canvas: colour matching, loading pictures and
// copying into bitmaps.
#include <vantir/display/DirectDrawSurface.h>

#include <algorithm>
#include <cstdint>

#include <vantir/bitmaps/DIB.h>
#include <vantir/display/DirectDrawObjects.h>
#include <vantir/display/DirectDrawSurfaceCanvas.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Graphics.h>

TDirectDrawSurfaceCanvas* TDirectDrawSurface::AcquireCanvas() {
  // Made on first use and kept, so every caller is lent the same canvas.
  if (!canvas_) canvas_ = new TDirectDrawSurfaceCanvas(this);
  return canvas_;
}

// Draws Color into pixel (0, 0) through the canvas, reads back what the platform made of it, then
// puts the old pixel back; the result is in the surface's own pixel format.
DWORD TDirectDrawSurface::MatchColor(TColor Color) {
  if (!isurface_) return 0;
  const DWORD old = ReadPixel(0, 0);
  const COLORREF rgb = ColorToRGB(Color);
  {
    // Let the platform's own drawing decide what the colour becomes here.
    TDIB dib;
    dib.Resize(1, 1, 8);
    // The table entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; RGB(255,
    // 128, 0) gives 0xFF8000.
    dib.Colors[0] = (static_cast<uint32_t>(GetRValue(rgb)) << 16) |
                    (static_cast<uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
    dib.ApplyColors();
    dib.PutPixel(0, 0, 0);
    AcquireCanvas()->Draw(0, 0, &dib);
    // The canvas holds the surface locked, so it is given back before the pixel is read.
    canvas_->ReleaseCanvas();
  }
  const DWORD result = ReadPixel(0, 0);
  WritePixel(0, 0, old);
  return result;
}

void TDirectDrawSurface::LoadGraphic(TGraphic* Graphic) {
  LoadGraphicRect(Graphic, RECT{0, 0, Graphic->Width(), Graphic->Height()}, 0, 0);
}

void TDirectDrawSurface::LoadGraphicRect(TGraphic* Graphic, const RECT& Rect, int32_t Width,
                                         int32_t Height) {
  const int32_t rw = RectWidth(Rect), rh = RectHeight(Rect);
  // A width or height of 0 takes the rectangle's own size, so nothing is stretched.
  if (Width == 0) Width = rw;
  if (Height == 0) Height = rh;
  CreateOffscreen(Width, Height);
  if (!isurface_) return;
  // Where the graphic's corner goes so that the rectangle's corner lands on (0, 0); far
  // off, it is held where the graphic still misses the area of `size` entirely.
  const auto origin = [](int32_t start, int32_t graphicSize, int32_t size) {
    // With start 10, graphicSize 100 and size 50, -10 lies inside -100 .. 50 and stays; with start
    // -200, 200 is held at 50, where the graphic lies wholly past the area.
    return static_cast<int32_t>(std::clamp<int64_t>(-int64_t{start}, -int64_t{graphicSize}, size));
  };
  TDirectDrawSurfaceCanvas* canvas = AcquireCanvas();
  // A bitmap is stretched straight from Rect in its own canvas onto the whole surface; other
  // graphics are drawn through the surface's canvas.
  if (auto* dib = dynamic_cast<TDIB*>(Graphic)) {
    StretchBlt(canvas->Handle(), 0, 0, this->Width(), this->Height(), dib->DrawingCanvas().Handle(),
               Rect.left, Rect.top, rw, rh, SRCCOPY);
  } else if (Width == rw && Height == rh) {
    canvas->Draw(origin(Rect.left, Graphic->Width(), Width), origin(Rect.top, Graphic->Height(), Height), Graphic);
  } else {
    // Otherwise the rectangle is first drawn unscaled into a 24-bit bitmap of its own size, which
    // is then stretched to Width by Height.
    TDIB temporary;
    temporary.Resize(rw, rh, 24);
    temporary.DrawingCanvas().Draw(origin(Rect.left, Graphic->Width(), rw), origin(Rect.top, Graphic->Height(), rh),
                                   Graphic);
    canvas->StretchDraw(RECT{0, 0, Width, Height}, &temporary);
  }
  canvas->ReleaseCanvas();
}

void TDirectDrawSurface::CopyToBitmap(TDIB* Bitmap) {
  // The bitmap takes the surface's size even when there is no surface, which makes it 0 by 0.
  Bitmap->Resize(Width(), Height(), 24);
  if (!isurface_) return;
  Bitmap->DrawingCanvas().CopyRect(SurfaceRect(), AcquireCanvas(), SurfaceRect());
  canvas_->ReleaseCanvas();
}

void TDirectDrawSurface::Assign(TPersistent* source) {
  if (!source) {
    SetIDDSurface(nullptr);
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    LoadGraphic(graphic);
  } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
    if (picture->Graphic())
      LoadGraphic(picture->Graphic());
    else
      SetIDDSurface(nullptr);
  } else if (auto* other = dynamic_cast<TDirectDrawSurface*>(source)) {
    // Assigning a surface to itself changes nothing.
    if (other == this) return;
    if (!other->isurface_) {
      SetIDDSurface(nullptr);
      return;
    }
    IDirectDrawSurface* copy = nullptr;
    // The duplicate shares the other surface's pixels. SetIDDSurface adds its own reference, so
    // the one that came with the duplicate is dropped. On failure the current surface is kept and
    // LastResult holds the error.
    SetLastResult(owner_->IDraw()->DuplicateSurface(other->isurface_, &copy));
    if (LastResult() == DD_OK) {
      SetIDDSurface(copy);
      copy->Release();
    }
  } else {
    TDirectX::Assign(source);
  }
}

void TDirectDrawSurface::AssignTo(TPersistent* dest) {
  // A bitmap receives a 24-bit copy of the pixels; any other target goes to the base.
  if (auto* dib = dynamic_cast<TDIB*>(dest)) {
    CopyToBitmap(dib);
    return;
  }
  TDirectX::AssignTo(dest);
}
