// Playing a ready sound allocates nothing: counted through the program's operator new.
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "tests/support/CountingNew.h"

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

  allocation_counter::counting = true;
  for (int i = 0; i < 4; ++i) {
      item->StartPlayback(false);  // reuses an ended copy
    limited->StartPlayback(false);  // cuts off the oldest copy
    host.Advance(30);
  }
  item->StopPlayback();
  allocation_counter::counting = false;
  EXPECT_EQ(allocation_counter::allocations, 0);
  EXPECT_EQ(item->ExtraBuffers().Count(), 4);
  EXPECT_EQ(limited->ExtraBuffers().Count(), 2);
}

}  // namespace
