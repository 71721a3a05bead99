#include <vantir/platform/pixels/Pixels.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

uint8_t* Row(const TPixelView& v, int y) {
  return static_cast<uint8_t*>(v.bits) + static_cast<ptrdiff_t>(y) * v.pitch;
}

// Normalises a possibly mirrored rectangle; returns whether it was mirrored in x / y.
// Mirrored, it covers right + 1 .. left (x = last column, width negative).
void Normalize(RECT& r, bool& flipX, bool& flipY) {
  flipX = r.right < r.left;
  flipY = r.bottom < r.top;
  // A reversed edge at the 32-bit limit stays there rather than wrapping.
  auto next = [](LONG v) { return v < INT32_MAX ? v + 1 : v; };
  if (flipX) r = RECT{r.right + 1, r.top, next(r.left), r.bottom};
  if (flipY) r = RECT{r.left, r.bottom + 1, r.right, next(r.top)};
}

RECT ViewRect(const TPixelView& v) { return RECT{0, 0, v.width, v.height}; }

bool ClipTo(RECT& r, const TPixelView& v, const RECT* clip) {
  if (!IntersectRect(r, r, ViewRect(v))) return false;
  if (clip && !IntersectRect(r, r, *clip)) return false;
  return true;
}

uint32_t Combine(DWORD rop, uint32_t src, uint32_t dst) {
  switch (rop) {
    case SRCPAINT: return src | dst;
    case SRCAND: return src & dst;
    case SRCINVERT: return src ^ dst;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return src;
  }
}

bool RawBitCount(int bitCount) {
  return bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// One axis of an unstretched copy: the part [from, to) of the destination's
// [areaFrom, areaTo) that has source pixels, and the first source pixel of that part
// (the lowest; mirrored, it belongs to the part's far end).
struct RawSpan {
  int64_t from, to, source;
};

RawSpan SourceSpan(int64_t areaFrom, int64_t areaTo, int64_t destStart, int64_t sourceStart,
                   int64_t extent, int64_t sourceSize, bool mirrored) {
  // Destination d reads sourceStart + (d - destStart), mirrored
  // sourceStart + extent - 1 - (d - destStart).
  const int64_t first = mirrored ? sourceStart + extent + destStart - sourceSize : destStart - sourceStart;
  RawSpan span;
  span.from = std::max(areaFrom, first);
  span.to = std::min(areaTo, first + sourceSize);
  span.source = mirrored ? sourceStart + extent + destStart - span.to : span.from - destStart + sourceStart;
  return span;
}

// area: the part of dstRect to write; the rectangles are normalised and of one size.
void CopyUnstretched(const TPixelView& dst, const RECT& area, const RECT& dstRect,
                     const TPixelView& src, const RECT& srcRect, bool flipX, bool flipY) {
  const RawSpan xs = SourceSpan(area.left, area.right, dstRect.left, srcRect.left,
                                WideRectWidth(srcRect), src.width, flipX);
  const RawSpan ys = SourceSpan(area.top, area.bottom, dstRect.top, srcRect.top,
                                WideRectHeight(srcRect), src.height, flipY);
  if (xs.to <= xs.from || ys.to <= ys.from) return;
  TRawCopy r;
  r.Dest = RECT{static_cast<LONG>(xs.from), static_cast<LONG>(ys.from), static_cast<LONG>(xs.to),
                static_cast<LONG>(ys.to)};
  r.Src = RECT{static_cast<LONG>(xs.source), static_cast<LONG>(ys.source),
               static_cast<LONG>(xs.source + (xs.to - xs.from)),
               static_cast<LONG>(ys.source + (ys.to - ys.from))};
  r.Clip = r.Dest;
  r.MirrorX = flipX;
  r.MirrorY = flipY;
  CopyRawPixels(dst, src, r);
}

bool NeedsDest(DWORD rop) { return rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT; }

// True when the two views' memory cannot overlap (rows stored either way up).
bool Disjoint(const TPixelView& a, const TPixelView& b) {
  auto span = [](const TPixelView& v) {
    const auto base = reinterpret_cast<uintptr_t>(v.bits);
    const ptrdiff_t last = static_cast<ptrdiff_t>(v.height - 1) * v.pitch;
    const size_t rowBytes = static_cast<size_t>(v.pitch < 0 ? -ptrdiff_t{v.pitch} : v.pitch);
    const uintptr_t low = last < 0 ? base - static_cast<uintptr_t>(-last) : base;
    const uintptr_t high = (last < 0 ? base : base + static_cast<uintptr_t>(last)) + rowBytes;
    return std::pair{low, high};
  };
  const auto [aLow, aHigh] = span(a);
  const auto [bLow, bHigh] = span(b);
  return aHigh <= bLow || bHigh <= aLow;
}

// A mask with gaps (a program may hand any masks in): its bits, lowest first, are the
// channel's bits.
uint32_t Gather(uint32_t raw, uint32_t mask) {
  uint32_t v = 0;
  int k = 0;
  for (uint32_t m = mask; m; m &= m - 1, ++k)
    if (raw & m & (~m + 1)) v |= 1u << k;
  return v;
}

uint32_t Scatter(uint32_t v, uint32_t mask) {
  uint32_t raw = 0;
  int k = 0;
  for (uint32_t m = mask; m; m &= m - 1, ++k)
    if ((v >> k) & 1) raw |= m & (~m + 1);
  return raw;
}

}  // namespace

