// The software DirectDraw against the window system: the primary surface shows in the
// windows it covers, window clippers, device contexts on surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include <vantir/platform/DirectX.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/headless/HeadlessHost.h>

namespace {

// Each test gets a 200x150 headless screen, one DirectDraw object at normal cooperation, its
// primary surface and a 200x150 offscreen surface named back; windows made through Window are
// destroyed in TearDown.
class DirectDrawScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetScreen(200, 150, TPixelLayout{});
    // The host is installed before the driver is reset and DirectDraw created, so the primary made
    // here takes the host's 200x150 screen, as the first test checks.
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
    // Only the clipper made by ClipPrimaryTo is detached and released here; tests that make their
    // own clipper release it themselves.
    if (windowClipper_) {
      primary->SetClipper(nullptr);
      windowClipper_->Release();
    }
    back->Release();
    primary->Release();
    // back and primary are released first, so the last Release of the DirectDraw object can be
    // checked to return a count of 0.
    EXPECT_EQ(dd->Release(), 0u);
    for (HWND w : windows) DestroyWindow(w);
    SetHost(nullptr);
  }
  // Makes a visible borderless popup of class "Pane" with a default window procedure at screen
  // position x,y, and records it so TearDown destroys it.
  HWND Window(int x, int y, int w, int h) {
    HWND hwnd = CreateWindowExA(0, "Pane", "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                                nullptr, [](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                                  return DefWindowProcA(h, m, wp, lp);
                                });
    windows.push_back(hwnd);
    return hwnd;
  }
  // Reads one 32-bit pixel of the window's client area and drops the top byte, so it compares as
  // 0xRRGGBB; for x=3, y=4 it reads 4 bytes at offset 4*pitch+12.
  static uint32_t ClientPixel(HWND hwnd, int x, int y) {
    TPixelView view;
    EXPECT_TRUE(GetWindowPixels(hwnd, view));
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(view.bits) + y * view.pitch + x * 4, 4);
    return v & 0xFFFFFF;
  }
  // Colour-fills the whole surface with a raw pixel value; on the 32-bit surfaces here 0x00FF00 is
  // stored as it stands.
  void Fill(IDirectDrawSurface* s, DWORD value) {
    DDBLTFX fx;
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = value;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  // Copies onto the primary land only where the window shows.
  void ClipPrimaryTo(HWND hwnd) {
    // The clipper is kept in windowClipper_ so that TearDown detaches and releases it.
    ASSERT_EQ(dd->CreateClipper(0, &windowClipper_, nullptr), DD_OK);
    ASSERT_EQ(windowClipper_->SetHWnd(0, hwnd), DD_OK);
    ASSERT_EQ(primary->SetClipper(windowClipper_), DD_OK);
  }

  THeadlessHost host;
  IDirectDrawClipper* windowClipper_ = nullptr;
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

  // A lies at screen 10,20, inside the 100x100 square at the screen's top left that the green copy
  // covers, so its client origin shows green.
  HWND a = Window(10, 20, 40, 30);
  Fill(back, 0x00FF00);
  RECT to{0, 0, 100, 100}, from{0, 0, 100, 100};
  ASSERT_EQ(primary->Blt(&to, back, &from, DDBLT_WAIT, nullptr), DD_OK);
  POINT origin;
  ClientToScreen(a, origin);
  EXPECT_LT(origin.x, 100);
  EXPECT_EQ(ClientPixel(a, 0, 0), 0x00FF00u);
}

