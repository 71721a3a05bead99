// The image list and its pictures on a running display of the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantir/components/DXConsts.h>
#include <vantir/display/DXDraws.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/StoredForms.h>
#include "tests/support/RunningDisplay.h"

namespace {

// Pixel (x, y) of a picture carries its own position: red x mod 256, green y,
// blue x div 256.
uint32_t Position(int32_t x, int32_t y) {
  // Example: x = 1100 gives red 76 and blue 4. The uint8_t casts keep only the low byte of each
  // channel.
  return RGBEntry(static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y), static_cast<uint8_t>(x / 256));
}

// Reads the source-blit colour key directly from the platform surface. A failing GetColorKey is
// recorded as a test failure and returns the zeroed key.
DWORD SourceKey(TDirectDrawSurface* s) {
  DDCOLORKEY key{};
  EXPECT_EQ(s->ISurface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  return key.dwColorSpaceLowValue;
}

using ImageList = RunningDisplay;

TEST_F(ImageList, PatternLayouts) {
  struct Surface {
    int32_t w, h;
  };
  struct Pattern {
    int index;
    RECT rect;
    int surface;
  };
  // Each case gives the picture size, the pattern and gap sizes and the memory kind, then the
  // surfaces expected, the pattern count and a few patterns with their rectangle and surface.
  struct Case {
    const char* what;
    int32_t pw, ph, patternW, patternH, skipW, skipH;
    bool systemMemory;
    std::vector<Surface> surfaces;
    int patterns;
    std::vector<Pattern> some;
  } cases[] = {
      {"no pattern size: the whole picture, gaps ignored", 50, 40, 0, 0, 7, 9, false, {{50, 40}}, 1,
       {{0, {0, 0, 50, 40}, 0}}},
      {"no pattern size in system memory", 50, 40, 0, 0, 7, 9, true, {{50, 40}}, 1, {{0, {0, 0, 50, 40}, 0}}},
      {"three across, one sheet", 96, 32, 32, 32, 0, 0, true, {{96, 32}}, 3,
       {{0, {0, 0, 32, 32}, 0}, {1, {32, 0, 64, 32}, 0}, {2, {64, 0, 96, 32}, 0}}},
      {"three across, one tile", 96, 32, 32, 32, 0, 0, false, {{96, 32}}, 3,
       {{0, {0, 0, 32, 32}, 0}, {2, {64, 0, 96, 32}, 0}}},
      {"two tiles of 512", 1024, 32, 32, 32, 0, 0, false, {{512, 32}, {512, 32}}, 32,
       {{15, {480, 0, 512, 32}, 0}, {16, {0, 0, 32, 32}, 1}, {31, {480, 0, 512, 32}, 1}}},
      {"gaps, and the partial last row and column left out", 100, 70, 30, 30, 5, 5, false, {{100, 70}}, 6,
       {{1, {35, 0, 65, 30}, 0}, {2, {70, 0, 100, 30}, 0}, {3, {0, 35, 30, 65}, 0}}},
      {"gaps in system memory", 100, 70, 30, 30, 5, 5, true, {{100, 70}}, 6, {{5, {70, 35, 100, 65}, 0}}},
      {"tiles cut short at the right and bottom", 1100, 40, 32, 32, 0, 0, false,
       {{512, 32}, {512, 32}, {76, 32}, {512, 8}, {512, 8}, {76, 8}}, 34,
       {{16, {0, 0, 32, 32}, 1}, {33, {32, 0, 64, 32}, 2}}},
      {"narrower than one step, tiled", 20, 20, 32, 32, 0, 0, false, {}, 0, {}},
      {"narrower than one step, in system memory", 20, 20, 32, 32, 0, 0, true, {{20, 20}}, 0, {}},
      {"a step of nothing cannot be laid out", 64, 64, 16, 16, -16, 0, true, {}, 0, {}},
  };
  // The display starts once, before all cases, so every item added below joins a running display.
  Start();
  // Worked cases: in "gaps", the step is 30 + 5 = 35, giving (100 + 5) / 35 = 3 columns and (70 +
  // 5) / 35 = 2 rows, so 6 patterns. In "tiles cut short", 1100 / 32 = 34 columns by one row, and
  // pattern 33 starts at x 1056, which is 32 into the third tile, since that tile begins at 1024.
  // A skip of -16 with a 16-pixel pattern makes a step of 0, and then nothing is laid out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPictureCollectionItem* item = list->Items()->Add();
    MakePicture(*item->Picture(), c.pw, c.ph, Position);
    item->PatternWidth = c.patternW;
    item->PatternHeight = c.patternH;
    item->SkipWidth = c.skipW;
    item->SkipHeight = c.skipH;
    item->SystemMemory = c.systemMemory;
    // The layout fields change after the item has joined the running display, so it is rebuilt by
    // hand to take this case's settings.
    item->RebuildSurfaces();
    ASSERT_TRUE(item->IsInitialized());
    ASSERT_EQ(item->SurfaceCount(), static_cast<int32_t>(c.surfaces.size()));
    for (size_t i = 0; i < c.surfaces.size(); ++i) {
      EXPECT_EQ(item->Surfaces(static_cast<int32_t>(i))->Width(), c.surfaces[i].w) << i;
      EXPECT_EQ(item->Surfaces(static_cast<int32_t>(i))->Height(), c.surfaces[i].h) << i;
    }
    EXPECT_EQ(item->PatternTotal(), c.patterns);
    for (const Pattern& p : c.some) {
      EXPECT_EQ(item->PatternArea(p.index), p.rect) << p.index;
      EXPECT_EQ(item->PatternSheet(p.index), item->Surfaces(p.surface)) << p.index;
    }
    // Every pattern shows its own part of the picture.
    for (int32_t i = 0; i < item->PatternTotal(); ++i) {
      // Every pattern is drawn at 0,0 on a cleared back buffer. Position lets the expected pixel
      // be computed from where the pattern lies in the picture.
      ClearBack(0);
      item->DrawAt(Back(), 0, 0, i);
      // With no pattern size, Width() is the whole picture, so stepX is the picture width plus the
      // gap and cols comes out as 1. Example: 50 + 7 = 57 gives 57 / 57 = 1.
      const int32_t stepX = item->Width() + c.skipW, stepY = item->Height() + c.skipH;
      const int32_t cols = (c.pw + c.skipW) / stepX;
      // Example for "gaps": pattern 4 sits at column 4 % 3 = 1 and row 4 / 3 = 1, which is picture
      // position 35,35.
      const int32_t x = (i % cols) * stepX, y = (i / cols) * stepY;
      EXPECT_EQ(At(1, 1), Position(x + 1, y + 1)) << "pattern " << i;
      EXPECT_EQ(At(item->Width() - 1, item->Height() - 1),
                Position(x + item->Width() - 1, y + item->Height() - 1))
          << "pattern " << i;
    }
    // Indices outside 0 to PatternTotal - 1 give an empty rectangle and no sheet.
    EXPECT_EQ(item->PatternArea(-1), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(item->PatternArea(c.patterns), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(item->PatternSheet(c.patterns), nullptr);
    delete item;
  }
}

TEST_F(ImageList, SurfacesFollowTheDisplay) {
  TPictureCollectionItem* item = list->Items()->Add();
  MakePicture(*item->Picture(), 64, 32, Position);
  item->PatternWidth = 32;
  // Before the display starts, the item holds no surfaces and counts no patterns, even with a
  // picture and a pattern width. Start builds it: 64 / 32 gives 2 patterns.
  EXPECT_FALSE(item->IsInitialized());
  EXPECT_EQ(item->PatternTotal(), 0);

  Start();
  ASSERT_TRUE(item->IsInitialized());
  EXPECT_EQ(item->PatternTotal(), 2);
  EXPECT_EQ(list->Items()->Display(), draw);

  // A loss rebuilds every surface from the picture.
  TPictureCollectionItem* second = list->Items()->Add();
  MakePicture(*second->Picture(), 16, 16, [](int32_t, int32_t) { return 0x00FF00u; });
  // An item added after start gets bound and built when the display is restored.
  draw->RestoreDisplay();
  ASSERT_EQ(second->PatternTotal(), 1) << "an item added later is bound and built";
  // The stub marks every video surface as lost. IsDrawable is expected to restore them, and both
  // items come back with live surfaces carrying their picture.
  DDrawLoseVideoSurfaces();
  ASSERT_EQ(item->PatternSheet(0)->ISurface()->IsLost(), DDERR_SURFACELOST);
  ASSERT_TRUE(draw->IsDrawable());
  for (TPictureCollectionItem* i : {item, second}) {
    ASSERT_EQ(i->SurfaceCount(), 1);
    EXPECT_EQ(i->Surfaces(0)->ISurface()->IsLost(), DD_OK);
  }
  ClearBack(0);
  // Pattern 1 begins at picture x 32, so its top-left pixel drawn at 10,10 carries Position(32,
  // 0). The 16x16 green picture drawn at 100,100 covers 115,115.
  item->DrawAt(Back(), 10, 10, 1);
  second->DrawAt(Back(), 100, 100, 0);
  EXPECT_EQ(At(10, 10), Position(32, 0));
  EXPECT_EQ(At(115, 115), 0x00FF00u);

  // Finalizing drops every surface and the collection's link to the display. Initializing again
  // rebuilds the surfaces.
  draw->FinalizeDisplay();
  EXPECT_FALSE(item->IsInitialized());
  EXPECT_EQ(item->SurfaceCount(), 0);
  EXPECT_EQ(item->PatternTotal(), 0);
  EXPECT_EQ(list->Items()->Display(), nullptr);

  draw->InitializeDisplay();
  EXPECT_EQ(item->PatternTotal(), 2) << "built again on the next start";

  // A list that leaves a running display gives its surfaces back at once, and one
  // bound to a running display builds them at once.
  list->SetDXDraw(nullptr);
  EXPECT_EQ(item->SurfaceCount(), 0);
  EXPECT_FALSE(item->IsInitialized());
  list->SetDXDraw(draw);
  EXPECT_EQ(item->PatternTotal(), 2);

  // Freeing the display drops the link.
  delete draw;
  draw = nullptr;
  EXPECT_EQ(list->DXDraw(), nullptr);
  EXPECT_EQ(item->SurfaceCount(), 0);
  EXPECT_EQ(list->Items()->Display(), nullptr);
}

TEST_F(ImageList, BindingToADisplayThatDoesNotRunFails) {
  TPictureCollectionItem* item = list->Items()->Add();
  MakePicture(*item->Picture(), 8, 8, Position);
  try {
    // Binding to a display that is not running throws, yet the link is kept and the item stays
    // unbuilt.
    list->Items()->BindDisplay(draw);
    FAIL() << "bound to a stopped display";
  } catch (const EPictureCollectionError& e) {
    EXPECT_STREQ(e.what(), "TPictureCollection を初期化できません");
  }
  EXPECT_EQ(list->Items()->Display(), draw);
  EXPECT_FALSE(item->IsInitialized());
  // Nothing draws before the display runs, and nothing raises.
  Start();
  // An item added to a running display, without a restore or rebuild, has no surfaces yet, so
  // drawing it leaves the back buffer black.
  TPictureCollectionItem* late = list->Items()->Add();
  MakePicture(*late->Picture(), 8, 8, Position);
  ClearBack(0);
  late->DrawAt(Back(), 0, 0, 0);
  EXPECT_EQ(At(1, 1), 0u) << "not built yet";
  // Pattern indices out of range and a null target are ignored without throwing.
  for (int32_t index : {-1, 1, 1000}) item->DrawAt(Back(), 0, 0, index);
  item->DrawAt(nullptr, 0, 0, 0);
  EXPECT_EQ(At(1, 1), 0u);
}

TEST_F(ImageList, TheGamesPicturesDrawWhereTheyShouldWithTheirKeys) {
  AddGamePictures(*list);
  Start();
  const uint32_t background = 0x123456;
  ClearBack(background);
  struct Placed {
    const char* name;
    int32_t x, y;
  } placed[] = {{"ball", 10, 20}, {"p1", 100, 20}, {"p2", 100, 60}, {"p3", 100, 100},
                {"block", 200, 200}, {"block2", 256, 470}};
  // Each game picture is drawn at its own spot, pattern 0, over a plain background.
  for (const Placed& p : placed) list->Items()->FindByName(p.name)->DrawAt(Back(), p.x, p.y, 0);

  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    TPictureCollectionItem* item = list->Items()->FindByName(p.name);
    ASSERT_EQ(item->PatternTotal(), 1);
    // The item's TColor is converted to the pixel form that At and PicturePixel return, so pixels
    // can be compared with it directly.
    const uint32_t key = ColorToEntry(item->TransparentColor());
    int keyed = 0, wrong = 0;
    for (int32_t y = 0; y < item->Height(); ++y)
      for (int32_t x = 0; x < item->Width(); ++x) {
        // block2 at y 470 reaches past row 479, so its lower rows are cut off and skipped.
        if (p.y + y >= 480) continue;  // clipped at the bottom
        const uint32_t own = PicturePixel(*item->Picture(), x, y);
        const bool hidden = item->Transparent && own == key;
        keyed += hidden;
        // Where the item is transparent and the pixel equals the key, the background must show;
        // elsewhere the picture's own pixel must. Only the first three mismatches are reported.
        if (At(p.x + x, p.y + y) != (hidden ? background : own) && ++wrong < 4)
          ADD_FAILURE() << x << "," << y << ": " << std::hex << At(p.x + x, p.y + y);
      }
    // The corners of the ball, the top row of p2 and of p3 are keyed out.
    if (std::string(p.name) == "ball" || std::string(p.name) == "p2" || std::string(p.name) == "p3")
      EXPECT_GT(keyed, 0);
    else
      EXPECT_EQ(keyed, 0);
    // Around the picture the background is untouched.
    EXPECT_EQ(At(p.x - 1, p.y), background);
    if (p.x + item->Width() < 320) {
      EXPECT_EQ(At(p.x + item->Width(), p.y), background);
    }
  }
}

// A PNG picture read into an item by its name draws its own pixels, and the colour
// that stood under its transparent parts is keyed out as any other.
TEST_F(ImageList, APictureLoadedFromAPngFileDrawsWithItsKey) {
  TPictureCollectionItem* item = list->Items()->Add();
  item->Picture()->LoadFromFile(std::string(VANTIR_SOURCE_DIR) + "/tests/bitmaps/pictures/palette_trns.png");
  ASSERT_EQ(item->Width(), 13);
  // The key is whatever colour pixel 0,0 has after loading, so the test relies on no particular
  // value.
  const uint32_t key = PicturePixel(*item->Picture(), 0, 0);
  item->Transparent = true;
  item->SetTransparentColor(EntryToColor(key));
  Start();
  const uint32_t background = 0x123456;
  ClearBack(background);
  item->DrawAt(Back(), 30, 40, 0);
  int keyed = 0;
  for (int32_t y = 0; y < item->Height(); ++y)
    for (int32_t x = 0; x < item->Width(); ++x) {
      const uint32_t own = PicturePixel(*item->Picture(), x, y);
      keyed += own == key;
      ASSERT_EQ(At(30 + x, 40 + y), own == key ? background : own) << x << "," << y;
    }
  // At least one pixel keyed out and fewer than 13 * 7, so the key hides part of the picture and
  // not all of it.
  EXPECT_GT(keyed, 0);
  EXPECT_LT(keyed, 13 * 7);
}

TEST_F(ImageList, ChangingTheTransparentColourReKeysEveryTile) {
  TPictureCollectionItem* item = list->Items()->Add();
  MakePicture(*item->Picture(), 1100, 40, Position);
  item->PatternWidth = item->PatternHeight = 32;
  item->SetTransparentColor(clWhite);
  Start();
  // 1100x40 with 32-pixel patterns makes six surfaces, as in the layout case "tiles cut short".
  ASSERT_EQ(item->SurfaceCount(), 6);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(SourceKey(item->Surfaces(i)), 0xFFFFFFu);
  // Unchanged: no surface is touched (a key set behind the item's back stays).
  item->Surfaces(3)->SetSourceKey(7);
  item->SetTransparentColor(clWhite);
  EXPECT_EQ(SourceKey(item->Surfaces(3)), 7u);
  item->SetTransparentColor(clRed);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(SourceKey(item->Surfaces(i)), 0xFF0000u) << i;
}

TEST_F(ImageList, FindByNameIgnoresCaseAndNamesWhatIsMissing) {
  AddGamePictures(*list);
  // AddGamePictures adds ball first and block2 sixth. The search ignores case, and a missing name
  // throws.
  EXPECT_EQ(list->Items()->FindByName("BLOCK2"), list->Items()->Items(5));
  EXPECT_EQ(list->Items()->FindByName("Ball"), list->Items()->Items(0));
  try {
    list->Items()->FindByName("p4");
    FAIL();
  } catch (const EPictureCollectionError& e) {
    EXPECT_STREQ(e.what(), "画像 'p4' が見つかりません");
  }
}

TEST_F(ImageList, CopyingAnItemRebuildsABoundOne) {
  AddGamePictures(*list);
  Start();
  TPictureCollectionItem* target = list->Items()->FindByName("block");
  TPictureCollectionItem* source = list->Items()->FindByName("ball");
  // Assign copies the name, the transparency settings and the picture, and an item bound to a
  // running display is rebuilt from the copy.
  target->Assign(source);
  EXPECT_EQ(target->Name(), "ball");
  EXPECT_TRUE(target->Transparent);
  EXPECT_EQ(target->TransparentColor(), clWhite);
  ASSERT_TRUE(target->IsInitialized());
  ASSERT_EQ(target->SurfaceCount(), 1);
  // Made anew from the copied picture: what it holds, not where it lies, shows it (a
  // new surface may come at the old one's address).
  TDirectDrawSurface* made = target->Surfaces(0);
  // The sizes are checked first, then every pixel, then the key, which is the white of ball's
  // TransparentColor.
  TDirectDrawSurface* copied = source->Surfaces(0);
  ASSERT_EQ(made->Width(), 32);
  ASSERT_EQ(made->Height(), copied->Height());
  int differing = 0;
  for (int32_t y = 0; y < made->Height(); ++y)
    for (int32_t x = 0; x < made->Width(); ++x) differing += made->ReadPixel(x, y) != copied->ReadPixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(SourceKey(made), 0xFFFFFFu);
}

TEST(PictureColorTable, FixedColoursThenEachPalettesNewColours) {
  TPictureCollection pictures(nullptr);
  const std::pair<size_t, uint32_t> fixedColours[] = {
      {0, 0x000000}, {1, 0x800000},   {2, 0x008000},   {3, 0x808000},   {4, 0x000080},   {5, 0x800080},
      {6, 0x008080}, {7, 0xC0C0C0},   {248, 0x808080}, {249, 0xFF0000}, {250, 0x00FF00}, {251, 0xFFFF00},
      {252, 0x0000FF}, {253, 0xFF00FF}, {254, 0x00FFFF}, {255, 0xFFFFFF}};
  // Fixed entries 0 to 7 and 248 to 255 hold the standard colours. Every other entry starts at 0.
  std::vector<uint32_t> fixed(256, 0);
  for (const auto& [entry, value] : fixedColours) fixed[entry] = value;

  // 32-bit pictures add nothing; twice gives the same.
  MakePicture(*pictures.Add()->Picture(), 4, 4, Position);
  pictures.Add();  // no picture at all
  // Filling with a marker first shows that BuildColorTable overwrites every entry. Running it
  // twice shows that it does not pile up colours.
  pictures.ColorTable.fill(0xABCDEF);
  pictures.BuildColorTable();
  EXPECT_EQ(std::vector<uint32_t>(pictures.ColorTable.begin(), pictures.ColorTable.end()), fixed);
  pictures.BuildColorTable();
  EXPECT_EQ(std::vector<uint32_t>(pictures.ColorTable.begin(), pictures.ColorTable.end()), fixed);

  // An 8-bit picture adds all 256 of its colours that are new, into the free entries.
  TDIB eight;
  eight.Resize(2, 2, 8);
  for (size_t i = 0; i < 256; ++i) eight.Colors[i] = RGBEntry(10, static_cast<uint8_t>(i), 20);
  // Free entries 8 to 247 make room for 240 colours. Entry 2 fills 8, entry 3 repeats it and is
  // skipped, and entry i from 4 up fills i + 5. So entry 242 fills 247, the last free one, and the
  // colours after it, along with the bitmap's palette, find no room.
  eight.Colors[0] = 0x000000;  // black is there already
  eight.Colors[1] = 0xFFFFFF;  // so is white
  eight.Colors[2] = RGBEntry(10, 3, 20);  // and this one comes again at 3
  eight.ApplyColors();
  pictures.Add()->Picture()->SetGraphic(&eight);
  // A palette of any other graphic is read too, but the table is full by then.
  LOGPALETTE logical;
  logical.palNumEntries = 1;
  // PALETTEENTRY is red, green, blue, flags, so this colour is RGBEntry(1, 2, 3).
  logical.palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  TPicture* withPalette = pictures.Add()->Picture();
  withPalette->SetGraphic(&bitmap);
  withPalette->Graphic()->SetPalette(CreatePalette(&logical));

  pictures.BuildColorTable();
  EXPECT_EQ(pictures.ColorTable[8], RGBEntry(10, 3, 20));
  EXPECT_EQ(pictures.ColorTable[9], RGBEntry(10, 4, 20));
  EXPECT_EQ(pictures.ColorTable[247], RGBEntry(10, 242, 20));
  EXPECT_EQ(pictures.ColorTable[248], 0x808080u);
  EXPECT_EQ(pictures.ColorTable[255], 0xFFFFFFu);

  // With room left, a palette's colours arrive in the table's own order.
  TPictureCollection other(nullptr);
  withPalette = other.Add()->Picture();
  withPalette->SetGraphic(&bitmap);
  withPalette->Graphic()->SetPalette(CreatePalette(&logical));
  other.BuildColorTable();
  // A single palette colour fills entry 8 only, and entry 9 keeps 0.
  EXPECT_EQ(other.ColorTable[8], RGBEntry(1, 2, 3));
  EXPECT_EQ(other.ColorTable[9], 0u);
}

// A form holding an image list, for reading and writing it.
class TListForm : public TForm {
  VANTIR_CLASS(TListForm)
 public:
  using TForm::TForm;
  // Filled by the form reader through the field registered for TListForm below.
  TDXImageList* ImageList = nullptr;
};

}  // namespace

