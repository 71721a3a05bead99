// Surfaces: copies, fills, locks, keys, attachments, loss and flipping.
#include <algorithm>
#include <cstring>

#include <vantir/platform/base/ModeScale.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/ddraw/Objects.h>
#include <vantir/platform/ddraw/ScreenLink.h>

namespace ddraw {

// The pixels start zeroed and the row-fill record is sized to them, so Fills tracks exactly the
// surface's rows; counted memory goes back through ReturnMemory with its kind and size on
// destruction.
TSurfaceMemory::TSurfaceMemory(int width, int height, const TPixelLayout& format, bool video,
                               bool counted)
    : Pixels(NewSurfacePixels(width, height, format)), Video(video), Counted(counted) {
  Fills.Reset(Pixels.View().height, Pixels.View().width);
}

TSurfaceMemory::~TSurfaceMemory() {
  if (Counted) ReturnMemory(Video, Pixels.Size());
}

TSurface::TSurface(TDirectDrawObject* owner, std::shared_ptr<TSurfaceMemory> memory, DWORD caps)
    : owner_(owner), memory_(std::move(memory)), caps_(caps) {
  // Each surface holds a reference on its owner, released last in the destructor.
  owner_->AddRef();
  SurfaceCreated(this);
}

TSurface::~TSurface() {
  SurfaceDestroyed(this);
  DropDC();
  // Only the front buffer tears the chain down. The chain is moved out first, and each member's
  // Chain is reset before its Release, so no member's own destructor takes itself for a front and
  // walks the chain again.
  if (Chain && !Chain->Members.empty() && Chain->Members.front() == this) {
    // The front buffer holds the rest of its chain.
    auto chain = std::move(Chain);
    for (size_t i = 1; i < chain->Members.size(); ++i) {
      chain->Members[i]->Chain.reset();
      chain->Members[i]->Release();
    }
  }
  if (clipper_) clipper_->Release();
  if (palette_) palette_->Release();
  owner_->Release();
}

HRESULT TSurface::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown and version 1 give the same pointer; each success adds a reference.
  if (riid == IID_IUnknown || riid == IID_IDirectDrawSurface)
    *object = static_cast<IDirectDrawSurface*>(this);
  else if (riid == IID_IDirectDrawSurface4)
    *object = static_cast<IDirectDrawSurface4*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return DD_OK;
}

void TSurface::TakeBackFromWindow() {
  // Only a primary can have parts held only in a window.
  if (IsPrimary()) ddraw::TakeBackFromWindow(*this);
}

void TSurface::ShowOnScreen(const RECT& rect, HWND clipWindow) {
  // Only visible primaries reach the screen. The window's pixels are taken back before anything is
  // shown, so the memory shown is current; the rect is cut to the surface and an empty result
  // shows nothing.
  if (!IsPrimary() || !(caps_ & DDSCAPS_VISIBLE)) return;
  TakeBackFromWindow();
  // A flipping chain shows whichever buffer is in front.
  if (Chain && Chain->Members.front() != this) return;
  RECT r;
  if (IntersectRect(r, rect, Bounds())) ShowPrimary(*this, r, clipWindow);
}

// ---- copies ----

HRESULT TSurface::Blt(RECT* destRect, IDirectDrawSurface* source, RECT* srcRect, DWORD flags,
                      DDBLTFX* fx) {
  return BltCore(destRect, source ? From(source) : nullptr, srcRect, flags, fx);
}
HRESULT TSurface::Blt(RECT* destRect, IDirectDrawSurface4* source, RECT* srcRect, DWORD flags,
                      DDBLTFX* fx) {
  return BltCore(destRect, source ? From(source) : nullptr, srcRect, flags, fx);
}
HRESULT TSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* srcRect,
                          DWORD flags) {
  return BltFastCore(x, y, source ? From(source) : nullptr, srcRect, flags);
}
HRESULT TSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface4* source, RECT* srcRect,
                          DWORD flags) {
  return BltFastCore(x, y, source ? From(source) : nullptr, srcRect, flags);
}

