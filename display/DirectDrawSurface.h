#pragma once
// A drawing surface over a platform DirectDraw surface: copies, fills, pixel access,
// pictures and a canvas. Made on a TDirectDraw (DirectDrawObjects.h), which frees the
// surfaces still made on it when it goes. Platform failures are recorded in
// LastResult; only a missing surface and failures that leave it unusable raise.
#include <cstdint>

#include <vantir/components/DirectX.h>
#include <vantir/framework/Persistent.h>
#include <vantir/platform/DirectX.h>

class TDirectDraw;
class TDirectDrawSurfaceCanvas;
class TDirectDrawPalette;
class TDirectDrawClipper;
class TDIB;
class TGraphic;

// Adjusts Dest and Src together so that both lie inside their clip rectangles; false
// when nothing is left.
bool ClipBlitRects(RECT& Dest, RECT& Src, const RECT& DestClip, const RECT& SrcClip);

// A drawing surface: pixels in a format, keyed and stretched copies, fills, a canvas.
class TDirectDrawSurface : public TDirectX {
  VANTIR_CLASS(TDirectDrawSurface)
 public:
  explicit TDirectDrawSurface(TDirectDraw* owner);
  ~TDirectDrawSurface() override;
  TDirectDrawSurface(const TDirectDrawSurface&) = delete;
  TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

  TDirectDraw* DDraw() const { return owner_; }
  IDirectDrawSurface* IDDSurface() const { return isurface_; }
  IDirectDrawSurface4* IDDSurface4() const { return isurface4_; }
  IDirectDrawGammaControl* IDDGammaControl() const { return igamma_; }
  IDirectDrawSurface* ISurface() const;
  IDirectDrawSurface4* ISurface4() const;
  // Takes the platform surface (adding a reference; nullptr releases it).
  void SetIDDSurface(IDirectDrawSurface* value);

  const DDSURFACEDESC& SurfaceDesc() const { return desc_; }
  int32_t Width() const { return isurface_ ? static_cast<int32_t>(desc_.dwWidth) : 0; }
  int32_t Height() const { return isurface_ ? static_cast<int32_t>(desc_.dwHeight) : 0; }
  RECT SurfaceRect() const { return RECT{0, 0, Width(), Height()}; }
  int32_t LockCount() const { return lockCount_; }

  // A clipper is attached: copies go through the clipping Blt.
  bool HasClipper = false;
  // Create off-screen surfaces in system memory.
  bool SystemMemory = false;

  bool ClearSurface(DWORD Value);
  bool BlitFrom(int32_t X, int32_t Y, const RECT& SrcRect, TDirectDrawSurface* Source,
                bool Transparent);
  bool LockPixels(const RECT* Rect, DDSURFACEDESC& Description);
  void UnlockPixels();
  DWORD ReadPixel(int32_t X, int32_t Y);
  void WritePixel(int32_t X, int32_t Y, DWORD Value);
  DWORD MatchColor(TColor Color);
  void SetSourceKey(DWORD Value);

  // Releases the surface and makes a new one from desc; false (with LastResult) when
  // the platform refuses.
  bool CreateSurface(DDSURFACEDESC& desc);
  void CreateOffscreen(int32_t Width, int32_t Height);
  void LoadGraphic(TGraphic* Graphic);
  void LoadGraphicRect(TGraphic* Graphic, const RECT& Rect, int32_t Width, int32_t Height);
  void CopyToBitmap(TDIB* Bitmap);

  TDirectDrawSurfaceCanvas* AcquireCanvas();
  bool RestoreSurface();
  void AttachClipper(TDirectDrawClipper* Clipper);
  void AttachPalette(TDirectDrawPalette* Palette);

  // Nothing releases the surface; a graphic or picture is loaded; another surface is
  // shared through the platform's duplicate.
  void Assign(TPersistent* source) override;

 protected:
  void AssignTo(TPersistent* dest) override;

 private:
  friend class TDirectDrawSurfaceCanvas;
  bool BltChecked(RECT& dest, TDirectDrawSurface* source, RECT& src, DWORD flags, DDBLTFX& fx);
  bool WithPixel(int32_t X, int32_t Y, DDSURFACEDESC& desc);

  TDirectDraw* owner_;
  IDirectDrawSurface* isurface_ = nullptr;
  IDirectDrawSurface4* isurface4_ = nullptr;
  IDirectDrawGammaControl* igamma_ = nullptr;
  DDSURFACEDESC desc_;
  int32_t lockCount_ = 0;
  DDSURFACEDESC lockDesc_;
  TDirectDrawSurfaceCanvas* canvas_ = nullptr;
};
