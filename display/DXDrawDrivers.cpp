// The display's two ways of making its surfaces and showing a frame: copying into
// the window, and flipping full screen.
#include <algorithm>
#include <array>

#include "components/DXConsts.h"
#include "display/DXDraw.h"
#include "framework/Forms.h"
#include "platform/base/ModeScale.h"
#include "platform/gdi/WinGdi.h"
#include "platform/windows/WinUser.h"

namespace {

// The caps that put a surface in system memory, and what the platform reports.
constexpr DWORD kSystemMemory = DDSCAPS_SYSTEMMEMORY;

DDSURFACEDESC NewDesc() {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(DDSURFACEDESC);
  return desc;
}

}  // namespace

// ---- the base -----------------------------------------------------------------------

TDXDrawDriver::TDXDrawDriver(TCustomDXDraw* DXDraw) : dxdraw_(DXDraw) {
  dxdraw_->ddraw_ = new TDirectDraw(nullptr);
}

TDXDrawDriver::~TDXDrawDriver() {
  ReleaseAll();
  delete dxdraw_->ddraw_;
  dxdraw_->ddraw_ = nullptr;
}

void TDXDrawDriver::ReleaseAll() {
  delete dxdraw_->clipper_;
  dxdraw_->clipper_ = nullptr;
  delete dxdraw_->palette_;
  dxdraw_->palette_ = nullptr;
  delete dxdraw_->back_;
  dxdraw_->back_ = nullptr;
  delete dxdraw_->primary_;
  dxdraw_->primary_ = nullptr;
}

bool TDXDrawDriver::ResizeBackSurface(int32_t, int32_t) { return false; }

void TDXDrawDriver::TableToEntries(const TColorTable& Table, PALETTEENTRY* Entries) const {
  for (size_t i = 0; i < Table.size(); ++i) Entries[i] = EntryToPaletteEntry(Table[i]);
  if (!dxdraw_->effective_.Contains(doAllowPalette256)) {
    // The system keeps its twenty static colours at both ends.
    HDC dc = GetDC(nullptr);
    GetSystemPaletteEntries(dc, 0, 10, Entries);
    GetSystemPaletteEntries(dc, 246, 10, Entries + 246);
    ReleaseDC(nullptr, dc);
  }
  for (size_t i = 0; i < 256; ++i) Entries[i].peFlags = 0x40;  // no collapse
}

void TDXDrawDriver::CreatePalette(DWORD Caps) {
  TCustomDXDraw& d = *dxdraw_;
  std::array<PALETTEENTRY, 256> entries;
  TableToEntries(d.ColorTable, entries.data());
  auto* palette = new TDirectDrawPalette(d.ddraw_);
  if (!palette->CreatePalette(Caps, entries.data())) {
    // A refused palette is only recorded: the display runs without one, rather than
    // keeping a wrapper whose every later use would raise.
    d.ddraw_->SetLastResult(palette->LastResult());
    delete palette;
    return;
  }
  d.palette_ = palette;
}

// ---- windowed -----------------------------------------------------------------------

void TDXDrawDriverBlt::CreateSurfaces() {
  TCustomDXDraw& d = *dxdraw_;
  DDSURFACEDESC desc = NewDesc();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  d.primary_ = new TDirectDrawSurface(d.ddraw_);
  if (!d.primary_->CreateSurface(desc)) throw EDXDrawError(Format(SCannotCreate, SPrimarySurface));

  d.back_ = new TDirectDrawSurface(d.ddraw_);

  d.clipper_ = new TDirectDrawClipper(d.ddraw_);
  d.clipper_->SetHandle(d.Handle());
  d.primary_->AttachClipper(d.clipper_);

  CreatePalette(d.effective_.Contains(doAllowPalette256)
                    ? DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256
                    : DDPCAPS_8BIT | DDPCAPS_INITIALIZE);
  d.primary_->AttachPalette(d.palette_);

  CreateBackSurface();
}

void TDXDrawDriverBlt::CreateBackSurface() {
  TCustomDXDraw& d = *dxdraw_;
  d.back_->SetIDDSurface(nullptr);
  d.effective_.Exclude(doSystemMemory);

  DDSURFACEDESC desc = NewDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(std::max(d.surfaceWidth_, 1));
  desc.dwHeight = static_cast<DWORD>(std::max(d.surfaceHeight_, 1));
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  if (d.options_.Contains(doSystemMemory)) desc.ddsCaps.dwCaps |= kSystemMemory;
  if (d.effective_.Contains(do3D)) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
  if (!d.back_->CreateSurface(desc)) {
    desc.ddsCaps.dwCaps |= kSystemMemory;
    if (!d.back_->CreateSurface(desc)) throw EDXDrawError(Format(SCannotCreate, SSurface));
  }
  if (!(d.back_->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY))
    d.effective_.Include(doSystemMemory);

  d.back_->AttachPalette(d.palette_);
  d.back_->ClearSurface(0);
}