namespace {

constexpr DWORD kBltSupported = DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_KEYDEST |
                                DDBLT_KEYDESTOVERRIDE | DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE |
                                DDBLT_ROP | DDBLT_WAIT | DDBLT_DONOTWAIT | 0x00000200 /*async*/;

// Override keys are enabled with the caller's range as given, unmasked.
TKeyRange KeyOf(const DDCOLORKEY& k) { return TKeyRange{true, k.dwColorSpaceLowValue, k.dwColorSpaceHighValue}; }

bool Inside(const RECT& r, const RECT& bounds) {
  return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right &&
         r.bottom <= bounds.bottom;
}

// The values a pixel of bitCount bits can hold: 16 gives 0xFFFF, while 32 and above give all bits,
// which avoids a shift by 32.
DWORD ValueMask(int bitCount) { return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1; }

}  // namespace

// Rows cut short on either side are filled raw and marked unknown; only whole-width rows go
// through the row-fill record below.
void TSurface::Fill(const RECT& part, uint32_t value) {
  const TPixelView& view = View();
  TRowFills& fills = memory_->Fills;
  if (part.left > 0 || part.right < view.width) {
    FillRawPixels(view, part, value);
    fills.Touch(part.left, part.top, part.right, part.bottom);
    return;
  }
  // Whole rows: a row that holds the value already is filled only where it was drawn
  // on since (a frame's clear then costs what the last frame drew). Runs of other rows
  // are filled whole.
  LONG runFrom = part.top;
  auto fillRun = [&](LONG end) {
    if (runFrom < end) FillRawPixels(view, RECT{0, runFrom, view.width, end}, value);
  };
  for (LONG y = part.top; y < part.bottom; ++y) {
    uint32_t held;
    int left, right;
    // Rows unknown or holding another value stay in the current run and are filled whole when it
    // ends.
    if (!fills.Known(y, held, left, right) || held != value) continue;
    fillRun(y);
    runFrom = y + 1;
    // Only the span drawn since the row was filled: a row known to hold the value with drawn
    // columns 10 to 20 gets just those 10 pixels.
    if (left < right) FillRawPixels(view, RECT{left, y, right, y + 1}, value);
  }
  fillRun(part.bottom);
  // Every row of part now holds value throughout.
  fills.Filled(part.top, part.bottom, value);
}