// Switches to a 100x75 fullscreen mode on the 200x150 screen; a primary made after the switch and
// filled with 0xABCDEF must show even at screen pixel 199,149, turned into client coordinates of
// the window covering the screen.
TEST_F(DirectDrawScreen, ASmallerModeFillsTheScreen) {
  HWND whole = Window(0, 0, 200, 150);
  // 100x75 at 32 bits is the only mode offered, so SetDisplayMode has it to accept.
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
  // A spans screen columns 10..69 and cover spans 40..99, both in rows 10..49; cover, made later,
  // lies over a's right half.
  HWND a = Window(10, 10, 60, 40);
  HWND cover = Window(40, 10, 60, 40);  // on top of a's right half
  POINT pa{}, pc{};
  ClientToScreen(a, pa);
  ClientToScreen(cover, pc);
  Fill(back, 0x0000FF);
  // Paint the cover window's client black through the primary first.
  {
    // A black 150x150 copy to the screen's top left covers both windows, so any pixel that is not
    // 0 afterwards was written by the clipped copy.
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
  // With a clipper set, BltFast refuses with DDERR_BLTFASTCANTCLIP; clipped copies must go through
  // Blt.
  EXPECT_EQ(primary->BltFast(0, 0, back, nullptr, DDBLTFAST_WAIT), DDERR_BLTFASTCANTCLIP);
  // A copy over the whole screen lands only in a's visible part.
  ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ClientPixel(a, 0, 0), 0x0000FFu);
  // Cover's top-left pixel lies over a's right half, which a's clipper leaves out because cover
  // hides it; 59,39 lies beyond a altogether.
  EXPECT_EQ(ClientPixel(cover, 0, 0), 0u) << "the covering window keeps its pixels";
  EXPECT_EQ(ClientPixel(cover, 59, 39), 0u);

  DWORD size = 0;
  // With a null buffer the call only reports the size needed, which must hold a header and at
  // least one rectangle for a's visible part.
  ASSERT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DD_OK);
  EXPECT_GE(size, sizeof(RGNDATAHEADER) + sizeof(RECT));
  // This test's own clipper is detached and released here, since TearDown only handles
  // windowClipper_.
  primary->SetClipper(nullptr);
  clipper->Release();
}

// A windowed present writes the frame into the window once; the primary's own memory
// still reads as the screen took it, even after the window moved on.
TEST_F(DirectDrawScreen, WindowedPresentLandsInTheWindowAndThePrimaryReadsItBack) {
  HWND a = Window(10, 20, 60, 40);
  POINT pa{};
  ClientToScreen(a, pa);
  // The primary is filled with 0x111111 first, so a pixel outside the window shows whether the
  // clipped present wrote beyond it.
  Fill(primary, 0x111111);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, a), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  Fill(back, 0x0000FF);
  // The same frame is presented twice; the window must still hold it whole after the second
  // present.
  for (int frame = 0; frame < 2; ++frame)
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ClientPixel(a, 0, 0), 0x0000FFu);
  EXPECT_EQ(ClientPixel(a, 59, 39), 0x0000FFu);
  // The window moves away; the primary's memory at its old place must keep the frame.
  ASSERT_TRUE(MoveWindow(a, 100, 90, 60, 40, TRUE));

  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  // The locked primary is addressed in screen coordinates, so pa, a's former client origin, picks
  // the window's old top-left pixel.
  ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
    return v & 0xFFFFFF;
  };
  EXPECT_EQ(at(pa.x, pa.y), 0x0000FFu);
  EXPECT_EQ(at(pa.x + 59, pa.y + 39), 0x0000FFu);
  // pa.x + 60 is the first column right of the 60-wide client area.
  EXPECT_EQ(at(pa.x + 60, pa.y), 0x111111u) << "beside the window the primary kept its pixels";
  EXPECT_EQ(at(0, 0), 0x111111u);
  primary->Unlock(nullptr);
  primary->SetClipper(nullptr);
  clipper->Release();
}

