/*
 * Exercises the surface wrapper over the stub DirectDraw driver: pixel access, clipped, mirrored
 * and colour-keyed copies, colour matching, creation fallbacks, loss and restore, shared surfaces,
 * canvases and loading pictures. The Surfaces fixture resets the driver to a 64x48 desktop at the
 * parameter's depth and creates a fresh TDirectDraw. Surfaces from Make belong to that object and
 * go when it is reset in TearDown. Every Surfaces test runs at 8 bits, 16-bit 565 and 555, 24 and
 * 32 bits, while Surface32 uses the same fixture at 32 bits only. The clipping and creation tests
 * stand on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/components/DXClass.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/Graphics.h>

namespace {

struct Depth {
  int bits;
  bool rgb555;
  const char* name;
};
void PrintTo(const Depth& d, std::ostream* os) { *os << d.name; }
const Depth kDepths[] = {{8, false, "8"}, {16, false, "565"}, {16, true, "555"},
                         {24, false, "24"}, {32, false, "32"}};

// 32 is handled on its own because shifting a 32-bit 1 by 32 is undefined. Example: 16 gives
// 0xFFFF.
DWORD Mask(int bits) { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

class Surfaces : public ::testing::TestWithParam<Depth> {
 protected:
  void SetUp() override {
    DDrawResetDriver();
    DDrawSetDesktopMode({64, 48, GetParam().bits, GetParam().rgb555});
    dd = std::make_unique<TDirectDraw>(nullptr);
  }
  void TearDown() override {
    dd.reset();
    DDrawResetDriver();
  }
  // Owned by the DirectDraw wrapper, which frees it.
  TDirectDrawSurface* Make(int w, int h) {
    auto* s = new TDirectDrawSurface(dd.get());
    s->CreateOffscreen(w, h);
    return s;
  }
  // Raw pixel values cut to the depth by Mask, so one table of indices serves every depth.
  DWORD Raw(int p) const { return (static_cast<DWORD>(p) + 1) * 0x21084211u & Mask(GetParam().bits); }
  // Small repeating values, so that the key occurs several times.
  DWORD SrcValue(int x, int y) const { return Raw((x + 2 * y) % 5); }

  std::unique_ptr<TDirectDraw> dd;
};

// Both rectangles are trimmed by the same amounts, so source and destination stay the same size,
// and the result says whether any area is left. Example: dest -3,-1 is cut to 0,0, so the source
// left and top move by 3 and 1 to 3,1. In row 4 the source's -2,-1 is cut instead, moving the
// destination to 5,4.
TEST(ClipBlitRects, AdjustsBothRectanglesByTheSameAmounts) {
  const RECT destClip{0, 0, 10, 8}, srcClip{0, 0, 6, 5};
  struct Case {
    RECT dest, src, wantDest, wantSrc;
    bool nonEmpty;
  } cases[] = {
      {{2, 2, 8, 7}, {0, 0, 6, 5}, {2, 2, 8, 7}, {0, 0, 6, 5}, true},
      {{-3, -1, 3, 4}, {0, 0, 6, 5}, {0, 0, 3, 4}, {3, 1, 6, 5}, true},
      {{7, 5, 13, 10}, {0, 0, 6, 5}, {7, 5, 10, 8}, {0, 0, 3, 3}, true},
      {{3, 3, 10, 8}, {-2, -1, 5, 4}, {5, 4, 10, 8}, {0, 0, 5, 4}, true},
      {{10, 0, 16, 5}, {0, 0, 6, 5}, {10, 0, 10, 5}, {0, 0, 0, 5}, false},
      {{-7, 0, -1, 5}, {0, 0, 6, 5}, {0, 0, -1, 5}, {7, 0, 6, 5}, false},
  };
  for (const Case& c : cases) {
    RECT d = c.dest, s = c.src;
    EXPECT_EQ(ClipBlitRects(d, s, destClip, srcClip), c.nonEmpty);
    EXPECT_EQ(d, c.wantDest);
    EXPECT_EQ(s, c.wantSrc);
  }
  // Distances to the clip edges beyond 32 bits.
  RECT d{INT32_MIN, INT32_MIN, 6, 5}, s{INT32_MIN, INT32_MIN, 6, 5};
  EXPECT_TRUE(ClipBlitRects(d, s, destClip, srcClip));
  EXPECT_EQ(d, (RECT{0, 0, 6, 5}));
  EXPECT_EQ(s, (RECT{0, 0, 6, 5}));
  // The destination lies past the right clip and the source far left of its clip, so nothing is
  // left.
  d = RECT{INT32_MAX - 1, 0, INT32_MAX, 5};
  s = RECT{INT32_MIN, 0, INT32_MIN + 1, 5};
  EXPECT_FALSE(ClipBlitRects(d, s, destClip, srcClip));
}

TEST_P(Surfaces, ReadAndWritePixelsInEveryDepth) {
  TDirectDrawSurface* s = Make(5, 3);
  ASSERT_EQ(s->Width(), 5);
  const DWORD v = 0xA1B2C3D4u & Mask(GetParam().bits);
  s->WritePixel(4, 2, v);
  s->WritePixel(3, 2, 0);
  EXPECT_EQ(s->ReadPixel(4, 2), v);
  EXPECT_EQ(s->ReadPixel(3, 2), 0u) << "the neighbour is untouched";
  DDSURFACEDESC d;
  ASSERT_TRUE(s->LockPixels(nullptr, d));
  // bits / 8 bytes per pixel: at 8 bits, pixel 4 is 4 bytes into row 2, and at 32 bits it is 16
  // bytes in.
  const uint8_t* p = static_cast<uint8_t*>(d.lpSurface) + 2 * d.lPitch + 4 * GetParam().bits / 8;
  EXPECT_EQ(p[0], static_cast<uint8_t>(v)) << "little-endian, lowest byte first";
  DDSURFACEDESC again;
  // A second lock fails and the count stays 1. An unlock without a lock leaves the count at 0.
  EXPECT_FALSE(s->LockPixels(nullptr, again)) << "locks do not nest";
  EXPECT_EQ(s->LockCount(), 1);
  s->UnlockPixels();
  s->UnlockPixels();  // without a lock: nothing
  EXPECT_EQ(s->LockCount(), 0);

  // Out of bounds reads 0 without touching the platform (nor its result).
  s->SetLastResult(12345);
  for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}}) {
    EXPECT_EQ(s->ReadPixel(x, y), 0u);
    s->WritePixel(x, y, 1);
  }
  EXPECT_EQ(s->LastResult(), 12345);
}

TEST_P(Surfaces, BlitFromClipsMirrorsAndKeys) {
  const int W = 10, H = 8, SW = 6, SH = 5;
  TDirectDrawSurface* dst = Make(W, H);
  TDirectDrawSurface* src = Make(SW, SH);
  for (int y = 0; y < SH; ++y)
    for (int x = 0; x < SW; ++x) src->WritePixel(x, y, SrcValue(x, y));
  const DWORD key = Raw(2);
  src->SetSourceKey(key);
  const DWORD background = Raw(7);

  // Each case copies the source rectangle to x,y, once plain and once keyed, over a background of
  // Raw(7).
  struct Case {
    int x, y;
    RECT src;
  } cases[] = {
      {0, 0, {0, 0, 6, 5}},    {-3, 2, {0, 0, 6, 5}},  {7, 5, {0, 0, 6, 5}},
      {10, 0, {0, 0, 6, 5}},   {0, 8, {0, 0, 6, 5}},   {11, 0, {0, 0, 6, 5}},
      {3, 3, {-2, -1, 5, 4}},  {2, 1, {1, 1, 6, 5}},   {-7, 0, {0, 0, 6, 5}},
      {1, 1, {6, 0, 0, 5}},    {1, 1, {0, 5, 6, 0}},   {-2, 4, {6, 5, 0, 0}},
      {6, -1, {5, 0, 1, 4}},   {4, 2, {8, -1, 2, 3}},
  };
  for (const Case& c : cases) {
    for (bool keyed : {false, true}) {
      ASSERT_TRUE(dst->ClearSurface(background));
      std::vector<DWORD> want(W * H, background);
      // A rectangle whose left exceeds its right, or top its bottom, is mirrored on that axis. The
      // copy reads from right - 1 downwards. Example: for 4,2 with source 8,-1,2,3, dx 0 and 1
      // read source x 7 and 6, which lie outside the 6-wide source and are dropped, while dx 2
      // reads x 5 into dest x 6.
      const bool mx = c.src.left > c.src.right, my = c.src.top > c.src.bottom;
      const int l = std::min(c.src.left, c.src.right), r = std::max(c.src.left, c.src.right);
      const int t = std::min(c.src.top, c.src.bottom), b = std::max(c.src.top, c.src.bottom);
      bool any = false;
      for (int dy = 0; dy < b - t; ++dy)
        for (int dx = 0; dx < r - l; ++dx) {
          const int sx = mx ? r - 1 - dx : l + dx, sy = my ? b - 1 - dy : t + dy;
          const int x = c.x + dx, y = c.y + dy;
          // Pixels landing outside the destination, or read from outside the source, are skipped.
          // That is why any can stay false.
          if (x < 0 || y < 0 || x >= W || y >= H || sx < 0 || sy < 0 || sx >= SW || sy >= SH)
            continue;
          any = true;
          const DWORD v = SrcValue(sx, sy);
          if (!(keyed && v == key)) want[static_cast<size_t>(y * W + x)] = v;
        }
      dst->SetLastResult(777);
      // BlitFrom reports success even when nothing lands. In that case 777 must survive, so the
      // driver was not called.
      EXPECT_TRUE(dst->BlitFrom(c.x, c.y, c.src, src, keyed));
      if (!any) {
        EXPECT_EQ(dst->LastResult(), 777) << "an empty copy does not reach the platform";
      }
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          ASSERT_EQ(dst->ReadPixel(x, y), want[static_cast<size_t>(y * W + x)])
              << "at " << x << "," << y << " for (" << c.x << "," << c.y << ") src " << c.src.left
              << "," << c.src.top << "," << c.src.right << "," << c.src.bottom << " keyed " << keyed;
    }
  }
}

// Near the 32-bit limits a copy does what the same copy written with small numbers
// does: whatever lands on the surface, or nothing, and an answer of success.
TEST_P(Surfaces, BlitFromAtExtremeCoordinatesMatchesItsSmallEquivalent) {
  TDirectDrawSurface* dst = Make(10, 8);
  TDirectDrawSurface* ref = Make(10, 8);
  TDirectDrawSurface* src = Make(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) src->WritePixel(x, y, SrcValue(x, y));
  // Each extreme case either matches the copy made with small numbers into ref, or copies nothing
  // and leaves the driver unasked.
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    int32_t x, y;
    RECT src;
    bool copies;  // else nothing lands
    int32_t sameX, sameY;
    RECT sameSrc;
  } cases[] = {
      {kMax, 0, {0, 0, 6, 5}, false, 0, 0, {}},
      {0, kMax, {0, 0, 6, 5}, false, 0, 0, {}},
      {kMin, kMin, {0, 0, 6, 5}, false, 0, 0, {}},
      {kMin, 0, {kMin, 0, 6, 5}, true, 0, 0, {0, 0, 6, 5}},
      {-5, 1, {0, 0, kMax, kMax}, true, -5, 1, {0, 0, 6, 5}},
      {3, 2, {kMin, kMin, kMax, kMax}, false, 0, 0, {}},
      {1, 1, {kMax, 0, kMin, 5}, false, 0, 0, {}},
      {kMin, 0, {6, 0, 0, 5}, false, 0, 0, {}},
      {2, kMin + 3, {0, kMax, 6, kMin}, true, 2, 0, {0, 2, 6, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dst->ClearSurface(Raw(7)));
    ASSERT_TRUE(ref->ClearSurface(Raw(7)));
    dst->SetLastResult(777);
    EXPECT_TRUE(dst->BlitFrom(c.x, c.y, c.src, src, false)) << c.x << "," << c.y;
    if (c.copies)
      ASSERT_TRUE(ref->BlitFrom(c.sameX, c.sameY, c.sameSrc, src, false));
    else
      EXPECT_EQ(dst->LastResult(), 777) << c.x << "," << c.y << ": the platform is not asked";
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(dst->ReadPixel(x, y), ref->ReadPixel(x, y)) << x << "," << y << " for " << c.x << "," << c.y;
  }
}

TEST_P(Surfaces, MatchColorUsesTheFormatAndKeepsPixelZero) {
  TDirectDrawSurface* s = Make(3, 3);
  s->WritePixel(0, 0, Raw(3));
  const Depth d = GetParam();
  // In 8-bit the nearest palette entry is chosen. Black is equally close to entry 0 and to the
  // zeroed entries 4 to 255, and the lowest index wins.
  if (d.bits == 8) {
    PALETTEENTRY entries[256] = {};
    entries[1] = {250, 0, 0, 0};
    entries[2] = {0, 0, 250, 0};
    entries[3] = {128, 128, 128, 0};
    auto* palette = new TDirectDrawPalette(dd.get());
    ASSERT_TRUE(palette->CreatePalette(DDPCAPS_8BIT, entries));
    s->AttachPalette(palette);
    EXPECT_EQ(s->MatchColor(clRed), 1u);
    EXPECT_EQ(s->MatchColor(clBlue), 2u);
    EXPECT_EQ(s->MatchColor(clGray), 3u);
    EXPECT_EQ(s->MatchColor(clBlack), 0u) << "lowest index among equals";
  } else {
    // Full red, green or blue maps to the format's channel mask, for example red 0xF800 in 565 and
    // 0x7C00 in 555.
    const DWORD r = d.bits == 16 ? (d.rgb555 ? 0x7C00 : 0xF800) : 0xFF0000;
    const DWORD g = d.bits == 16 ? (d.rgb555 ? 0x03E0 : 0x07E0) : 0x00FF00;
    const DWORD b = d.bits == 16 ? 0x001F : 0x0000FF;
    EXPECT_EQ(s->MatchColor(clRed), r);
    EXPECT_EQ(s->MatchColor(clLime), g);
    EXPECT_EQ(s->MatchColor(clBlue), b);
    EXPECT_EQ(s->MatchColor(clWhite), r | g | b);
    // clBtnFace matches the same as the system colour it resolves to.
    EXPECT_EQ(s->MatchColor(clBtnFace), s->MatchColor(static_cast<TColor>(GetSysColor(COLOR_BTNFACE))));
  }
  // After matching, pixel 0,0 keeps its value and no lock is left behind.
  EXPECT_EQ(s->ReadPixel(0, 0), Raw(3));
  EXPECT_EQ(s->LockCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, Surfaces, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string("d") + info.param.name; });

// Same fixture and helpers, instantiated with the 32-bit depth only.
class Surface32 : public Surfaces {};

TEST_P(Surface32, AClipperFoundByTheFastCopySwitchesToBlt) {
  TDirectDrawSurface* dst = Make(8, 8);
  TDirectDrawSurface* src = Make(4, 4);
  src->ClearSurface(5);
  dst->ClearSurface(0);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->IDraw()->CreateClipper(0, &clipper, nullptr), DD_OK);
  struct {
    RGNDATAHEADER rdh;
    RECT r;
  } list;
  list.rdh.nCount = 1;
  list.r = RECT{0, 0, 2, 8};
  clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0);
  // The clipper is attached to the platform surface directly, so the wrapper starts out not
  // knowing about it.
  dst->IDDSurface()->SetClipper(clipper);  // behind the wrapper's back
  clipper->Release();
  ASSERT_FALSE(dst->HasClipper);
  // The copy finds the clipper, sets HasClipper and honours the clip list, so only columns 0 and 1
  // take the source value 5.
  EXPECT_TRUE(dst->BlitFrom(0, 0, RECT{0, 0, 4, 4}, src, false));
  EXPECT_TRUE(dst->HasClipper);
  EXPECT_EQ(dst->ReadPixel(1, 1), 5u);
  EXPECT_EQ(dst->ReadPixel(2, 1), 0u) << "the clipper kept the copy out";
  dst->AttachClipper(nullptr);
  EXPECT_FALSE(dst->HasClipper);
}

TEST_P(Surface32, OffscreenCreationFallsBackToSystemMemory) {
  // A zero width fails without throwing: no platform surface, false or 0 from every call, and a
  // throw only from ISurface.
  TDirectDrawSurface* s = Make(0, 10);
  EXPECT_EQ(s->IDDSurface(), nullptr);
  EXPECT_EQ(s->Width(), 0);
  EXPECT_FALSE(s->ClearSurface(0));
  EXPECT_FALSE(s->BlitFrom(0, 0, RECT{0, 0, 1, 1}, s, false));
  EXPECT_FALSE(s->RestoreSurface());
  EXPECT_EQ(s->MatchColor(clWhite), 0u);
  EXPECT_THROW(s->ISurface(), EDirectDrawSurfaceError);

  // Video memory for exactly one 16x16 surface at 4 bytes a pixel. The second surface falls back
  // to system memory and still reports DD_OK.
  DDrawSetVideoMemory(16 * 16 * 4);
  TDirectDrawSurface* video = Make(16, 16);
  EXPECT_FALSE(video->SystemMemory);
  EXPECT_TRUE(video->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
  TDirectDrawSurface* fallback = Make(16, 16);
  EXPECT_TRUE(fallback->SystemMemory) << "the preference is remembered";
  EXPECT_TRUE(fallback->SurfaceDesc().ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(fallback->LastResult(), DD_OK);

  // With neither kind of memory left, creation throws and no platform surface is kept.
  DDrawSetSystemMemory(0);
  auto* none = new TDirectDrawSurface(dd.get());
  try {
    none->CreateOffscreen(4, 4);
    FAIL() << "no memory at all";
  } catch (const EDirectDrawSurfaceError& e) {
    EXPECT_STREQ(e.what(), "サーフェース を作成できません");
  }
  EXPECT_EQ(none->IDDSurface(), nullptr);
}

TEST_P(Surface32, LostSurfacesAreRestored) {
  TDirectDrawSurface* s = Make(4, 4);
  DDrawLoseVideoSurfaces();
  // The lost surface makes the clear fail and stores DDERR_SURFACELOST. After a restore, clearing
  // works again.
  EXPECT_FALSE(s->ClearSurface(1));
  EXPECT_EQ(s->LastResult(), DDERR_SURFACELOST);
  EXPECT_TRUE(s->RestoreSurface());
  EXPECT_TRUE(s->ClearSurface(1));
}

TEST_P(Surface32, AssignSharesOrReleases) {
  TDirectDrawSurface* a = Make(4, 4);
  TDirectDrawSurface* b = Make(1, 1);
  a->WritePixel(3, 3, 42);
  // Assign makes b share a's pixels, as the later write shows. Assign(nullptr) then drops b's
  // platform surface, but b stays counted by dd until deleted.
  b->Assign(a);
  EXPECT_EQ(b->Width(), 4);
  EXPECT_EQ(b->ReadPixel(3, 3), 42u);
  a->WritePixel(3, 3, 43);
  EXPECT_EQ(b->ReadPixel(3, 3), 43u) << "the duplicate shares the pixels";
  b->Assign(nullptr);
  EXPECT_EQ(b->IDDSurface(), nullptr);
  EXPECT_EQ(dd->SurfaceCount(), 2);
  delete b;
  EXPECT_EQ(dd->SurfaceCount(), 1);
}

TEST_P(Surface32, CanvasHoldsTheSurfaceUntilReleased) {
  TDirectDrawSurface* s = Make(40, 20);
  s->ClearSurface(0);
  TDirectDrawSurfaceCanvas* canvas = s->AcquireCanvas();
  // While held, the same canvas comes back each time, and locking or copying fails.
  EXPECT_EQ(canvas, s->AcquireCanvas());
  canvas->Brush()->SetColor(clRed);
  canvas->FillRect(RECT{0, 0, 2, 2});
  DDSURFACEDESC d;
  EXPECT_FALSE(s->LockPixels(nullptr, d)) << "the device context holds the surface";
  EXPECT_FALSE(s->BlitFrom(0, 0, RECT{0, 0, 1, 1}, s, false));
  canvas->ReleaseCanvas();
  EXPECT_EQ(s->ReadPixel(1, 1) & 0xFFFFFF, 0xFF0000u);
  // The fill rectangle excludes its right and bottom edges, so 2,2 keeps the cleared 0.
  EXPECT_EQ(s->ReadPixel(2, 2), 0u);
}

TEST_P(Surface32, PicturesLoadAndCopyBack) {
  const auto art = std::filesystem::path(VANTIR_SOURCE_DIR) / "game" / "art";
  for (const char* name : {"ball", "block", "block2", "p1", "p2", "p3"}) {
    TDIB dib;
    dib.LoadFromFile((art / (std::string(name) + ".bmp")).string());
    ASSERT_FALSE(dib.Empty()) << name;
    TDirectDrawSurface* s = new TDirectDrawSurface(dd.get());
    s->LoadGraphic(&dib);
    ASSERT_EQ(s->Width(), dib.Width());
    ASSERT_EQ(s->Height(), dib.Height());
    for (int y = 0; y < dib.Height(); ++y)
      for (int x = 0; x < dib.Width(); ++x) {
        uint32_t v;
        // The loaded bitmap is read as 4 bytes a pixel, and only the low 24 bits are compared.
        std::memcpy(&v, dib.TopRow() + y * dib.RowStep() + 4 * x, 4);
        ASSERT_EQ(s->ReadPixel(x, y) & 0xFFFFFF, v & 0xFFFFFF) << name << " " << x << "," << y;
      }
    const DWORD corner = s->ReadPixel(0, 0);
    // The surface pixel holds red in bits 16 to 23, while TColor holds red in the low byte, so red
    // and blue are swapped to build the colour.
    const TColor color = static_cast<TColor>(((corner >> 16) & 0xFF) | (corner & 0xFF00) | ((corner & 0xFF) << 16));
    s->SetSourceKey(s->MatchColor(color));
    DDCOLORKEY key;
    ASSERT_EQ(s->IDDSurface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, corner & 0xFFFFFF);

    TDIB back;
    // The copy back is 24-bit, so pixel 7,5 sits 3 * 7 bytes into row 5.
    s->CopyToBitmap(&back);
    ASSERT_EQ(back.Width(), dib.Width());
    EXPECT_EQ(back.BitsPerPixel(), 24);
    const uint8_t* px = back.TopRow() + 3 * 7 + 5 * back.RowStep();
    uint32_t v;
    std::memcpy(&v, dib.TopRow() + 5 * dib.RowStep() + 4 * 7, 4);
    EXPECT_EQ(static_cast<uint32_t>(px[0] | (px[1] << 8) | (px[2] << 16)), v & 0xFFFFFF) << name;
    delete s;
  }
}

TEST_P(Surface32, LoadGraphicRectTakesAPartAndStretchesIt) {
  TDIB dib;
  dib.Resize(8, 8, 24);
  dib.PixelBuffer();  // its own, writable rows
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = dib.TopRow() + y * dib.RowStep() + 3 * x;  // blue, green, red
      p[0] = 0x40;
      p[1] = static_cast<uint8_t>(y * 0x10);
      p[2] = static_cast<uint8_t>(x * 0x10);
    }
  auto* s = new TDirectDrawSurface(dd.get());
  // Sizes 0,0 take the rectangle's own 4x4. Pixel 0,0 is bitmap pixel 2,1: red 0x20, green 0x10,
  // blue 0x40, giving 0x201040. Pixel 3,3 is bitmap pixel 5,4, giving 0x504040.
  s->LoadGraphicRect(&dib, RECT{2, 1, 6, 5}, 0, 0);
  ASSERT_EQ(s->Width(), 4);
  ASSERT_EQ(s->Height(), 4);
  EXPECT_EQ(s->ReadPixel(0, 0) & 0xFFFFFF, 0x201040u);
  EXPECT_EQ(s->ReadPixel(3, 3) & 0xFFFFFF, 0x504040u);
  // Stretched to 8x8, each source pixel covers two by two, so x / 2 and y / 2 pick it.
  s->LoadGraphicRect(&dib, RECT{2, 1, 6, 5}, 8, 8);
  ASSERT_EQ(s->Width(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(s->ReadPixel(x, y) & 0xFFFFFF, static_cast<DWORD>((2 + x / 2) * 0x10 << 16 | (1 + y / 2) * 0x10 << 8 | 0x40))
          << x << "," << y;
  EXPECT_EQ(s->LockCount(), 0);
  DDSURFACEDESC d;
  // A lock succeeding afterwards shows that loading released its canvas.
  EXPECT_TRUE(s->LockPixels(nullptr, d)) << "the canvas was released";
  s->UnlockPixels();
}

// A rectangle far out in the picture's coordinates takes nothing of it, at either
// end of the 32-bit range.
TEST_P(Surface32, LoadGraphicRectFarOutsideThePicture) {
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  for (const RECT& r : {RECT{INT32_MIN, INT32_MIN, INT32_MIN + 4, INT32_MIN + 4},
                        RECT{INT32_MAX - 4, INT32_MAX - 4, INT32_MAX, INT32_MAX}}) {
    auto* s = new TDirectDrawSurface(dd.get());
    // The surface still takes the rectangle's 4x4 size, or the 2x2 it is asked for.
    s->LoadGraphicRect(&bitmap, r, 0, 0);
    ASSERT_EQ(s->Width(), 4);
    s->LoadGraphicRect(&bitmap, r, 2, 2);  // stretched through a picture of its own
    EXPECT_EQ(s->Width(), 2);
    delete s;
  }
}

INSTANTIATE_TEST_SUITE_P(Depth, Surface32, ::testing::Values(kDepths[4]),
                         [](const auto&) { return std::string("d32"); });

TEST(DirectDrawWrapper, CreationFailuresRaise) {
  DDrawResetDriver();
  // Without DirectDraw version 4, creation throws. With an unknown driver GUID, it throws as well.
  DDrawSetVersion4Available(false);
  try {
    TDirectDraw dd(nullptr);
    FAIL();
  } catch (const EDirectDrawError& e) {
    EXPECT_STREQ(e.what(), "DirectX 6 以降が必要です");
  }
  DDrawSetVersion4Available(true);
  GUID unknown{7, 7, 7, {}};
  try {
    TDirectDraw dd(&unknown);
    FAIL();
  } catch (const EDirectDrawError& e) {
    EXPECT_STREQ(e.what(), "DirectDraw を初期化できません");
  }

  ReleaseLoadedLibraries();
  // With the DDraw module withdrawn, construction throws the base Exception. The module is then
  // registered again so the rest of the test can create objects.
  WithdrawModule("DDraw.dll");
  EXPECT_THROW(TDirectDraw dd(nullptr), Exception);
  RegisterDirectDrawModule();
  ReleaseLoadedLibraries();

  TDirectDraw dd(nullptr);
  EXPECT_EQ(dd.DriverCaps.dwSize, sizeof(DDCAPS));
  auto* palette = new TDirectDrawPalette(&dd);
  // A palette never created throws when its platform object is asked for.
  EXPECT_THROW(palette->IPalette(), EDirectDrawPaletteError);
  auto* clipper = new TDirectDrawClipper(&dd);
  clipper->SetHandle(nullptr);
  EXPECT_EQ(clipper->LastResult(), DD_OK);
  new TDirectDrawSurface(&dd);
  // Each wrapper is registered with dd on construction, one palette, one clipper and one surface,
  // and they are freed along with it.
  EXPECT_EQ(dd.PaletteCount() + dd.ClipperCount() + dd.SurfaceCount(), 3);
}

}  // namespace