HRESULT TSurface::BltCore(RECT* destRect, TSurface* source, RECT* srcRect, DWORD flags,
                          DDBLTFX* fx) {
  // Checks run in order: unknown flags, a missing or wrongly sized DDBLTFX for the flags that read
  // it, lost memory, a busy surface, then an empty destination.
  if (flags & ~kBltSupported) return DDERR_UNSUPPORTED;
  if ((flags & (DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_KEYDESTOVERRIDE | DDBLT_KEYSRCOVERRIDE |
                DDBLT_ROP)) &&
      (!fx || fx->dwSize != sizeof(DDBLTFX)))
    return DDERR_INVALIDPARAMS;
  if (memory_->Lost) return DDERR_SURFACELOST;
  if (Busy()) return DDERR_SURFACEBUSY;

  const RECT bounds = Bounds();
  // A null destRect means the whole surface.
  const RECT dest = destRect ? *destRect : bounds;
  if (IsRectEmpty(dest)) return DDERR_INVALIDRECT;

  // Where the copy may write: the clipper's rectangles, or the whole destination
  // rectangle, which must then lie inside the surface.
  const std::vector<RECT>* clipRects = nullptr;
  std::vector<RECT> modeRects;
  if (clipper_) {
    // A clipper with neither a window nor a clip list fails the copy.
    if (!clipper_->ClipRects(clipRects)) return DDERR_NOCLIPLIST;
    // Only a primary clipped to a window compares its size against the screen's; other surfaces
    // pass a zero screen size.
    const bool onScreen = clipper_->Window() && IsPrimary();
    const TModeScale scale{View().width, View().height, onScreen ? GetScreenWidth() : 0,
                           onScreen ? GetScreenHeight() : 0};
    if (scale.Scaled()) {
      // A window's visible area is in screen pixels; this primary has the mode's.
      for (const RECT& c : *clipRects) modeRects.push_back(scale.ToModeCovering(c));
      clipRects = &modeRects;
    }
  } else if (!Inside(dest, bounds)) {
    return DDERR_INVALIDRECT;
  }
  const HWND clipWindow = clipper_ ? clipper_->Window() : nullptr;
  // Runs work on each writable part: without clip rectangles on dest once, with them on each
  // rectangle cut to the bounds and dest. With a window the parts are not shown one by one; dest
  // is shown once, limited to the window.
  auto forEachClip = [&](auto&& work) {
    RECT part;
    if (!clipRects) {
      work(dest);
      ShowOnScreen(dest);
      return;
    }
    for (const RECT& c : *clipRects) {
      RECT inBounds;
      if (IntersectRect(inBounds, c, bounds) && IntersectRect(part, inBounds, dest)) {
        work(part);
        if (!clipWindow) ShowOnScreen(part);
      }
    }
    // The screen keeps a window's pixels inside its visible area by itself.
    if (clipWindow) ShowOnScreen(dest, clipWindow);
  };

  if (flags & DDBLT_COLORFILL) {
    // The window's pixels are read back before filling; reading them back afterwards would
    // overwrite the fill.
    TakeBackFromWindow();
    // The fill colour is cut to the depth: 0x12345678 on a 16-bit surface fills 0x5678.
    const DWORD value = fx->dwFillColor & ValueMask(View().bitCount);
    forEachClip([&](const RECT& part) { Fill(part, value); });
    return DD_OK;
  }

  if (flags & DDBLT_ROP) {
    // As a raster operation only a plain source copy is done.
    if (fx->dwROP != SRCCOPY) return DDERR_UNSUPPORTED;
  }
  if (!source) return DDERR_INVALIDPARAMS;
  if (source->memory_->Lost) return DDERR_SURFACELOST;
  if (source != this && source->Busy()) return DDERR_SURFACEBUSY;
  // Layouts must match exactly; no format conversion is done.
  if (!(source->View().Layout() == View().Layout())) return DDERR_INVALIDPIXELFORMAT;
  const RECT src = srcRect ? *srcRect : source->Bounds();
  if (IsRectEmpty(src) || !Inside(src, source->Bounds())) return DDERR_INVALIDRECT;

  TRawCopy request;
  request.Dest = dest;
  request.Src = src;
  // An override key wins over the surface's own; a requested surface key that is not set fails
  // with DDERR_NOCOLORKEY.
  if (flags & DDBLT_KEYSRCOVERRIDE)
    request.SrcKey = KeyOf(fx->ddckSrcColorkey);
  else if (flags & DDBLT_KEYSRC) {
    if (!source->SrcKey.Enabled) return DDERR_NOCOLORKEY;
    request.SrcKey = source->SrcKey;
  }
  if (flags & DDBLT_KEYDESTOVERRIDE)
    request.DestKey = KeyOf(fx->ddckDestColorkey);
  else if (flags & DDBLT_KEYDEST) {
    if (!DestKey.Enabled) return DDERR_NOCOLORKEY;
    request.DestKey = DestKey;
  }
  if (flags & DDBLT_DDFX) {
    // Only the two mirror effects are known; any other effect bit fails the whole copy.
    if (fx->dwDDFX & ~(DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN)) return DDERR_UNSUPPORTED;
    request.MirrorX = (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT) != 0;
    request.MirrorY = (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN) != 0;
  }
  // The source is brought up to date before it is read, on either path.
  source->TakeBackFromWindow();
  // The windowed present is tried only for a visible primary outside any flipping chain, copying
  // from another surface through a window clipper; when it declines, the ordinary copy below runs.
  if (clipWindow && source != this && (caps_ & DDSCAPS_VISIBLE) && !Chain &&
      PresentIntoWindow(*this, *source, request, *clipRects, clipWindow))
    return DD_OK;
  TakeBackFromWindow();
  forEachClip([&](const RECT& part) {
    request.Clip = part;
    CopyRawPixels(View(), source->View(), request);
    // Copied pixels are no longer known fills, so a later Fill redraws these rows.
    memory_->Fills.Touch(part.left, part.top, part.right, part.bottom);
  });
  return DD_OK;
}