// Registers TListForm with base TForm and publishes ImageList by name, so that a stored form's
// nested ImageList object can be linked to this field.
VANTIR_DEFINE_CLASS(TListForm, TForm, [](auto& c) { c.Field("ImageList", &TListForm::ImageList); })

namespace {

TEST(ImageListStored, PicturesAndTheirSettingsComeBackFromTheStoredForm) {
  THeadlessHost host;
  // Writing and reading stored forms runs against a headless host, which is set here and cleared
  // at the end.
  SetHost(&host);
  std::string text;
  {
    TDXImageList written(nullptr);
    written.SetName("ImageList");
    AddGamePictures(written);
    written.Items()->Items(2)->PatternWidth = 32;
    written.Items()->Items(2)->SkipWidth = 4;
    written.Items()->Items(2)->SystemMemory = true;
    // The list is written from an inner scope, so only the text outlives it.
    text = WriteComponentText(&written);
  }
  EXPECT_NE(text.find("TransparentColor = clWhite"), std::string::npos) << text;
  EXPECT_NE(text.find("Picture.Data = {"), std::string::npos);
  // A property left at 0 is left out of the text.
  EXPECT_EQ(text.find("SkipHeight"), std::string::npos) << "0 is not written";

  TDXImageList read(nullptr);
  ReadComponentText(&read, text);
  TPictureCollection* items = read.Items();
  ASSERT_EQ(items->Count(), 6);
  TPictureCollectionItem* p2 = items->FindByName("p2");
  EXPECT_EQ(p2->PatternWidth, 32);
  EXPECT_EQ(p2->SkipWidth, 4);
  EXPECT_TRUE(p2->SystemMemory);
  EXPECT_TRUE(p2->Transparent);
  EXPECT_EQ(p2->TransparentColor(), 16711808);
  EXPECT_FALSE(items->FindByName("block2")->Transparent);
  EXPECT_EQ(items->FindByName("block2")->TransparentColor(), 12634304);
  EXPECT_EQ(items->FindByName("ball")->Width(), 32);
  TDIB art;
  // The p3 picture read back must match the source bitmap at a sample pixel.
  art.LoadFromFile((kGameArt / "p3.bmp").string());
  TPicture artPicture;
  artPicture.SetGraphic(&art);
  EXPECT_EQ(PicturePixel(*items->FindByName("p3")->Picture(), 5, 7), PicturePixel(artPicture, 5, 7));
  SetHost(nullptr);
}

TEST(ImageListStored, TheColourTableIsReadWholeOrNotAtAll) {
  THeadlessHost host;
  SetHost(&host);
  std::string table;
  // 256 entries of eight hex digits each. Entry 8's bytes 33 22 11 00 are read low byte first,
  // giving 0x00112233.
  for (int i = 0; i < 256; ++i) table += (i == 8 ? "33221100" : "00000000");
  const std::string form = "object ListForm: TListForm\n  object ImageList: TDXImageList\n"
                           "    Items.ColorTable = {" +
                           table + "}\n  end\nend\n";
  {
    TListForm read(nullptr);
    ReadComponentText(&read, form);
    EXPECT_EQ(read.ImageList->Items()->ColorTable[8], 0x00112233u);
  }
  {
    TListForm read(nullptr);
    std::string shorter = form;
    // Removing the first two hex digits makes the table one byte short. The reader is expected to
    // throw rather than take part of it.
    shorter.erase(shorter.find('{') + 1, 2);
    EXPECT_THROW(ReadComponentText(&read, shorter), EReadError);
  }
  SetHost(nullptr);
}

}  // namespace
