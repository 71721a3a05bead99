// The per-sprite path allocates nothing: counted through the program's operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "display/DXDraws.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// Every unaligned form, so that each allocation and its release pair up.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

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
  struct {
    RGNDATAHEADER rdh;
    RECT r;
  } list;
  list.rdh.nCount = 1;
  list.r = RECT{0, 0, 40, 40};
  clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0);
  clipped->IDDSurface()->SetClipper(clipper);
  clipper->Release();

  counting = true;
  for (int i = 0; i < 10; ++i) {
    back->BlitFrom(i * 30 - 10, i * 45 - 10, RECT{0, 0, 32, 32}, sprite, i % 2 == 0);
    back->BlitFrom(i * 30, i * 45, RECT{32, 0, 0, 32}, sprite, true);  // mirrored
    clipped->BlitFrom(i, i, RECT{0, 0, 32, 32}, sprite, true);         // through the clipper
    back->ClearSurface(0);
  }
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(clipped->HasClipper);
  dd.reset();
}

}  // namespace
