// The DirectDraw object: creation of surfaces, palettes and clippers, modes,
// cooperation and the vertical blank.
#include <algorithm>
#include <new>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/WinUser.h>
#include <vantir/platform/windows/WindowInternal.h>
#include <vantir/platform/ddraw/Objects.h>

namespace ddraw {

namespace {
// Largest width or height, in pixels, that CreateCore accepts for a surface that is not the
// primary. For example 16384 passes and 16385 returns DDERR_INVALIDPARAMS.
constexpr int kMaxSide = 16384;
// These are the placement caps. CreateCore checks them for a conflict and then strips them from
// the caps, so the caps stored on the surfaces it builds carry none of these bits.
constexpr DWORD kMemoryCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
}  // namespace

// The listener looks up ExclusiveOwner each time activation changes, not when it is installed, so
// it reaches whichever object holds exclusive mode at that moment.
TDirectDrawObject::TDirectDrawObject() {
  // Only the object holding exclusive mode answers to the program's activation.
  platform_internal::SetForegroundListener([](bool active) {
    // With no exclusive owner, activation changes are ignored.
    if (TDirectDrawObject* owner = ExclusiveOwner()) owner->ForegroundChanged(active);
  });
}

TDirectDrawObject::~TDirectDrawObject() {
  // Ownership is dropped first. The UpdateCover call below then picks no window and gives back the
  // window this object made full-screen.
  if (ExclusiveOwner() == this) ExclusiveOwner() = nullptr;
  // A mode set by this object ends with it, and so does the window covering the screen.
  if (changedMode_) ChangeMode(DesktopMode());
  // With modeSet_ false, UpdateCover always chooses no window, which also clears suspended_.
  modeSet_ = false;
  UpdateCover();
}

// Works out which top-level window should cover the screen. It touches full-screen state only when
// that window differs from covered_, so repeated calls with unchanged state make no window calls.
void TDirectDrawObject::UpdateCover() {
  HWND want = nullptr;
  if (modeSet_ && Exclusive() && ExclusiveOwner() == this && IsWindow(window_)) {
    // The cooperative window may be a control; its top-level window is what covers.
    want = window_;
    while (GetWindowLongA(want, GWL_STYLE) & WS_CHILD) want = GetParent(want);
  }
  // Nothing covers, so there is no suspension to keep. This also keeps ForegroundChanged's
  // "already active" test true until something covers again.
  if (!want) suspended_ = false;
  if (want == covered_) return;
  // The old window is released before the new one is made full-screen, so this object keeps at
  // most one window full-screen.
  if (covered_) SetWindowFullScreen(covered_, FALSE);
  covered_ = want;
  if (covered_) SetWindowFullScreen(covered_, TRUE);
}

void TDirectDrawObject::ForegroundChanged(bool active) {
  // Returns when the state already matches: active while not suspended, or inactive while
  // suspended. It also returns when deactivating with nothing covering. For example, active=true
  // with suspended_ false is a no-op.
  if (active == !suspended_ || (!active && !covered_)) return;
  suspended_ = !active;
  // With DDSCL_NOWINDOWCHANGES among the cooperative flags the mode still switches, but the window
  // is neither minimized nor restored.
  const bool windowChanges = !(level_ & DDSCL_NOWINDOWCHANGES) && IsWindow(covered_);
  if (!active) {
    // The desktop takes the screen back; the mode's surfaces are lost and the window
    // steps aside until the program returns.
    ChangeMode(DesktopMode());
    // ChangeMode loses video surfaces only when the mode differs. This call loses them even when
    // the program's mode equals the desktop's, so the program must restore them in every case.
    DDrawLoseVideoSurfaces();
    if (windowChanges && !IsIconic(covered_)) ShowWindow(covered_, SW_MINIMIZE);
  } else {
    // mode_ is the mode last set through SetDisplayMode. Putting it back loses video surfaces
    // again whenever it differs from the desktop.
    ChangeMode(mode_);
    if (windowChanges && IsIconic(covered_)) ShowWindow(covered_, SW_RESTORE);
  }
}

// IDirectDraw4 is offered only while the driver's version-4 switch is on. A reference is added
// only on success, and *object is null on every failure.
HRESULT TDirectDrawObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirectDraw)
    *object = static_cast<IDirectDraw*>(this);
  else if (riid == IID_IDirectDraw4 && Version4Available())
    *object = static_cast<IDirectDraw4*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return DD_OK;
}

// ---- surfaces ----