HRESULT TSurface::BltFastCore(DWORD x, DWORD y, TSurface* source, RECT* srcRect, DWORD flags) {
  if (flags & ~(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DESTCOLORKEY | DDBLTFAST_WAIT |
                DDBLTFAST_DONOTWAIT))
    return DDERR_UNSUPPORTED;
  if (!source) return DDERR_INVALIDPARAMS;
  if (memory_->Lost || source->memory_->Lost) return DDERR_SURFACELOST;
  if (Busy() || (source != this && source->Busy())) return DDERR_SURFACEBUSY;
  // The fast copy never clips; callers with a clipper use Blt.
  if (clipper_) return DDERR_BLTFASTCANTCLIP;
  if (!(source->View().Layout() == View().Layout())) return DDERR_INVALIDPIXELFORMAT;
  const RECT src = srcRect ? *srcRect : source->Bounds();
  if (IsRectEmpty(src) || !Inside(src, source->Bounds())) return DDERR_INVALIDRECT;
  // The destination has the source's size at x, y: a 10 by 20 source at 5, 6 covers 5,6 to 15,26.
  const RECT dest = ::Bounds(static_cast<LONG>(x), static_cast<LONG>(y), RectWidth(src),
                           RectHeight(src));
  // Coordinates beyond LONG's range turn negative in the cast and are rejected here.
  if (static_cast<LONG>(x) < 0 || static_cast<LONG>(y) < 0 || !Inside(dest, Bounds()))
    return DDERR_INVALIDRECT;

  TRawCopy request;
  request.Dest = dest;
  request.Src = src;
  request.Clip = dest;
  if (flags & DDBLTFAST_SRCCOLORKEY) {
    if (!source->SrcKey.Enabled) return DDERR_NOCOLORKEY;
    request.SrcKey = source->SrcKey;
  }
  if (flags & DDBLTFAST_DESTCOLORKEY) {
    if (!DestKey.Enabled) return DDERR_NOCOLORKEY;
    request.DestKey = DestKey;
  }
  // Both surfaces' window-held parts are read back before the copy, so neither the read nor the
  // write works on stale memory.
  source->TakeBackFromWindow();
  TakeBackFromWindow();
  CopyRawPixels(View(), source->View(), request);
  memory_->Fills.Touch(dest.left, dest.top, dest.right, dest.bottom);
  ShowOnScreen(dest);
  return DD_OK;
}

// ---- flipping ----

HRESULT TSurface::Flip(IDirectDrawSurface* target, DWORD) {
  return FlipCore(target ? From(target) : nullptr);
}
HRESULT TSurface::Flip(IDirectDrawSurface4* target, DWORD) {
  return FlipCore(target ? From(target) : nullptr);
}

HRESULT TSurface::FlipCore(TSurface* target) {
  // Only the front of a chain with DDSCAPS_FLIP flips. Every member is checked for loss and
  // business before any memory moves, so such a failure leaves the chain as it was.
  if (!Chain || Chain->Members.front() != this || !(caps_ & DDSCAPS_FLIP))
    return DDERR_NOTFLIPPABLE;
  auto& members = Chain->Members;
  for (TSurface* s : members) {
    if (s->memory_->Lost) return DDERR_SURFACELOST;
    if (s->Busy()) return DDERR_SURFACEBUSY;
  }
  for (TSurface* s : members) s->TakeBackFromWindow();
  // With a target only the front and the target trade memory; without one the memories rotate, so
  // buffers A, B, C holding a, b, c end up with b, c, a.
  if (target) {
    // Searching from behind the front keeps the front itself from being a target.
    auto it = std::find(members.begin() + 1, members.end(), target);
    if (it == members.end()) return DDERR_INVALIDPARAMS;
    std::swap(memory_, target->memory_);
  } else {
    // Each buffer takes the memory of the one behind it; the old front goes last.
    for (size_t i = 0; i + 1 < members.size(); ++i)
      std::swap(members[i]->memory_, members[i + 1]->memory_);
  }
  ShowOnScreen(Bounds());
  return DD_OK;
}

// AttachedCore adds the reference the caller receives; on failure the out pointer is null.
HRESULT TSurface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) {
  if (!caps || !surface) return DDERR_INVALIDPARAMS;
  TSurface* found = nullptr;
  const HRESULT hr = AttachedCore(caps->dwCaps, &found);
  *surface = found ? found->V1() : nullptr;
  return hr;
}
HRESULT TSurface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** surface) {
  if (!caps || !surface) return DDERR_INVALIDPARAMS;
  TSurface* found = nullptr;
  const HRESULT hr = AttachedCore(caps->dwCaps, &found);
  *surface = found ? found->V4() : nullptr;
  return hr;
}

// A chain is a ring: with three buffers the last one's attached surface is the front. A chain of
// one has nothing attached, and the next buffer must have every requested cap.
HRESULT TSurface::AttachedCore(DWORD caps, TSurface** found) {
  *found = nullptr;
  if (!Chain) return DDERR_NOTFOUND;
  auto& members = Chain->Members;
  const auto me = std::find(members.begin(), members.end(), this) - members.begin();
  // Each buffer of a chain has the next one attached, the last one the front.
  TSurface* next = members[static_cast<size_t>(me + 1) % members.size()];
  if (next == this || (next->caps_ & caps) != caps) return DDERR_NOTFOUND;
  next->AddRef();
  *found = next;
  return DD_OK;
}

