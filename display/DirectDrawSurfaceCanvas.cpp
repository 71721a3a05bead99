/*
 * Lends the surface's device context to the canvas: CreateHandle takes it from the platform
 * surface when first needed, ReleaseCanvas gives it back, and the destructor gives back one still
 * held.
 */
#include <vantir/display/DirectDrawSurfaceCanvas.h>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TDirectDrawSurfaceCanvas, TCanvas, [](auto&) {})

TDirectDrawSurfaceCanvas::TDirectDrawSurfaceCanvas(TDirectDrawSurface* surface)
    : surface_(surface) {}

TDirectDrawSurfaceCanvas::~TDirectDrawSurfaceCanvas() { ReleaseCanvas(); }

void TDirectDrawSurfaceCanvas::CreateHandle() {
  IDirectDrawSurface* s = surface_->IDDSurface();
  if (!s || dc_) return;
  HDC dc = nullptr;
  surface_->SetLastResult(s->GetDC(&dc));
  if (surface_->LastResult() != DD_OK || !dc) return;
  dc_ = dc;
  SetHandle(dc);
}

void TDirectDrawSurfaceCanvas::ReleaseCanvas() {
  IDirectDrawSurface* s = surface_->IDDSurface();
  // Without a surface or a held context there is nothing to give back, so a second call does
  // nothing.
  if (!s || !dc_) return;
  SetHandle(nullptr);
  surface_->SetLastResult(s->ReleaseDC(dc_));
  dc_ = nullptr;
}