template <typename Desc>
TDirectDrawObject::TRequest TDirectDrawObject::RequestFrom(const Desc& desc) {
  // Width, height, back-buffer count, caps and format are copied only when their DDSD flag is set,
  // otherwise they stay zero or default. The color keys are always copied, but CreateCore uses
  // them only under DDSD_CKSRCBLT or DDSD_CKDESTBLT.
  TRequest r;
  r.Flags = desc.dwFlags;
  if (desc.dwFlags & DDSD_CAPS) r.Caps = desc.ddsCaps.dwCaps;
  if (desc.dwFlags & DDSD_WIDTH) r.Width = desc.dwWidth;
  if (desc.dwFlags & DDSD_HEIGHT) r.Height = desc.dwHeight;
  if (desc.dwFlags & DDSD_BACKBUFFERCOUNT) r.BackBuffers = desc.dwBackBufferCount;
  if (desc.dwFlags & DDSD_PIXELFORMAT) r.Format = desc.ddpfPixelFormat;
  r.SrcKey = desc.ddckCKSrcBlt;
  r.DestKey = desc.ddckCKDestBlt;
  return r;
}

// *surface is set only when CreateCore produced a surface, and the caller receives that surface's
// IDirectDrawSurface view. The version-4 overload below differs only in descriptor size and view.
HRESULT TDirectDrawObject::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface,
                                         IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  TSurface* s = nullptr;
  const HRESULT hr = CreateCore(RequestFrom(*desc), &s);
  if (s) *surface = s->V1();
  return hr;
}

HRESULT TDirectDrawObject::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface,
                                         IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  TSurface* s = nullptr;
  const HRESULT hr = CreateCore(RequestFrom(*desc), &s);
  if (s) *surface = s->V4();
  return hr;
}

