#pragma once
// The body of a device-independent bitmap: its BITMAPINFO block and its pixel rows,
// shared by reference between the bitmaps that show the same picture.
#include <cstdint>
#include <memory>
#include <vector>

#include <vantir/bitmaps/DIBColors.h>
#include <vantir/framework/Graphics.h>
#include <vantir/framework/Streams.h>
#include <vantir/platform/base/WinBase.h>
#include <vantir/platform/gdi/WinGdi.h>

class TDIBSharedImage : public TSharedImage {
 public:
  TDIBSharedImage();
  ~TDIBSharedImage() override;

  int32_t BitsPerPixel = 0;
  // Header, the three masks at 16 and 32 bits, then ColorCount colour entries: the
  // first InfoSize bytes. The block is never shorter than a BITMAPINFO, so that the
  // platform may read it as one.
  std::vector<uint8_t> Info;
  int32_t InfoSize = 0;
  bool ColorsChanged = false;
  TColorTable Colors;
  int32_t ColorTableOffset = 0;
  bool IsRLE = false;
  HDC MemoryDC = nullptr;
  HBITMAP SectionBitmap = nullptr;
  int32_t Height = 0;
  bool InMemory = true;
  int32_t RowStep = 0;
  HGDIOBJ PreviousBitmap = nullptr;
  HPALETTE PaletteHandle = nullptr;
  int32_t ColorCount = 0;
  uint8_t* Bits = nullptr;
  TChannelLayout Layout;
  int32_t ImageSize = 0;
  uint8_t* TopRow = nullptr;
  int32_t Width = 0;
  int32_t RowPitch = 0;

  // A new image of the given form; the pixels of plain memory start zeroed.
  void AllocateImage(int32_t width, int32_t height, bool compressed, bool inMemory,
                     const TColorTable& colors, const TChannelLayout& layout,
                     int32_t bitsPerPixel);
  // Reads the data form (header, masks, colours, pixels). pixelOffset: where a file
  // header puts the pixels, counted from the start of the data form; -1 when unknown.
  void LoadInfoAndBits(TStream& stream, bool inMemory, int64_t pixelOffset = -1);
  void CopyImage(const TDIBSharedImage& source, bool inMemory);
  // Like CopyImage, but decodes RLE pixels.
  void ExpandImage(const TDIBSharedImage& source, bool inMemory);
  void SetColors(const TColorTable& entries);
  HPALETTE AcquirePalette();
  // What drawing reads: this body, or for RLE pixels their expansion, made on the
  // first draw and kept (the body itself stays compressed).
  const TDIBSharedImage& DrawableImage() const;

  BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(Info.data()); }
  const BITMAPINFOHEADER& Header() const {
    return *reinterpret_cast<const BITMAPINFOHEADER*>(Info.data());
  }
  const BITMAPINFO* InfoBlock() const { return reinterpret_cast<const BITMAPINFO*>(Info.data()); }
  uint8_t* Row(int32_t y) const { return TopRow + static_cast<intptr_t>(y) * RowStep; }

  // The body every empty image shares, held for the whole run.
  static TDIBSharedImage& EmptyImage();
  static void FreeEmptyImage();

 protected:
  void FreeHandle() override {}

 private:
  void Reset();
  void AllocateBytes(size_t bytes);
  void DecodeRLE(const TDIBSharedImage& source);

  HGLOBAL memory_ = nullptr;
  mutable std::unique_ptr<TDIBSharedImage> expanded_;
};

// The most pixel memory (expanded, in bytes) the reader accepts for one picture;
// a header asking for more is an invalid bitmap. Programs may change it.
constexpr uint64_t kDefaultPixelMemoryLimit = uint64_t{256} << 20;
uint64_t PixelMemoryLimit();
void SetPixelMemoryLimit(uint64_t bytes);

// Refuses a depth (not 1, 4, 8, 16, 24, 32) or a layout the depth does not allow.
void CheckPixelFormat(int32_t bitsPerPixel, const TChannelLayout& layout);
