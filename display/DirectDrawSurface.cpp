// TDirectDrawSurface: copies, fills, pixel access, creation and attachments.
#include <vantir/display/DirectDrawSurface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <vantir/components/DXConsts.h>
#include <vantir/display/DirectDrawObjects.h>
#include <vantir/display/DirectDrawSurfaceCanvas.h>
#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TDirectDrawSurface, TDirectX, [](auto&) {})

namespace {

// Indexed by the Transparent argument.
constexpr DWORD kBltFastFlags[2] = {DDBLTFAST_WAIT, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT};
constexpr DWORD kBltFlags[2] = {DDBLT_WAIT, DDBLT_KEYSRC | DDBLT_WAIT};

DDBLTFX NoEffects() {
  DDBLTFX fx;
  fx.dwSize = sizeof(DDBLTFX);
  return fx;
}

// Copy rectangles in 64 bits: a position near the 32-bit limits plus a width, or
// the distance to a clip edge, does not fit in 32.
struct TWideRect {
  int64_t left, top, right, bottom;
};

TWideRect Widen(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Results of a non-empty clip lie inside the clip rectangles; empty ones may not.
RECT Narrow(const TWideRect& r) {
  // Clamping keeps the out-of-range coordinates of an empty result from wrapping when cast to
  // LONG.
  auto n = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return RECT{n(r.left), n(r.top), n(r.right), n(r.bottom)};
}

// Trims Dest and Src together so they stay the same size: each edge of Dest pulled inside DestClip
// moves the matching edge of Src by the same amount, and the reverse for SrcClip. Example: Dest
// {-5,0,10,10}, Src {0,0,15,10}, DestClip {0,0,100,100}, SrcClip {0,0,20,20}; Dest.left becomes 0
// and Src.left becomes 5, leaving 10 by 10 on both. Returns false when either rectangle ends up
// empty.
bool ClipWide(TWideRect& Dest, TWideRect& Src, const RECT& DestClip, const RECT& SrcClip) {
  if (DestClip.left > Dest.left) {
    Src.left += DestClip.left - Dest.left;
    Dest.left = DestClip.left;
  }
  if (DestClip.top > Dest.top) {
    Src.top += DestClip.top - Dest.top;
    Dest.top = DestClip.top;
  }
  if (SrcClip.left > Src.left) {
    Dest.left += SrcClip.left - Src.left;
    Src.left = SrcClip.left;
  }
  if (SrcClip.top > Src.top) {
    Dest.top += SrcClip.top - Src.top;
    Src.top = SrcClip.top;
  }
  if (DestClip.right < Dest.right) {
    Src.right -= Dest.right - DestClip.right;
    Dest.right = DestClip.right;
  }
  if (DestClip.bottom < Dest.bottom) {
    Src.bottom -= Dest.bottom - DestClip.bottom;
    Dest.bottom = DestClip.bottom;
  }
  if (SrcClip.right < Src.right) {
    Dest.right -= Src.right - SrcClip.right;
    Src.right = SrcClip.right;
  }
  if (SrcClip.bottom < Src.bottom) {
    Dest.bottom -= Src.bottom - SrcClip.bottom;
    Src.bottom = SrcClip.bottom;
  }
  return Dest.left < Dest.right && Dest.top < Dest.bottom && Src.left < Src.right &&
         Src.top < Src.bottom;
}

}  // namespace

// Widening first lets a position plus a size pass 32 bits during the clip without overflow; Dest
// and Src are written back even when the result is empty.
bool ClipBlitRects(RECT& Dest, RECT& Src, const RECT& DestClip, const RECT& SrcClip) {
  TWideRect dest = Widen(Dest), src = Widen(Src);
  const bool nonEmpty = ClipWide(dest, src, DestClip, SrcClip);
  Dest = Narrow(dest);
  Src = Narrow(src);
  return nonEmpty;
}

TDirectDrawSurface::TDirectDrawSurface(TDirectDraw* owner) : owner_(owner) {
  desc_.dwSize = sizeof(desc_);
  owner_->surfaces_.Add(this);
}

TDirectDrawSurface::~TDirectDrawSurface() {
  delete canvas_;  // gives its device context back first
  canvas_ = nullptr;
  SetIDDSurface(nullptr);
  owner_->surfaces_.Remove(this);
}

IDirectDrawSurface* TDirectDrawSurface::ISurface() const {
  if (!isurface_) throw EDirectDrawSurfaceError(Format(SNotCreated, "IDirectDrawSurface"));
  return isurface_;
}

IDirectDrawSurface4* TDirectDrawSurface::ISurface4() const {
  if (!isurface4_) throw EDirectDrawSurfaceError(Format(SNotCreated, "IDirectDrawSurface4"));
  return isurface4_;
}

// Clears all cached state of the previous surface before taking a reference to value: the clipper
// flag, the description, the lock count and the gamma, IDirectDrawSurface4 and base interfaces.
// Passing the current interface does nothing, so its reference is never dropped and taken again.
void TDirectDrawSurface::SetIDDSurface(IDirectDrawSurface* value) {
  if (value == isurface_) return;
  if (canvas_) canvas_->ReleaseCanvas();
  HasClipper = false;
  desc_ = DDSURFACEDESC{};
  desc_.dwSize = sizeof(desc_);
  lockCount_ = 0;
  if (igamma_) igamma_->Release();
  igamma_ = nullptr;
  if (isurface4_) isurface4_->Release();
  isurface4_ = nullptr;
  if (isurface_) isurface_->Release();
  isurface_ = nullptr;
  if (!value) return;

  value->AddRef();
  isurface_ = value;
  // On failure COM sets the out pointer to null, so ISurface4 then raises while ISurface still
  // works.
  value->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&isurface4_));
  IDirectDrawClipper* clipper = nullptr;
  // Only the fact that a clipper is attached is kept, and its reference is released at once;
  // BlitFrom uses the flag to choose between Blt and BltFast.
  if (value->GetClipper(&clipper) == DD_OK && clipper) {
    HasClipper = true;
    clipper->Release();
  }
  SetLastResult(value->GetSurfaceDesc(&desc_));
  // The gamma interface is requested only when the driver reports primary gamma support.
  if (owner_->DriverCaps.dwCaps2 & DDCAPS2_PRIMARYGAMMA)
    value->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&igamma_));
  // Each newly set surface gets a source colour key of 0, so a transparent copy skips pixels of
  // value 0.
  SetSourceKey(0);
}

