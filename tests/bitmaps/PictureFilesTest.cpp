// PNG and JPEG files read into bitmaps, against ImageMagick's reading of the same
// files; pictures loading every format the bitmap reads by its extension; and damaged
// files refused with an error naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/CommandOutput.h"
#include "tests/support/DamagedFiles.h"
#include <vantir/bitmaps/DIB.h>
#include <vantir/bitmaps/DIBConsts.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

namespace {

// Builds the path from VANTIR_SOURCE_DIR, so the fixtures are found whatever the working directory
// is.
std::string Fixture(const std::string& name) { return std::string(VANTIR_SOURCE_DIR) + "/tests/bitmaps/pictures/" + name; }

// The picture's pixels as red, green, blue bytes, rows from the top.
std::vector<uint8_t> RgbOf(const TDIB& dib) {
  // Each pixel takes four bytes, with blue at offset 0, green at 1 and red at 2; the fourth byte
  // is dropped. Output is therefore 3 × Width × Height bytes, e.g. 273 for a 13x7 picture, the
  // same layout ImageMagick writes for rgb:- at depth 8.
  std::vector<uint8_t> rgb;
  for (int32_t y = 0; y < dib.Height(); ++y) {
    // Rows are reached by stepping RowStep from TopRow rather than by Width × 4, so the row order
    // and spacing stay the bitmap's business.
    const uint8_t* row = dib.TopRow() + y * dib.RowStep();
    for (int32_t x = 0; x < dib.Width(); ++x) rgb.insert(rgb.end(), {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]});
  }
  return rgb;
}

// A fixture name with the size the load must report.
struct TReferenceCase {
  const char* File;
  int32_t Width, Height;
};

// PNG: alpha, palettes (with and without transparency, 8 and 4 bits), greyscale (with
// alpha, 4 bits), 16-bit channels, Adam7 interlacing. JPEG: subsampled 4:2:0 (a size
// of partial blocks), 4:2:2 progressive, 4:4:4 with restart markers, greyscale.
const TReferenceCase kReferenceCases[] = {
    {"rgb.png", 13, 7},         {"rgba.png", 13, 7},      {"palette.png", 32, 24},   {"palette4.png", 32, 24},
    {"palette_trns.png", 13, 7}, {"grey.png", 32, 24},     {"grey4.png", 32, 24},     {"grey_alpha.png", 13, 7},
    {"rgb16.png", 32, 24},      {"rgba16.png", 13, 7},    {"interlaced.png", 32, 24}, {"photo.jpg", 32, 24},
    {"odd_420.jpg", 37, 21},    {"progressive_422.jpg", 37, 21}, {"restarts_444.jpg", 37, 21}, {"grey.jpg", 37, 21},
};

// Each case is loaded, checked for size and 32 bits per pixel, then compared byte by byte with
// ImageMagick's decoding. The statistics line is printed even when the case passes, but only a
// largest difference of 0 passes, so one channel off by 1 fails.
TEST(PictureFiles, ReadTheSamePixelsAsTheReferenceDecoder) {
  for (const TReferenceCase& c : kReferenceCases) {
    SCOPED_TRACE(c.File);
    TDIB dib;
    dib.LoadFromFile(Fixture(c.File));
    ASSERT_EQ(dib.Width(), c.Width);
    ASSERT_EQ(dib.Height(), c.Height);
    EXPECT_EQ(dib.BitsPerPixel(), 32);
    // The file name is single-quoted for the shell; -depth 8 rgb:- writes raw 8-bit red, green,
    // blue triples to standard output.
    const auto reference = test_support::CommandOutput("convert '" + Fixture(c.File) + "' -depth 8 rgb:-");
    ASSERT_TRUE(reference) << "ImageMagick's convert is needed (tools/install-deps --test)";
    const std::vector<uint8_t> ours = RgbOf(dib);
    // Equal sizes are asserted first, because the loop below indexes both vectors with the same
    // counter.
    ASSERT_EQ(ours.size(), reference->size());
    int largest = 0, differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      // Widened to int before subtracting, so a smaller value minus a larger one gives a negative
      // number instead of wrapping as uint8_t.
      const int d = std::abs(int{ours[i]} - int{(*reference)[i]});
      largest = std::max(largest, d);
      differing += d != 0;
    }
    std::printf("%-18s %3dx%-3d channels differing %4d of %4zu, largest difference %d\n", c.File, c.Width, c.Height,
                differing, ours.size(), largest);
    EXPECT_EQ(largest, 0);
  }
}

