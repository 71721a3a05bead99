// Playing a ready sound allocates nothing: counted through the program's operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "SoundFixture.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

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

TEST_F(SoundTest, PlayingAReadySoundAllocatesNothing) {
  Open();
  // The copies the game's rhythm needs, made once.
  for (int i = 0; i < 4; ++i) item->StartPlayback(false);
  host.Advance(300);
  auto* limited = static_cast<TWaveCollectionItem*>(list->Items()->Add());
  limited->Wave()->CopyFrom(item->Wave());
  limited->SetMaxPlayingCount(2);
  limited->ReloadItem();
  limited->StartPlayback(false);
  limited->StartPlayback(false);

  counting = true;
  for (int i = 0; i < 4; ++i) {
      item->StartPlayback(false);  // reuses an ended copy
    limited->StartPlayback(false);  // cuts off the oldest copy
    host.Advance(30);
  }
  item->StopPlayback();
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(item->ExtraBuffers().Count(), 4);
  EXPECT_EQ(limited->ExtraBuffers().Count(), 2);
}

}  // namespace