TPixelView WithDefaultMasks(TPixelView v) {
  if (v.redMask == 0 && v.greenMask == 0 && v.blueMask == 0) {
    if (v.bitCount == 16) {
      v.redMask = 0x7C00;
      v.greenMask = 0x03E0;
      v.blueMask = 0x001F;
    } else if (v.bitCount == 24 || v.bitCount == 32) {
      v.redMask = 0xFF0000;
      v.greenMask = 0x00FF00;
      v.blueMask = 0x0000FF;
    }
  }
  return v;
}

TPixelCodec::Channel TPixelCodec::MakeChannel(uint32_t mask) {
  // Values of 1 to 8 bits scaled to 0..255, rounded.
  static const auto tables = [] {
    std::array<std::array<uint8_t, 256>, 9> t{};
    for (uint32_t bits = 1; bits <= 8; ++bits) {
      const uint32_t max = (1u << bits) - 1;
      for (uint32_t v = 0; v <= max; ++v) t[bits][v] = static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
    return t;
  }();
  Channel c;
  c.mask = mask;
  // Every bit of the mask counts, gaps included.
  const TMaskBits m = AnalyzeMask(mask);
  c.shift = m.shift;
  c.bits = m.count;
  if (c.bits > 0 && c.bits <= 8) c.expand = tables[static_cast<size_t>(c.bits)].data();
  return c;
}

uint8_t TPixelCodec::Expand(const Channel& c, uint32_t raw) {
  return ExpandValue(c, (raw & c.mask) >> c.shift);
}

uint8_t TPixelCodec::ExpandValue(const Channel& c, uint32_t v) {
  if (c.bits == 0) return 0;
  if (c.bits > 8) return static_cast<uint8_t>(v >> (c.bits - 8));
  return c.expand[v];
}

TPixelCodec::TPixelCodec(const TPixelView& view) {
  const TPixelView v = WithDefaultMasks(view);
  bitCount_ = v.bitCount;
  red_ = MakeChannel(v.redMask);
  green_ = MakeChannel(v.greenMask);
  blue_ = MakeChannel(v.blueMask);
  for (DWORD mask : {v.redMask, v.greenMask, v.blueMask}) {
    const TMaskBits m = AnalyzeMask(mask);
    gapped_ = gapped_ || m.run != m.count;
  }
  if (Indexed()) {
    const int size = 1 << bitCount_;
    colors_.assign(static_cast<size_t>(size), RGBQUAD{});
    if (v.colors) {
      const int n = std::min(size, v.colorCount);
      std::copy(v.colors, v.colors + n, colors_.begin());
    }
  }
}

uint32_t TPixelCodec::Read(const TPixelView& v, int x, int y) const {
  const uint8_t* row = Row(v, y);
  switch (bitCount_) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      return p;
    }
    case 24: {
      const uint8_t* p = row + x * 3;
      return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    }
    case 32: {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      return p;
    }
    default: return 0;
  }
}

