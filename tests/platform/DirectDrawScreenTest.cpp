// The software DirectDraw against the window system: the primary surface shows in the
// windows it covers, window clippers, device contexts on surfaces.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/DirectX.h"
#include "platform/windows/Screen.h"
#include "platform/windows/WindowHost.h"
#include "platform/headless/HeadlessHost.h"

namespace {

class DirectDrawScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetScreen(200, 150, TPixelLayout{});
    SetHost(&host);
    DDrawResetDriver();
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 200;
    desc.dwHeight = 150;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    ASSERT_EQ(dd->CreateSurface(&desc, &back, nullptr), DD_OK);
  }
  void TearDown() override {
    back->Release();
    primary->Release();
    EXPECT_EQ(dd->Release(), 0u);
    for (HWND w : windows) DestroyWindow(w);
    SetHost(nullptr);
  }
  HWND Window(int x, int y, int w, int h) {
    HWND hwnd = CreateWindowExA(0, "Pane", "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                                nullptr, [](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                  return DefWindowProcA(h, m, wp, lp);
                                });
    windows.push_back(hwnd);
    return hwnd;
  }
  static uint32_t ClientPixel(HWND hwnd, int x, int y) {
    TPixelView view;
    EXPECT_TRUE(GetWindowPixels(hwnd, view));
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(view.bits) + y * view.pitch + x * 4, 4);
    return v & 0xFFFFFF;
  }
  void Fill(IDirectDrawSurface* s, DWORD value) {
    DDBLTFX fx;
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = value;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  THeadlessHost host;
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
  std::vector<HWND> windows;
};

TEST_F(DirectDrawScreen, PrimaryTakesTheScreensModeAndShowsInWindows) {
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 200u);
  EXPECT_EQ(desc.dwHeight, 150u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);

  HWND a = Window(10, 20, 40, 30);
  Fill(back, 0x00FF00);
  RECT to{0, 0, 100, 100}, from{0, 0, 100, 100};
  ASSERT_EQ(primary->Blt(&to, back, &from, DDBLT_WAIT, nullptr), DD_OK);
  POINT origin;
  ClientToScreen(a, origin);
  EXPECT_LT(origin.x, 100);
  EXPECT_EQ(ClientPixel(a, 0, 0), 0x00FF00u);
}

TEST_F(DirectDrawScreen, ASmallerModeFillsTheScreen) {
  HWND whole = Window(0, 0, 200, 150);
  DDrawSetDisplayModes({{100, 75, 32}});
  ASSERT_EQ(dd->SetCooperativeLevel(whole, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(100, 75, 32), DD_OK);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface* small = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &small, nullptr), DD_OK);
  Fill(small, 0x00ABCDEF);
  POINT origin;
  ClientToScreen(whole, origin);
  EXPECT_EQ(ClientPixel(whole, 199 - origin.x, 149 - origin.y), 0xABCDEFu);
  small->Release();
  dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
}

TEST_F(DirectDrawScreen, WindowClipperKeepsCopiesInsideTheVisibleClientArea) {
  HWND a = Window(10, 10, 60, 40);
  HWND cover = Window(40, 10, 60, 40);  // on top of a's right half
  POINT pa{}, pc{};
  ClientToScreen(a, pa);
  ClientToScreen(cover, pc);
  Fill(back, 0x0000FF);
  // Paint the cover window's client black through the primary first.
  {
    IDirectDrawSurface* black = nullptr;
    DDSURFACEDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = desc.dwHeight = 150;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    ASSERT_EQ(dd->CreateSurface(&desc, &black, nullptr), DD_OK);
    Fill(black, 0);
    RECT all{0, 0, 150, 150};
    ASSERT_EQ(primary->Blt(&all, black, &all, DDBLT_WAIT, nullptr), DD_OK);
    black->Release();
  }

  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, a), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  EXPECT_EQ(primary->BltFast(0, 0, back, nullptr, DDBLTFAST_WAIT), DDERR_BLTFASTCANTCLIP);
  // A copy over the whole screen lands only in a's visible part.
  ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ClientPixel(a, 0, 0), 0x0000FFu);
  EXPECT_EQ(ClientPixel(cover, 0, 0), 0u) << "the covering window keeps its pixels";
  EXPECT_EQ(ClientPixel(cover, 59, 39), 0u);

  DWORD size = 0;
  ASSERT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DD_OK);
  EXPECT_GE(size, sizeof(RGNDATAHEADER) + sizeof(RECT));
  primary->SetClipper(nullptr);
  clipper->Release();
}

