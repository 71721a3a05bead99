#pragma once
// Wrappers of the platform's DirectDraw objects: the DirectDraw object, surfaces,
// palettes and clippers. Platform failures are recorded in LastResult; only missing
// objects and failures that leave a wrapper unusable raise.
#include <cstdint>

#include "components/DirectX.h"
#include "framework/Lists.h"
#include "framework/Persistent.h"
#include "framework/SysUtils.h"
#include "platform/DirectX.h"

VANTIR_EXCEPTION(EDirectDrawError, EDirectXError);
VANTIR_EXCEPTION(EDirectDrawSurfaceError, EDirectDrawError);
VANTIR_EXCEPTION(EDirectDrawPaletteError, EDirectDrawError);
VANTIR_EXCEPTION(EDirectDrawClipperError, EDirectDrawError);

class TDirectDraw;
class TDirectDrawSurface;
class TDirectDrawSurfaceCanvas;
class TDirectDrawPalette;
class TDirectDrawClipper;
class TDIB;
class TGraphic;

class TDirectDraw : public TDirectX {
  VANTIR_CLASS(TDirectDraw)
 public:
  // driverGUID nullptr: the default display driver.
  explicit TDirectDraw(const GUID* driverGUID);
  ~TDirectDraw() override;
  TDirectDraw(const TDirectDraw&) = delete;
  TDirectDraw& operator=(const TDirectDraw&) = delete;

  // The interfaces; the I... forms raise when there is none.
  IDirectDraw* IDDraw() const { return idraw_; }
  IDirectDraw4* IDDraw4() const { return idraw4_; }
  IDirectDraw* IDraw() const;
  IDirectDraw4* IDraw4() const;

  DDCAPS DriverCaps;
  DDCAPS HELCaps;

  int SurfaceCount() const { return surfaces_.Count(); }
  TDirectDrawSurface* Surfaces(int index) const { return surfaces_[index]; }
  int PaletteCount() const { return palettes_.Count(); }
  TDirectDrawPalette* Palettes(int index) const { return palettes_[index]; }
  int ClipperCount() const { return clippers_.Count(); }
  TDirectDrawClipper* Clippers(int index) const { return clippers_[index]; }

 private:
  friend class TDirectDrawSurface;
  friend class TDirectDrawPalette;
  friend class TDirectDrawClipper;
  IDirectDraw* idraw_ = nullptr;
  IDirectDraw4* idraw4_ = nullptr;
  TList<TDirectDrawSurface> surfaces_;
  TList<TDirectDrawPalette> palettes_;
  TList<TDirectDrawClipper> clippers_;
};

// Adjusts Dest and Src together so that both lie inside their clip rectangles; false
// when nothing is left.
bool ClipBlitRects(RECT& Dest, RECT& Src, const RECT& DestClip, const RECT& SrcClip);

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

class TDirectDrawPalette : public TDirectX {
  VANTIR_CLASS(TDirectDrawPalette)
 public:
  explicit TDirectDrawPalette(TDirectDraw* owner);
  ~TDirectDrawPalette() override;
  TDirectDrawPalette(const TDirectDrawPalette&) = delete;
  TDirectDrawPalette& operator=(const TDirectDrawPalette&) = delete;

  TDirectDraw* DDraw() const { return owner_; }
  IDirectDrawPalette* IDDPalette() const { return ipalette_; }
  IDirectDrawPalette* IPalette() const;

  // From 256 entries; releases the palette made before.
  bool CreatePalette(DWORD Caps, const PALETTEENTRY* Entries);
  bool SetEntries(int StartIndex, int NumEntries, const PALETTEENTRY* Entries);

 private:
  TDirectDraw* owner_;
  IDirectDrawPalette* ipalette_ = nullptr;
};

class TDirectDrawClipper : public TDirectX {
  VANTIR_CLASS(TDirectDrawClipper)
 public:
  explicit TDirectDrawClipper(TDirectDraw* owner);
  ~TDirectDrawClipper() override;
  TDirectDrawClipper(const TDirectDrawClipper&) = delete;
  TDirectDrawClipper& operator=(const TDirectDrawClipper&) = delete;

  TDirectDraw* DDraw() const { return owner_; }
  IDirectDrawClipper* IDDClipper() const { return iclipper_; }
  IDirectDrawClipper* IClipper() const;
  // The window whose visible area copies are kept in.
  void SetHandle(HWND Value);

 private:
  TDirectDraw* owner_;
  IDirectDrawClipper* iclipper_ = nullptr;
};