void TPixelCodec::Write(const TPixelView& v, int x, int y, uint32_t raw) const {
  uint8_t* row = Row(v, y);
  switch (bitCount_) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((raw & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (raw & 0xF))
                  : static_cast<uint8_t>((b & 0x0F) | ((raw & 0xF) << 4));
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(raw); break;
    case 16: {
      const uint16_t p = static_cast<uint16_t>(raw);
      std::memcpy(row + x * 2, &p, 2);
      break;
    }
    case 24: {
      uint8_t* p = row + x * 3;
      p[0] = static_cast<uint8_t>(raw);
      p[1] = static_cast<uint8_t>(raw >> 8);
      p[2] = static_cast<uint8_t>(raw >> 16);
      break;
    }
    case 32: std::memcpy(row + x * 4, &raw, 4); break;
    default: break;
  }
}

COLORREF TPixelCodec::Decode(uint32_t raw) const {
  if (Indexed()) {
    if (raw >= colors_.size()) return 0;
    const RGBQUAD& q = colors_[raw];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  if (gapped_) [[unlikely]] return DecodeGapped(raw);
  return RGB(Expand(red_, raw), Expand(green_, raw), Expand(blue_, raw));
}

// Channels by the bits of their masks, lowest first: the channel value is compacted
// before it is expanded, and spread over the mask's bits when encoding.
COLORREF TPixelCodec::DecodeGapped(uint32_t raw) const {
  auto expand = [raw](const Channel& c) { return ExpandValue(c, Gather(raw, c.mask)); };
  return RGB(expand(red_), expand(green_), expand(blue_));
}

uint32_t TPixelCodec::EncodeGapped(COLORREF color) const {
  auto pack = [](const Channel& c, uint32_t v8) -> uint32_t {
    if (c.bits == 0) return 0;
    return Scatter(c.bits >= 8 ? v8 << (c.bits - 8) : v8 >> (8 - c.bits), c.mask);
  };
  return pack(red_, GetRValue(color)) | pack(green_, GetGValue(color)) | pack(blue_, GetBValue(color));
}

uint32_t TPixelCodec::Encode(COLORREF color) const {
  const uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (!Indexed()) {
    if (gapped_) [[unlikely]] return EncodeGapped(color);
    auto pack = [](const Channel& c, uint32_t v8) -> uint32_t {
      if (c.bits == 0) return 0;
      const uint32_t v = c.bits >= 8 ? v8 << (c.bits - 8) : v8 >> (8 - c.bits);
      return (v << c.shift) & c.mask;
    };
    return pack(red_, r) | pack(green_, g) | pack(blue_, b);
  }
  // Exact matches are common (colours taken from the same table), so look those up
  // exactly and cache the nearest entry per 15-bit colour otherwise.
  if (!nearest_) {
    nearest_ = std::make_unique<int16_t[]>(32768);
    std::fill_n(nearest_.get(), 32768, int16_t{-1});
  }
  const size_t key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
  int best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (size_t i = 0; i < colors_.size(); ++i) {
    const RGBQUAD& q = colors_[i];
    if (q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b) return static_cast<uint32_t>(i);
  }
  if (nearest_[key] >= 0) return static_cast<uint32_t>(nearest_[key]);
  for (size_t i = 0; i < colors_.size(); ++i) {
    const RGBQUAD& q = colors_[i];
    const int dr = q.rgbRed - static_cast<int>(r), dg = q.rgbGreen - static_cast<int>(g),
              db = q.rgbBlue - static_cast<int>(b);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  nearest_[key] = static_cast<int16_t>(best);
  return static_cast<uint32_t>(best);
}

bool TPixelCodec::SameAs(const TPixelCodec& o) const {
  if (bitCount_ != o.bitCount_) return false;
  if (Indexed()) {
    return std::memcmp(colors_.data(), o.colors_.data(), colors_.size() * sizeof(RGBQUAD)) == 0;
  }
  return red_.mask == o.red_.mask && green_.mask == o.green_.mask && blue_.mask == o.blue_.mask;
}

void CopyPixels(const TPixelView& dst, RECT dstRect, const TPixelView& src, RECT srcRect,
                DWORD rop, const RECT* clip) {
  if (!dst.bits || !src.bits) return;
  bool dFlipX, dFlipY, sFlipX, sFlipY;
  Normalize(dstRect, dFlipX, dFlipY);
  Normalize(srcRect, sFlipX, sFlipY);
  const bool flipX = dFlipX != sFlipX, flipY = dFlipY != sFlipY;
  // Extents and offsets in 64 bits: rectangles may reach across the 32-bit limits.
  const int64_t dw = WideRectWidth(dstRect), dh = WideRectHeight(dstRect);
  const int64_t sw = WideRectWidth(srcRect), sh = WideRectHeight(srcRect);
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  RECT area = dstRect;
  if (!ClipTo(area, dst, clip)) return;

  const TPixelCodec df(dst), sf(src);
  const bool rawCopy = sf.SameAs(df) && rop == SRCCOPY;
  const bool stretched = dw != sw || dh != sh;
  // The quotient of two extents below 2^33 times a product below 2^66 would not fit:
  // scale in long double only for such sizes.
  auto scale = [](int64_t offset, int64_t to, int64_t from) -> int64_t {
    if (to < (int64_t{1} << 31) && offset < (int64_t{1} << 32)) return offset * to / from;
    return static_cast<int64_t>(static_cast<long double>(offset) * to / from);
  };
  auto sourceX = [&](LONG x) -> int64_t {
    const int64_t f = scale(int64_t{x} - dstRect.left, sw, dw);
    return srcRect.left + (flipX ? sw - 1 - f : f);
  };
  auto sourceY = [&](LONG y) -> int64_t {
    const int64_t f = scale(int64_t{y} - dstRect.top, sh, dh);
    return srcRect.top + (flipY ? sh - 1 - f : f);
  };

  // Unstretched copies between equal byte formats are the raw engine's.
  if (rawCopy && !stretched && RawBitCount(sf.BitCount())) {
    CopyUnstretched(dst, area, dstRect, src, srcRect, flipX, flipY);
    return;
  }

  // Source columns once for all rows; -1 where the source has none.
  std::vector<LONG> columns(static_cast<size_t>(RectWidth(area)));
  for (LONG x = area.left; x < area.right; ++x) {
    const int64_t sx = sourceX(x);
    columns[static_cast<size_t>(x - area.left)] = sx >= 0 && sx < src.width ? static_cast<LONG>(sx) : -1;
  }
  // Indexed sources convert through a table of destination values.
  std::vector<uint32_t> lookup;
  if (sf.Indexed() && !rawCopy && !NeedsDest(rop) && rop != BLACKNESS && rop != WHITENESS) {
    lookup.resize(size_t{1} << sf.BitCount());
    for (size_t i = 0; i < lookup.size(); ++i)
      lookup[i] = df.Encode(sf.Decode(static_cast<uint32_t>(i)) & 0xFFFFFF);
  }
  const bool wide32 = df.BitCount() == 32;
  // Stretched taller, several rows come from one source row and come out alike: the
  // first is made pixel by pixel and the others copied from it, where the result does
  // not depend on the destination, every column is written and writing cannot change
  // the source.
  const bool repeatRows = dh > sh && !NeedsDest(rop) && df.BitCount() >= 8 && Disjoint(dst, src) &&
                          std::find(columns.begin(), columns.end(), -1) == columns.end();
  const size_t rowOffset = static_cast<size_t>(area.left) * static_cast<size_t>(df.BitCount() / 8);
  const size_t rowBytes = static_cast<size_t>(RectWidth(area)) * static_cast<size_t>(df.BitCount() / 8);
  LONG madeFrom = -1;
  const uint8_t* madeRow = nullptr;
  // Runs of one colour are common: remember the last conversion.
  uint32_t lastSource = 0, lastResult = df.Encode(sf.Decode(0) & 0xFFFFFF);
  for (LONG y = area.top; y < area.bottom; ++y) {
    const int64_t sy64 = sourceY(y);
    if (sy64 < 0 || sy64 >= src.height) continue;
    const LONG sy = static_cast<LONG>(sy64);
    const uint8_t* srcRow = Row(src, sy);
    uint8_t* dstRow = Row(dst, y);
    if (repeatRows) {
      if (sy == madeFrom) {
        std::memcpy(dstRow + rowOffset, madeRow + rowOffset, rowBytes);
        continue;
      }
      madeFrom = sy;
      madeRow = dstRow;
    }
    if (rawCopy && wide32) {
      for (LONG x = area.left; x < area.right; ++x) {
        const LONG sx = columns[static_cast<size_t>(x - area.left)];
        if (sx >= 0) std::memcpy(dstRow + x * 4, srcRow + sx * 4, 4);
      }
      continue;
    }
    if (!lookup.empty() && sf.BitCount() == 8 && wide32) {
      for (LONG x = area.left; x < area.right; ++x) {
        const LONG sx = columns[static_cast<size_t>(x - area.left)];
        if (sx >= 0) std::memcpy(dstRow + x * 4, &lookup[srcRow[sx]], 4);
      }
      continue;
    }
    for (LONG x = area.left; x < area.right; ++x) {
      const LONG sx = columns[static_cast<size_t>(x - area.left)];
      if (sx < 0) continue;
      const uint32_t s = sf.Read(src, sx, sy);
      if (rawCopy) {
        df.Write(dst, x, y, s);
        continue;
      }
      if (!lookup.empty()) {
        df.Write(dst, x, y, lookup[s]);
        continue;
      }
      if (rop == SRCCOPY) {
        if (s != lastSource) {
          lastSource = s;
          lastResult = df.Encode(sf.Decode(s) & 0xFFFFFF);
        }
        df.Write(dst, x, y, lastResult);
        continue;
      }
      COLORREF c = sf.Decode(s);
      if (NeedsDest(rop)) c = Combine(rop, c, df.Decode(df.Read(dst, x, y)));
      else if (rop == BLACKNESS || rop == WHITENESS) c = Combine(rop, c, 0);
      df.Write(dst, x, y, df.Encode(c & 0xFFFFFF));
    }
  }
}

void FillPixels(const TPixelView& dst, const RECT& rect, COLORREF color, const RECT* clip) {
  if (!dst.bits) return;
  FillRawPixels(dst, rect, TPixelCodec(dst).Encode(color & 0xFFFFFF), clip);
}

TPixelBuffer::TPixelBuffer(int width, int height, const TPixelLayout& layout, TShape shape,
                           const TMemorySource& source) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int pitch = Pitch(width, layout.bitCount, shape.alignment);
  size_ = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  if (source) external_ = source(std::max<size_t>(size_, 1));
  if (external_) {
    data_ = external_->Data();
  } else {
    memory_.reset(new uint8_t[std::max<size_t>(size_, 1)]());
    data_ = memory_.get();
  }
  view_.SetLayout(layout);
  view_.width = width;
  view_.height = height;
  if (shape.bottomUp && height > 0) {
    view_.bits = data_ + static_cast<size_t>(pitch) * static_cast<size_t>(height - 1);
    view_.pitch = -pitch;
  } else {
    view_.bits = data_;
    view_.pitch = pitch;
  }
  if (layout.Indexed() && shape.colorTable) {
    colors_.reset(new RGBQUAD[256]());
    view_.colors = colors_.get();
    view_.colorCount = 1 << std::clamp(layout.bitCount, 1, 8);
  }
}
