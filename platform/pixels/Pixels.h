#pragma once
// Pixel conversion and copies between any two pixel views (1/4/8-bit indexed, 16, 24
// and 32 bits by mask): the engine under GDI, the window buffers and the screen. The
// software DirectDraw may use it for its own format conversions.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <vantir/platform/pixels/PixelView.h>
#include <vantir/platform/pixels/RawPixels.h>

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
    // Channel value to 8 bits, for channels up to 8 bits: one shared table per width,
    // so that making a codec (several per frame) costs nothing to speak of.
    const uint8_t* expand = nullptr;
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
// Memory for a buffer's pixels from somewhere other than the heap (a window's pixels
// in memory the display server reads from): zeroed, at least as many bytes as asked
// for, given back when the buffer goes.
class TPixelMemory {
 public:
  virtual ~TPixelMemory() = default;
  virtual uint8_t* Data() const = 0;
};

// Owned pixel memory, zeroed: the one kind of buffer behind windows, the screen's
// context, GDI bitmaps and sections, and DirectDraw's surfaces.
//
// Rows start on alignment-byte boundaries: 4 for device-independent rows (bitmaps,
// windows), 8 for surfaces. A bottom-up buffer keeps its last row first in memory, as
// device-independent bitmaps do; its view still starts at the top row, with a negative
// pitch. Indexed formats carry a colour table of 256 entries, black until set, of which
// the view shows as many as the bit count can index, unless their colours come from
// elsewhere (a surface's palette).
class TPixelBuffer {
 public:
  struct TShape {
    int alignment = 4;  // a power of two
    bool bottomUp = false;
    bool colorTable = true;
  };

  // Asked for the bytes the buffer needs; nullptr takes them from the heap.
  using TMemorySource = std::function<std::unique_ptr<TPixelMemory>(size_t bytes)>;

  TPixelBuffer() = default;
  TPixelBuffer(int width, int height, const TPixelLayout& layout, TShape shape,
               const TMemorySource& source = nullptr);
  TPixelBuffer(int width, int height, const TPixelLayout& layout)
      : TPixelBuffer(width, height, layout, TShape{}) {}
  TPixelBuffer(int width, int height, int bitCount, DWORD redMask = 0, DWORD greenMask = 0,
               DWORD blueMask = 0)
      : TPixelBuffer(width, height, TPixelLayout{bitCount, redMask, greenMask, blueMask}) {}
  // The view points into this buffer: a move takes it along (leaving an empty buffer
  // behind), a copy could not.
  TPixelBuffer(TPixelBuffer&& other) noexcept { *this = std::move(other); }
  TPixelBuffer& operator=(TPixelBuffer&& other) noexcept {
    memory_ = std::move(other.memory_);
    external_ = std::move(other.external_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    colors_ = std::move(other.colors_);
    view_ = std::exchange(other.view_, TPixelView{});
    return *this;
  }
  TPixelBuffer(const TPixelBuffer&) = delete;
  TPixelBuffer& operator=(const TPixelBuffer&) = delete;

  const TPixelView& View() const { return view_; }
  // The whole block as laid out in memory (a bottom-up buffer's bottom row first) and
  // its size, rows times pitch. Data is null only for a default (or moved-from) buffer.
  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Indexed formats: the colour table (256 entries); nullptr without one.
  RGBQUAD* Colors() { return colors_.get(); }
  const RGBQUAD* Colors() const { return colors_.get(); }
  // Bytes in a row of width pixels, rounded up to the alignment.
  static int Pitch(int width, int bitCount, int alignment = 4) {
    const int64_t bits = int64_t{width} * bitCount;
    const int64_t unit = int64_t{alignment} * 8;
    return static_cast<int>((bits + unit - 1) / unit * alignment);
  }

 private:
  std::unique_ptr<uint8_t[]> memory_;
  std::unique_ptr<TPixelMemory> external_;
  uint8_t* data_ = nullptr;  // in one of the two
  size_t size_ = 0;
  std::unique_ptr<RGBQUAD[]> colors_;
  TPixelView view_;
};
