#pragma once
// Unit DIB: the device-independent bitmap in which every stored picture lives.
#include <cstdint>
#include <memory>

#include <vantir/bitmaps/DIBColors.h>
#include <vantir/bitmaps/DIBImage.h>
#include <vantir/bitmaps/GlobalMemoryStream.h>
#include <vantir/bitmaps/PaletteManager.h>
#include <vantir/framework/Canvas.h>
#include <vantir/framework/Graphics.h>

// A device-independent bitmap: reads .bmp and .png files (by their contents) and
// writes .bmp files, pixels of 1 to 32 bits, a canvas.
class TDIB : public TGraphic {
  VANTIR_CLASS(TDIB)
 public:
  TDIB();
  ~TDIB() override;

  // The graphic operations.
  void DrawInto(TCanvas& canvas, const RECT& rect);
  void AssignFrom(TPersistent* source);
  bool IsEmpty() const { return imageSize_ == 0; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void ChangeWidth(int32_t value);
  void ChangeHeight(int32_t value);
  // The pooled palette (none from 16 bits up); TakePalette owns the handle given.
  HPALETTE PaletteOf();
  void TakePalette(HPALETTE palette);
  void ReadDataForm(TStream& stream);
  void WriteDataForm(TStream& stream);
  void ReadFileForm(TStream& stream);
  void WriteFileForm(TStream& stream);
  void ReadClipboard(HANDLE data);
  // Format 8 (CF_DIB), a new movable block the receiver owns, and no palette.
  void WriteClipboard(UINT& format, HANDLE& data, HPALETTE& palette);

  // Its own operations.
  // A new blank image; nothing happens when size, depth and layout are unchanged.
  void Resize(int32_t width, int32_t height, int32_t bitsPerPixel);
  void MakeEmpty();
  // Copy-on-write: gives this bitmap a body of its own (and decodes RLE pixels);
  // without KeepStorage the body becomes a section.
  void MakeUnique(bool KeepStorage);
  void EnsureSection();
  // Makes the edits of Colors take effect.
  void ApplyColors();
  // y = 0 is the top row; value is in the image's own pixel format.
  void PutPixel(int32_t x, int32_t y, uint32_t value);
  // The unique, writable pixel rows, bottom row first, ImageSize bytes.
  uint8_t* PixelBuffer();
  // A canvas drawing into the image.
  TCanvas& DrawingCanvas();

  // An editable copy of the body's colours.
  TColorTable Colors;
  // The layout the next Resize gives a 16- or 32-bit image.
  TChannelLayout RequestedLayout;
  const TChannelLayout& CurrentLayout() const { return currentLayout_; }
  int32_t BitsPerPixel() const { return bitsPerPixel_; }
  int32_t RowPitch() const { return rowPitch_; }
  int32_t RowStep() const { return rowStep_; }
  uint8_t* TopRow() const { return topRow_; }
  uint8_t* Bits() const { return bits_; }
  int32_t ImageSize() const { return imageSize_; }
  // The attached body, for those who pass it to the platform.
  const TDIBSharedImage& Image() const { return *image_; }

  // TGraphic.
  bool Empty() const override { return IsEmpty(); }
  void SetWidth(int32_t value) override { ChangeWidth(value); }
  void SetHeight(int32_t value) override { ChangeHeight(value); }
  HPALETTE Palette() override { return PaletteOf(); }
  void SetPalette(HPALETTE palette) override { TakePalette(palette); }
  void Draw(TCanvas& canvas, const RECT& rect) override { DrawInto(canvas, rect); }
  void Assign(TPersistent* source) override { AssignFrom(source); }
  void LoadFromStream(TStream& stream) override { ReadFileForm(stream); }
  void SaveToStream(TStream& stream) override { WriteFileForm(stream); }
  void ReadData(TStream& stream) override { ReadDataForm(stream); }
  void WriteData(TStream& stream) override { WriteDataForm(stream); }
  void LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette) override;
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) override {
    WriteClipboard(format, data, palette);
  }

 protected:
  // The stored property "DIB", read in the file form and never written.
  void DefineProperties(TFiler& filer) override;

 private:
  // The data form; pixelOffset as TDIBSharedImage::LoadInfoAndBits takes it.
  void ReadBody(TStream& stream, int64_t pixelOffset);
  void AttachImage(TDIBSharedImage* body);
  // Attaches a body that build fills, or frees it and keeps the current one.
  template <typename F>
  void AttachNew(F&& build);
  void AssignGraphic(TGraphic& graphic);
  void TakeBitmap(TBitmap& bitmap);
  // The canvas follows the attached body's device context.
  void DetachCanvas();
  void AttachCanvas();
  void FreeCanvas();

  TDIBSharedImage* image_ = nullptr;
  TCanvas* canvas_ = nullptr;  // owned; made on first request
  int32_t bitsPerPixel_ = 0;
  int32_t height_ = 0;
  int32_t rowStep_ = 0;
  uint8_t* bits_ = nullptr;
  int32_t imageSize_ = 0;
  uint8_t* topRow_ = nullptr;
  int32_t width_ = 0;
  int32_t rowPitch_ = 0;
  TChannelLayout currentLayout_;
};

// Start-up and shut-down of the unit (registration with TPicture, the empty body,
// the palette pool); counted, so nested calls run them once.
void InitializeDIBUnit();
void FinalizeDIBUnit();