// ---- description and locking ----

HRESULT TSurface::GetCaps(DDSCAPS* caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  // Memory caps come from the memory, not caps_, so a flip that swaps memory can change them.
  caps->dwCaps = caps_ | (memory_->Video ? DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM : DDSCAPS_SYSTEMMEMORY);
  return DD_OK;
}
HRESULT TSurface::GetCaps(DDSCAPS2* caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  // Extended caps are reported as zero.
  DDSCAPS c;
  GetCaps(&c);
  *caps = DDSCAPS2{c.dwCaps, 0, 0, 0};
  return DD_OK;
}

HRESULT TSurface::GetPixelFormat(DDPIXELFORMAT* format) {
  if (!format) return DDERR_INVALIDPARAMS;
  DescribeFormat(View().Layout(), *format);
  return DD_OK;
}

template <typename Desc>
HRESULT TSurface::DescribeInto(Desc* desc) {
  // dwSize must equal the structure's own size; the whole structure is cleared before it is
  // filled, and only a chain's front reports a back buffer count.
  if (!desc || desc->dwSize != sizeof(Desc)) return DDERR_INVALIDPARAMS;
  *desc = Desc{};
  desc->dwSize = sizeof(Desc);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(View().width);
  desc->dwHeight = static_cast<DWORD>(View().height);
  desc->lPitch = View().pitch;
  DescribeFormat(View().Layout(), desc->ddpfPixelFormat);
  DDSCAPS caps;
  GetCaps(&caps);
  desc->ddsCaps.dwCaps = caps.dwCaps;
  if (Chain && Chain->Members.front() == this) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = static_cast<DWORD>(Chain->Members.size() - 1);
  }
  if (SrcKey.Enabled) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = DDCOLORKEY{SrcKey.Low, SrcKey.High};
  }
  if (DestKey.Enabled) {
    desc->dwFlags |= DDSD_CKDESTBLT;
    desc->ddckCKDestBlt = DDCOLORKEY{DestKey.Low, DestKey.High};
  }
  return DD_OK;
}

HRESULT TSurface::GetSurfaceDesc(DDSURFACEDESC* desc) { return DescribeInto(desc); }
HRESULT TSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) { return DescribeInto(desc); }

template <typename Desc>
HRESULT TSurface::LockCore(RECT* rect, Desc* desc) {
  // Locking checks like Blt, then reads the window back so the program sees current pixels.
  if (!desc || desc->dwSize != sizeof(Desc)) return DDERR_INVALIDPARAMS;
  if (memory_->Lost) return DDERR_SURFACELOST;
  if (Busy()) return DDERR_SURFACEBUSY;
  const RECT r = rect ? *rect : Bounds();
  if (IsRectEmpty(r) || !Inside(r, Bounds())) return DDERR_INVALIDRECT;
  TakeBackFromWindow();
  DescribeInto(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  const TPixelView& v = View();
  // The pointer is the rect's first byte: pitch 640, 16 bits, left 10, top 2 gives 2*640 + 10*2 =
  // 1300 bytes in.
  desc->lpSurface = static_cast<uint8_t*>(v.bits) + static_cast<ptrdiff_t>(r.top) * v.pitch +
                    static_cast<ptrdiff_t>(r.left) * (v.bitCount / 8);
  // Unlock shows the locked rect on the screen.
  locked_ = true;
  lockRect_ = r;
  // What the program writes until it unlocks is not known.
  memory_->Fills.Touch(r.left, r.top, r.right, r.bottom);
  return DD_OK;
}

HRESULT TSurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE) {
  return LockCore(rect, desc);
}
HRESULT TSurface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) {
  return LockCore(rect, desc);
}

HRESULT TSurface::UnlockCore() {
  // Unlocking shows the rect given at lock time; Unlock's own argument is ignored.
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  ShowOnScreen(lockRect_);
  return DD_OK;
}
HRESULT TSurface::Unlock(void*) { return UnlockCore(); }
HRESULT TSurface::Unlock(RECT*) { return UnlockCore(); }

// ---- keys, attachments, loss ----

