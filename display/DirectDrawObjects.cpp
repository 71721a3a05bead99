/*
 * The DirectDraw object is made through DirectDrawCreate, resolved from DDraw.dll, and must also
 * answer for IDirectDraw4. Palettes and clippers add themselves to their owner's lists when built
 * and remove themselves when destroyed. Because of that, the owner's destructor can delete every
 * wrapper it still lists before it releases its own interfaces.
 */
#include <vantir/display/DirectDrawObjects.h>

#include <vantir/components/DXClass.h>
#include <vantir/components/DXConsts.h>
#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TDirectDraw, TDirectX, [](auto&) {})
VANTIR_DEFINE_CLASS(TDirectDrawPalette, TDirectX, [](auto&) {})
VANTIR_DEFINE_CLASS(TDirectDrawClipper, TDirectX, [](auto&) {})

// ---- TDirectDraw ----

TDirectDraw::TDirectDraw(const GUID* driverGUID) {
  using TCreate = HRESULT(GUID*, IDirectDraw**, IUnknown*);
  auto* create = ResolveLibraryEntryAs<TCreate>("DDraw.dll", "DirectDrawCreate");
  // The GUID is copied so that a non-const pointer can be passed; nullptr selects the default
  // driver.
  GUID driver = driverGUID ? *driverGUID : GUID{};
  if (create(driverGUID ? &driver : nullptr, &idraw_, nullptr) != DD_OK || !idraw_) {
    idraw_ = nullptr;
    throw EDirectDrawError(Format(SCannotInitialize, SDirectDraw));
  }
  // A driver without IDirectDraw4 is refused, and the first interface is released before raising,
  // so a failed constructor keeps no reference.
  if (FAILED(idraw_->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&idraw4_)))) {
    idraw_->Release();
    idraw_ = nullptr;
    idraw4_ = nullptr;
    throw EDirectDrawError(SDirectX6Required);
  }
  // dwSize must be set in both caps structures before GetCaps fills them.
  DriverCaps.dwSize = sizeof(DDCAPS);
  HELCaps.dwSize = sizeof(DDCAPS);
  SetLastResult(idraw_->GetCaps(&DriverCaps, &HELCaps));
}

// Deleting Last each time empties a list, because each destructor removes itself from it; surfaces
// go first, then palettes, then clippers, and the interfaces are released last.
TDirectDraw::~TDirectDraw() {
  // Each wrapper leaves its list when freed.
  while (surfaces_.Count() > 0) delete surfaces_.Last();
  while (palettes_.Count() > 0) delete palettes_.Last();
  while (clippers_.Count() > 0) delete clippers_.Last();
  if (idraw4_) idraw4_->Release();
  if (idraw_) idraw_->Release();
}

IDirectDraw* TDirectDraw::IDraw() const {
  if (!idraw_) throw EDirectDrawError(Format(SNotCreated, "IDirectDraw"));
  return idraw_;
}

IDirectDraw4* TDirectDraw::IDraw4() const {
  if (!idraw4_) throw EDirectDrawError(Format(SNotCreated, "IDirectDraw4"));
  return idraw4_;
}

// ---- TDirectDrawPalette ----

TDirectDrawPalette::TDirectDrawPalette(TDirectDraw* owner) : owner_(owner) {
  owner_->palettes_.Add(this);
}

TDirectDrawPalette::~TDirectDrawPalette() {
  if (ipalette_) ipalette_->Release();
  owner_->palettes_.Remove(this);
}

IDirectDrawPalette* TDirectDrawPalette::IPalette() const {
  if (!ipalette_) throw EDirectDrawPaletteError(Format(SNotCreated, "IDirectDrawPalette"));
  return ipalette_;
}

// A failed call leaves the wrapper with no interface, so IPalette raises afterwards.
bool TDirectDrawPalette::CreatePalette(DWORD Caps, const PALETTEENTRY* Entries) {
  if (ipalette_) {
    ipalette_->Release();
    ipalette_ = nullptr;
  }
  IDirectDrawPalette* p = nullptr;
  SetLastResult(owner_->IDraw()->CreatePalette(Caps, Entries, &p, nullptr));
  ipalette_ = LastResult() == DD_OK ? p : nullptr;
  return LastResult() == DD_OK;
}

bool TDirectDrawPalette::SetEntries(int StartIndex, int NumEntries, const PALETTEENTRY* Entries) {
  // The first argument of SetEntries is its flags, which must be zero.
  SetLastResult(IPalette()->SetEntries(0, static_cast<DWORD>(StartIndex),
                                       static_cast<DWORD>(NumEntries), Entries));
  return LastResult() == DD_OK;
}

// ---- TDirectDrawClipper ----

TDirectDrawClipper::TDirectDrawClipper(TDirectDraw* owner) : owner_(owner) {
  IDirectDrawClipper* c = nullptr;
  SetLastResult(owner_->IDraw()->CreateClipper(0, &c, nullptr));
  // It raises before registering, so a clipper that failed to build never appears in the owner's
  // list.
  if (LastResult() != DD_OK) throw EDirectDrawClipperError(Format(SCannotCreate, TranslateText(SClipper)));
  iclipper_ = c;
  owner_->clippers_.Add(this);
}

TDirectDrawClipper::~TDirectDrawClipper() {
  if (iclipper_) iclipper_->Release();
  owner_->clippers_.Remove(this);
}

IDirectDrawClipper* TDirectDrawClipper::IClipper() const {
  if (!iclipper_) throw EDirectDrawClipperError(Format(SNotCreated, "IDirectDrawClipper"));
  return iclipper_;
}

void TDirectDrawClipper::SetHandle(HWND Value) {
  SetLastResult(IClipper()->SetHWnd(0, Value));
}
