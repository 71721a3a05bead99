#include <vantir/display/DXDrawDrivers.h>

#include <algorithm>
#include <array>
#include <memory>

#include <vantir/components/DXConsts.h>
#include <vantir/display/DXDraw.h>
#include <vantir/framework/Forms.h>
#include <vantir/platform/base/ModeScale.h>
#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/windows/WinUser.h>

namespace {

// The caps that put a surface in system memory, and what the platform reports.
constexpr DWORD kSystemMemory = DDSCAPS_SYSTEMMEMORY;

DDSURFACEDESC NewDesc() {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(DDSURFACEDESC);
  return desc;
}

// A new, empty surface wrapper on the display's DirectDraw object, kept by the display
// as its primary (or back) surface before anything is asked of it: whatever fails
// later, the display frees what it has in its own order.
TDirectDrawSurface& NewPrimary(TCustomDXDraw& d) {
  d.SetPrimarySurface(std::make_unique<TDirectDrawSurface>(d.DDraw()));
  return *d.PrimarySurface();
}

TDirectDrawSurface& NewBack(TCustomDXDraw& d) {
  d.SetBackSurface(std::make_unique<TDirectDrawSurface>(d.DDraw()));
  return *d.BackSurface();
}

TDirectDrawClipper& NewClipper(TCustomDXDraw& d) {
  d.SetClipper(std::make_unique<TDirectDrawClipper>(d.DDraw()));
  return *d.Clipper();
}

}  // namespace

// ---- the base -----------------------------------------------------------------------

TDXDrawDriver::TDXDrawDriver(TCustomDXDraw* DXDraw) : dxdraw_(DXDraw) {}

void TDXDrawDriver::ReleaseAll() { dxdraw_->ReleaseSurfaces(); }

bool TDXDrawDriver::ResizeBackSurface(int32_t, int32_t) { return false; }

