#pragma once
// Pixel conversion and copies between any two pixel views (1/4/8-bit indexed, 16, 24
// and 32 bits by mask): the engine under GDI, the window buffers and the screen. The
// software DirectDraw may use it for its own format conversions.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pixels/PixelView.h"
#include "platform/pixels/RawPixels.h"

// A view's layout (and colour table) resolved for fast encoding and decoding. Colours
// are COLORREF (0x00BBGGRR).
class TPixelCodec {
 public:
  explicit TPixelCodec(const TPixelView& view);

  int BitCount() const { return bitCount_; }
  bool Indexed() const { return bitCount_ <= 8; }
  // The raw value of the pixel at (x, y); the view must contain the point.
  uint32_t Read(const TPixelView& view, int x, int y) const;
  void Write(const TPixelView& view, int x, int y, uint32_t raw) const;
  COLORREF Decode(uint32_t raw) const;
  // Nearest colour the format can hold (palette search for indexed formats, cached).
  uint32_t Encode(COLORREF color) const;
  // True when raw values of the two formats mean the same colours.
  bool SameAs(const TPixelCodec& other) const;

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint8_t expand[256] = {};  // channel value to 8 bits, for channels up to 8 bits
  };
  static Channel MakeChannel(uint32_t mask);
  static uint8_t Expand(const Channel& c, uint32_t raw);
  static uint8_t ExpandValue(const Channel& c, uint32_t value);
  [[gnu::noinline]] COLORREF DecodeGapped(uint32_t raw) const;
  [[gnu::noinline]] uint32_t EncodeGapped(COLORREF color) const;

  int bitCount_ = 0;
  bool gapped_ = false;  // a mask with gaps (a program's own bitfields)
  Channel red_, green_, blue_;
  std::vector<RGBQUAD> colors_;
  mutable std::unique_ptr<int16_t[]> nearest_;  // 15-bit colour -> index, -1 unknown
};

// Default masks filled in (16 bits: 5-5-5, 32 bits: 8-8-8, 24 bits: 8-8-8).
TPixelView WithDefaultMasks(TPixelView view);

// Raster operations the copies honour: SRCCOPY, SRCPAINT, SRCAND, SRCINVERT (on
// colours), BLACKNESS, WHITENESS. Others act as SRCCOPY.
//
// Copies srcRect of src onto dstRect of dst, stretching by nearest pixel when the
// sizes differ and converting colours when the formats differ. A negative width or
// height on either rectangle mirrors: {x, y, x - w, ...} covers columns x - w + 1 .. x,
// so (w - 1, -w) mirrors a whole row of w pixels. Both rectangles
// are clipped to their views; clip (in dst coordinates) limits further.
void CopyPixels(const TPixelView& dst, RECT dstRect, const TPixelView& src, RECT srcRect,
                DWORD rop = SRCCOPY, const RECT* clip = nullptr);
// Fills rect (clipped to the view and clip) with the colour's nearest pixel value.
void FillPixels(const TPixelView& dst, const RECT& rect, COLORREF color,
                const RECT* clip = nullptr);
// Owned pixel memory with rows aligned to 4 bytes.
class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  TPixelBuffer(int width, int height, const TPixelLayout& layout);
  TPixelBuffer(int width, int height, int bitCount, DWORD redMask = 0, DWORD greenMask = 0,
               DWORD blueMask = 0)
      : TPixelBuffer(width, height, TPixelLayout{bitCount, redMask, greenMask, blueMask}) {}
  const TPixelView& View() const { return view_; }
  // Indexed formats: the colour table (256 entries, black until set).
  RGBQUAD* Colors() { return colors_.data(); }
  static int Pitch(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

 private:
  std::vector<uint8_t> memory_;
  std::vector<RGBQUAD> colors_;
  TPixelView view_;
};
