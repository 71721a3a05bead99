// The bitmap against the platform's device contexts: palettes, sections, canvases
// and drawing onto other canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "DIBFixture.h"
#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/Canvas.h>
#include <vantir/framework/SysUtils.h>

namespace {

// An 8-bit image's palette is shared by every image with an equal colour table; changing entry 5
// of c gives c a palette of its own.
TEST(DIBDraw, EqualColourTablesShareOnePalette) {
  TDIB a, b, c;
  for (TDIB* d : {&a, &b, &c}) d->Resize(2, 2, 8);
  c.Colors[5] = 0x00FF00;
  c.ApplyColors();
  HPALETTE pa = a.PaletteOf();
  ASSERT_NE(pa, nullptr);
  EXPECT_EQ(b.PaletteOf(), pa);
  EXPECT_NE(c.PaletteOf(), pa);
  a.MakeEmpty();
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(pa, 0, 256, e), 256u);  // still alive for b
  // The default table gives entry 7 a green component of 7.
  EXPECT_EQ(e[7].peGreen, 7);
  TDIB rgb;
  rgb.Resize(2, 2, 24);
  // An image deeper than 8 bits has no palette.
  EXPECT_EQ(rgb.PaletteOf(), nullptr);
}

TEST(DIBDraw, TakePaletteOwnsTheHandleAndAppliesItsColours) {
  TDIB dib;
  dib.Resize(1, 1, 4);
  LOGPALETTE lp;
  lp.palNumEntries = 2;
  lp.palPalEntry[1] = PALETTEENTRY{0x10, 0x20, 0x30, 0};
  HPALETTE p = CreatePalette(&lp);
  // TakePalette copies the entries into Colors and into the image, then deletes the handle, so a
  // later query finds no entries.
  dib.TakePalette(p);
  EXPECT_EQ(dib.Colors[1], 0x102030u);
  EXPECT_EQ(dib.Image().Colors[1], 0x102030u);
  EXPECT_EQ(GetPaletteEntries(p, 0, 1, lp.palPalEntry), 0u);  // deleted
}

TEST(DIBDraw, RleImageDrawsWithoutExpanding) {
  DibSpec s;
  s.width = 4;
  s.height = 2;
  s.compression = BI_RLE8;
  s.clrUsed = 4;
  s.colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // RLE8 pairs: a run of four of index 1, end of line, a run of two of index 2 and two of index 3,
  // end of bitmap. Rows run bottom-up.
  s.pixels = {4, 1, 0, 0, 2, 2, 2, 3, 0, 1};  // bottom red; top green green blue blue
  s.sizeImage = static_cast<uint32_t>(s.pixels.size());
  TDIB dib;
  LoadData(dib, DataForm(s));
  PixelCanvas target(8, 4);
  // Stretched from 4x2 to 8x4, each source pixel covers two by two target pixels, so (7,1) is the
  // top row's last pixel, blue.
  dib.DrawInto(target.canvas, RECT{0, 0, 8, 4});
  EXPECT_TRUE(dib.Image().IsRLE);
  EXPECT_EQ(target.At(0, 0), 0x00FF00u);
  EXPECT_EQ(target.At(7, 1), 0x0000FFu);
  EXPECT_EQ(target.At(3, 3), 0xFF0000u);
  // Writing a pixel expands the runs into plain pixels; (0,0) is the top-left pixel, which turns
  // blue.
  dib.PutPixel(0, 0, 3);
  EXPECT_FALSE(dib.Image().IsRLE);
  dib.DrawInto(target.canvas, RECT{0, 0, 4, 2});
  EXPECT_EQ(target.At(0, 0), 0x0000FFu);
  EXPECT_EQ(target.At(0, 1), 0xFF0000u);
}