// The BMP is written from the PNG and copied under .dib, and the other files are copied with
// upper-case and .jpeg extensions. Each one loaded through TPicture must end up as a TDIB, so
// extension matching has to cover letter case and both spellings.
TEST(PictureFiles, PicturesLoadEveryFormatTheBitmapReadsByExtension) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantir-picture-files";
  std::filesystem::create_directories(folder);
  TDIB bmp;
  bmp.LoadFromFile(Fixture("rgb.png"));
  bmp.SaveToFile((folder / "tiles.bmp").string());
  // overwrite_existing stops copy_file from throwing when a folder left from an earlier run still
  // holds the file.
  std::filesystem::copy_file(folder / "tiles.bmp", folder / "tiles.dib", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(Fixture("rgb.png"), folder / "TILES.PNG", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(Fixture("photo.jpg"), folder / "photo.JPG", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(Fixture("grey.jpg"), folder / "grey.jpeg", std::filesystem::copy_options::overwrite_existing);
  for (const std::string& name : {(folder / "tiles.bmp").string(), (folder / "tiles.dib").string(),
                                 (folder / "TILES.PNG").string(), (folder / "photo.JPG").string(),
                                 (folder / "grey.jpeg").string()}) {
    SCOPED_TRACE(name);
    TPicture picture;
    picture.LoadFromFile(name);
    // ASSERT rather than EXPECT, so a non-TDIB graphic ends the test before Width is read.
    ASSERT_NE(dynamic_cast<TDIB*>(picture.Graphic()), nullptr);
    EXPECT_GT(picture.Width(), 0);
  }
  TPicture picture;
  picture.LoadFromFile((folder / "tiles.bmp").string());
  // The BMP round trip must give back exactly the pixels that were saved.
  EXPECT_EQ(RgbOf(*static_cast<TDIB*>(picture.Graphic())), RgbOf(bmp));
  std::filesystem::remove_all(folder);
}

std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A damaged file is refused with its class's error, in the library's words with the
// file's name before them, and the bitmap keeps its picture.
TEST(PictureFiles, DamagedFilesAreRefusedNamingTheFile) {
  // With Japanese selected, the library's messages match the literal strings below, and the S
  // constants resolve in the same language.
  SetLanguage(lgJapanese);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantir-damaged-pictures";
  std::filesystem::create_directories(folder);
  TDIB bmp;
  bmp.LoadFromFile(Fixture("rgb.png"));
  bmp.SaveToFile((folder / "whole.bmp").string());
  // The saved BMP's bytes, from which the cut-down BMP cases are taken.
  const std::vector<uint8_t> whole = FileBytes((folder / "whole.bmp").string());
  const std::vector<uint8_t> png = FileBytes(Fixture("rgb.png"));
  std::vector<uint8_t> badPng = png;
  // XORs everything from byte 40 up to the last 12 bytes. The 8-byte signature, the 25-byte IHDR
  // chunk and the 12-byte IEND chunk stay intact, so only the data in between is damaged.
  for (size_t i = 40; i < badPng.size() - 12; ++i) badPng[i] ^= 0x5A;
  const std::vector<uint8_t> jpeg = FileBytes(Fixture("restarts_444.jpg"));
  std::vector<uint8_t> badJpeg = jpeg;  // the scan's data garbled, its markers kept
  // Runs from the middle to two bytes before the end, which keeps the closing marker. A byte is
  // left alone when it is 0xFF or follows 0xFF, so marker pairs survive; every other byte is
  // replaced by a function of its value and position.
  for (size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i)
    if (jpeg[i] != 0xFF && jpeg[i - 1] != 0xFF) badJpeg[i] = static_cast<uint8_t>(jpeg[i] * 13 + i);
  TDIB dib;
  // The 13x7 picture loaded here is what the final check expects to survive every refused load.
  dib.LoadFromFile(Fixture("rgba.png"));
  // The class list returned here is checked below against one exception class name per case, in
  // case order.
  const std::vector<std::string> classes = test_support::ExpectRefusedNamingTheFile(
      folder,
      {
          {"truncated.bmp", {whole.begin(), whole.begin() + 80}, SInvalidDIB},
          {"header.bmp", {whole.begin(), whole.begin() + 20}, SReadError},
          {"notbmp.bmp", {'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, SInvalidDIB},
          {"truncated.png", {png.begin(), png.begin() + 50}, "不正な PNG 画像です"},
          {"damaged.png", badPng, "不正な PNG 画像です"},
          {"truncated.jpg", {jpeg.begin(), jpeg.end() - 200}, "不正な JPEG 画像です (Premature end of JPEG file)"},
          {"damaged.jpg", badJpeg, "不正な JPEG 画像です"},
          {"cmyk.jpg", FileBytes(Fixture("cmyk.jpg")), "不正な JPEG 画像です (CMYK is not supported)"},
          {"tiles.gif", {'G', 'I', 'F', '8', '9', 'a'}, Format(SUnknownExtension, "gif")},
      },
      [&](const std::string& name) {
        // A .gif goes through TPicture, which refuses the unknown extension. The other files go to
        // the one bitmap, so the final width check covers all of their refusals.
        if (name.ends_with(".gif")) {
          TPicture picture;
          picture.LoadFromFile(name);
        } else {
          dib.LoadFromFile(name);
        }
      });
  EXPECT_EQ(classes, (std::vector<std::string>{"EInvalidGraphic", "EReadError", "EInvalidGraphic", "EInvalidGraphic",
                                               "EInvalidGraphic", "EInvalidGraphic", "EInvalidGraphic",
                                               "EInvalidGraphic", "EInvalidGraphic"}));
  // Width 13 comes from rgba.png; a refused load must not replace it.
  EXPECT_EQ(dib.Width(), 13) << "the old picture stays";
}

}  // namespace