// A windowed present writes the frame into the window once; the primary's own memory
// still reads as the screen took it, even after the window moved on.
TEST_F(DirectDrawScreen, WindowedPresentLandsInTheWindowAndThePrimaryReadsItBack) {
  HWND a = Window(10, 20, 60, 40);
  POINT pa{};
  ClientToScreen(a, pa);
  Fill(primary, 0x111111);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, a), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  Fill(back, 0x0000FF);
  for (int frame = 0; frame < 2; ++frame)
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ClientPixel(a, 0, 0), 0x0000FFu);
  EXPECT_EQ(ClientPixel(a, 59, 39), 0x0000FFu);
  ASSERT_TRUE(MoveWindow(a, 100, 90, 60, 40, TRUE));

  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
    return v & 0xFFFFFF;
  };
  EXPECT_EQ(at(pa.x, pa.y), 0x0000FFu);
  EXPECT_EQ(at(pa.x + 59, pa.y + 39), 0x0000FFu);
  EXPECT_EQ(at(pa.x + 60, pa.y), 0x111111u) << "beside the window the primary kept its pixels";
  EXPECT_EQ(at(0, 0), 0x111111u);
  primary->Unlock(nullptr);
  primary->SetClipper(nullptr);
  clipper->Release();
}

TEST_F(DirectDrawScreen, DeviceContextDrawsOnTheSurfaceAndHoldsItLocked) {
  Fill(back, 0);
  HDC dc = nullptr;
  ASSERT_EQ(back->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(back->GetDC(&second), DDERR_DCALREADYCREATED);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(primary->BltFast(0, 0, back, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{2, 3, 4, 5};
  FillRect(dc, r, red);
  DeleteObject(red);
  EXPECT_EQ(back->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(back->ReleaseDC(dc), DDERR_NODC);
  ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto px = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
    return v & 0xFFFFFF;
  };
  EXPECT_EQ(px(2, 3), 0xFF0000u);
  EXPECT_EQ(px(3, 4), 0xFF0000u);
  EXPECT_EQ(px(4, 4), 0u);
  back->Unlock(nullptr);
}

TEST(DirectDrawScreen8, ThePrimarysPaletteIsTheSystemPalette) {
  THeadlessHost host;
  host.SetScreen(100, 80, TPixelLayout{8, 0, 0, 0});
  SetHost(&host);
  DDrawResetDriver();
  HWND w = CreateWindowExA(0, "Pane", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                           [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); });
  IDirectDraw* dd = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
  PALETTEENTRY entries[256] = {};
  entries[77] = PALETTEENTRY{10, 20, 30, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  PALETTEENTRY system[256];
  GetScreenPalette(0, 256, system);
  EXPECT_EQ(system[77].peGreen, 20);
  entries[78] = PALETTEENTRY{40, 50, 60, 0};
  palette->SetEntries(0, 78, 1, &entries[78]);
  GetScreenPalette(0, 256, system);
  EXPECT_EQ(system[78].peBlue, 60);

  DDBLTFX fx;
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 77;
  ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  TPixelView view;
  ASSERT_TRUE(GetWindowPixels(w, view));
  EXPECT_EQ(static_cast<uint8_t*>(view.bits)[0], 77);
  palette->Release();
  primary->Release();
  dd->Release();
  DestroyWindow(w);
  SetHost(nullptr);
}

}  // namespace