// Checks the caps and chooses size and format. It then reserves and allocates memory for each
// buffer and builds the front surface. For a flipping request it also builds back buffers that
// share one TFlipChain.
HRESULT TDirectDrawObject::CreateCore(const TRequest& request, TSurface** surface) {
  DWORD caps = request.Caps;
  const DWORD memory = caps & kMemoryCaps;
  // System memory combined with video or local video memory is a conflict. Asking for no placement
  // at all leaves the surface in video memory.
  if ((memory & DDSCAPS_SYSTEMMEMORY) && (memory & (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM)))
    return DDERR_INVALIDCAPS;
  caps &= ~kMemoryCaps;
  const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
  const bool flip = (caps & DDSCAPS_FLIP) != 0;
  // Flipping needs DDSCAPS_COMPLEX and at least one back buffer, and back buffers without
  // DDSCAPS_FLIP are refused. At most 8 back buffers are allowed, so at most 9 buffers.
  if (flip && (!(caps & DDSCAPS_COMPLEX) || request.BackBuffers == 0)) return DDERR_INVALIDCAPS;
  if (!flip && request.BackBuffers != 0) return DDERR_INVALIDCAPS;
  if (request.BackBuffers > 8) return DDERR_INVALIDPARAMS;

  TPixelLayout format;
  int width, height;
  if (primary) {
    // A primary takes its size and format from the current display mode, so a request that names
    // any of them is refused.
    if (request.Flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
    // This tests this object's own cooperative level, not ExclusiveOwner.
    if (flip && !Exclusive()) return DDERR_NOEXCLUSIVEMODE;
    const TDisplayModeInfo mode = DDrawCurrentMode();
    width = mode.Width;
    height = mode.Height;
    format = FormatForDepth(mode.BitCount, mode.Rgb555);
  } else {
    if (!(request.Flags & DDSD_WIDTH) || !(request.Flags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (request.Width == 0 || request.Height == 0 || request.Width > kMaxSide ||
        request.Height > kMaxSide)
      return DDERR_INVALIDPARAMS;
    width = static_cast<int>(request.Width);
    height = static_cast<int>(request.Height);
    // Without a pixel format, an off-screen surface gets the display's current depth.
    if (request.Flags & DDSD_PIXELFORMAT) {
      if (!FormatFrom(request.Format, format)) return DDERR_INVALIDPIXELFORMAT;
    } else {
      const TDisplayModeInfo mode = DDrawCurrentMode();
      format = FormatForDepth(mode.BitCount, mode.Rgb555);
    }
  }

  // Memory for each buffer: the primary's front is the screen itself; everything else
  // comes from video memory unless system memory was asked for.
  const bool video = !(memory & DDSCAPS_SYSTEMMEMORY);
  // Front plus back buffers: two back buffers give 3 memories.
  const int buffers = 1 + static_cast<int>(request.BackBuffers);
  std::vector<std::shared_ptr<TSurfaceMemory>> memories;
  // Every buffer in the chain has the same size: the pitch for the width and depth, times the
  // height.
  const size_t bytes = static_cast<size_t>(PitchFor(width, format.bitCount)) * static_cast<size_t>(height);
  for (int i = 0; i < buffers; ++i) {
    // The primary's front is the screen and is charged to no pool. A primary's back buffers are
    // charged.
    const bool counted = !(primary && i == 0);
    if (counted && !ReserveMemory(video, bytes)) {
      memories.clear();  // gives back what was reserved
      return video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    }
    try {
      // The primary's front is always marked as video, even under DDSCAPS_SYSTEMMEMORY, so
      // DDrawLoseVideoSurfaces loses it too.
      memories.push_back(std::make_shared<TSurfaceMemory>(width, height, format, video || !counted, counted));
    } catch (const std::bad_alloc&) {
      // This buffer's reservation was taken before its allocation failed, so it is returned here
      // by hand.
      if (counted) ReturnMemory(video, bytes);
      memories.clear();
      return DDERR_OUTOFMEMORY;
    }
  }

  DWORD frontCaps = caps;
  if (primary) frontCaps |= DDSCAPS_VISIBLE;
  if (flip) frontCaps |= DDSCAPS_FRONTBUFFER;
  auto* front = new TSurface(this, memories[0], frontCaps);
  // Only the front surface receives the requested keys; back buffers start without keys.
  // SetColorKey takes a non-const pointer, hence the const_cast.
  if (request.Flags & DDSD_CKSRCBLT) front->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, const_cast<DDCOLORKEY*>(&request.SrcKey));
  if (request.Flags & DDSD_CKDESTBLT) front->SetColorKey(DDCKEY_DESTBLT | DDCKEY_COLORSPACE, const_cast<DDCOLORKEY*>(&request.DestKey));
  if (flip) {
    auto chain = std::make_shared<TFlipChain>();
    chain->Members.push_back(front);
    // Back buffers drop the primary and front-buffer flags, so IsPrimary is false for them. Only
    // the first back buffer is marked DDSCAPS_BACKBUFFER.
    const DWORD backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    for (int i = 1; i < buffers; ++i) {
      auto* back = new TSurface(this, memories[static_cast<size_t>(i)],
                                backCaps | (i == 1 ? DDSCAPS_BACKBUFFER : 0));
      back->Chain = chain;
      chain->Members.push_back(back);
    }
    // Every member holds the same shared chain, whose Members run front, back 1, back 2 and so on.
    // The chain lives while any member holds it.
    front->Chain = chain;
  }
  *surface = front;
  return DD_OK;
}

HRESULT TDirectDrawObject::DuplicateSurface(IDirectDrawSurface* source, IDirectDrawSurface** copy) {
  if (!source || !copy) return DDERR_INVALIDPARAMS;
  TSurface* c = nullptr;
  // From casts the interface pointer to a TSurface; the version-4 overload below differs only in
  // the view it returns.
  const HRESULT hr = DuplicateCore(TSurface::From(source), &c);
  *copy = c ? c->V1() : nullptr;
  return hr;
}

HRESULT TDirectDrawObject::DuplicateSurface(IDirectDrawSurface4* source,
                                            IDirectDrawSurface4** copy) {
  if (!source || !copy) return DDERR_INVALIDPARAMS;
  TSurface* c = nullptr;
  const HRESULT hr = DuplicateCore(TSurface::From(source), &c);
  *copy = c ? c->V4() : nullptr;
  return hr;
}

HRESULT TDirectDrawObject::DuplicateCore(TSurface* source, TSurface** copy) {
  *copy = nullptr;
  // Primaries and members of a flipping chain cannot be duplicated, and lost memory is refused
  // with DDERR_SURFACELOST.
  if (source->IsPrimary() || source->Chain) return DDERR_CANTDUPLICATE;
  if (source->Memory()->Lost) return DDERR_SURFACELOST;
  // The copy shares the source's memory; it has its own keys and attachments.
  auto* c = new TSurface(this, source->Memory(), source->Caps());
  // The keys are copied by value, so changing the key on one surface later does not change it on
  // the other.
  c->SrcKey = source->SrcKey;
  c->DestKey = source->DestKey;
  *copy = c;
  return DD_OK;
}

// ---- palettes and clippers ----

HRESULT TDirectDrawObject::CreatePalette(DWORD flags, const PALETTEENTRY* entries,
                                         IDirectDrawPalette** palette, IUnknown* outer) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  int count = 0;
  // Exactly one size flag must be set; any combination falls to default. For example, DDPCAPS_4BIT
  // gives 16 entries.
  switch (flags & (DDPCAPS_1BIT | DDPCAPS_2BIT | DDPCAPS_4BIT | DDPCAPS_8BIT)) {
    case DDPCAPS_1BIT: count = 2; break;
    case DDPCAPS_2BIT: count = 4; break;
    case DDPCAPS_4BIT: count = 16; break;
    case DDPCAPS_8BIT: count = 256; break;
    default: return DDERR_INVALIDPARAMS;
  }
  // Entries are required, and count of them are read starting at index 0.
  if (!entries) return DDERR_INVALIDPARAMS;
  // When the driver's palette switch is off, creation fails as if memory ran out.
  if (!PalettesAvailable()) return DDERR_OUTOFMEMORY;
  auto* p = new TSurfacePalette(this, flags, count);
  p->SetEntries(0, 0, static_cast<DWORD>(count), entries);
  *palette = p;
  return DD_OK;
}

// Flags are ignored and clippers have no limit.
HRESULT TDirectDrawObject::CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  *clipper = new TClipperObject(this);
  return DD_OK;
}

