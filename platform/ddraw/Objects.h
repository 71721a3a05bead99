#pragma once
// The software DirectDraw's objects (private to platform/ddraw).
#include <memory>
#include <utility>
#include <vector>

#include <vantir/platform/ddraw/DDraw.h>
#include <vantir/platform/ddraw/Pixels.h>
#include <vantir/platform/pixels/Palette.h>
#include <vantir/platform/pixels/RowFills.h>

namespace ddraw {

class TDirectDrawObject;
class TSurface;
class TSurfacePalette;
class TClipperObject;

// QueryInterface of an object with one interface, iid (and IUnknown).
template <typename I>
HRESULT QueryOneInterface(I* self, REFIID riid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(riid == IID_IUnknown || riid == iid)) return E_NOINTERFACE;
  *object = self;
  self->AddRef();
  return DD_OK;
}

// Pixel memory with its place: video memory is counted against the driver's pool
// and can be lost.
struct TSurfaceMemory {
  TSurfaceMemory(int width, int height, const TPixelLayout& format, bool video, bool counted);
  ~TSurfaceMemory();
  TSurfaceMemory(const TSurfaceMemory&) = delete;
  TSurfaceMemory& operator=(const TSurfaceMemory&) = delete;
  TPixelBuffer Pixels;
  bool Video;
  bool Counted;  // taken from the video or system pool (the screen is not)
  bool Lost = false;
  // A primary's parts whose latest pixels went straight into a window's store (the
  // windowed present, platform/ddraw/ScreenLink.h); read back before the memory is used.
  std::vector<RECT> InWindowOnly;
  HWND InWindow = nullptr;
  POINT InWindowOrigin;  // that window's client origin on the screen then
  // Where these pixels hold a fill's value (every write to them is told).
  TRowFills Fills;
  // The same for the window's store after this primary's latest present there (client
  // coordinates): true while the window keeps the paint stamp it had then.
  struct TWindowRows {
    HWND Window = nullptr;
    uint64_t Stamp = 0;
    TRowFills Rows;
    std::vector<std::pair<LONG, LONG>> Columns;  // the present's own, kept for its memory
  } InWindowRows;
};

// Reference counting shared by all objects.
class TRefCounted {
 protected:
  virtual ~TRefCounted() = default;
  ULONG AddRefImpl() { return ++refs_; }
  ULONG ReleaseImpl() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG refs_ = 1;
};

struct TFlipChain {
  std::vector<TSurface*> Members;  // front first
};

class TSurface final : public IDirectDrawSurface, public IDirectDrawSurface4, TRefCounted {
 public:
  TSurface(TDirectDrawObject* owner, std::shared_ptr<TSurfaceMemory> memory, DWORD caps);

  static TSurface* From(IDirectDrawSurface* s) { return static_cast<TSurface*>(s); }
  static TSurface* From(IDirectDrawSurface4* s) { return static_cast<TSurface*>(s); }
  IDirectDrawSurface* V1() { return this; }
  IDirectDrawSurface4* V4() { return this; }

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* srcRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Blt(RECT* destRect, IDirectDrawSurface4* source, RECT* srcRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* srcRect,
                  DWORD flags) override;
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface4* source, RECT* srcRect,
                  DWORD flags) override;
  HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
  HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) override;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** surface) override;
  HRESULT GetCaps(DDSCAPS* caps) override;
  HRESULT GetCaps(DDSCAPS2* caps) override;
  HRESULT GetClipper(IDirectDrawClipper** clipper) override;
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT GetPalette(IDirectDrawPalette** palette) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT Restore() override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT Unlock(void* surfaceData) override;
  HRESULT Unlock(RECT* rect) override;

  // For the DirectDraw object and the driver.
  TDirectDrawObject* Owner() const { return owner_; }
  const std::shared_ptr<TSurfaceMemory>& Memory() const { return memory_; }
  TPixelBuffer& Pixels() const { return memory_->Pixels; }
  const TPixelView& View() const { return memory_->Pixels.View(); }
  DWORD Caps() const { return caps_; }
  bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  bool Busy() const { return locked_ || dc_ != nullptr; }
  TSurfacePalette* Palette() const { return palette_; }
  TClipperObject* Clipper() const { return clipper_; }
  TKeyRange SrcKey;
  TKeyRange DestKey;
  std::shared_ptr<TFlipChain> Chain;
  // The screen rectangle of this primary surface changed.
  void ShowOnScreen(const RECT& rect, HWND clipWindow = nullptr);
  // Brings back into the memory what a windowed present put only into a window.
  void TakeBackFromWindow();

 private:
  // Fills part (inside the surface) with a raw value, skipping rows known to hold it.
  void Fill(const RECT& part, uint32_t value);
  ~TSurface() override;
  HRESULT BltCore(RECT* destRect, TSurface* source, RECT* srcRect, DWORD flags, DDBLTFX* fx);
  HRESULT BltFastCore(DWORD x, DWORD y, TSurface* source, RECT* srcRect, DWORD flags);
  HRESULT FlipCore(TSurface* target);
  HRESULT AttachedCore(DWORD caps, TSurface** found);
  template <typename Desc>
  HRESULT DescribeInto(Desc* desc);
  template <typename Desc>
  HRESULT LockCore(RECT* rect, Desc* desc);
  HRESULT UnlockCore();
  void DropDC();
  RECT Bounds() const { return RECT{0, 0, View().width, View().height}; }

  TDirectDrawObject* owner_;
  std::shared_ptr<TSurfaceMemory> memory_;
  DWORD caps_;
  bool locked_ = false;
  RECT lockRect_;
  HDC dc_ = nullptr;
  TClipperObject* clipper_ = nullptr;
  TSurfacePalette* palette_ = nullptr;
};

