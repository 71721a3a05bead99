#pragma once
// The display's two ways of making its surfaces and showing a frame: copying into
// the window, and flipping full screen. A driver says how the surfaces are made and
// how a frame is shown; the display keeps the objects and releases them.
#include <cstdint>

#include <vantir/bitmaps/DIBColors.h>
#include <vantir/platform/DirectX.h>

class TCustomDXDraw;

// How the display makes its surfaces and shows a frame.
class TDXDrawDriver {
 public:
  // Works for DXDraw, whose DirectDraw object is made already.
  explicit TDXDrawDriver(TCustomDXDraw* DXDraw);
  virtual ~TDXDrawDriver() = default;
  TDXDrawDriver(const TDXDrawDriver&) = delete;
  TDXDrawDriver& operator=(const TDXDrawDriver&) = delete;

  // Has the display free clipper, palette, back and primary surface.
  virtual void ReleaseAll();
  virtual void Present() {}
  virtual void CreateSurfaces() {}
  // False: the size cannot change while the display runs.
  virtual bool ResizeBackSurface(int32_t Width, int32_t Height);
  // 256 palette entries from a colour table, with the system's static colours unless
  // all 256 may be used.
  void TableToEntries(const TColorTable& Table, PALETTEENTRY* Entries) const;

 protected:
  // The display's palette from its colour table; a refusal leaves it without one.
  void CreatePalette(DWORD Caps);

  TCustomDXDraw* dxdraw_;
};

// Windowed: the back surface is copied onto the control's area of the screen.
class TDXDrawDriverBlt : public TDXDrawDriver {
 public:
  using TDXDrawDriver::TDXDrawDriver;
  void Present() override;
  void CreateSurfaces() override;
  bool ResizeBackSurface(int32_t Width, int32_t Height) override;

 private:
  void CreateBackSurface();
};

// Full screen: a flipping chain with one back buffer.
class TDXDrawDriverFlip : public TDXDrawDriver {
 public:
  using TDXDrawDriver::TDXDrawDriver;
  void Present() override;
  void CreateSurfaces() override;
};
