/*
 * Exercises the emulated DirectDraw layer against its driver hooks: module exports, interface
 * queries and reference counts, surface creation in several pixel depths, locking, colour fills,
 * plain, keyed, mirrored and stretched copies, clipping, memory pools, surface loss and restore,
 * display modes, flip chains and palettes. The DirectDraw fixture resets the driver and the
 * desktop mode, then creates one IDirectDraw for the test. Every surface made through Make is
 * recorded so TearDown can release them before checking that the DirectDraw count falls to zero.
 * Get and Put read and write single pixels through a whole-surface Lock, and Pattern gives pixels
 * distinct masked values so copies can be checked pixel by pixel. DirectDrawDepth repeats the
 * format-sensitive tests for each entry of kDepths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include <vantir/platform/DirectX.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/base/Library.h>

namespace {

// One pixel format under test: the bit count, whether a 16-bit format uses 5 bits of green rather
// than 6, and the label used in test names and failure messages.
struct Depth {
  int bits;
  bool rgb555;
  const char* name;
};
// Lets gtest print a Depth parameter by its label instead of as raw bytes.
void PrintTo(const Depth& d, std::ostream* os) { *os << d.name; }
// The depths the parameterised suite runs over. The two 16-bit entries differ only in their masks,
// so both the 5-6-5 and 5-5-5 layouts are covered. Tests also index it directly: kDepths[0] is
// 8-bit palettised, kDepths[3] is 24-bit and kDepths[4] is 32-bit.
const Depth kDepths[] = {{8, false, "8"}, {16, false, "565"}, {16, true, "555"},
                         {24, false, "24"}, {32, false, "32"}};

// Builds the pixel format a surface is requested with. 8-bit is palette-indexed and gets no masks.
// 16-bit picks 5-5-5 or 5-6-5 masks. 24 and 32 bits both put 8 bits per channel in the low three
// bytes.
DDPIXELFORMAT FormatOf(const Depth& d) {
  DDPIXELFORMAT pf;
  pf.dwRGBBitCount = static_cast<DWORD>(d.bits);
  if (d.bits == 8) {
    pf.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
  } else {
    pf.dwFlags = DDPF_RGB;
    if (d.bits == 16 && d.rgb555) {
      pf.dwRBitMask = 0x7C00, pf.dwGBitMask = 0x03E0, pf.dwBBitMask = 0x001F;
    } else if (d.bits == 16) {
      pf.dwRBitMask = 0xF800, pf.dwGBitMask = 0x07E0, pf.dwBBitMask = 0x001F;
    } else {
      pf.dwRBitMask = 0xFF0000, pf.dwGBitMask = 0xFF00, pf.dwBBitMask = 0xFF;
    }
  }
  return pf;
}

// Returns an all-ones mask as wide as the pixel; for example, 16 gives 0xFFFF. 32 is special-cased
// because shifting a 32-bit value by 32 is undefined in C++.
DWORD Mask(int bits) { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

class DirectDraw : public ::testing::Test {
 protected:
  // Resets the driver and pins the desktop to 640x480 at 32 bits before creating the object. Each
  // test therefore starts from the same mode, which the mode test compares against later.
  void SetUp() override {
    DDrawResetDriver();
    DDrawSetDesktopMode({640, 480, 32, false});
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  }
  void TearDown() override {
    // Surfaces are released first because each holds a reference on the DirectDraw object, so its
    // count can reach zero only after they are gone.
    for (auto* s : surfaces) s->Release();
    if (dd) {
      EXPECT_EQ(dd->Release(), 0u) << "every child released its owner";
    }
    // Resets again so that hooks a test changed, such as memory sizes, mode lists or version 4
    // availability, start fresh next time.
    DDrawResetDriver();
  }

  // Creates an offscreen surface of the given size and format and records it for TearDown.
  // memoryCaps can ask for system or video memory, and result receives the HRESULT so tests can
  // check failures. When creation leaves the pointer null, nothing is recorded and null is
  // returned.
  IDirectDrawSurface* Make(int w, int h, const Depth& d, DWORD memoryCaps = 0,
                           HRESULT* result = nullptr) {
    DDSURFACEDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddpfPixelFormat = FormatOf(d);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memoryCaps;
    IDirectDrawSurface* s = nullptr;
    const HRESULT hr = dd->CreateSurface(&desc, &s, nullptr);
    if (result) *result = hr;
    if (s) surfaces.push_back(s);
    return s;
  }

  // Locks the whole surface and copies bits/8 bytes at row y, column x into the low bytes of a
  // zeroed DWORD. For example, 24-bit pixel (1,1) starts at lpSurface + lPitch + 3.
  static DWORD Get(IDirectDrawSurface* s, int x, int y) {
    DDSURFACEDESC desc;
    desc.dwSize = sizeof(desc);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount) / 8;
    DWORD v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                static_cast<size_t>(bytes));
    s->Unlock(desc.lpSurface);
    return v;
  }
  // Writes the low bits/8 bytes of v at (x, y). Callers mask v to the depth first, so Get reads
  // back the same value.
  static void Put(IDirectDrawSurface* s, int x, int y, DWORD v) {
    DDSURFACEDESC desc;
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount) / 8;
    std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, &v,
                static_cast<size_t>(bytes));
    s->Unlock(desc.lpSurface);
  }
  // A distinct value per pixel, wide enough to use every byte of the format.
  static DWORD Pattern(int x, int y, int bits) { return ((x + 1) * 0x01030507u + y * 0x10u) & Mask(bits); }
  // Each Put takes its own lock, so a w by h fill makes w*h Lock/Unlock pairs.
  static void FillPattern(IDirectDrawSurface* s, int w, int h, int bits) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(s, x, y, Pattern(x, y, bits));
  }
  // Colour-fills the whole surface. dwFillColor is in the surface's own pixel format, so callers
  // pass values already masked to the depth.
  static void Clear(IDirectDrawSurface* s, DWORD v) {
    DDBLTFX fx;
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = v;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  // Created in SetUp and released in TearDown, where the count it returns must be zero.
  IDirectDraw* dd = nullptr;
  // The surfaces TearDown releases. A test that releases one itself must erase it from here first.
  std::vector<IDirectDrawSurface*> surfaces;
};

TEST_F(DirectDraw, ModuleAndInterfaces) {
  HMODULE lib = LoadLibraryA("ddraw.DLL");
  ASSERT_NE(lib, nullptr);
  // The name lookup must yield the very function that is linked in, so the two pointers compare
  // equal.
  auto create = reinterpret_cast<decltype(&DirectDrawCreate)>(GetProcAddress(lib, "DirectDrawCreate"));
  ASSERT_EQ(create, &DirectDrawCreate);
  EXPECT_NE(GetProcAddress(lib, "DirectDrawEnumerateA"), nullptr);
  int drivers = 0;
  // The callback counts drivers through its context pointer. Returning TRUE keeps the enumeration
  // going.
  DirectDrawEnumerateA(
      [](GUID* guid, const char*, const char*, void* count) -> BOOL {
        EXPECT_EQ(guid, nullptr) << "the display driver";
        ++*static_cast<int*>(count);
        return TRUE;
      },
      &drivers);
  EXPECT_EQ(drivers, 1);
  FreeLibrary(lib);

  IDirectDraw4* dd4 = nullptr;
  ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
  EXPECT_EQ(static_cast<void*>(static_cast<IUnknown*>(dd4)) != nullptr, true);
  // QueryInterface added a reference to the one shared object. Releasing it leaves only the
  // fixture's reference, giving 1.
  EXPECT_EQ(dd4->Release(), 1u);
  // With version 4 switched off through the hook, the query fails and must also null the out
  // pointer.
  DDrawSetVersion4Available(false);
  EXPECT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), E_NOINTERFACE);
  EXPECT_EQ(dd4, nullptr);

  GUID other{1, 2, 3, {}};
  IDirectDraw* none = nullptr;
  // A GUID that names no driver is refused.
  EXPECT_EQ(DirectDrawCreate(&other, &none, nullptr), DDERR_INVALIDDIRECTDRAWGUID);

  DDCAPS caps, hel;
  caps.dwSize = hel.dwSize = sizeof(DDCAPS);
  ASSERT_EQ(dd->GetCaps(&caps, &hel), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDCAPS_COLORKEY);
  // Expects 32 MiB (32 << 20 bytes) of video memory after the reset in SetUp.
  EXPECT_EQ(caps.dwVidMemTotal, 32u << 20);

  // A surface keeps its DirectDraw alive; both version interfaces are one object.
  IDirectDrawSurface* s = Make(4, 4, kDepths[4]);
  IDirectDrawSurface4* s4 = nullptr;
  // s4 is a second interface on the same surface, so a fill made through s is visible through s4's
  // lock.
  ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&s4)), DD_OK);
  Clear(s, 0x123456);
  DDSURFACEDESC2 desc2;
  desc2.dwSize = sizeof(desc2);
  // The version 4 lock fills the larger DDSURFACEDESC2.
  ASSERT_EQ(s4->Lock(nullptr, &desc2, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(desc2.lpSurface), 0x123456u);
  EXPECT_EQ(s4->Unlock(nullptr), DD_OK);
  // 1 remains: the fixture's reference held through s.
  EXPECT_EQ(s4->Release(), 1u);
  // AddRef returns the new count: the two existing references plus this call make 3. The next
  // Release undoes it.
  EXPECT_EQ(dd->AddRef(), 3u) << "one for us, one for the surface";
  dd->Release();
}

// Parameterised over kDepths, so each format-dependent test runs once per depth.
class DirectDrawDepth : public DirectDraw, public ::testing::WithParamInterface<Depth> {};

TEST_P(DirectDrawDepth, LockDescribesTheFormat) {
  const Depth d = GetParam();
  IDirectDrawSurface* s = Make(5, 3, d);
  ASSERT_NE(s, nullptr);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  // Columns 1 and 2 of row 1; right and bottom are exclusive.
  RECT part{1, 1, 3, 2};
  ASSERT_EQ(s->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // A partial lock still reports the whole surface width.
  EXPECT_EQ(desc.dwWidth, 5u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, static_cast<DWORD>(d.bits));
  EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, FormatOf(d).dwRBitMask);
  // The pitch may include padding but covers at least one row; for example, 24-bit needs 15 bytes
  // for 5 pixels.
  EXPECT_GE(desc.lPitch, 5 * d.bits / 8);
  void* first = desc.lpSurface;
  DDSURFACEDESC again;
  again.dwSize = sizeof(again);
  EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY) << "locks do not nest";
  EXPECT_EQ(s->Unlock(first), DD_OK);
  // The surface was already unlocked, so a second Unlock has nothing to release.
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // The partial lock's pointer equals the full lock's base plus one pitch plus one pixel, which is
  // pixel (1,1).
  EXPECT_EQ(static_cast<uint8_t*>(first),
            static_cast<uint8_t*>(desc.lpSurface) + desc.lPitch + d.bits / 8)
      << "a partial lock points at its first pixel";
  s->Unlock(nullptr);
  // Right edge 6 passes the 5-pixel width, so the lock is refused rather than clipped.
  RECT outside{3, 0, 6, 1};
  EXPECT_EQ(s->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_P(DirectDrawDepth, OpaqueAndKeyedFastCopies) {
  const Depth d = GetParam();
  const int w = 6, h = 4;
  IDirectDrawSurface* src = Make(w, h, d);
  IDirectDrawSurface* dst = Make(8, 8, d);
  FillPattern(src, w, h, d.bits);
  // The key is the value of source pixel (2,1), which the copy below places at destination (4,5).
  // Only source pixels equal to it are skipped in the keyed pass.
  const DWORD key = Pattern(2, 1, d.bits);
  // Equal low and high bounds make a single-colour key.
  DDCOLORKEY ck{key, key};
  ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
  // The background is masked to the depth so that Clear and Get agree on every byte.
  const DWORD background = 0xA5A5A5A5u & Mask(d.bits);

  for (bool keyed : {false, true}) {
    Clear(dst, background);
    // Source columns 1-4 and rows 0-2 go to (3,4), so destination x 3..6 and y 4..6 are written.
    RECT r{1, 0, 5, 3};
    ASSERT_EQ(dst->BltFast(3, 4, src, &r, DDBLTFAST_WAIT | (keyed ? DDBLTFAST_SRCCOLORKEY : 0)), DD_OK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= 3 && x < 7 && y >= 4 && y < 7;
        DWORD expected = background;
        if (inside) {
          // Destination (x,y) came from source (x-3+1, y-4), because the rectangle starts at
          // source column 1.
          const DWORD s = Pattern(x - 3 + 1, y - 4, d.bits);
          expected = (keyed && s == key) ? background : s;
        }
        ASSERT_EQ(Get(dst, x, y), expected) << d.name << " keyed=" << keyed << " at " << x << "," << y;
      }
  }
  RECT tooFar{0, 0, 6, 4};
  // Placed at (3,5), the 6x4 rectangle would end at x 9 and y 9, past the 8x8 destination, so the
  // copy is refused.
  EXPECT_EQ(dst->BltFast(3, 5, src, &tooFar, DDBLTFAST_WAIT), DDERR_INVALIDRECT) << "the fast copy never clips";
}

TEST_P(DirectDrawDepth, WideKeyedRowsKeepEveryKeyPixel) {
  // Wide enough for whole groups of pixels and a remainder in every depth.
  const Depth d = GetParam();
  const int w = 37;
  IDirectDrawSurface* src = Make(w, 2, d);
  IDirectDrawSurface* dst = Make(w, 2, d);
  // Key and background differ in every depth; at 8 bits, for instance, they become 0x5A and 0x44.
  const DWORD key = 0x5A5A5A5Au & Mask(d.bits), background = 0x11223344u & Mask(d.bits);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < w; ++x) Put(src, x, y, (x + y) % 3 == 0 ? key : Pattern(x, y, d.bits));
  DDCOLORKEY ck{key, key};
  ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
  Clear(dst, background);
  // A null source rectangle copies the whole source to (0,0). Key pixels leave the background
  // showing.
  ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(Get(dst, x, y), (x + y) % 3 == 0 ? background : Pattern(x, y, d.bits)) << x << "," << y;
}

TEST_P(DirectDrawDepth, MirroredAndStretchedCopies) {
  const Depth d = GetParam();
  const int w = 5, h = 3;
  IDirectDrawSurface* src = Make(w, h, d);
  IDirectDrawSurface* dst = Make(w, h, d);
  FillPattern(src, w, h, d.bits);
  for (DWORD fxFlags : {DDBLTFX_MIRRORLEFTRIGHT, DDBLTFX_MIRRORUPDOWN,
                        DDBLTFX_MIRRORLEFTRIGHT | DDBLTFX_MIRRORUPDOWN}) {
    DDBLTFX fx;
    fx.dwSize = sizeof(fx);
    fx.dwDDFX = fxFlags;
    // Null rectangles mean whole surfaces. Both surfaces are 5x3, so the mirror passes do not
    // stretch.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_DDFX | DDBLT_WAIT, &fx), DD_OK);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Left-right mirroring maps destination column x to source column w-1-x; for example, x=0
        // reads column 4.
        const int sx = (fxFlags & DDBLTFX_MIRRORLEFTRIGHT) ? w - 1 - x : x;
        const int sy = (fxFlags & DDBLTFX_MIRRORUPDOWN) ? h - 1 - y : y;
        ASSERT_EQ(Get(dst, x, y), Pattern(sx, sy, d.bits)) << d.name << " fx " << fxFlags;
      }
  }
  // Doubling a 2x1 source into 4x2.
  RECT from{0, 0, 2, 1}, to{0, 0, 4, 2};
  // The destination is twice as wide and twice as tall as the source rectangle, so each source
  // pixel covers a 2x2 block.
  ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
  for (int x = 0; x < 4; ++x) {
    // Column x reads source column x/2 (0,0,1,1), and both destination rows come from source row
    // 0.
    EXPECT_EQ(Get(dst, x, 0), Pattern(x / 2, 0, d.bits));
    EXPECT_EQ(Get(dst, x, 1), Pattern(x / 2, 0, d.bits));
  }
}

TEST_P(DirectDrawDepth, ClipperLimitsBltAndRefusesBltFast) {
  const Depth d = GetParam();
  IDirectDrawSurface* src = Make(4, 4, d);
  IDirectDrawSurface* dst = Make(6, 6, d);
  FillPattern(src, 4, 4, d.bits);
  Clear(dst, 0);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  // An RGNDATA header followed directly by its rectangles, which is the layout the cast below
  // relies on.
  struct {
    RGNDATAHEADER rdh;
    RECT rects[2];
  } list;
  list.rdh.nCount = 2;
  list.rects[0] = RECT{0, 0, 3, 6};
  list.rects[1] = RECT{5, 5, 9, 9};  // reaches outside the surface
  ASSERT_EQ(clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0), DD_OK);
  ASSERT_EQ(dst->SetClipper(clipper), DD_OK);

  // BltFast refuses outright when a clipper is attached, rather than clipping.
  EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_WAIT), DDERR_BLTFASTCANTCLIP);
  IDirectDrawClipper* got = nullptr;
  ASSERT_EQ(dst->GetClipper(&got), DD_OK);
  EXPECT_EQ(got, clipper);
  // GetClipper added a reference, which must be dropped so the final Release can reach zero.
  got->Release();

  RECT to{2, 2, 6, 6};  // the clipper also allows a rectangle beyond the surface
  ASSERT_EQ(dst->Blt(&to, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Written pixels are column 2 from the first clip rectangle (x<3) plus (5,5), the only
      // surface pixel inside the second. Each holds source pixel (x-2,y-2).
      const bool written = x >= 2 && y >= 2 && (x < 3 || (x >= 5 && y >= 5));
      ASSERT_EQ(Get(dst, x, y), written ? Pattern(x - 2, y - 2, d.bits) : 0u) << x << "," << y;
    }
  // Detaching drops the surface's hold on the clipper, so the test's own Release returns 0.
  EXPECT_EQ(dst->SetClipper(nullptr), DD_OK);
  EXPECT_EQ(dst->GetClipper(&got), DDERR_NOCLIPPERATTACHED);
  EXPECT_EQ(clipper->Release(), 0u);
}

// Names each instance after its depth label; for example,
// Depths/DirectDrawDepth.LockDescribesTheFormat/d565.
INSTANTIATE_TEST_SUITE_P(Depths, DirectDrawDepth, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string("d") + info.param.name; });

TEST_F(DirectDraw, OverlappingCopyWithinOneSurface) {
  IDirectDrawSurface* s = Make(6, 1, kDepths[4]);
  FillPattern(s, 6, 1, 32);
  // Source columns 0-3 and destination columns 2-5 overlap at columns 2-3. A plain left-to-right
  // copy would write the already-overwritten pixels 2 and 3 into columns 4 and 5, which this test
  // would catch.
  RECT from{0, 0, 4, 1}, to{2, 0, 6, 1};
  ASSERT_EQ(s->Blt(&to, s, &from, DDBLT_WAIT, nullptr), DD_OK);
  for (int x = 2; x < 6; ++x) EXPECT_EQ(Get(s, x, 0), Pattern(x - 2, 0, 32));
}

TEST_F(DirectDraw, VideoMemoryRunsOutAndSystemMemoryTakesOver) {
  // The pool holds exactly one 64x64 32-bit surface (16384 bytes), so the first surface uses all
  // of it.
  DDrawSetVideoMemory(64 * 64 * 4);
  HRESULT hr;
  // No memory caps are given, so the driver places this surface in video memory.
  IDirectDrawSurface* a = Make(64, 64, kDepths[4], 0, &hr);
  ASSERT_EQ(hr, DD_OK);
  DDSCAPS caps;
  a->GetCaps(&caps);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_VIDEOMEMORY);
  EXPECT_EQ(DDrawVideoMemoryFree(), 0u);
  // With the pool empty, a surface with no memory caps fails instead of moving to system memory.
  EXPECT_EQ(Make(8, 8, kDepths[4], 0, &hr), nullptr);
  EXPECT_EQ(hr, DDERR_OUTOFVIDEOMEMORY);
  IDirectDrawSurface* b = Make(8, 8, kDepths[4], DDSCAPS_SYSTEMMEMORY, &hr);
  ASSERT_EQ(hr, DD_OK);
  b->GetCaps(&caps);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  // Asking for both memory kinds at once is refused as invalid caps.
  EXPECT_EQ(Make(8, 8, kDepths[4], DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY, &hr), nullptr);
  EXPECT_EQ(hr, DDERR_INVALIDCAPS);

  // Erased from the fixture's list before being released, so TearDown does not release it a second
  // time.
  surfaces.erase(surfaces.begin());
  a->Release();
  EXPECT_EQ(DDrawVideoMemoryFree(), 64u * 64 * 4) << "released memory returns to the pool";
  // System memory is set to zero, so the next system-memory surface cannot be allocated.
  DDrawSetSystemMemory(0);
  EXPECT_EQ(Make(8, 8, kDepths[4], DDSCAPS_SYSTEMMEMORY, &hr), nullptr);
  EXPECT_EQ(hr, DDERR_OUTOFMEMORY);
}

TEST_F(DirectDraw, LostSurfacesRefuseWorkUntilRestored) {
  IDirectDrawSurface* v = Make(4, 4, kDepths[4]);
  IDirectDrawSurface* sys = Make(4, 4, kDepths[4], DDSCAPS_SYSTEMMEMORY);
  // Marks video-memory surfaces lost and leaves system-memory ones alone.
  DDrawLoseVideoSurfaces();
  EXPECT_EQ(v->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(sys->IsLost(), DD_OK) << "system memory is never lost";
  // A lost source fails the copy even though the destination is fine.
  EXPECT_EQ(sys->BltFast(0, 0, v, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  EXPECT_EQ(v->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(v->Restore(), DD_OK);
  EXPECT_EQ(v->IsLost(), DD_OK);
  EXPECT_EQ(sys->BltFast(0, 0, v, nullptr, DDBLTFAST_WAIT), DD_OK);

  // The per-surface hook can lose a system-memory surface too.
  DDrawLoseSurface(sys);
  EXPECT_EQ(sys->IsLost(), DDERR_SURFACELOST);
}

TEST_F(DirectDraw, DuplicatesShareMemory) {
  IDirectDrawSurface* s = Make(2, 2, kDepths[3]);
  IDirectDrawSurface* copy = nullptr;
  ASSERT_EQ(dd->DuplicateSurface(s, &copy), DD_OK);
  // The duplicate is a separate interface with its own reference, so TearDown must release it as
  // well.
  surfaces.push_back(copy);
  // A 24-bit value written through s is read back through the duplicate, so both must address one
  // buffer.
  Put(s, 1, 1, 0xABCDEF);
  EXPECT_EQ(Get(copy, 1, 1), 0xABCDEFu);
}

TEST_F(DirectDraw, ModesComeFromTheListAndChangeThePrimary) {
  // The fourth field marks a 5-5-5 16-bit mode, matching the green-mask test in the callback
  // below.
  DDrawSetDisplayModes({{640, 480, 8}, {320, 240, 16, true}, {640, 480, 32}});
  std::vector<TDisplayModeInfo> seen;
  // Rebuilds a TDisplayModeInfo from each reported mode, reading a green mask of 0x3E0 as 5-5-5,
  // so the result can be compared with the list set above.
  dd->EnumDisplayModes(0, nullptr, &seen, [](DDSURFACEDESC* m, void* ctx) -> HRESULT {
    static_cast<std::vector<TDisplayModeInfo>*>(ctx)->push_back(
        {static_cast<int>(m->dwWidth), static_cast<int>(m->dwHeight),
         static_cast<int>(m->ddpfPixelFormat.dwRGBBitCount), m->ddpfPixelFormat.dwGBitMask == 0x3E0});
    return DDENUMRET_OK;
  });
  EXPECT_EQ(seen, DDrawDisplayModes());

  IDirectDrawSurface* old = Make(4, 4, kDepths[4]);
  // 700x500 is not in the list, so it is refused and existing surfaces stay intact.
  EXPECT_EQ(dd->SetDisplayMode(700, 500, 8), DDERR_INVALIDMODE);
  EXPECT_EQ(old->IsLost(), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(320, 240, 16), DD_OK);
  EXPECT_EQ(old->IsLost(), DDERR_SURFACELOST) << "a mode change loses video memory";

  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface* primary = nullptr;
  // A primary surface takes its size and format from the current mode, so only caps are given.
  ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
  surfaces.push_back(primary);
  ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 320u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x3E0u);

  // Returns to the desktop mode set in SetUp.
  ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(DDrawCurrentMode(), (TDisplayModeInfo{640, 480, 32, false}));
  // The primary was made in the 320x240 mode, so it cannot be restored in the desktop mode.
  EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE);
}

TEST_F(DirectDraw, FlipChainRotatesBuffers) {
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  IDirectDrawSurface* front = nullptr;
  // A flipping primary requires exclusive full-screen cooperation first.
  EXPECT_EQ(dd->CreateSurface(&desc, &front, nullptr), DDERR_NOEXCLUSIVEMODE);
  // A made-up handle value; no window is created for it.
  HWND window = reinterpret_cast<HWND>(0x1234);
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(dd->CreateSurface(&desc, &front, nullptr), DD_OK);
  surfaces.push_back(front);
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  IDirectDrawSurface* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  // The attached surface comes back with its own reference, so it is recorded for release.
  surfaces.push_back(back);
  Clear(front, 1);
  Clear(back, 2);
  // One flip swaps the buffers: the front now shows 2, drawn to the back, and the back holds 1.
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Get(front, 0, 0), 2u);
  EXPECT_EQ(Get(back, 0, 0), 1u);
  // Only the front of a chain can flip.
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  DDrawLoseVideoSurfaces();
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(front->Restore(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK) << "the front restores its chain";
  // Returns to normal cooperation so exclusive mode ends with the test.
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
}

// A restored surface holds new contents: the first clear after a loss fills all of
// it, whatever was known before of the rows that clears had filled (a surface on its
// own, and every buffer of a flipping chain).
TEST_F(DirectDraw, TheClearAfterARestoreFillsEveryRow) {
  IDirectDrawSurface* plain = Make(16, 8, kDepths[4]);
  ASSERT_EQ(dd->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  DDSURFACEDESC desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  IDirectDrawSurface* front = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &front, nullptr), DD_OK);
  surfaces.push_back(front);
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  IDirectDrawSurface* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  surfaces.push_back(back);
  // Counts the pixels of a 32-bit surface that differ from value, reading 4 bytes per pixel
  // through a read-only whole-surface lock.
  auto pixelsNot = [](IDirectDrawSurface* s, DWORD value) {
    DDSURFACEDESC d;
    d.dwSize = sizeof(d);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    int other = 0;
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * 4, 4);
        other += v != value;
      }
    s->Unlock(d.lpSurface);
    return other;
  };
  const std::pair<const char*, IDirectDrawSurface*> cleared[] = {{"plain", plain}, {"front", front}, {"back", back}};
  // Every buffer is filled once before the loss, so each has rows that clears had filled.
  for (const auto& [name, s] : cleared) Clear(s, 0x123456);
  DDrawLoseVideoSurfaces();
  ASSERT_EQ(plain->IsLost(), DDERR_SURFACELOST);
  ASSERT_EQ(plain->Restore(), DD_OK);
  // Restoring the front restores its back buffer too.
  ASSERT_EQ(front->Restore(), DD_OK);
  for (const auto& [name, s] : cleared) {
    Clear(s, 0x123456);
    // A nonzero count means rows the post-restore clear did not reach.
    EXPECT_EQ(pixelsNot(s, 0x123456), 0) << name << ": pixels the clear after the restore left";
  }
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
}

TEST_F(DirectDraw, PalettesCountReferencesAndRefuseDeepSurfaces) {
  PALETTEENTRY entries[256] = {};
  // Entry 7 gets red 1, green 2 and blue 3, so it can be found again through the surface.
  entries[7] = PALETTEENTRY{1, 2, 3, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, entries, &palette, nullptr), DD_OK);
  IDirectDrawSurface* s8 = Make(2, 2, kDepths[0]);
  IDirectDrawSurface* s32 = Make(2, 2, kDepths[4]);
  EXPECT_EQ(s8->SetPalette(palette), DD_OK);
  // Only the 8-bit palette-indexed surface accepts a palette.
  EXPECT_EQ(s32->SetPalette(palette), DDERR_NOTPALETTIZED);
  // 1 remains: the test's reference is dropped and the 8-bit surface keeps its own.
  EXPECT_EQ(palette->Release(), 1u) << "the surface holds it";
  IDirectDrawPalette* got = nullptr;
  ASSERT_EQ(s8->GetPalette(&got), DD_OK);
  PALETTEENTRY e[2];
  // Two entries from index 6, so e[1] is entry 7, whose blue is 3.
  ASSERT_EQ(got->GetEntries(0, 6, 2, e), DD_OK);
  EXPECT_EQ(e[1].peBlue, 3);
  // Starting at 255, two entries would run past the 256-entry palette.
  EXPECT_EQ(got->SetEntries(0, 255, 2, e), DDERR_INVALIDPARAMS);
  // GetPalette added a reference, which is dropped here.
  got->Release();
}

TEST_F(DirectDraw, WaitForVerticalBlankWaitsForTheNextFrame) {
  const DWORD before = Host().TickCount();
  // The wait must advance the host tick count by at least 1 and at most 17.
  ASSERT_EQ(dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
  const DWORD after = Host().TickCount();
  EXPECT_GT(after, before);
  EXPECT_LE(after - before, 17u);
}

}  // namespace