HRESULT TSurface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  // DDCKEY_SRCBLT wins if both kinds are set. A null key disables the chosen key; otherwise both
  // ends are masked to the depth, and without DDCKEY_COLORSPACE the key is the single low value:
  // 0x1F800 on 16 bits keys 0xF800.
  TKeyRange* target = nullptr;
  if (flags & DDCKEY_SRCBLT)
    target = &SrcKey;
  else if (flags & DDCKEY_DESTBLT)
    target = &DestKey;
  else
    return DDERR_UNSUPPORTED;
  if (!key) {
    *target = TKeyRange{};
    return DD_OK;
  }
  const DWORD mask = ValueMask(View().bitCount);
  const DWORD low = key->dwColorSpaceLowValue & mask;
  const DWORD high = (flags & DDCKEY_COLORSPACE) ? key->dwColorSpaceHighValue & mask : low;
  if (high < low) return DDERR_INVALIDPARAMS;
  *target = TKeyRange{true, low, high};
  return DD_OK;
}

HRESULT TSurface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!key) return DDERR_INVALIDPARAMS;
  // The source key is read when both flags are set, as in SetColorKey.
  const TKeyRange* k = (flags & DDCKEY_SRCBLT) ? &SrcKey : (flags & DDCKEY_DESTBLT) ? &DestKey : nullptr;
  if (!k) return DDERR_UNSUPPORTED;
  if (!k->Enabled) return DDERR_NOCOLORKEY;
  *key = DDCOLORKEY{k->Low, k->High};
  return DD_OK;
}

HRESULT TSurface::SetClipper(IDirectDrawClipper* clipper) {
  TClipperObject* c = clipper ? TClipperObject::From(clipper) : nullptr;
  // The new clipper gets its reference before the old one is released, so setting the attached
  // clipper again cannot drop it to zero references.
  if (c) c->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = c;
  return DD_OK;
}

namespace {
// Hands out an attached object with a reference of its own.
template <typename I, typename T>
HRESULT HandOut(T* attached, I** out, HRESULT none) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = attached;
  // The out pointer is written even when nothing is attached; it is then null and the caller gets
  // none.
  if (!attached) return none;
  attached->AddRef();
  return DD_OK;
}
}  // namespace

HRESULT TSurface::GetClipper(IDirectDrawClipper** clipper) {
  return HandOut(clipper_, clipper, DDERR_NOCLIPPERATTACHED);
}

HRESULT TSurface::SetPalette(IDirectDrawPalette* palette) {
  // Only indexed surfaces take a palette. A primary's palette also goes to the screen, and the
  // surface is shown again in its new colours.
  if (!View().Indexed()) return DDERR_NOTPALETTIZED;
  TSurfacePalette* p = palette ? TSurfacePalette::From(palette) : nullptr;
  if (p) p->AddRef();
  if (palette_) palette_->Release();
  palette_ = p;
  if (IsPrimary()) ShowPrimaryPalette(*this);
  ShowOnScreen(Bounds());
  return DD_OK;
}

HRESULT TSurface::GetPalette(IDirectDrawPalette** palette) {
  return HandOut(palette_, palette, DDERR_NOPALETTEATTACHED);
}

HRESULT TSurface::IsLost() { return memory_->Lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT TSurface::Restore() {
  // A surface that is not lost is left untouched.
  if (!memory_->Lost) return DD_OK;
  if (IsPrimary()) {
    // A primary comes back only in the mode it was made for: size and layout must match the
    // current mode, else DDERR_WRONGMODE.
    const TDisplayModeInfo mode = DDrawCurrentMode();
    if (mode.Width != View().width || mode.Height != View().height ||
        !(FormatForDepth(mode.BitCount, mode.Rgb555) == View().Layout()))
      return DDERR_WRONGMODE;
  }
  // Restoring the front of a chain restores the whole chain; the contents are new.
  if (Chain && Chain->Members.front() == this) {
    for (TSurface* s : Chain->Members) {
      // Fill records and window-held parts are dropped because the pixels are zeroed; a stale
      // window read back would overwrite them.
      s->memory_->Fills.Forget();
      s->memory_->InWindowOnly.clear();
      s->memory_->Lost = false;
      std::memset(s->Pixels().Data(), 0, s->Pixels().Size());
    }
  }
  // The front is handled again here; any other surface restores only itself.
  memory_->Fills.Forget();
  memory_->InWindowOnly.clear();
  memory_->Lost = false;
  std::memset(Pixels().Data(), 0, Pixels().Size());
  ShowOnScreen(Bounds());
  return DD_OK;
}

}  // namespace ddraw