TEST_F(DirectDrawScreen, DeviceContextDrawsOnTheSurfaceAndHoldsItLocked) {
  Fill(back, 0);
  HDC dc = nullptr;
  // While the DC is out the surface stays held: a second GetDC, a Lock and a BltFast from it all
  // fail with the codes checked below.
  ASSERT_EQ(back->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(back->GetDC(&second), DDERR_DCALREADYCREATED);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(primary->BltFast(0, 0, back, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{2, 3, 4, 5};
  // FillRect leaves out the right and bottom edges, so RECT{2,3,4,5} paints columns 2..3 of rows
  // 3..4; px(4,4) stays 0.
  FillRect(dc, r, red);
  DeleteObject(red);
  EXPECT_EQ(back->ReleaseDC(dc), DD_OK);
  // Once the DC is given back, a second ReleaseDC has none to release.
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

// A clear leaves alone the rows that hold its value already; whatever else was drawn
// since, by any means, is cleared all the same.
TEST_F(DirectDrawScreen, EveryWriteOnASurfaceIsSeenByTheNextClear) {
  IDirectDrawSurface* other = nullptr;
  DDSURFACEDESC made;
  made.dwSize = sizeof(made);
  made.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  made.dwWidth = 40;
  made.dwHeight = 30;
  made.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  ASSERT_EQ(dd->CreateSurface(&made, &other, nullptr), DD_OK);
  // Other, 40x30 of 0x123456, is the source for the copy cases.
  Fill(other, 0x123456);
  // Each GDI case draws on back between GetDC and ReleaseDC, so its pixels reach the surface only
  // through the device context.
  auto onDC = [&](auto&& draw) {
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    draw(dc);
    ASSERT_EQ(back->ReleaseDC(dc), DD_OK);
  };
  // A 2x2 bitmap of 32-bit pixels; the negative height makes its rows run top-down.
  const uint32_t dib[4] = {0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF};
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biBitCount = 32;
  // Each entry writes to back by a different route and in different rows and columns: sprites at
  // the corners, a diagonal line, text starting left of the surface at x -3, so a clear that
  // skipped a row it held for uniform would leave pixels behind.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"Blt", [&] { RECT to{10, 100, 50, 130}; ASSERT_EQ(back->Blt(&to, other, nullptr, DDBLT_WAIT, nullptr), DD_OK); }},
      {"Blt within", [&] { RECT to{0, 20, 100, 21}, from{0, 0, 100, 1};
                           // Fills row 0 with 7, then copies that row onto row 20 of the same
                           // surface, so back is read and written by one Blt.
                           DDBLTFX fx; fx.dwSize = sizeof(fx); fx.dwFillColor = 7;
                           ASSERT_EQ(back->Blt(&from, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
                           ASSERT_EQ(back->Blt(&to, back, &from, DDBLT_WAIT, nullptr), DD_OK); }},
      {"BltFast", [&] { ASSERT_EQ(back->BltFast(150, 90, other, nullptr, DDBLTFAST_WAIT), DD_OK); }},
      {"part filled", [&] { RECT to{5, 60, 6, 61}; DDBLTFX fx; fx.dwSize = sizeof(fx); fx.dwFillColor = 9;
                            ASSERT_EQ(back->Blt(&to, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK); }},
      {"two parts filled", [&] { DDBLTFX fx; fx.dwSize = sizeof(fx); fx.dwFillColor = 9;
                                 // Three spans filled with 9 across rows 60..62, each touching a
                                 // different set of those rows and columns.
                                 for (RECT to : {RECT{40, 60, 50, 62}, RECT{70, 61, 90, 63}, RECT{10, 60, 20, 61}})
                                   ASSERT_EQ(back->Blt(&to, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK); }},
      {"Lock", [&] { DDSURFACEDESC desc; desc.dwSize = sizeof(desc);
                     // A one-pixel lock at 100,70: the 4 bytes set through the pointer are exactly
                     // that pixel.
                     RECT r{100, 70, 101, 71};
                     ASSERT_EQ(back->Lock(&r, &desc, DDLOCK_WAIT, nullptr), DD_OK);
                     std::memset(desc.lpSurface, 0x42, 4);
                     back->Unlock(nullptr); }},
      {"SetPixel", [&] { onDC([](HDC dc) { SetPixel(dc, 199, 149, RGB(1, 2, 3)); }); }},
      {"FillRect", [&] { onDC([](HDC dc) { HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
                                           FillRect(dc, RECT{30, 40, 35, 44}, b); DeleteObject(b); }); }},
      {"PatBlt", [&] { onDC([](HDC dc) { PatBlt(dc, 60, 3, 4, 4, WHITENESS); }); }},
      {"LineTo", [&] { onDC([](HDC dc) { SelectObject(dc, GetStockObject(WHITE_PEN));
                                         MoveToEx(dc, 0, 149, nullptr); LineTo(dc, 199, 0); }); }},
      {"Rectangle", [&] { onDC([](HDC dc) { SelectObject(dc, GetStockObject(WHITE_PEN));
                                            Rectangle(dc, 70, 80, 90, 95); }); }},
      {"TextOut", [&] { onDC([](HDC dc) { SetTextColor(dc, RGB(255, 255, 255)); SetBkMode(dc, TRANSPARENT);
                                          TextOutA(dc, -3, 120, "jÅg連鎖"); }); }},
      {"TextOut ruled", [&] { onDC([](HDC dc) { LOGFONTA lf; lf.lfHeight = -16; lf.lfUnderline = 1; lf.lfStrikeOut = 1;
                                                HFONT f = CreateFontIndirectA(&lf); HGDIOBJ old = SelectObject(dc, f);
                                                SetTextColor(dc, RGB(255, 255, 255)); SetBkMode(dc, TRANSPARENT);
                                                TextOutA(dc, 120, 10, "i  i");
                                                SelectObject(dc, old); DeleteObject(f); }); }},
      {"TextOut opaque", [&] { onDC([](HDC dc) { SetBkColor(dc, RGB(0, 0, 255)); SetBkMode(dc, OPAQUE);
                                                 TextOutA(dc, 150, 120, "  "); }); }},
      {"BitBlt", [&] { onDC([](HDC dc) { HDC screen = GetDC(nullptr); BitBlt(dc, 0, 0, 200, 150, screen, 0, 0, WHITENESS);
                                         ReleaseDC(nullptr, screen); }); }},
      {"StretchDIBits", [&] { onDC([&](HDC dc) { StretchDIBits(dc, 20, 140, 8, 8, 0, 0, 2, 2, dib, &info, DIB_RGB_COLORS, SRCCOPY); }); }},
      {"SetDIBitsToDevice", [&] { onDC([&](HDC dc) { SetDIBitsToDevice(dc, 198, 50, 2, 2, 0, 0, 0, 2, dib, &info, DIB_RGB_COLORS); }); }},
  };
  // The copy to the screen in the BitBlt case uses WHITENESS, which ignores the source, so the
  // whole surface turns white; the two DIB cases put the 2x2 bitmap at 20,140 scaled to 8x8 and at
  // the right edge, columns 198..199.
  for (const auto& [name, write] : writes) {
    // Back is cleared twice before the write, so the clear after it meets a surface that was all
    // zero before that single write; any pixel left nonzero shows the write went unnoticed.
    Fill(back, 0);
    Fill(back, 0);
    write();
    Fill(back, 0);
    DDSURFACEDESC desc;
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    int left = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * 4, 4);
        // Counts every nonzero pixel of the whole 200x150 surface.
        left += v != 0;
      }
    back->Unlock(nullptr);
    EXPECT_EQ(left, 0) << name << ": pixels the clear left";
  }
  other->Release();
}

// A windowed present neither compares nor copies rows that both sides are known to
// fill with one value; a window painted meanwhile by anything else, or made anew, gets
// the frame again.
TEST_F(DirectDrawScreen, APresentMendsWhatElsePaintedTheWindow) {
  HWND a = Window(10, 20, 60, 40);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, a), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  POINT pa{};
  ClientToScreen(a, pa);
  // To is a's client area on screen and from is the frame's top-left 60x40, so frame pixel x,y
  // shows at client pixel x,y.
  RECT to{pa.x, pa.y, pa.x + 60, pa.y + 40}, from{0, 0, 60, 40};
  auto present = [&] { ASSERT_EQ(primary->Blt(&to, back, &from, DDBLT_WAIT, nullptr), DD_OK); };
  // Counts client pixels that differ from value; 0 means the window shows that one colour
  // throughout.
  auto whole = [&](uint32_t value) {
    int other = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) other += ClientPixel(a, x, y) != value;
    return other;
  };
  // Each entry changes the window or the frame behind a plain-frame present: painting straight
  // into its DC, resizing to 41 rows and back then painting white, covering and uncovering part of
  // it, or changing one frame pixel.
  const std::pair<const char*, std::function<void()>> meanwhile[] = {
      {"painted through its context", [&] { HDC dc = GetDC(a); SetPixel(dc, 5, 6, RGB(255, 0, 0));
                                             PatBlt(dc, 0, 30, 60, 10, WHITENESS); ReleaseDC(a, dc); }},
      {"made anew", [&] { ASSERT_TRUE(MoveWindow(a, 10, 20, 60, 41, TRUE)); ASSERT_TRUE(MoveWindow(a, 10, 20, 60, 40, TRUE));
                          HDC dc = GetDC(a); PatBlt(dc, 0, 0, 60, 40, WHITENESS); ReleaseDC(a, dc); }},
      {"covered in part", [&] { HDC dc = GetDC(a); PatBlt(dc, 0, 0, 60, 40, WHITENESS); ReleaseDC(a, dc);
                                // A 10x10 window covers part of a while a present runs, then goes,
                                // uncovering pixels the present did not write; pop_back keeps
                                // TearDown from destroying it again.
                                HWND cover = Window(40, 30, 10, 10);
                                present();
                                DestroyWindow(cover);
                                windows.pop_back(); }},
      {"drawn on the frame", [&] { DDSURFACEDESC desc; desc.dwSize = sizeof(desc); RECT r{3, 4, 4, 5};
                                   // Only frame pixel 3,4 changes, so one present has to carry a
                                   // single-pixel change; the fill after it returns the frame to
                                   // the common colour.
                                   ASSERT_EQ(back->Lock(&r, &desc, DDLOCK_WAIT, nullptr), DD_OK);
                                   std::memset(desc.lpSurface, 0x5A, 4); back->Unlock(nullptr);
                                   present();
                                   EXPECT_EQ(ClientPixel(a, 3, 4), 0x5A5A5Au) << "what the frame drew shows";
                                   Fill(back, 0x000080); }},
  };
  // A sprite moving along a row: where it was must be cleared in the window too.
  auto sprite = [&](LONG x) {
    RECT r{x, 10, x + 6, 12};
    DDBLTFX fx;
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0xFFFFFF;
    ASSERT_EQ(back->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  };
  // Each frame repaints the background and a 6-wide sprite in rows 10..11; row 11 must show the
  // sprite only at its new place, so after x=30 then 50, pixel 30 must read 0x000080 again.
  for (const LONG x : {2, 30, 50, 0}) {
    Fill(back, 0x000080);
    sprite(x);
    present();
    for (LONG px = 0; px < 60; ++px)
      ASSERT_EQ(ClientPixel(a, px, 11), px >= x && px < x + 6 ? 0xFFFFFFu : 0x000080u) << "sprite at " << x << ", " << px;
  }
  for (const auto& [name, change] : meanwhile) {
    Fill(back, 0x000080);
    // Two presents of the plain frame leave the window all 0x000080, checked before each change.
    present();
    present();
    ASSERT_EQ(whole(0x000080), 0) << name;
    change();
    // A single present after the change must bring back every pixel.
    present();
    EXPECT_EQ(whole(0x000080), 0) << name << ": pixels the frame did not mend";
  }
  primary->SetClipper(nullptr);
  clipper->Release();
}

// A sprite moving in a window that another window covers in part: the rows the
// present compares then begin below the top of the frame, and wherever the sprite
// was, the window shows the frame's clear again.
TEST_F(DirectDrawScreen, AMovingSpriteLeavesNoTrailInAPartlyCoveredWindow) {
  HWND a = Window(10, 20, 60, 40);
  // Uses ClipPrimaryTo so that TearDown detaches and releases this clipper.
  ClipPrimaryTo(a);
  POINT pa{};
  ClientToScreen(a, pa);
  RECT to{pa.x, pa.y, pa.x + 60, pa.y + 40}, from{0, 0, 60, 40};
  constexpr LONG kCovered = 15;  // client rows under the other window
  // The two covers hide the top 15 client rows across the full width, and only the left 25 columns
  // of them.
  const std::pair<const char*, RECT> covers[] = {{"top covered", RECT{0, 0, 60, kCovered}},
                                                 {"top left covered", RECT{0, 0, 25, kCovered}}};
  for (const auto& [name, cover] : covers) {
    // The cover is placed at a's client offset in screen coordinates; made later, it lies over a.
    Window(pa.x + cover.left, pa.y + cover.top, RectWidth(cover), RectHeight(cover));
    // Sprite positions include the rows right below the covered band (8,16), the left edge (0,38)
    // and the bottom rows.
    for (const POINT at : {POINT{2, 20}, POINT{30, 20}, POINT{30, 33}, POINT{50, 24}, POINT{0, 38}, POINT{8, 16}}) {
      Fill(back, 0x000080);
      RECT sprite{at.x, at.y, at.x + 6, at.y + 2};
      DDBLTFX fx;
      fx.dwSize = sizeof(fx);
      fx.dwFillColor = 0xFFFFFF;
      ASSERT_EQ(back->Blt(&sprite, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
      ASSERT_EQ(primary->Blt(&to, back, &from, DDBLT_WAIT, nullptr), DD_OK);
      int wrong = 0;
      // Only rows from kCovered down are checked, since above them the first cover hides the whole
      // width.
      for (LONG y = kCovered; y < 40; ++y)
        for (LONG x = 0; x < 60; ++x)
          wrong += ClientPixel(a, x, y) != (PtInRect(sprite, POINT{x, y}) ? 0xFFFFFFu : 0x000080u);
      EXPECT_EQ(wrong, 0) << name << ", sprite at " << at.x << "," << at.y;
    }
    // The cover goes before the next one is made, and leaves windows so TearDown does not destroy
    // it again.
    DestroyWindow(windows.back());
    windows.pop_back();
  }
}

// Builds its own host instead of the fixture; the primary's palette is written into the screen
// palette both by SetPalette and by a later SetEntries, and a fill with index 77 stores 77 in the
// window's pixels.
TEST(DirectDrawScreen8, ThePrimarysPaletteIsTheSystemPalette) {
  THeadlessHost host;
  host.SetScreen(100, 80, TPixelLayout{8, 0, 0, 0});
  SetHost(&host);
  DDrawResetDriver();
  // The system palette outlives the test; the tests after it find it as it was.
  PALETTEENTRY found[256];
  // The screen palette is saved so it can be restored at the end.
  GetScreenPalette(0, 256, found);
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
  // Only entry 78 changes, and it reaches the screen palette without setting the palette on the
  // primary again.
  palette->SetEntries(0, 78, 1, &entries[78]);
  GetScreenPalette(0, 256, system);
  EXPECT_EQ(system[78].peBlue, 60);

  DDBLTFX fx;
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 77;
  ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  TPixelView view;
  ASSERT_TRUE(GetWindowPixels(w, view));
  // The window sits at screen 0,0, so its first pixel byte holds the index 77 as it was filled,
  // not a colour.
  EXPECT_EQ(static_cast<uint8_t*>(view.bits)[0], 77);
  palette->Release();
  primary->Release();
  dd->Release();
  DestroyWindow(w);
  // Restores the saved entries before the host is removed.
  SetScreenPalette(0, 256, found, nullptr);
  SetHost(nullptr);
}

}  // namespace
