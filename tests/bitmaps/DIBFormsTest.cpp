/*
 * Checks how TDIB reads and writes its stored forms: the data form from the info header on, the
 * file form behind a 14-byte header, and the picture form, which puts a length-prefixed class name
 * before the data. Inputs are built byte by byte with the fixture's DibSpec, DataForm and
 * FileForm. Most results are checked by writing the image back and comparing bytes. Malformed
 * headers must be refused with a given message or a stream read error, while the image already
 * loaded stays as it was. Loading files by extension, the clipboard and the stored properties of
 * TDIB and TPicture are checked the same way.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DIBFixture.h"
#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/windows/Clipboard.h>

namespace {

// A 32-bit BI_BITFIELDS 8-8-8 image, the form every game picture is stored in.
DibSpec Bitfields32(int w, int h) {
  DibSpec s;
  s.width = w;
  s.height = h;
  s.bitCount = 32;
  s.compression = BI_BITFIELDS;
  // One 4-byte pixel per position, so rows need no padding.
  s.sizeImage = static_cast<uint32_t>(w * h * 4);
  s.masks = {0xFF0000, 0xFF00, 0xFF};
  // Pixel values vary with the index and are masked to 24 bits, leaving each top byte zero.
  for (int i = 0; i < w * h; ++i) Put32(s.pixels, static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF);
  return s;
}

Bytes PictureForm(const Bytes& data) {
  // The class name's length byte, then its characters, then the data form.
  Bytes b = {4, 'T', 'D', 'I', 'B'};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(DIBForms, EmptyStreamAndEmptyImage) {
  TDIB dib;
  TMemoryStream s;
  // Reading an empty stream in either form leaves the image empty without an error, and an empty
  // image writes no bytes.
  dib.ReadDataForm(*Fill(s, {}));
  EXPECT_TRUE(dib.IsEmpty());
  dib.ReadFileForm(*Fill(s, {}));
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_TRUE(ReadBack(dib).empty());
  EXPECT_TRUE(ReadBack(dib, true).empty());

  TPicture picture;
  picture.SetGraphic(&dib);
  TMemoryStream out;
  picture.WriteData(out);
  // An empty TDIB in a picture writes its class name and nothing after it.
  EXPECT_EQ(out.Bytes(), (Bytes{4, 'T', 'D', 'I', 'B'}));
  // And the class name alone reads back as an empty TDIB.
  TPicture again;
  again.ReadData(*Fill(s, out.Bytes()));
  ASSERT_NE(dynamic_cast<TDIB*>(again.Graphic()), nullptr);
  EXPECT_TRUE(again.Graphic()->Empty());
}

TEST(DIBForms, PictureFormOfTheGameReadsAndWritesBackByteForByte) {
  for (auto [w, h] : {std::pair{32, 32}, std::pair{64, 16}}) {
    const Bytes form = PictureForm(DataForm(Bitfields32(w, h)));
    // Both sizes give 4096 pixel bytes: 5 name bytes + 40 header bytes + 12 mask bytes + 4096 =
    // 4153.
    ASSERT_EQ(form.size(), 4153u);
    TPicture picture;
    TMemoryStream s;
    picture.ReadData(*Fill(s, form));
    auto* dib = dynamic_cast<TDIB*>(picture.Graphic());
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->Width(), w);
    EXPECT_EQ(dib->Height(), h);
    EXPECT_EQ(dib->BitsPerPixel(), 32);
    // 40 header bytes plus the three 4-byte masks.
    EXPECT_EQ(dib->Image().InfoSize, 52);
    EXPECT_EQ(dib->ImageSize(), 4096);
    EXPECT_EQ(dib->CurrentLayout(), Layout888);
    TMemoryStream out;
    picture.WriteData(out);
    EXPECT_EQ(out.Bytes(), form);
  }
}

TEST(DIBForms, ThirtyTwoBitRgbGetsMasksAndGrowsByTwelveBytes) {
  DibSpec s = Bitfields32(3, 2);
  s.compression = BI_RGB;
  s.masks.clear();
  TDIB dib;
  LoadData(dib, DataForm(s));
  const Bytes out = ReadBack(dib);
  // Read as BI_RGB but written as BI_BITFIELDS, with the three masks after the 40-byte header.
  ASSERT_EQ(out.size(), DataForm(s).size() + 12);
  // Byte 16 of the header is the low byte of biCompression.
  EXPECT_EQ(out[16], BI_BITFIELDS);
  EXPECT_EQ(Bytes(out.begin() + 40, out.begin() + 52),
            (Bytes{0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}));
  EXPECT_EQ(Bytes(out.begin() + 52, out.end()), s.pixels);
}

TEST(DIBForms, TopDownFileBecomesBottomUp) {
  DibSpec s;
  s.width = 2;
  s.height = -3;
  s.colors = Ramp(256);
  // Two 8-bit pixels per row, padded to 4 bytes; the negative height makes the first row stored
  // the top one.
  s.pixels = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0};  // top row first
  TDIB dib;
  TMemoryStream in;
  dib.ReadFileForm(*Fill(in, FileForm(DataForm(s))));
  EXPECT_EQ(dib.Height(), 3);
  EXPECT_EQ(Pixel8(dib, 0, 0), 1);
  // (1, 2) is the last pixel of the bottom row.
  EXPECT_EQ(Pixel8(dib, 1, 2), 6);
  const Bytes out = ReadBack(dib, true);
  int32_t height;
  // biHeight sits 8 bytes into the info header, after the 14-byte file header.
  std::memcpy(&height, out.data() + 14 + 8, 4);
  EXPECT_EQ(height, 3);
  // Written bottom-up: the last row read comes first.
  EXPECT_EQ(Bytes(out.end() - 12, out.end()), (Bytes{5, 6, 0, 0, 3, 4, 0, 0, 1, 2, 0, 0}));
  // The file header describes what follows.
  uint32_t size, offset;
  std::memcpy(&size, out.data() + 2, 4);
  std::memcpy(&offset, out.data() + 10, 4);
  EXPECT_EQ(size, out.size());
  // The 256-entry table adds 1024 bytes before the pixels.
  EXPECT_EQ(offset, 14u + 40 + 1024);
}

TEST(DIBForms, SixteenBitLayouts) {
  DibSpec s;
  s.width = 2;
  s.height = 1;
  s.bitCount = 16;
  s.compression = BI_BITFIELDS;
  // The 5-6-5 masks, with little-endian pixels 0xF800 and 0x001F.
  s.masks = {0xF800, 0x7E0, 0x1F};
  s.pixels = {0x00, 0xF8, 0x1F, 0x00};
  TDIB dib;
  LoadData(dib, DataForm(s));
  EXPECT_EQ(dib.CurrentLayout(), Layout565);
  EXPECT_EQ(dib.CurrentLayout().GreenBits, 6);

  s.compression = BI_RGB;  // no masks: 5-5-5
  s.masks.clear();
  LoadData(dib, DataForm(s));
  EXPECT_EQ(dib.CurrentLayout(), Layout555);
  // Still written with masks: 52 info bytes plus 2 pixels of 2 bytes each.
  EXPECT_EQ(ReadBack(dib).size(), 52u + 4);
}

TEST(DIBForms, ShortColorTableIsPaddedWithBlack) {
  DibSpec s;
  s.clrUsed = 16;
  // Entry i is RGBEntry(i + 1, i, i), so entry 15 reads 0x100F0F.
  for (int i = 0; i < 16; ++i) s.colors.push_back(RGBEntry(i + 1, i, i));
  s.pixels = Bytes(8, 3);
  TDIB dib;
  LoadData(dib, DataForm(s));
  EXPECT_EQ(dib.Colors[15], 0x100F0Fu);
  for (int i = 16; i < 256; ++i) ASSERT_EQ(dib.Colors[i], 0u) << i;
  EXPECT_EQ(dib.Image().InfoSize, 40 + 1024);
  const Bytes out = ReadBack(dib);
  // The full 256-entry table is written: 40 + 1024 header bytes, then two 4-byte rows.
  EXPECT_EQ(out.size(), 40u + 1024 + 8);
  EXPECT_EQ(out[32], 0);  // biClrUsed written as 0: the full table
}

TEST(DIBForms, CoreHeaderWithThreeByteEntries) {
  Bytes b;
  // A 12-byte core header: 16-bit width 3, height 1, one plane, 1 bit per pixel.
  Put32(b, 12);
  Put16(b, 3);
  Put16(b, 1);
  Put16(b, 1);
  Put16(b, 1);
  b.insert(b.end(), {0x10, 0x20, 0x30, 0xFF, 0xFE, 0xFD});  // blue, green, red
  // One row: the 1-bit pixels packed into a byte and padded to 4 bytes.
  b.insert(b.end(), {0xA0, 0, 0, 0});
  TDIB dib;
  LoadData(dib, b);
  EXPECT_EQ(dib.Width(), 3);
  EXPECT_EQ(dib.BitsPerPixel(), 1);
  EXPECT_EQ(dib.Colors[0], 0x302010u);
  EXPECT_EQ(dib.Colors[1], 0xFDFEFFu);
  EXPECT_EQ(dib.TopRow()[0], 0xA0);
  // Written back with a 40-byte header, the two entries at 4 bytes each and the 4-byte row.
  EXPECT_EQ(ReadBack(dib).size(), 40u + 8 + 4);
}

struct BadHeader {
  const char* name;
  Bytes bytes;
  const char* message;  // nullptr: a stream read error
};

std::vector<BadHeader> BadHeaders() {
  std::vector<BadHeader> v;
  // Each case starts from a valid 4x2, 8-bit image with a full grey table and 8 pixel bytes, then
  // changes one thing.
  auto with = [](auto change) {
    DibSpec s;
    s.colors = Ramp(256);
    s.pixels = Bytes(8, 0);
    change(s);
    return DataForm(s);
  };
  // Only two bytes where the 4-byte header size should be; this is refused with the same message
  // as other malformed headers, not as a read error.
  v.push_back({"truncated header size", {40, 0}, "不正な DIB です"});
  Bytes odd = with([](DibSpec&) {});
  // Overwrites the low byte of the header size, giving 20.
  odd[0] = 20;
  v.push_back({"header size 20", odd, "不正な DIB です"});
  v.push_back({"header size 64", with([](DibSpec& s) { s.headerSize = 64; }), "不正な DIB です"});
  Bytes truncated = with([](DibSpec& s) { s.headerSize = 124; });
  // Cut short inside the 124-byte header, so the stream runs out and gives a read error.
  truncated.resize(100);
  v.push_back({"truncated 124-byte header", truncated, nullptr});
  v.push_back({"4-4-4 masks inside a 56-byte header", with([](DibSpec& s) {
                 s.headerSize = 56;
                 s.bitCount = 16;
                 s.compression = BI_BITFIELDS;
                 // The four masks fill the 56-byte header exactly.
                 s.masks = {0xF00, 0xF0, 0xF, 0xF000};
                 s.colors.clear();
               }),
               "不正なピクセルフォーマットです"});
  v.push_back({"reversed masks inside a 124-byte header", with([](DibSpec& s) {
                 s.headerSize = 124;
                 s.bitCount = 32;
                 s.compression = BI_BITFIELDS;
                 // Red and blue masks swapped; the alpha mask is zero.
                 s.masks = {0xFF, 0xFF00, 0xFF0000, 0};
                 s.colors.clear();
               }),
               "不正なピクセルフォーマットです"});
  v.push_back({"108-byte header: more pixels than the stream holds", with([](DibSpec& s) {
                 s.headerSize = 108;
                 // 60000 x 30000 24-bit pixels, far more bytes than follow.
                 s.width = 60000;
                 s.height = 30000;
                 s.bitCount = 24;
                 s.colors.clear();
               }),
               "不正な DIB です"});
  v.push_back({"compression 4", with([](DibSpec& s) { s.compression = 4; }), "不正な DIB です"});
  // The depth is judged before an unknown compression, and the colour table is read first.
  v.push_back({"compression 4 at depth 0", with([](DibSpec& s) {
                 s.compression = 4;
                 s.bitCount = 0;
               }),
               "不正なビット数です (0)"});
  v.push_back({"compression 5 with a short colour table", with([](DibSpec& s) {
                 s.compression = 5;
                 // Three entries where 256 are due, so the stream runs out.
                 s.colors.resize(3);
                 s.pixels.clear();
               }),
               nullptr});
  v.push_back({"depth 7", with([](DibSpec& s) { s.bitCount = 7; }), "不正なビット数です (7)"});
  v.push_back({"depth 0", with([](DibSpec& s) { s.bitCount = 0; }), "不正なビット数です (0)"});
  v.push_back({"reversed 32-bit masks", with([](DibSpec& s) {
                 s.bitCount = 32;
                 s.compression = BI_BITFIELDS;
                 s.masks = {0xFF, 0xFF00, 0xFF0000};
                 s.colors.clear();
               }),
               "不正なピクセルフォーマットです"});
  v.push_back({"16-bit 4-4-4 masks", with([](DibSpec& s) {
                 s.bitCount = 16;
                 s.compression = BI_BITFIELDS;
                 // Four bits per channel at 16 bits is refused.
                 s.masks = {0xF00, 0xF0, 0xF};
                 s.colors.clear();
               }),
               "不正なピクセルフォーマットです"});
  v.push_back({"RLE8 at 4 bits", with([](DibSpec& s) {
                 s.bitCount = 4;
                 // RLE8 only goes with 8 bits per pixel.
                 s.compression = BI_RLE8;
                 s.sizeImage = 2;
                 s.colors = Ramp(16);
               }),
               "不正な DIB です"});
  v.push_back({"negative width", with([](DibSpec& s) { s.width = -4; }), "不正な DIB です"});
  // A height whose negation does not fit in 32 bits.
  v.push_back({"most negative height", with([](DibSpec& s) { s.height = INT32_MIN; }), "不正な DIB です"});
  v.push_back({"rows beyond 32 bits", with([](DibSpec& s) {
                 // A row of 0x7FFFFFFF 24-bit pixels takes more bytes than 32 bits can count.
                 s.width = 0x7FFFFFFF;
                 s.height = 0x7FFFFFFF;
                 s.bitCount = 24;
                 s.colors.clear();
               }),
               "不正な DIB です"});
  // 100000 rows of 4 bytes against the 8 bytes given.
  v.push_back({"more pixels than the stream holds", with([](DibSpec& s) { s.height = 100000; }),
               "不正な DIB です"});
  v.push_back({"RLE longer than the stream", with([](DibSpec& s) {
                 s.compression = BI_RLE8;
                 // A declared RLE size far beyond the stream's end.
                 s.sizeImage = 0xFFFFFFF0;
               }),
               "不正な DIB です"});
  v.push_back({"RLE without data", with([](DibSpec& s) {
                 s.compression = BI_RLE8;
                 s.width = 60000;
                 s.height = 30000;
                 s.pixels.clear();
               }),
               "不正な DIB です"});
  v.push_back({"short colour table", with([](DibSpec& s) { s.colors.resize(3); s.pixels.clear(); }), nullptr});
  // Six bytes: the header ends inside the width field.
  v.push_back({"short info header", Bytes{40, 0, 0, 0, 1, 0}, nullptr});
  return v;
}

TEST(DIBForms, BadHeadersAreRefusedAndTheOldPictureStays) {
  for (const auto& bad : BadHeaders()) {
    SCOPED_TRACE(bad.name);
    TDIB dib;
    // A 2x2 image with index 9 at (1, 1) must survive every refused load.
    dib.Resize(2, 2, 8);
    dib.PutPixel(1, 1, 9);
    try {
      LoadData(dib, bad.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
      // A case that expects a read error must not end with a message.
      ASSERT_NE(bad.message, nullptr) << e.Message;
      EXPECT_EQ(e.Message, bad.message);
    } catch (const EInvalidGraphicOperation& e) {
      ASSERT_NE(bad.message, nullptr) << e.Message;
      EXPECT_EQ(e.Message, bad.message);
    } catch (const EReadError&) {
      EXPECT_EQ(bad.message, nullptr);
    }
    EXPECT_EQ(dib.Width(), 2);
    EXPECT_EQ(Pixel8(dib, 1, 1), 9);
  }
}

TEST(DIBForms, FileFormNeedsItsHeader) {
  const Bytes data = DataForm(Bitfields32(1, 1));
  // Four bytes are shorter than the 14-byte file header; the full file has its first byte changed
  // from 'B'.
  for (Bytes bad : {Bytes{'B', 'M', 1, 2}, Bytes(FileForm(data))}) {
    if (bad.size() > 14) bad[0] = 'X';
    TDIB dib;
    TMemoryStream s;
    try {
      dib.ReadFileForm(*Fill(s, bad));
      ADD_FAILURE();
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message, "不正な DIB です");
    }
  }
}

TEST(DIBForms, FilesAndPictureByExtension) {
  const auto dir = std::filesystem::temp_directory_path() / "dib_forms_test";
  std::filesystem::create_directories(dir);
  const Bytes data = DataForm(Bitfields32(5, 3));
  TDIB dib;
  LoadData(dib, data);
  dib.SaveToFile((dir / "a.dib").string());
  TPicture picture;
  // TPicture loads the .dib file as a TDIB.
  picture.LoadFromFile((dir / "a.dib").string());
  auto* loaded = dynamic_cast<TDIB*>(picture.Graphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ReadBack(*loaded), data);
  // An unregistered extension is refused with EInvalidGraphic, even though no such file exists.
  EXPECT_THROW(picture.LoadFromFile((dir / "a.xyz").string()), EInvalidGraphic);
  EXPECT_THROW(dib.LoadFromFile((dir / "missing.dib").string()), EFOpenError);
  // A folder is no picture: the error names it, and the image is kept.
  const std::string folder = (dir / "ship.bmp").string();
  // A folder with a picture's extension cannot be opened as a file.
  std::filesystem::create_directory(folder);
  try {
    dib.LoadFromFile(folder);
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find(folder), std::string::npos) << e.Message;
  }
  EXPECT_EQ(ReadBack(dib), data);
  // An empty file holds no header: the image is kept, without an error.
  std::ofstream((dir / "empty.bmp").string()).close();
  dib.LoadFromFile((dir / "empty.bmp").string());
  EXPECT_EQ(ReadBack(dib), data);
  std::filesystem::remove_all(dir);
}

TEST(DIBForms, ClipboardCarriesTheDataForm) {
  const Bytes data = DataForm(Bitfields32(4, 4));
  TDIB dib;
  LoadData(dib, data);
  UINT format = 0;
  HANDLE block = nullptr;
  // Set to non-null beforehand so the test shows WriteClipboard writing nullptr.
  HPALETTE palette = reinterpret_cast<HPALETTE>(1);
  dib.WriteClipboard(format, block, palette);
  EXPECT_EQ(format, CF_DIB);
  EXPECT_EQ(palette, nullptr);
  ASSERT_NE(block, nullptr);
  // The block holds exactly the data form.
  EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(block)), data.size());

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // From here on the clipboard owns the block.
  SetClipboardData(format, block);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));

  ASSERT_TRUE(OpenClipboard(nullptr));
  TPicture picture;
  picture.LoadFromClipboardFormat(CF_DIB, GetClipboardData(CF_DIB), nullptr);
  // Emptied after reading so the clipboard is left clear.
  EmptyClipboard();
  CloseClipboard();
  ASSERT_NE(dynamic_cast<TDIB*>(picture.Graphic()), nullptr);
  EXPECT_EQ(ReadBack(*static_cast<TDIB*>(picture.Graphic())), data);
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_DIB));
}

// Captures what a class declares for its stored form.
class TFilerProbe : public TFiler {
 public:
  void DefineProperty(const std::string&, std::function<void(const TPropValue&)>,
                      std::function<TPropValue()>, bool) override {}
  // Keeps the reader, and whether a writer and data were declared, so the test can run or inspect
  // them.
  void DefineBinaryProperty(const std::string& name, std::function<void(TStream&)> read,
                            std::function<void(TStream&)> write, bool hasData) override {
    Name = name;
    Read = read;
    HasWriter = static_cast<bool>(write);
    HasData = hasData;
  }
  std::string Name;
  std::function<void(TStream&)> Read;
  bool HasWriter = false;
  bool HasData = true;
};

// Makes the protected DefineProperties callable from the test.
class TStoredDIB : public TDIB {
 public:
  using TDIB::DefineProperties;
};

TEST(DIBForms, StoredPropertyDIBIsReadInFileFormAndNeverWritten) {
  const Bytes data = DataForm(Bitfields32(2, 2));
  TStoredDIB dib;
  TFilerProbe filer;
  dib.DefineProperties(filer);
  EXPECT_EQ(filer.Name, "DIB");
  EXPECT_FALSE(filer.HasWriter);
  EXPECT_FALSE(filer.HasData);
  TMemoryStream s;
  // The captured reader takes the file form and loads it into dib.
  filer.Read(*Fill(s, FileForm(data)));
  EXPECT_EQ(ReadBack(dib), data);
}

TEST(DIBForms, PictureDataPropertyAndUnknownClasses) {
  TPicture picture;
  TDIB dib;
  LoadData(dib, DataForm(Bitfields32(1, 1)));
  picture.SetGraphic(&dib);
  // A subclass local to the test, so the protected DefineProperties can be called.
  struct TProbePicture : TPicture {
    using TPicture::DefineProperties;
  } stored;
  stored.Assign(&picture);
  TFilerProbe filer;
  stored.DefineProperties(filer);
  EXPECT_EQ(filer.Name, "Data");
  EXPECT_TRUE(filer.HasData);

  TMemoryStream s;
  // Length 5 and the name TNONE, which names no graphic class, then two bytes of data.
  const Bytes unknown = {5, 'T', 'N', 'O', 'N', 'E', 1, 2};
  EXPECT_THROW(stored.ReadData(*Fill(s, unknown)), EInvalidGraphic);
  EXPECT_NE(stored.Graphic(), nullptr);  // the picture it had stays
}

}  // namespace
