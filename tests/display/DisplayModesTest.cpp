/*
 * Checks how a display lists the modes that the stub driver reports, how it keeps and copies its
 * own width, height and bit count, and how SelectMode picks a mode from the list. SetUp and
 * TearDown reset the stub driver to a 1024x768x32 desktop, so a refused selection must leave
 * exactly that mode current. Run gives the driver a mode list, then creates a TDirectDraw and
 * hands it to Owner, and the display under test reaches the platform through that object.
 */
#include <gtest/gtest.h>

#include <memory>

#include <vantir/display/DXDraws.h>

namespace {

// The owner the display asks for its DirectDraw object: it returns whatever the fixture put in dd,
// and no driver GUID.
struct Owner : TDXDrawDisplayOwner {
  TDirectDraw* dd = nullptr;
  TDirectDraw* DisplayDirectDraw() const override { return dd; }
  const GUID* DisplayDriverGUID() const override { return nullptr; }
};

class DisplayModes : public ::testing::Test {
 protected:
  void SetUp() override {
    DDrawResetDriver();
    DDrawSetDesktopMode({1024, 768, 32, false});
  }
  void TearDown() override {
    // The owner's pointer is cleared before the object it points to is destroyed.
    owner.dd = nullptr;
    dd.reset();
    DDrawResetDriver();
  }
  void Run(std::vector<TDisplayModeInfo> modes) {
    // The list is set before the DirectDraw object is created, so it is in place once that object
    // and the display start asking for modes.
    DDrawSetDisplayModes(std::move(modes));
    dd = std::make_unique<TDirectDraw>(nullptr);
    owner.dd = dd.get();
  }
  Owner owner;
  std::unique_ptr<TDirectDraw> dd;
};

TEST_F(DisplayModes, EnumeratedInOrderAndAgainWhileEmpty) {
  TDXDrawDisplay display(&owner);  // not running: a temporary DirectDraw enumerates
  // With the driver reporting nothing, the display enumerates an empty list, and a search in it
  // gives -1.
  DDrawSetDisplayModes({});
  EXPECT_EQ(display.ModeCount(), 0);
  EXPECT_EQ(display.IndexOfMode(640, 480, 8), -1);
  // The modes arrive unsorted. The display is expected to order them by width, then height, then
  // bit count, so 640x400x16 comes first and 800x600x8 comes last.
  DDrawSetDisplayModes({{800, 600, 8}, {640, 480, 32}, {640, 480, 8}, {640, 400, 16}});
  ASSERT_EQ(display.ModeCount(), 4) << "an empty list is asked again";
  const int want[][3] = {{640, 400, 16}, {640, 480, 8}, {640, 480, 32}, {800, 600, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(display.Mode(i)->Width(), want[i][0]);
    EXPECT_EQ(display.Mode(i)->Height(), want[i][1]);
    EXPECT_EQ(display.Mode(i)->BitCount(), want[i][2]);
  }
  EXPECT_EQ(display.IndexOfMode(640, 480, 32), 2);
  // A list that is already filled is kept, so this new driver list goes unseen until ClearModes
  // drops the cached one and the next count enumerates again.
  DDrawSetDisplayModes({{320, 240, 8}});
  EXPECT_EQ(display.ModeCount(), 4) << "a filled list stays until the display stops";
  display.ClearModes();
  EXPECT_EQ(display.ModeCount(), 1);
}

TEST_F(DisplayModes, PropertiesAndCopies) {
  TDXDrawDisplay display;
  // Defaults before anything is set: 640x480 at 8 bits.
  EXPECT_EQ(display.BitCount(), 8);
  EXPECT_EQ(display.Width(), 640);
  EXPECT_EQ(display.Height(), 480);
  // Only 8, 16, 24 and 32 are accepted. A bit count of 15 throws and leaves the previous 8 in
  // place.
  try {
    display.SetBitCount(15);
    FAIL();
  } catch (const EDirectDrawError& e) {
    EXPECT_STREQ(e.what(), "8, 16, 24, 32 のいずれかの値でなければなりません");
  }
  EXPECT_EQ(display.BitCount(), 8);
  // A negative width is stored as 0.
  display.SetWidth(-5);
  EXPECT_EQ(display.Width(), 0);
  display.SetBitCount(24);
  display.FixedSize = true;
  // Assign copies the bit count, the width and FixedSize. The copy has no owner, so TrySetMode has
  // no DirectDraw object to use and returns false.
  TDXDrawDisplay copy;
  copy.Assign(&display);
  EXPECT_EQ(copy.BitCount(), 24);
  EXPECT_EQ(copy.Width(), 0);
  EXPECT_TRUE(copy.FixedSize);
  EXPECT_FALSE(copy.TrySetMode(640, 480, 8)) << "no DirectDraw object";
}

TEST_F(DisplayModes, SelectModeSearchRules) {
  struct Case {
    const char* what;
    std::vector<TDisplayModeInfo> modes;
    bool fixedBits, fixedRatio, fixedSize;
    int w, h, bits;
    bool ok;
    TDisplayModeInfo chosen;
  } cases[] = {
      {"bit count 15", {{640, 480, 8}}, true, true, false, 640, 480, 15, false, {}},
      {"width 0", {{640, 480, 8}}, true, true, false, 0, 480, 8, false, {}},
      {"exact", {{640, 480, 8}, {800, 600, 8}}, true, true, false, 800, 600, 8, true, {800, 600, 8}},
      {"no ratio fits: smallest larger", {{640, 480, 8}, {800, 600, 8}}, true, true, false, 700, 500, 8, true, {800, 600, 8}},
      {"fixed size", {{640, 480, 8}, {800, 600, 8}}, true, true, true, 700, 500, 8, false, {}},
      {"deeper when bits are free", {{640, 480, 16}, {640, 480, 32}}, false, true, false, 640, 480, 8, true, {640, 480, 32}},
      {"ratio first", {{800, 560, 8}, {1024, 768, 8}}, true, true, false, 700, 525, 8, true, {1024, 768, 8}},
      {"ratio not asked", {{800, 560, 8}, {1024, 768, 8}}, true, false, false, 700, 525, 8, true, {800, 560, 8}},
      {"requested depth kept at the chosen size", {{800, 600, 16}, {800, 600, 32}}, false, true, false, 700, 500, 16, true, {800, 600, 16}},
      {"8 bits never shallower", {{640, 480, 8}}, false, true, false, 600, 400, 16, false, {}},
  };
  // Worked case: in "no ratio fits", 700x500 has ratio 1.4 and both listed modes are 4:3, so the
  // smallest mode at least as large, 800x600, is taken. In "ratio first", 700x525 is 4:3, so
  // 1024x768 wins over the larger but non-4:3 800x560.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run(c.modes);
    TDXDrawDisplay display(&owner);
    display.FixedBitCount = c.fixedBits;
    display.FixedRatio = c.fixedRatio;
    display.FixedSize = c.fixedSize;
    // A sentinel result. Cases refused before the driver is asked, a bit count of 15 or a width of
    // 0, must leave 4242 in place.
    dd->SetLastResult(4242);
    EXPECT_EQ(display.SelectMode(c.w, c.h, c.bits), c.ok);
    if (c.ok) {
      EXPECT_EQ(DDrawCurrentMode(), c.chosen);
      EXPECT_EQ(display.Width(), c.chosen.Width);
      EXPECT_EQ(display.Height(), c.chosen.Height);
      EXPECT_EQ(display.BitCount(), c.chosen.BitCount);
    } else {
      // A refused request leaves the desktop at the SetUp mode and leaves the display's width at
      // its earlier 640.
      EXPECT_EQ(DDrawCurrentMode(), (TDisplayModeInfo{1024, 768, 32, false}));
      EXPECT_EQ(display.Width(), 640) << "a refused mode leaves the request";
    }
    if (c.bits == 15 || c.w == 0) {
      EXPECT_EQ(dd->LastResult(), 4242) << "the platform is not asked";
    }
    // Each case creates its own DirectDraw object in Run, so the owner link is cleared and the
    // object freed before the next case.
    owner.dd = nullptr;
    dd.reset();
  }
}

}  // namespace