// ---- modes ----

template <typename Desc, typename Callback>
HRESULT TDirectDrawObject::EnumCore(const Desc* filter, void* context, Callback callback) {
  // Walks DDrawDisplayModes in order. The filter compares width, height and bit count, each only
  // when its flag is set; colour masks are never compared. Enumeration stops on DDENUMRET_CANCEL,
  // and DD_OK is returned either way.
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const TDisplayModeInfo& mode : DDrawDisplayModes()) {
    Desc desc{};
    desc.dwSize = sizeof(Desc);
    DescribeMode(mode, desc);
    if (filter) {
      if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != desc.dwWidth) continue;
      if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != desc.dwHeight) continue;
      if ((filter->dwFlags & DDSD_PIXELFORMAT) &&
          filter->ddpfPixelFormat.dwRGBBitCount != desc.ddpfPixelFormat.dwRGBBitCount)
        continue;
    }
    if (callback(&desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT TDirectDrawObject::EnumDisplayModes(DWORD, DDSURFACEDESC* filter, void* context,
                                            LPDDENUMMODESCALLBACK callback) {
  return EnumCore(filter, context, callback);
}
HRESULT TDirectDrawObject::EnumDisplayModes(DWORD, DDSURFACEDESC2* filter, void* context,
                                            LPDDENUMMODESCALLBACK2 callback) {
  return EnumCore(filter, context, callback);
}

HRESULT TDirectDrawObject::GetDisplayMode(DDSURFACEDESC* desc) {
  // The size check picks which descriptor layout is filled; a mismatch is refused.
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  DescribeMode(DDrawCurrentMode(), *desc);
  return DD_OK;
}
HRESULT TDirectDrawObject::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  DescribeMode(DDrawCurrentMode(), *desc);
  return DD_OK;
}

HRESULT TDirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitCount) {
  // Fails only when another object holds exclusive mode; this object need not be exclusive itself.
  if (ExclusiveOwner() && ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
  // The match must be exact, and the first listed mode that matches wins.
  for (const TDisplayModeInfo& mode : DDrawDisplayModes()) {
    if (mode.Width == static_cast<int>(width) && mode.Height == static_cast<int>(height) &&
        mode.BitCount == static_cast<int>(bitCount)) {
      ChangeMode(mode);
      // changedMode_ is true only when the mode differs from the desktop's, so the destructor
      // restores the desktop only in that case.
      changedMode_ = !(mode == DesktopMode());
      // modeSet_ is set before UpdateCover so that an exclusive owner's window covers the screen
      // now.
      modeSet_ = true;
      mode_ = mode;
      UpdateCover();
      return DD_OK;
    }
  }
  return DDERR_INVALIDMODE;
}

HRESULT TDirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitCount, DWORD,
                                          DWORD) {
  // Refresh rate and flags are ignored.
  return SetDisplayMode(width, height, bitCount);
}