// The result goes to both the owner and this surface; SetIDDSurface takes its own reference, so
// the one from CreateSurface is released.
bool TDirectDrawSurface::CreateSurface(DDSURFACEDESC& desc) {
  SetIDDSurface(nullptr);
  IDirectDrawSurface* created = nullptr;
  desc.dwSize = sizeof(DDSURFACEDESC);
  const HRESULT hr = owner_->IDraw()->CreateSurface(&desc, &created, nullptr);
  owner_->SetLastResult(hr);
  SetLastResult(hr);
  if (hr != DD_OK) return false;
  SetIDDSurface(created);
  created->Release();
  return true;
}

void TDirectDrawSurface::CreateOffscreen(int32_t Width, int32_t Height) {
  // A size that isn't positive leaves the wrapper empty instead of raising.
  if (Width <= 0 || Height <= 0) {
    SetIDDSurface(nullptr);
    return;
  }
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(Width);
  desc.dwHeight = static_cast<DWORD>(Height);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (SystemMemory ? DDSCAPS_SYSTEMMEMORY : 0);
  if (CreateSurface(desc)) return;
  // When video memory is refused, there is one retry in system memory; on success SystemMemory
  // becomes true, so later calls ask for system memory from the start.
  if (!SystemMemory) {
    desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps | DDSCAPS_SYSTEMMEMORY) & ~DDSCAPS_VIDEOMEMORY;
    if (CreateSurface(desc)) {
      SystemMemory = true;
      return;
    }
  }
  throw EDirectDrawSurfaceError(Format(SCannotCreate, TranslateText(SSurface)));
}

// ---- copies ----

bool TDirectDrawSurface::BltChecked(RECT& dest, TDirectDrawSurface* source, RECT& src,
                                    DWORD flags, DDBLTFX& fx) {
  SetLastResult(isurface_->Blt(&dest, source->isurface_, &src, flags, &fx));
  return LastResult() == DD_OK;
}

