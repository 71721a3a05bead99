// The per-sprite path allocates nothing: counted through the program's operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include <vantir/display/DXDraws.h>
#include "tests/support/CountingNew.h"

namespace {
using allocation_counter::allocations;
using allocation_counter::counting;
}  // namespace

namespace {

// Only the blits are counted. One sprite is drawn partly off the back surface, one is mirrored by
// a reversed source rectangle, and one is drawn through a clip list, with a clear after each pass.
TEST(BlitFrom, AllocatesNothing) {
  DDrawResetDriver();
  DDrawSetDesktopMode({320, 480, 32, false});
  auto dd = std::make_unique<TDirectDraw>(nullptr);
  auto* back = new TDirectDrawSurface(dd.get());
  back->CreateOffscreen(320, 480);
  auto* sprite = new TDirectDrawSurface(dd.get());
  sprite->CreateOffscreen(32, 32);
  auto* clipped = new TDirectDrawSurface(dd.get());
  clipped->CreateOffscreen(64, 64);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd->IDraw()->CreateClipper(0, &clipper, nullptr), DD_OK);
  // The clip list is laid out as an RGNDATA: a header and then one rectangle, so `clipped` is
  // clipped to 0..40 on each axis.
  struct {
    RGNDATAHEADER rdh;
    RECT r;
  } list;
  list.rdh.nCount = 1;
  list.r = RECT{0, 0, 40, 40};
  clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0);
  clipped->IDDSurface()->SetClipper(clipper);
  // This releases the test's own reference. The last check still expects `clipped` to report its
  // clipper.
  clipper->Release();

  // Counting starts only after setup, so creating the surfaces and the clipper adds nothing to the
  // count.
  counting = true;
  for (int i = 0; i < 10; ++i) {
    // The destination runs from (-10,-10) when i=0 to (260,395) when i=9, so it goes past both
    // edges of the 320x480 back surface. The last argument alternates between passes.
    back->BlitFrom(i * 30 - 10, i * 45 - 10, RECT{0, 0, 32, 32}, sprite, i % 2 == 0);
    back->BlitFrom(i * 30, i * 45, RECT{32, 0, 0, 32}, sprite, true);  // mirrored
    clipped->BlitFrom(i, i, RECT{0, 0, 32, 32}, sprite, true);         // through the clipper
    back->ClearSurface(0);
  }
  // Counting stops before the expectations run, so their own work is not counted.
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(clipped->HasClipper);
  dd.reset();
}

}  // namespace