class TSurfacePalette final : public IDirectDrawPalette, TRefCounted {
 public:
  TSurfacePalette(TDirectDrawObject* owner, DWORD caps, int count);
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT GetCaps(DWORD* caps) override;
  HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) override;
  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) override;

  static TSurfacePalette* From(IDirectDrawPalette* p) { return static_cast<TSurfacePalette*>(p); }
  const TPalette& Entries() const { return entries_; }

 private:
  ~TSurfacePalette() override;
  TDirectDrawObject* owner_;
  DWORD caps_;
  TPalette entries_;
};

class TClipperObject final : public IDirectDrawClipper, TRefCounted {
 public:
  explicit TClipperObject(TDirectDrawObject* owner);
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT SetHWnd(DWORD flags, HWND window) override;
  HRESULT GetHWnd(HWND* window) override;
  HRESULT SetClipList(const RGNDATA* clipList, DWORD flags) override;
  HRESULT GetClipList(const RECT* clip, RGNDATA* clipList, DWORD* size) override;
  HRESULT IsClipListChanged(BOOL* changed) override;

  static TClipperObject* From(IDirectDrawClipper* c) { return static_cast<TClipperObject*>(c); }
  // The rectangles copies may write to, in the destination's coordinates; false when
  // the clipper has neither a window nor a list. The vector is reused between calls.
  bool ClipRects(const std::vector<RECT>*& rects);
  HWND Window() const { return window_; }

 private:
  ~TClipperObject() override;
  TDirectDrawObject* owner_;
  HWND window_ = nullptr;
  bool hasList_ = false;
  std::vector<RECT> list_;
  std::vector<RECT> scratch_;
};

class TDirectDrawObject final : public IDirectDraw, public IDirectDraw4, TRefCounted {
 public:
  TDirectDrawObject();
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                        IUnknown* outer) override;
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface,
                        IUnknown* outer) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface,
                        IUnknown* outer) override;
  HRESULT DuplicateSurface(IDirectDrawSurface* source, IDirectDrawSurface** copy) override;
  HRESULT DuplicateSurface(IDirectDrawSurface4* source, IDirectDrawSurface4** copy) override;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                           LPDDENUMMODESCALLBACK callback) override;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context,
                           LPDDENUMMODESCALLBACK2 callback) override;
  HRESULT FlipToGDISurface() override;
  HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
  HRESULT GetDisplayMode(DDSURFACEDESC* desc) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
  HRESULT GetVerticalBlankStatus(BOOL* inBlank) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitCount) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitCount, DWORD refreshRate,
                         DWORD flags) override;
  HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override;
  HRESULT RestoreAllSurfaces() override;
  HRESULT TestCooperativeLevel() override;

  static TDirectDrawObject* From(IDirectDraw* d) { return static_cast<TDirectDrawObject*>(d); }
  HWND CooperativeWindow() const { return window_; }
  bool Exclusive() const { return (level_ & DDSCL_EXCLUSIVE) != 0; }

 private:
  ~TDirectDrawObject() override;
  struct TRequest {
    DWORD Flags = 0;
    DWORD Width = 0, Height = 0;
    DWORD BackBuffers = 0;
    DWORD Caps = 0;
    DDPIXELFORMAT Format;
    DDCOLORKEY SrcKey, DestKey;
  };
  template <typename Desc>
  static TRequest RequestFrom(const Desc& desc);
  HRESULT CreateCore(const TRequest& request, TSurface** surface);
  HRESULT DuplicateCore(TSurface* source, TSurface** copy);
  template <typename Desc, typename Callback>
  HRESULT EnumCore(const Desc* filter, void* context, Callback callback);

  // An exclusive object that set a mode covers the screen with its window.
  void UpdateCover();
  // The program lost or regained the foreground while covering the screen.
  void ForegroundChanged(bool active);

  HWND window_ = nullptr;
  DWORD level_ = 0;
  bool changedMode_ = false;
  bool modeSet_ = false;
  TDisplayModeInfo mode_;   // the mode set, given back when the program returns
  HWND covered_ = nullptr;
  bool suspended_ = false;  // another program has the screen
};

// The driver's machine: modes, the mode in force, memory pools, live surfaces.
bool ReserveMemory(bool video, size_t bytes);
void ReturnMemory(bool video, size_t bytes);
DWORD VideoMemoryTotal();
const std::vector<TSurface*>& LiveSurfaces();
void SurfaceCreated(TSurface* surface);
void SurfaceDestroyed(TSurface* surface);
void PaletteChanged(TSurfacePalette* palette);
bool Version4Available();
bool PalettesAvailable();
TDirectDrawObject*& ExclusiveOwner();
// Changes the mode in force; surfaces of the old mode are lost.
void ChangeMode(const TDisplayModeInfo& mode);
TDisplayModeInfo DesktopMode();
void DescribeFormat(const TPixelLayout& format, DDPIXELFORMAT& pf);
template <typename Desc>
void DescribeMode(const TDisplayModeInfo& mode, Desc& desc) {
  const TPixelLayout format = FormatForDepth(mode.BitCount, mode.Rgb555);
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc.dwWidth = static_cast<DWORD>(mode.Width);
  desc.dwHeight = static_cast<DWORD>(mode.Height);
  desc.lPitch = PitchFor(mode.Width, mode.BitCount);
  desc.dwRefreshRate = 60;
  DescribeFormat(format, desc.ddpfPixelFormat);
}
bool FormatFrom(const DDPIXELFORMAT& pf, TPixelLayout& format);

}  // namespace ddraw