void TDXDrawDriverBlt::Present() {
  TCustomDXDraw& d = *dxdraw_;
  POINT p = d.ClientToScreen(POINT{0, 0});
  RECT dest;
  if (d.effective_.Contains(doStretch)) {
    dest = Bounds(p.x, p.y, d.Width(), d.Height());
  } else {
    if (d.effective_.Contains(doCenter)) {
      // Truncating toward zero, as the surface may be larger than the control.
      p.x += (d.Width() - d.back_->Width()) / 2;
      p.y += (d.Height() - d.back_->Height()) / 2;
    }
    dest = Bounds(p.x, p.y, d.back_->Width(), d.back_->Height());
  }
  // Full screen in a mode other than the screen's, the window's place is in screen
  // pixels while the primary has the mode's: copy to where the screen shows it.
  const TModeScale scale{d.primary_->Width(), d.primary_->Height(),
                         GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (scale.Scaled()) {
    dest = scale.ToModeNearest(dest);
    if (IsRectEmpty(dest)) return;  // smaller than one pixel of the mode
  }
  if (d.effective_.Contains(doWaitVBlank))
    d.ddraw_->SetLastResult(d.ddraw_->IDraw()->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
  RECT src = d.back_->SurfaceRect();
  d.primary_->SetLastResult(
      d.primary_->ISurface()->Blt(&dest, d.back_->ISurface(), &src, DDBLT_WAIT, nullptr));
}

bool TDXDrawDriverBlt::ResizeBackSurface(int32_t Width, int32_t Height) {
  TCustomDXDraw& d = *dxdraw_;
  d.surfaceWidth_ = std::max(Width, 1);
  d.surfaceHeight_ = std::max(Height, 1);
  ++d.startUpDepth_;
  try {
    d.NotifyEventList(dnSurfaceFinalizing);
    if (d.surfaceEventRaised_) {
      d.surfaceEventRaised_ = false;
      d.DoFinalizeSurface();
    }
    CreateBackSurface();
    d.NotifyEventList(dnSurfaceInitialized);
    d.surfaceEventRaised_ = true;
    d.DoInitializeSurface();
  } catch (...) {
    --d.startUpDepth_;
    throw;
  }
  --d.startUpDepth_;
  return true;
}

// ---- full screen ------------------------------------------------------------------------

void TDXDrawDriverFlip::CreateSurfaces() {
  TCustomDXDraw& d = *dxdraw_;
  DDSURFACEDESC desc = NewDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (d.effective_.Contains(do3D)) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
  desc.dwBackBufferCount = 1;
  d.primary_ = new TDirectDrawSurface(d.ddraw_);
  if (!d.primary_->CreateSurface(desc)) throw EDXDrawError(Format(SCannotCreate, SPrimarySurface));

  d.back_ = new TDirectDrawSurface(d.ddraw_);
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface* buffer = nullptr;
  d.primary_->SetLastResult(d.primary_->ISurface()->GetAttachedSurface(&caps, &buffer));
  if (buffer) {
    d.back_->SetIDDSurface(buffer);  // takes its own reference
    buffer->Release();
  }
  d.effective_.Exclude(doSystemMemory);
  if (d.back_->IDDSurface() && (d.back_->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY))
    d.effective_.Include(doSystemMemory);

  d.clipper_ = new TDirectDrawClipper(d.ddraw_);

  CreatePalette(d.options_.Contains(doAllowPalette256) ? DDPCAPS_8BIT | DDPCAPS_ALLOW256
                                                       : DDPCAPS_8BIT);
  d.primary_->AttachPalette(d.palette_);
  d.back_->AttachPalette(d.palette_);
}

void TDXDrawDriverFlip::Present() {
  TCustomDXDraw& d = *dxdraw_;
  // Flipping while another window is in front would cover it; nothing is shown then.
  TForm* form = d.ParentForm();
  if (form && form->Active())
    d.primary_->SetLastResult(d.primary_->ISurface()->Flip(nullptr, DDFLIP_WAIT));
}
