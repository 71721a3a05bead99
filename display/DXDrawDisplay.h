#pragma once
// The display component's mode settings: the full-screen mode it asks for, the rules
// by which a near mode may be taken instead, and the modes the driver offers.
#include <cstdint>

#include <vantir/display/DirectDrawObjects.h>
#include <vantir/framework/Collections.h>

// What the display settings need of the display component they belong to.
class TDXDrawDisplayOwner {
 public:
  // The running display's DirectDraw object; nullptr while it is not running.
  virtual TDirectDraw* DisplayDirectDraw() const = 0;
  // The driver the display uses; nullptr for the default display driver.
  virtual const GUID* DisplayDriverGUID() const = 0;

 protected:
  ~TDXDrawDisplayOwner() = default;
};

// One display mode: width, height and bits per pixel.
class TDXDrawDisplayMode : public TCollectionItem {
  VANTIR_CLASS(TDXDrawDisplayMode)
 public:
  explicit TDXDrawDisplayMode(TCollection* collection) : TCollectionItem(collection) {}
  // The mode as the platform reported it.
  DDSURFACEDESC SurfaceDesc;
  int32_t Width() const { return static_cast<int32_t>(SurfaceDesc.dwWidth); }
  int32_t Height() const { return static_cast<int32_t>(SurfaceDesc.dwHeight); }
  int32_t BitCount() const { return static_cast<int32_t>(SurfaceDesc.ddpfPixelFormat.dwRGBBitCount); }
};

// The display mode a display asks for in full screen, and the modes there are.
class TDXDrawDisplay : public TPersistent {
  VANTIR_CLASS(TDXDrawDisplay)
 public:
  explicit TDXDrawDisplay(TDXDrawDisplayOwner* owner = nullptr);
  ~TDXDrawDisplay() override;
  TDXDrawDisplay(const TDXDrawDisplay&) = delete;
  TDXDrawDisplay& operator=(const TDXDrawDisplay&) = delete;

  void Assign(TPersistent* source) override;

  int32_t BitCount() const { return bitCount_; }
  // 8, 16, 24 or 32; anything else raises EDirectDrawError.
  void SetBitCount(int32_t value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t value);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t value);
  bool FixedBitCount = true;
  bool FixedRatio = true;
  bool FixedSize = false;

  // The driver's modes ordered by width, height and bit count; enumerated on first use
  // while empty.
  TCollection* Modes();
  int ModeCount() { return Modes()->Count(); }
  TDXDrawDisplayMode* Mode(int index) { return static_cast<TDXDrawDisplayMode*>(Modes()->Items(index)); }
  // The display component empties the list when it stops.
  void ClearModes() { modes_->Clear(); }

  int IndexOfMode(int32_t Width, int32_t Height, int32_t BitCount);
  bool TrySetMode(int32_t Width, int32_t Height, int32_t BitCount);
  bool SelectMode(int32_t Width, int32_t Height, int32_t BitCount);

 private:
  bool Search(int32_t Width, int32_t Height, int32_t BitCount, bool ratio);
  void FillModes();

  TDXDrawDisplayOwner* owner_;
  TCollection* modes_;
  int32_t bitCount_ = 8;
  int32_t width_ = 640;
  int32_t height_ = 480;
};
