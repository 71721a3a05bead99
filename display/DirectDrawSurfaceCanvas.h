#pragma once
// The canvas of a surface: text and shapes through a device context taken from the
// surface when needed and given back with ReleaseCanvas. While it holds one the
// surface counts as locked, so callers release it before copying or presenting.
#include <vantir/display/DirectDrawSurface.h>
#include <vantir/framework/Canvas.h>

// A canvas drawing on a surface (text, shapes); holds the surface locked until
// ReleaseCanvas.
class TDirectDrawSurfaceCanvas : public TCanvas {
  VANTIR_CLASS(TDirectDrawSurfaceCanvas)
 public:
  explicit TDirectDrawSurfaceCanvas(TDirectDrawSurface* surface);
  ~TDirectDrawSurfaceCanvas() override;

  TDirectDrawSurface* Surface() const { return surface_; }
  // Gives the device context back to the surface; the canvas stays for the next use.
  void ReleaseCanvas();

 protected:
  void CreateHandle() override;

 private:
  TDirectDrawSurface* surface_;
  HDC dc_ = nullptr;
};
