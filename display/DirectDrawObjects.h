#pragma once
// Wrappers of the platform's DirectDraw objects: the DirectDraw object, palettes and
// clippers, and (DirectDrawSurface.h) surfaces. Platform failures are recorded in
// LastResult; only missing objects and failures that leave a wrapper unusable raise.
#include <cstdint>

#include <vantir/components/DirectX.h>
#include <vantir/display/DirectDrawSurface.h>
#include <vantir/framework/Lists.h>
#include <vantir/framework/Persistent.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/DirectX.h>

VANTIR_EXCEPTION(EDirectDrawError, EDirectXError);
VANTIR_EXCEPTION(EDirectDrawSurfaceError, EDirectDrawError);
VANTIR_EXCEPTION(EDirectDrawPaletteError, EDirectDrawError);
VANTIR_EXCEPTION(EDirectDrawClipperError, EDirectDrawError);

class TDirectDraw;
class TDirectDrawPalette;
class TDirectDrawClipper;

// The DirectDraw object of a display; owns its surfaces, palettes and clippers.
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

// A palette of 256 entries for 8-bit surfaces.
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

// Limits what is copied onto the primary surface to a window's visible area.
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