HRESULT TDirectDrawObject::RestoreDisplayMode() {
  if (ExclusiveOwner() && ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
  // The desktop mode comes back unconditionally, and the screen is uncovered.
  ChangeMode(DesktopMode());
  changedMode_ = false;
  modeSet_ = false;
  UpdateCover();
  return DD_OK;
}

HRESULT TDirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
  const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  const bool normal = (flags & DDSCL_NORMAL) != 0;
  // Exactly two forms pass: EXCLUSIVE together with FULLSCREEN, or NORMAL alone. EXCLUSIVE without
  // FULLSCREEN fails, and so does NORMAL|EXCLUSIVE|FULLSCREEN, because normal equals exclusive.
  if (exclusive != fullScreen || normal == exclusive) return DDERR_INVALIDPARAMS;
  if (exclusive) {
    if (!window) return DDERR_INVALIDPARAMS;
    // Another object holds exclusive mode.
    if (ExclusiveOwner() && ExclusiveOwner() != this) return MakeDDHResult(581);
    ExclusiveOwner() = this;
  } else if (ExclusiveOwner() == this) {
    ExclusiveOwner() = nullptr;
  }
  // The window is stored at either level and may be null at the normal level.
  window_ = window;
  level_ = flags;
  UpdateCover();
  return DD_OK;
}

HRESULT TDirectDrawObject::TestCooperativeLevel() {
  if (ExclusiveOwner() && ExclusiveOwner() != this) return DDERR_NOEXCLUSIVEMODE;
  return DD_OK;
}

HRESULT TDirectDrawObject::FlipToGDISurface() {
  // The screen always shows the front buffer, which is the surface the desktop draws on.
  return DD_OK;
}

// ---- capabilities and memory ----

HRESULT TDirectDrawObject::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
  if (!driverCaps && !emulationCaps) return DDERR_INVALIDPARAMS;
  // Each given buffer is zeroed and filled with the same capabilities. A size mismatch returns at
  // once, possibly after the first buffer was filled.
  for (DDCAPS* caps : {driverCaps, emulationCaps}) {
    if (!caps) continue;
    if (caps->dwSize != sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
    *caps = DDCAPS{};
    caps->dwSize = sizeof(DDCAPS);
    caps->dwCaps = DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_PALETTE | DDCAPS_COLORKEY |
                   DDCAPS_BLTCOLORFILL;
    caps->dwCKeyCaps = DDCKEYCAPS_SRCBLT | DDCKEYCAPS_DESTBLT;
    caps->dwFXCaps = DDFXCAPS_BLTMIRRORLEFTRIGHT | DDFXCAPS_BLTMIRRORUPDOWN |
                     DDFXCAPS_BLTSTRETCHX | DDFXCAPS_BLTSTRETCHY;
    caps->dwPalCaps = DDPCAPS_1BIT | DDPCAPS_2BIT | DDPCAPS_4BIT | DDPCAPS_8BIT |
                      DDPCAPS_PRIMARYSURFACE | DDPCAPS_ALLOW256;
  }
  if (driverCaps) {
    // GetAvailableVidMem ignores its caps argument.
    DDSCAPS2 any;
    GetAvailableVidMem(&any, &driverCaps->dwVidMemTotal, &driverCaps->dwVidMemFree);
  }
  return DD_OK;
}

HRESULT TDirectDrawObject::GetAvailableVidMem(DDSCAPS2*, DWORD* total, DWORD* free) {
  if (!total && !free) return DDERR_INVALIDPARAMS;
  // Free memory is the driver pool's total minus what is used, floored at 0.
  const DWORD available = DDrawVideoMemoryFree();
  if (free) *free = available;
  if (total) *total = VideoMemoryTotal();
  return DD_OK;
}

HRESULT TDirectDrawObject::RestoreAllSurfaces() {
  HRESULT result = DD_OK;
  // Only surfaces created by this object are restored. Every one is tried, and the last failure is
  // returned.
  for (TSurface* s : LiveSurfaces())
    if (s->Owner() == this) {
      const HRESULT hr = s->Restore();
      if (FAILED(hr)) result = hr;
    }
  return result;
}

// ---- the vertical blank: the host's (60 per second on its clock unless it knows better) ----

HRESULT TDirectDrawObject::GetVerticalBlankStatus(BOOL* inBlank) {
  if (!inBlank) return DDERR_INVALIDPARAMS;
  // For example, tick 17 gives 1020 % 1000 = 20 and so is in blank, while tick 16 gives 960 and is
  // not.
  const uint64_t phase = (uint64_t(Host().TickCount()) * 60) % 1000;
  *inBlank = phase < 60 ? TRUE : FALSE;  // the first millisecond of each frame
  return DD_OK;
}

HRESULT TDirectDrawObject::WaitForVerticalBlank(DWORD flags, HANDLE) {
  // Either blocking flag is accepted, and both wait the same way. Any other flags alone are
  // unsupported.
  if (!(flags & (DDWAITVB_BLOCKBEGIN | DDWAITVB_BLOCKEND))) return DDERR_UNSUPPORTED;
  Host().WaitForVerticalBlank();
  return DD_OK;
}

}  // namespace ddraw
