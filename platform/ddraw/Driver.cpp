// The software display driver: its modes, the mode in force, the memory pools, the
// surfaces alive, and the module entries.
#include <algorithm>
#include <cstdint>
#include <limits>

#include <vantir/platform/base/Library.h>
#include <vantir/platform/ddraw/Objects.h>
#include <vantir/platform/ddraw/ScreenLink.h>

namespace ddraw {
namespace {

// 32 << 20 is 33554432 bytes (32 MiB); DDrawResetDriver brings it back.
constexpr DWORD kDefaultVideoMemory = 32u << 20;

// One process-wide state. modesSet and desktopSet choose between the configured values and the
// host's. modeChanged chooses current over the desktop mode.
struct TDriverState {
  bool modesSet = false;
  std::vector<TDisplayModeInfo> modes;
  bool desktopSet = false;
  TDisplayModeInfo desktop;
  bool modeChanged = false;
  TDisplayModeInfo current;
  DWORD videoTotal = kDefaultVideoMemory;
  DWORD videoUsed = 0;
  size_t systemLimit = std::numeric_limits<size_t>::max();
  size_t systemUsed = 0;
  bool version4 = true;
  bool palettes = true;
  std::vector<TSurface*> surfaces;
  TDirectDrawObject* exclusive = nullptr;
};

// A function-local static, created on first use.
TDriverState& State() {
  static TDriverState state;
  return state;
}

}  // namespace

TDisplayModeInfo DesktopMode() {
  auto& s = State();
  // Until DDrawSetDesktopMode is called, the host's desktop mode is read afresh each time.
  return s.desktopSet ? s.desktop : HostDesktopMode();
}

bool ReserveMemory(bool video, size_t bytes) {
  auto& s = State();
  if (video) {
    // The first test stops unsigned wrap when the total has been lowered below the amount used.
    // With total 100 and used 40, 60 bytes fit and 61 fail. Passing also keeps bytes within DWORD
    // for the cast.
    if (s.videoUsed > s.videoTotal || bytes > s.videoTotal - s.videoUsed) return false;
    s.videoUsed += static_cast<DWORD>(bytes);
  } else {
    if (s.systemUsed > s.systemLimit || bytes > s.systemLimit - s.systemUsed) return false;
    s.systemUsed += bytes;
  }
  return true;
}

void ReturnMemory(bool video, size_t bytes) {
  auto& s = State();
  // Returning more than is used clamps the count at 0.
  if (video)
    s.videoUsed -= static_cast<DWORD>(std::min<size_t>(bytes, s.videoUsed));
  else
    s.systemUsed -= std::min(bytes, s.systemUsed);
}

DWORD VideoMemoryTotal() { return State().videoTotal; }

const std::vector<TSurface*>& LiveSurfaces() { return State().surfaces; }

void SurfaceCreated(TSurface* surface) { State().surfaces.push_back(surface); }

void SurfaceDestroyed(TSurface* surface) {
  auto& v = State().surfaces;
  // Removes every occurrence of the pointer.
  v.erase(std::remove(v.begin(), v.end(), surface), v.end());
}

void PaletteChanged(TSurfacePalette* palette) {
  for (TSurface* s : State().surfaces)
    if (s->IsPrimary() && s->Palette() == palette) {
      ShowPrimaryPalette(*s);
      s->ShowOnScreen(RECT{0, 0, s->View().width, s->View().height});
    }
}

bool Version4Available() { return State().version4; }

bool PalettesAvailable() { return State().palettes; }

TDirectDrawObject*& ExclusiveOwner() { return State().exclusive; }

void ChangeMode(const TDisplayModeInfo& mode) {
  auto& s = State();
  // The old mode is read before current is stored. modeChanged is false when the mode equals the
  // desktop's, so DDrawCurrentMode then follows later desktop changes.
  const TDisplayModeInfo old = DDrawCurrentMode();
  s.current = mode;
  s.modeChanged = !(mode == DesktopMode());
  // Setting the same mode again, for example 640x480x8 to 640x480x8, loses nothing.
  if (!(old == mode)) DDrawLoseVideoSurfaces();
}

void DescribeFormat(const TPixelLayout& format, DDPIXELFORMAT& pf) {
  pf = DDPIXELFORMAT{};
  pf.dwRGBBitCount = static_cast<DWORD>(format.bitCount);
  if (format.Indexed()) {
    // Indexed formats report no colour masks.
    pf.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
  } else {
    pf.dwFlags = DDPF_RGB;
    pf.dwRBitMask = format.redMask;
    pf.dwGBitMask = format.greenMask;
    pf.dwBBitMask = format.blueMask;
  }
}

bool FormatFrom(const DDPIXELFORMAT& pf, TPixelLayout& format) {
  if (pf.dwFlags & DDPF_PALETTEINDEXED8) {
    // A bit count of 0 is accepted as 8.
    if (pf.dwRGBBitCount != 8 && pf.dwRGBBitCount != 0) return false;
    format = FormatForDepth(8);
    return true;
  }
  if (!(pf.dwFlags & DDPF_RGB)) return false;
  // Each pass asks FormatForDepth for the requested depth with one rgb555 choice. A pass matches
  // only when the layout has that depth, is not indexed, and all three masks equal the request's.
  for (bool rgb555 : {false, true}) {
    const TPixelLayout f = FormatForDepth(static_cast<int>(pf.dwRGBBitCount), rgb555);
    if (f.bitCount != static_cast<int>(pf.dwRGBBitCount) || f.Indexed()) continue;
    if (f.redMask == pf.dwRBitMask && f.greenMask == pf.dwGBitMask && f.blueMask == pf.dwBBitMask) {
      format = f;
      return true;
    }
  }
  return false;
}

}  // namespace ddraw