TEST(DIBDraw, DrawingCanvasMakesAPrivateSection) {
  TDIB a;
  a.Resize(4, 4, 32);
  a.PutPixel(1, 1, 0x0000FF);
  TDIB b;
  // b shares a's image until DrawingCanvas gives b its own section holding the same pixels.
  b.Assign(&a);
  TCanvas& canvas = b.DrawingCanvas();
  EXPECT_FALSE(b.Image().InMemory);
  EXPECT_NE(b.Image().MemoryDC, nullptr);
  EXPECT_EQ(Pixel32(b, 1, 1), 0x0000FFu);  // the pixels came along
  canvas.Brush()->SetColor(clRed);
  canvas.FillRect(RECT{0, 0, 2, 4});
  EXPECT_EQ(Pixel32(b, 1, 1), 0xFF0000u);
  // Column 3 lies outside the filled half and keeps its black.
  EXPECT_EQ(Pixel32(b, 3, 1), 0u);
  EXPECT_EQ(Pixel32(a, 1, 1), 0x0000FFu);  // the other copy is untouched
  EXPECT_TRUE(a.Image().InMemory);

  // Shared again, the next drawing operation copies before it draws.
  TDIB c;
  c.Assign(&b);
  // b's canvas draws on a fresh copy, so c keeps the pixels from before the fill.
  canvas.FillRect(RECT{2, 0, 4, 4});
  EXPECT_EQ(Pixel32(c, 3, 1), 0u);
  EXPECT_EQ(Pixel32(b, 3, 1), 0xFF0000u);
  EXPECT_FALSE(b.Image().InMemory);
}

TEST(DIBDraw, SectionsDrawThroughTheirContext) {
  TDIB dib;
  dib.Resize(2, 2, 24);
  dib.PutPixel(0, 0, 0x0000FF);  // 24 bits read as 0x00BBGGRR: red
  dib.EnsureSection();
  ASSERT_FALSE(dib.Image().InMemory);
  PixelCanvas target(4, 4);
  // 2x2 drawn at 4x4: target (1,1) comes from source (0,0), and target (3,3) comes from the black
  // (1,1).
  dib.DrawInto(target.canvas, RECT{0, 0, 4, 4});
  EXPECT_EQ(target.At(1, 1), 0xFF0000u);
  EXPECT_EQ(target.At(3, 3), 0u);
  // Empty images draw nothing.
  TDIB empty;
  empty.DrawInto(target.canvas, RECT{0, 0, 4, 4});
  EXPECT_EQ(target.At(3, 3), 0u);
}

TEST(DIBDraw, TakesPlatformBitmaps) {
  struct Case {
    const char* name;
    int bits;
    bool section;
    DWORD masks[3];
    TChannelLayout layout;
  };
  const Case cases[] = {
      {"device bitmap 16", 16, false, {}, Layout555},
      {"section 5-6-5", 16, true, {0xF800, 0x7E0, 0x1F}, Layout565},
      {"section 32", 32, true, {0xFF0000, 0xFF00, 0xFF}, Layout888},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HBITMAP handle;
    if (c.section) {
      auto info = std::make_unique<BITMAPINFO>();
      info->bmiHeader.biWidth = 3;
      info->bmiHeader.biHeight = 2;
      info->bmiHeader.biBitCount = static_cast<WORD>(c.bits);
      // The info is value-initialised, so its other fields are zero. The three masks follow the
      // header, and the positive height makes the bitmap bottom-up.
      info->bmiHeader.biCompression = BI_BITFIELDS;
      std::memcpy(info->bmiColors, c.masks, 12);
      void* bits = nullptr;
      handle = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    } else {
      handle = CreateBitmap(3, 2, 1, static_cast<UINT>(c.bits), nullptr);
    }
    ASSERT_NE(handle, nullptr);
    {
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, handle);
      // White at column 2 of row 0, which must show in the image's top row.
      SetPixel(dc, 2, 0, RGB(255, 255, 255));
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    TBitmap bitmap;
    bitmap.SetHandle(handle);
    TDIB dib;
    dib.Assign(&bitmap);
    EXPECT_EQ(dib.BitsPerPixel(), c.bits);
    EXPECT_EQ(dib.CurrentLayout(), c.layout);
    EXPECT_EQ(dib.Width(), 3);
    // All channel bits set: 5-6-5 fills all 16 bits, while 5-5-5 leaves the top bit clear.
    const uint32_t white = c.bits == 16 ? (c.layout == Layout565 ? 0xFFFFu : 0x7FFFu) : 0xFFFFFFu;
    uint32_t v = 0;
    // Column 2 begins 2 * bits / 8 bytes into the row: byte 4 at 16 bits, byte 8 at 32 bits.
    std::memcpy(&v, dib.TopRow() + 2 * c.bits / 8, static_cast<size_t>(c.bits / 8));
    EXPECT_EQ(v, white);
    std::memcpy(&v, dib.TopRow(), static_cast<size_t>(c.bits / 8));
    EXPECT_EQ(v, 0u);
    // A picture keeps a copy of a platform bitmap, drawn at the screen's depth.
    TPicture picture;
    picture.SetGraphic(&bitmap);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    // A different handle shows that the picture holds its own copy.
    EXPECT_NE(static_cast<TBitmap*>(picture.Graphic())->Handle(), handle);
    TDIB viaPicture;
    viaPicture.Assign(&picture);
    EXPECT_EQ(viaPicture.Width(), 3);
    EXPECT_EQ(viaPicture.Height(), 2);
  }
}

