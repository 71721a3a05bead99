// Bitmaps with the longer headers that today's tools write (52, 56, 108 and 124
// bytes), against what the converter that wrote them decodes (tests/bitmaps/headers).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DIBFixture.h"
#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/SysUtils.h>

namespace {

// Built from VANTIR_SOURCE_DIR, so the fixtures are found in the source tree whatever the working
// directory is.
const std::filesystem::path kHeaders =
    std::filesystem::path(VANTIR_SOURCE_DIR) / "tests" / "bitmaps" / "headers";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty result, because
// the iterators over a failed stream meet at once.
Bytes FileBytes(const std::string& name) {
  std::ifstream in(kHeaders / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary PPM as the converter writes it ("P6\n7 3\n255\n"), as 0x00RRGGBB, top row first.
std::vector<uint32_t> Decoded(const std::string& name, int width, int height) {
  // Each header line must match exactly. The remaining bytes are grouped in threes, and the loop
  // test i + 2 < size drops a trailing partial triple. For 7 x 3 that is 63 bytes, giving 21
  // pixels.
  const Bytes b = FileBytes(name);
  const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  EXPECT_EQ(std::string(b.begin(), b.begin() + static_cast<long>(head.size())), head) << name;
  std::vector<uint32_t> pixels;
  for (size_t i = head.size(); i + 2 < b.size(); i += 3) pixels.push_back(RGBEntry(b[i], b[i + 1], b[i + 2]));
  EXPECT_EQ(pixels.size(), static_cast<size_t>(width * height)) << name;
  return pixels;
}

// One fixture and what the loaded picture must show. The bit counts limit the pixel comparison to
// the high bits each channel can hold.
struct ConverterFile {
  std::string name;
  int bitsPerPixel;
  bool rle;
  std::string expected;  // the converter's decoding
  int redBits, greenBits, blueBits;  // the precision the file holds
};

// Four header sizes times six pixel formats give 24 cases. Two extra 124-byte files bring the
// total to 26.
std::vector<ConverterFile> ConverterFiles() {
  std::vector<ConverterFile> v;
  for (const char* size : {"52", "56", "108", "124"}) {
    const std::string s = size;
    v.push_back({s + "_24.bmp", 24, false, "picture.ppm", 8, 8, 8});
    v.push_back({s + "_32.bmp", 32, false, "picture.ppm", 8, 8, 8});
    v.push_back({s + "_8.bmp", 8, false, "picture.ppm", 8, 8, 8});
    v.push_back({s + "_rle8.bmp", 8, true, "picture.ppm", 8, 8, 8});
    v.push_back({s + "_565.bmp", 16, false, "565.ppm", 5, 6, 5});
    v.push_back({s + "_555.bmp", 16, false, "555.ppm", 5, 5, 5});
  }
  v.push_back({"124_24_profile.bmp", 24, false, "picture.ppm", 8, 8, 8});
  // Its alpha mask has no place in a 16-bit layout: ignored.
  v.push_back({"124_1555.bmp", 16, false, "555.ppm", 5, 5, 5});
  return v;
}

TEST(DIBHeaders, ConverterFilesReadAndDrawAsTheConverterDecodesThem) {
  for (const ConverterFile& f : ConverterFiles()) {
    SCOPED_TRACE(f.name);
    TDIB dib;
    dib.LoadFromFile((kHeaders / f.name).string());
    ASSERT_EQ(dib.Width(), 7);
    ASSERT_EQ(dib.Height(), 3);
    EXPECT_EQ(dib.BitsPerPixel(), f.bitsPerPixel);
    EXPECT_EQ(dib.Image().IsRLE, f.rle);
    // Only 16-bit files carry channel masks worth comparing, so only they are checked against a
    // layout.
    if (f.bitsPerPixel == 16) {
      EXPECT_TRUE(dib.CurrentLayout().SameMasks(MakeLayout(f.redBits, f.greenBits, f.blueBits)));
    }

    // A 9 x 5 canvas filled with 0, with the 7 x 3 picture drawn at (1, 1) inside a one-pixel
    // border.
    PixelCanvas field(9, 5, 0);
    field.canvas.Draw(1, 1, &dib);
    EXPECT_EQ(dib.Image().IsRLE, f.rle) << "drawn without expanding";
    const std::vector<uint32_t> expected = Decoded(f.expected, 7, 3);
    // Takes the channel byte at the given shift and keeps its top bits only. With 5 bits, 0xFF and
    // 0xF8 both give 31, so a 5-bit file is not blamed for its low three bits.
    auto at = [](uint32_t c, int shift, int bits) { return ((c >> shift) & 0xFF) >> (8 - bits); };
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) {
        // The expected pixels run top row first, y * 7 + x, and the canvas reads are offset by the
        // border.
        const uint32_t want = expected[static_cast<size_t>(y * 7 + x)], got = field.At(1 + x, 1 + y);
        EXPECT_EQ(at(got, 16, f.redBits), at(want, 16, f.redBits)) << x << "," << y;
        EXPECT_EQ(at(got, 8, f.greenBits), at(want, 8, f.greenBits)) << x << "," << y;
        EXPECT_EQ(at(got, 0, f.blueBits), at(want, 0, f.blueBits)) << x << "," << y;
      }

    // Without the file header (a clipboard's form) the pixels follow the colour table.
    const Bytes file = FileBytes(f.name);
    TDIB data;
    // Skipping the 14-byte file header leaves the bare data form that LoadData takes.
    LoadData(data, Bytes(file.begin() + 14, file.end()));
    EXPECT_EQ(ReadBack(data), ReadBack(dib));

    // Written in the 40-byte form, as every picture is.
    const Bytes written = ReadBack(dib);
    // The header size field is little-endian, so its first byte is 40.
    ASSERT_GE(written.size(), 40u);
    EXPECT_EQ(written[0], 40);
    TDIB again;
    LoadData(again, written);
    // Loading the written bytes and writing them again must give the same bytes, so the 40-byte
    // form is stable.
    EXPECT_EQ(ReadBack(again), written);
  }
}

// No 16-bit layout fits the 4-4-4-4 masks. The load must throw with the file path before the
// message, and leave the picture empty.
TEST(DIBHeaders, MasksNoLayoutFitsAreRefused) {
  TDIB dib;
  try {
    dib.LoadFromFile((kHeaders / "124_4444.bmp").string());
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message, (kHeaders / "124_4444.bmp").string() + ": 不正なピクセルフォーマットです");
  }
  EXPECT_TRUE(dib.IsEmpty());
}

// Two 24-bit pixels behind a 108-byte header, with gap bytes (a profile, say) before them.
Bytes WithGap(int gap) {
  // The pixel bytes are the gap filled with 0xEE, then two pixels. Six pixel bytes are padded with
  // two zeros to the four-byte row boundary, making eight.
  DibSpec s;
  s.headerSize = 108;
  s.width = 2;
  s.height = 1;
  s.bitCount = 24;
  s.pixels = Bytes(gap, 0xEE);
  const Bytes pixels{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};
  s.pixels.insert(s.pixels.end(), pixels.begin(), pixels.end());
  return DataForm(s);
}

TEST(DIBHeaders, PixelsAreFoundThroughTheFileHeadersOffset) {
  struct Case {
    const char* name;
    Bytes file;
    bool reads;  // else "不正な DIB です"
  };
  // The offset 9999 points far past the data, yet this case must still read, because a 40-byte
  // header never consults the offset.
  Bytes fortyByte = FileForm(DataForm([] {
    DibSpec s;
    s.width = 2;
    s.height = 1;
    s.bitCount = 24;
    s.pixels = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};
    return s;
  }()), 9999);
  // Pixels start at 14 + 108 + gap. An offset of 14 + 100 lands inside the header. An offset of 14
  // + 108 + 8 equals the whole stream length of 130 bytes, so no pixel bytes would remain.
  const Case cases[] = {
      {"after a gap", FileForm(WithGap(10), 14 + 108 + 10), true},
      {"right after the header", FileForm(WithGap(0), 14 + 108), true},
      {"no offset given", FileForm(WithGap(0)), true},
      {"40-byte form: never consulted", fortyByte, true},
      {"inside the header", FileForm(WithGap(0), 14 + 100), false},
      {"beyond the stream", FileForm(WithGap(0), 14 + 108 + 8), false},
      {"beyond 32 bits of stream", FileForm(WithGap(0), 0xFFFFFFFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDIB dib;
    TMemoryStream stream;
    try {
      dib.ReadFileForm(*Fill(stream, c.file));
      // Inside the try, so a case that should be refused but reads fails here.
      ASSERT_TRUE(c.reads);
      EXPECT_EQ(dib.Width(), 2);
      // The first six bytes of the top row must be the pixels themselves, so no gap byte was taken
      // as a pixel.
      EXPECT_EQ(Bytes(dib.TopRow(), dib.TopRow() + 6), (Bytes{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(c.reads);
      EXPECT_EQ(e.Message, "不正な DIB です");
    }
  }
}

}  // namespace