using namespace ddraw;

void DDrawSetDisplayModes(std::vector<TDisplayModeInfo> modes) {
  State().modes = std::move(modes);
  State().modesSet = true;
}

void DDrawUseHostModes() {
  State().modes.clear();
  State().modesSet = false;
}

std::vector<TDisplayModeInfo> DDrawDisplayModes() {
  auto& s = State();
  // A configured list is returned as set, even when empty.
  if (s.modesSet) return s.modes;
  // The desktop's size and the usual smaller ones, at every depth.
  const TDisplayModeInfo desk = DesktopMode();
  static const std::pair<int, int> usual[] = {{320, 240},   {640, 480},   {800, 600},
                                              {1024, 768},  {1152, 864},  {1280, 720},
                                              {1280, 960},  {1280, 1024}, {1600, 1200},
                                              {1920, 1080}};
  std::vector<std::pair<int, int>> sizes;
  // For example, a 1024x768 desktop keeps 320x240 through 1024x768, which is already listed and so
  // not added again. That gives 4 sizes at 4 depths, 16 modes.
  for (auto [w, h] : usual)
    if (w <= desk.Width && h <= desk.Height) sizes.emplace_back(w, h);
  if (std::find(sizes.begin(), sizes.end(), std::pair{desk.Width, desk.Height}) == sizes.end())
    sizes.emplace_back(desk.Width, desk.Height);
  std::vector<TDisplayModeInfo> modes;
  for (auto [w, h] : sizes)
    for (int bits : {8, 16, 24, 32})
      modes.push_back({w, h, bits, bits == 16 && desk.BitCount == 16 && desk.Rgb555});
  return modes;
}

void DDrawSetDesktopMode(const TDisplayModeInfo& mode) {
  auto& s = State();
  s.desktopSet = true;
  s.desktop = mode;
  // While no program mode is in force, the current mode follows the desktop.
  if (!s.modeChanged) s.current = mode;
}

TDisplayModeInfo DDrawCurrentMode() {
  auto& s = State();
  return s.modeChanged ? s.current : DesktopMode();
}

void DDrawSetVideoMemory(DWORD bytes) { State().videoTotal = bytes; }

DWORD DDrawVideoMemoryFree() {
  auto& s = State();
  return s.videoTotal > s.videoUsed ? s.videoTotal - s.videoUsed : 0;
}

void DDrawSetSystemMemory(size_t bytes) { State().systemLimit = bytes; }

void DDrawSetVersion4Available(bool available) { State().version4 = available; }

void DDrawSetPalettesAvailable(bool available) { State().palettes = available; }

void DDrawLoseSurface(IUnknown* surface) {
  if (!surface) return;
  IDirectDrawSurface* s = nullptr;
  if (FAILED(surface->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&s))))
    return;
  // The memory is marked lost, which affects every surface sharing it, duplicates included. The
  // reference taken by QueryInterface is then released.
  TSurface::From(s)->Memory()->Lost = true;
  s->Release();
}

void DDrawLoseVideoSurfaces() {
  for (TSurface* s : State().surfaces)
    if (s->Memory()->Video) s->Memory()->Lost = true;
}

// Restores the configuration but leaves memory use, live surfaces and the exclusive owner
// untouched. With modeChanged false, DDrawCurrentMode returns the desktop.
void DDrawResetDriver() {
  auto& s = State();
  DDrawUseHostModes();
  s.desktopSet = false;
  s.modeChanged = false;
  s.videoTotal = kDefaultVideoMemory;
  s.systemLimit = std::numeric_limits<size_t>::max();
  s.version4 = true;
  s.palettes = true;
}

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The one driver is the display; emulation only means the same software here.
  if (driver && driver != DDCREATE_EMULATIONONLY && driver != DDCREATE_HARDWAREONLY &&
      !(*driver == GUID{}))
    return DDERR_INVALIDDIRECTDRAWGUID;
  auto* object = new TDirectDrawObject();
  *directDraw = object;
  return DD_OK;
}

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  // The single driver is reported with a null GUID.
  callback(nullptr, "Primary Display Driver", "display", context);
  return DD_OK;
}

void RegisterDirectDrawModule() {
  RegisterModule("DDraw.dll", {{"DirectDrawCreate", ToFarProc(&DirectDrawCreate)},
                               {"DirectDrawEnumerateA", ToFarProc(&DirectDrawEnumerateA)}});
}