// Any other graphic is drawn into a 24-bit image of its size.
class TSquare : public TGraphic {
 public:
  bool Empty() const override { return false; }
  int32_t Width() const override { return 3; }
  int32_t Height() const override { return 2; }
  void SetWidth(int32_t) override {}
  void SetHeight(int32_t) override {}
  void Draw(TCanvas& canvas, const RECT& rect) override {
    canvas.Brush()->SetColor(clBlue);
    // Column 0 stays unfilled and columns 1 to 2 turn blue.
    canvas.FillRect(RECT{rect.left + 1, rect.top, rect.right, rect.bottom});
  }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
  void LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) override {}
  void SaveToClipboardFormat(UINT&, HANDLE&, HPALETTE&) override {}
};

TEST(DIBDraw, TakesOtherGraphicsByDrawingThem) {
  TSquare square;
  TDIB dib;
  dib.Assign(&square);
  EXPECT_EQ(dib.BitsPerPixel(), 24);
  EXPECT_EQ(dib.Width(), 3);
  // The top row's three 24-bit pixels, each stored blue, green, red: black, then blue twice.
  EXPECT_EQ(Bytes(dib.TopRow(), dib.TopRow() + 9), (Bytes{0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}));
  TFont notAGraphic;
  // A font is not a graphic, so Assign refuses it.
  EXPECT_THROW(dib.Assign(&notAGraphic), EConvertError);
}

TEST(DIBDraw, GamePicturesShowOnAPlayField) {
  const auto art = std::filesystem::path(VANTIR_SOURCE_DIR) / "game" / "art";
  // The field is filled with 0 so that the column left of each picture can be checked.
  PixelCanvas field(320, 480, 0);
  int top = 0;
  for (const char* name : {"ball", "p1", "p2", "p3", "block", "block2"}) {
    SCOPED_TRACE(name);
    TDIB dib;
    dib.LoadFromFile((art / (std::string(name) + ".bmp")).string());
    // Pictures stack downward from x 10; Pixel32 reads each source pixel as 4 bytes.
    field.canvas.Draw(10, top, &dib);
    for (int y = 0; y < dib.Height(); ++y)
      for (int x = 0; x < dib.Width(); ++x)
        ASSERT_EQ(field.At(10 + x, top + y), Pixel32(dib, x, y)) << x << "," << y;
    EXPECT_EQ(field.At(9, top), 0u);
    top += dib.Height();
  }
}

}  // namespace