bool TDirectDrawSurface::BlitFrom(int32_t X, int32_t Y, const RECT& SrcRect,
                                  TDirectDrawSurface* Source, bool Transparent) {
  // Returns false only for a missing surface or a failed platform call; a copy that falls wholly
  // outside either surface returns true and draws nothing.
  if (!isurface_ || !Source || !Source->isurface_) return false;
  if (X > Width() || Y > Height()) return true;
  const int t = Transparent ? 1 : 0;
  const int64_t x = X, y = Y;
  TWideRect src = Widen(SrcRect);

  // For a region in order, Dest takes the source's size at (X, Y), both rectangles are clipped to
  // their surfaces, and BltFast is tried unless a clipper is known to be attached.
  if (src.left <= src.right && src.top <= src.bottom) {
    TWideRect dest{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    if (!ClipWide(dest, src, SurfaceRect(), Source->SurfaceRect())) return true;
    RECT d = Narrow(dest), s = Narrow(src);
    DDBLTFX fx = NoEffects();
    if (HasClipper) return BltChecked(d, Source, s, kBltFlags[t], fx);
    SetLastResult(isurface_->BltFast(static_cast<DWORD>(d.left), static_cast<DWORD>(d.top),
                                     Source->isurface_, &s, kBltFastFlags[t]));
    // A clipper attached without AttachClipper makes BltFast refuse the copy; the flag is
    // refreshed from the surface and the copy is retried with Blt either way.
    if (LastResult() == DDERR_BLTFASTCANTCLIP) {
      IDirectDrawClipper* clipper = nullptr;
      if (isurface_->GetClipper(&clipper) == DD_OK && clipper) {
        HasClipper = true;
        clipper->Release();
      }
      return BltChecked(d, Source, s, kBltFlags[t], fx);
    }
    return LastResult() == DD_OK;
  }

  // A reversed rectangle draws the region mirrored.
  if (std::abs(src.left - src.right) + x <= 0 || std::abs(src.top - src.bottom) + y <= 0)
    return true;
  DDBLTFX fx = NoEffects();
  // Each reversed axis is put back in order and sets its mirror flag; for example, SrcRect
  // {30,0,10,20} becomes {10,0,30,20} with DDBLTFX_MIRRORLEFTRIGHT.
  if (src.right < src.left) {
    std::swap(src.left, src.right);
    fx.dwDDFX |= DDBLTFX_MIRRORLEFTRIGHT;
  }
  if (src.bottom < src.top) {
    std::swap(src.top, src.bottom);
    fx.dwDDFX |= DDBLTFX_MIRRORUPDOWN;
  }
  TWideRect dest{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  // Clipping happens in the mirrored source's coordinates, where the destination's
  // left edge meets the region's right edge; then the rectangle goes back to the
  // source's own coordinates, which the mirrored copy reads from right to left.
  const int64_t sw = Source->Width(), sh = Source->Height();
  // Maps a rectangle between the source's coordinates and the mirrored ones on each flagged axis,
  // and applying it twice restores the original. Example: with source width 100, the region
  // {10,..,30} becomes {70,..,90}.
  auto mirror = [&](TWideRect& r) {
    if (fx.dwDDFX & DDBLTFX_MIRRORLEFTRIGHT) r = TWideRect{sw - r.right, r.top, sw - r.left, r.bottom};
    if (fx.dwDDFX & DDBLTFX_MIRRORUPDOWN) r = TWideRect{r.left, sh - r.bottom, r.right, sh - r.top};
  };
  mirror(src);
  if (!ClipWide(dest, src, SurfaceRect(), Source->SurfaceRect())) return true;
  mirror(src);
  RECT d = Narrow(dest), s = Narrow(src);
  return BltChecked(d, Source, s, kBltFlags[t] | DDBLT_DDFX, fx);
}

bool TDirectDrawSurface::ClearSurface(DWORD Value) {
  if (!isurface_) return false;
  DDBLTFX fx = NoEffects();
  fx.dwFillColor = Value;
  // Null rectangles fill the whole surface with Value, given in the surface's own pixel format.
  SetLastResult(isurface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
  return LastResult() == DD_OK;
}

// ---- pixels ----

bool TDirectDrawSurface::LockPixels(const RECT* Rect, DDSURFACEDESC& Description) {
  // Only one lock is held at a time, so a second request fails rather than nesting. A Rect equal
  // to the whole surface is locked by passing null.
  if (!isurface_ || lockCount_ > 0) return false;
  RECT part;
  const bool whole = !Rect || *Rect == SurfaceRect();
  if (!whole) part = *Rect;
  lockDesc_ = DDSURFACEDESC{};
  lockDesc_.dwSize = sizeof(lockDesc_);
  SetLastResult(isurface_->Lock(whole ? nullptr : &part, &lockDesc_, DDLOCK_WAIT, nullptr));
  if (LastResult() != DD_OK) return false;
  lockCount_ = 1;
  Description = lockDesc_;
  return true;
}

void TDirectDrawSurface::UnlockPixels() {
  if (!isurface_ || lockCount_ <= 0) return;
  // lockCount_ is never more than 1, so a single call unlocks, handing back the pointer the lock
  // returned.
  if (--lockCount_ == 0) SetLastResult(isurface_->Unlock(lockDesc_.lpSurface));
}

// Bounds are checked first and then the whole surface is locked, so while it is already locked,
// reads return 0 and writes do nothing.
bool TDirectDrawSurface::WithPixel(int32_t X, int32_t Y, DDSURFACEDESC& desc) {
  if (!isurface_ || X < 0 || Y < 0 || X >= Width() || Y >= Height()) return false;
  return LockPixels(nullptr, desc);
}

DWORD TDirectDrawSurface::ReadPixel(int32_t X, int32_t Y) {
  DDSURFACEDESC d;
  if (!WithPixel(X, Y, d)) return 0;
  // Rows are lPitch bytes apart, which can be more than width times bytes per pixel; the cast
  // keeps Y times pitch in pointer width.
  const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + static_cast<ptrdiff_t>(Y) * d.lPitch;
  DWORD v = 0;
  switch (d.ddpfPixelFormat.dwRGBBitCount) {
    // Sub-byte formats pack the leftmost pixel in the high bits: at 1 bit, X = 10 reads bit 5 of
    // byte 1, and at 4 bits an even X is the high nibble. Wider formats are little-endian, and
    // unknown depths give 0.
    case 1: v = (row[X / 8] >> (7 - X % 8)) & 1; break;
    case 4: v = (X % 2 == 0) ? row[X / 2] >> 4 : row[X / 2] & 0x0F; break;
    case 8: v = row[X]; break;
    case 16: v = static_cast<DWORD>(row[2 * X]) | (static_cast<DWORD>(row[2 * X + 1]) << 8); break;
    case 24:
      v = static_cast<DWORD>(row[3 * X]) | (static_cast<DWORD>(row[3 * X + 1]) << 8) |
          (static_cast<DWORD>(row[3 * X + 2]) << 16);
      break;
    case 32: std::memcpy(&v, row + 4 * X, 4); break;
    default: break;
  }
  UnlockPixels();
  return v;
}

void TDirectDrawSurface::WritePixel(int32_t X, int32_t Y, DWORD Value) {
  DDSURFACEDESC d;
  if (!WithPixel(X, Y, d)) return;
  uint8_t* row = static_cast<uint8_t*>(d.lpSurface) + static_cast<ptrdiff_t>(Y) * d.lPitch;
  switch (d.ddpfPixelFormat.dwRGBBitCount) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (X % 8));
      // At 1 bit any non-zero Value sets the pixel, at 4 bits only the low four bits are stored,
      // and wider formats keep the low bytes.
      row[X / 8] = Value ? (row[X / 8] | bit) : (row[X / 8] & ~bit);
      break;
    }
    case 4:
      row[X / 2] = (X % 2 == 0) ? static_cast<uint8_t>((row[X / 2] & 0x0F) | ((Value & 0x0F) << 4))
                                : static_cast<uint8_t>((row[X / 2] & 0xF0) | (Value & 0x0F));
      break;
    case 8: row[X] = static_cast<uint8_t>(Value); break;
    case 16:
      row[2 * X] = static_cast<uint8_t>(Value);
      row[2 * X + 1] = static_cast<uint8_t>(Value >> 8);
      break;
    case 24:
      row[3 * X] = static_cast<uint8_t>(Value);
      row[3 * X + 1] = static_cast<uint8_t>(Value >> 8);
      row[3 * X + 2] = static_cast<uint8_t>(Value >> 16);
      break;
    case 32: std::memcpy(row + 4 * X, &Value, 4); break;
    default: break;
  }
  UnlockPixels();
}

void TDirectDrawSurface::SetSourceKey(DWORD Value) {
  if (!isurface_) return;
  DDCOLORKEY key{Value, Value};
  SetLastResult(isurface_->SetColorKey(DDCKEY_SRCBLT, &key));
}

// ---- attachments ----

bool TDirectDrawSurface::RestoreSurface() {
  if (!isurface_) return false;
  SetLastResult(isurface_->Restore());
  return LastResult() == DD_OK;
}

void TDirectDrawSurface::AttachClipper(TDirectDrawClipper* Clipper) {
  if (!isurface_) return;
  SetLastResult(isurface_->SetClipper(Clipper ? Clipper->IDDClipper() : nullptr));
  // The flag is true only after a clipper is attached successfully; passing nullptr detaches it
  // and clears the flag.
  HasClipper = Clipper && LastResult() == DD_OK;
}

void TDirectDrawSurface::AttachPalette(TDirectDrawPalette* Palette) {
  if (!isurface_) return;
  SetLastResult(isurface_->SetPalette(Palette ? Palette->IDDPalette() : nullptr));
}