void TDXDrawDriver::TableToEntries(const TColorTable& Table, PALETTEENTRY* Entries) const {
  for (size_t i = 0; i < Table.size(); ++i) Entries[i] = EntryToPaletteEntry(Table[i]);
  if (!dxdraw_->EffectiveOptions().Contains(doAllowPalette256)) {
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
  auto palette = std::make_unique<TDirectDrawPalette>(d.DDraw());
  if (!palette->CreatePalette(Caps, entries.data())) {
    // A refused palette is only recorded: the display runs without one, rather than
    // keeping a wrapper whose every later use would raise.
    d.DDraw()->SetLastResult(palette->LastResult());
    return;
  }
  d.SetPalette(std::move(palette));
}

// ---- windowed -----------------------------------------------------------------------

void TDXDrawDriverBlt::CreateSurfaces() {
  TCustomDXDraw& d = *dxdraw_;
  DDSURFACEDESC desc = NewDesc();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  TDirectDrawSurface& primary = NewPrimary(d);
  if (!primary.CreateSurface(desc)) throw EDXDrawError(Format(SCannotCreate, TranslateText(SPrimarySurface)));

  NewBack(d);

  TDirectDrawClipper& clipper = NewClipper(d);
  clipper.SetHandle(d.Handle());
  primary.AttachClipper(&clipper);

  CreatePalette(d.EffectiveOptions().Contains(doAllowPalette256)
                    ? DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256
                    : DDPCAPS_8BIT | DDPCAPS_INITIALIZE);
  primary.AttachPalette(d.Palette());

  CreateBackSurface();
}

void TDXDrawDriverBlt::CreateBackSurface() {
  TCustomDXDraw& d = *dxdraw_;
  TDirectDrawSurface& back = *d.BackSurface();
  back.SetIDDSurface(nullptr);
  d.SetBackInSystemMemory(false);

  // Without a surface, the size asked for.
  DDSURFACEDESC desc = NewDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(std::max(d.SurfaceWidth(), 1));
  desc.dwHeight = static_cast<DWORD>(std::max(d.SurfaceHeight(), 1));
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  if (d.Options().Contains(doSystemMemory)) desc.ddsCaps.dwCaps |= kSystemMemory;
  if (d.EffectiveOptions().Contains(do3D)) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
  if (!back.CreateSurface(desc)) {
    desc.ddsCaps.dwCaps |= kSystemMemory;
    if (!back.CreateSurface(desc)) throw EDXDrawError(Format(SCannotCreate, TranslateText(SSurface)));
  }
  if (!(back.SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)) d.SetBackInSystemMemory(true);

  back.AttachPalette(d.Palette());
  back.ClearSurface(0);
}

void TDXDrawDriverBlt::Present() {
  TCustomDXDraw& d = *dxdraw_;
  TDirectDrawSurface& primary = *d.PrimarySurface();
  TDirectDrawSurface& back = *d.BackSurface();
  const TDXDrawOptions options = d.EffectiveOptions();
  POINT p = d.ClientToScreen(POINT{0, 0});
  RECT dest;
  if (options.Contains(doStretch)) {
    dest = Bounds(p.x, p.y, d.Width(), d.Height());
  } else {
    if (options.Contains(doCenter)) {
      // Truncating toward zero, as the surface may be larger than the control.
      p.x += (d.Width() - back.Width()) / 2;
      p.y += (d.Height() - back.Height()) / 2;
    }
    dest = Bounds(p.x, p.y, back.Width(), back.Height());
  }
  // Full screen in a mode other than the screen's, the window's place is in screen
  // pixels while the primary has the mode's: copy to where the screen shows it.
  const TModeScale scale{primary.Width(), primary.Height(), GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN)};
  if (scale.Scaled()) {
    dest = scale.ToModeNearest(dest);
    if (IsRectEmpty(dest)) return;  // smaller than one pixel of the mode
  }
  if (options.Contains(doWaitVBlank))
    d.DDraw()->SetLastResult(d.DDraw()->IDraw()->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
  RECT src = back.SurfaceRect();
  primary.SetLastResult(primary.ISurface()->Blt(&dest, back.ISurface(), &src, DDBLT_WAIT, nullptr));
}

bool TDXDrawDriverBlt::ResizeBackSurface(int32_t Width, int32_t Height) {
  dxdraw_->RemakeBackSurface(std::max(Width, 1), std::max(Height, 1),
                             [this] { CreateBackSurface(); });
  return true;
}

// ---- full screen ------------------------------------------------------------------------

void TDXDrawDriverFlip::CreateSurfaces() {
  TCustomDXDraw& d = *dxdraw_;
  DDSURFACEDESC desc = NewDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  if (d.EffectiveOptions().Contains(do3D)) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
  desc.dwBackBufferCount = 1;
  TDirectDrawSurface& primary = NewPrimary(d);
  if (!primary.CreateSurface(desc)) throw EDXDrawError(Format(SCannotCreate, TranslateText(SPrimarySurface)));

  TDirectDrawSurface& back = NewBack(d);
  DDSCAPS caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface* buffer = nullptr;
  primary.SetLastResult(primary.ISurface()->GetAttachedSurface(&caps, &buffer));
  if (buffer) {
    back.SetIDDSurface(buffer);  // takes its own reference
    buffer->Release();
  }
  d.SetBackInSystemMemory(back.IDDSurface() &&
                          (back.SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY));

  NewClipper(d);

  CreatePalette(d.Options().Contains(doAllowPalette256) ? DDPCAPS_8BIT | DDPCAPS_ALLOW256
                                                        : DDPCAPS_8BIT);
  primary.AttachPalette(d.Palette());
  back.AttachPalette(d.Palette());
}

void TDXDrawDriverFlip::Present() {
  TCustomDXDraw& d = *dxdraw_;
  // Flipping while another window is in front would cover it; nothing is shown then.
  TForm* form = d.ParentForm();
  if (form && form->Active())
    d.PrimarySurface()->SetLastResult(d.PrimarySurface()->ISurface()->Flip(nullptr, DDFLIP_WAIT));
}
