/*
 * Moves raw pixel values between views of 8, 16, 24 or 32 bits without converting colours: fills,
 * plain, stretched, mirrored and colour-keyed copies, and a copy that reports which rows changed.
 * Each entry point clips or checks its request, then dispatches on bytes per pixel to templates in
 * which Px<B> reads and writes one pixel and At finds its address. CopyRawPixels settles overlap
 * inside one buffer, either by choosing the row order or by first copying the source part into a
 * temporary TPixelBuffer, and then hands the rows to CopyRows. CopyRows' unstretched path runs
 * single-value keyed rows through 16-byte vectors. Fills of 1 and 4 bits go through TPixelCodec
 * one pixel at a time.
 */
#include <vantir/platform/pixels/RawPixels.h>

#include <cstring>

#include <vantir/platform/pixels/Pixels.h>

namespace {

// The pitch may be negative, so for a bottom-up view a larger y moves down in memory. The x term
// counts whole bytes per pixel.
uint8_t* At(const TPixelView& v, int x, int y) {
  return static_cast<uint8_t*>(v.bits) + static_cast<ptrdiff_t>(y) * v.pitch +
         static_cast<ptrdiff_t>(x) * (v.bitCount / 8);
}

// Pixels of one whole machine word, read and written unaligned.
template <typename T>
struct WordPx {
  // memcpy lets the pointer sit at any byte offset, since rows and pixels of 2 or 4 bytes need not
  // be aligned.
  static DWORD Get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
  }
  static void Put(uint8_t* p, DWORD v) {
    const auto w = static_cast<T>(v);
    std::memcpy(p, &w, sizeof(T));
  }
};

template <int B>
struct Px;
template <>
struct Px<1> {
  static DWORD Get(const uint8_t* p) { return *p; }
  static void Put(uint8_t* p, DWORD v) { *p = static_cast<uint8_t>(v); }
};
template <>
struct Px<2> : WordPx<uint16_t> {};
template <>
struct Px<3> {
  // Little-endian order: byte 0 holds the low 8 bits, as in a 24-bit row's blue, green, red.
  static DWORD Get(const uint8_t* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16);
  }
  static void Put(uint8_t* p, DWORD v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
};
template <>
struct Px<4> : WordPx<uint32_t> {};

// bytes of pixels of B bytes each, every one set to value. A value whose bytes are all
// alike is a memset; any other is stored from a pattern of 48 bytes (a whole number
// of pixels of every size and of 16-byte vectors), so that the compiler's widest
// stores do the work rather than one pixel at a time.
template <int B>
void FillSpan(uint8_t* p, size_t bytes, DWORD value) {
  uint8_t pixel[4];
  for (int i = 0; i < B; ++i) pixel[i] = static_cast<uint8_t>(value >> (8 * i));
  // For example, the 16-bit value 0x4242 is all alike and becomes memset 0x42. One-byte pixels
  // always take the memset.
  bool alike = true;
  for (int i = 1; i < B; ++i) alike = alike && pixel[i] == pixel[0];
  if (alike) {
    std::memset(p, pixel[0], bytes);
    return;
  }
  // 48 is a multiple of 1, 2, 3, 4 and 16, so each copy of the pattern ends on a pixel boundary.
  // The final partial copy, shorter than 48, stays whole pixels when bytes is.
  constexpr size_t kPattern = 48;
  alignas(16) uint8_t pattern[kPattern];
  for (size_t i = 0; i < kPattern; ++i) pattern[i] = pixel[i % B];
  size_t done = 0;
  for (; done + kPattern <= bytes; done += kPattern) std::memcpy(p + done, pattern, kPattern);
  std::memcpy(p + done, pattern, bytes - done);
}

template <int B>
void FillRows(const TPixelView& m, const RECT& r, DWORD value) {
  const size_t rowBytes = static_cast<size_t>(RectWidth(r)) * B;
  const int rows = RectHeight(r);
  uint8_t* row = At(m, r.left, r.top);
  const size_t pitch = static_cast<size_t>(m.pitch < 0 ? -ptrdiff_t{m.pitch} : ptrdiff_t{m.pitch});
  // Equal only when the rectangle spans the full row and the pitch has no padding. For example, a
  // full-width fill of a 320-pixel 16-bit view with pitch 640 becomes one FillSpan of 640 times
  // rows bytes.
  if (rowBytes == pitch) {
    // Whole rows without padding between them: one block, from its lowest address
    // (a bottom-up view's last row).
    uint8_t* low = m.pitch < 0 ? At(m, r.left, r.bottom - 1) : row;
    FillSpan<B>(low, rowBytes * static_cast<size_t>(rows), value);
    return;
  }
  for (int y = 0; y < rows; ++y, row += m.pitch) FillSpan<B>(row, rowBytes, value);
}

inline bool InRange(const TKeyRange& k, DWORD v) { return v >= k.Low && v <= k.High; }

// Unstretched, unmirrored, source-keyed row: the per-sprite path.
typedef uint8_t TVector8 __attribute__((vector_size(16)));
typedef uint16_t TVector16 __attribute__((vector_size(16)));
typedef uint32_t TVector32 __attribute__((vector_size(16)));
template <int B>
struct Lane {};
template <>
struct Lane<1> {
  using T = uint8_t;
  using V = TVector8;
};
template <>
struct Lane<2> {
  using T = uint16_t;
  using V = TVector16;
};
template <>
struct Lane<4> {
  using T = uint32_t;
  using V = TVector32;
};

// Sixteen bytes at a time: where the source equals the key the destination stays.
template <int B>
[[gnu::always_inline]] inline int KeyedVectors(uint8_t* __restrict d, const uint8_t* __restrict s, int count, DWORD key) {
  if constexpr (B == 3) {
    return 0;
  } else {
    using T = typename Lane<B>::T;
    using V = typename Lane<B>::V;
    constexpr int kLanes = 16 / B;
    // The key is broadcast to every lane and truncated to the lane width.
    const V k = V{} + static_cast<T>(key);
    int i = 0;
    // Two vectors per pass, then single ones. This returns the number of pixels done, leaving
    // fewer than kLanes for the scalar tail in KeyedRow. Three-byte pixels do not divide 16, so
    // that case returns 0.
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
      V s0, s1, d0, d1;
      std::memcpy(&s0, s + i * B, 16);
      std::memcpy(&s1, s + i * B + 16, 16);
      std::memcpy(&d0, d + i * B, 16);
      std::memcpy(&d1, d + i * B + 16, 16);
      // A lane equal to the key compares to all ones and keeps the destination; all other lanes
      // take the source.
      const V keep0 = reinterpret_cast<V>(s0 == k), keep1 = reinterpret_cast<V>(s1 == k);
      d0 = (d0 & keep0) | (s0 & ~keep0);
      d1 = (d1 & keep1) | (s1 & ~keep1);
      std::memcpy(d + i * B, &d0, 16);
      std::memcpy(d + i * B + 16, &d1, 16);
    }
    for (; i + kLanes <= count; i += kLanes) {
      V sv, dv;
      std::memcpy(&sv, s + i * B, 16);
      std::memcpy(&dv, d + i * B, 16);
      const V keep = reinterpret_cast<V>(sv == k);
      dv = (dv & keep) | (sv & ~keep);
      std::memcpy(d + i * B, &dv, 16);
    }
    return i;
  }
}

template <int B>
[[gnu::always_inline]] inline void KeyedRow(uint8_t* d, const uint8_t* s, int count, DWORD low, DWORD high) {
  // Only a single-value key can use the vector equality. A range is tested pixel by pixel and
  // skips values within low..high inclusive.
  if (low == high) {
    const int done = KeyedVectors<B>(d, s, count, low);
    d += done * B;
    s += done * B;
    count -= done;
    for (int i = 0; i < count; ++i) {
      const DWORD v = Px<B>::Get(s + i * B);
      if (v != low) Px<B>::Put(d + i * B, v);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const DWORD v = Px<B>::Get(s + i * B);
      if (v < low || v > high) Px<B>::Put(d + i * B, v);
    }
  }
}

// upward: rows go from the last to the first (a plain copy moving down in one buffer).
template <int B>
void CopyRows(const TPixelView& dest, const TPixelView& source, const TRawCopy& r, bool upward) {
  const int wD = RectWidth(r.Dest), hD = RectHeight(r.Dest);
  const int wS = RectWidth(r.Src), hS = RectHeight(r.Src);
  const bool stretchX = wD != wS, stretchY = hD != hS;
  const int count = RectWidth(r.Clip);
  // plain means destination columns map one to one onto source columns, so a row can be copied as
  // a block.
  const bool plain = !stretchX && !r.MirrorX && !r.DestKey.Enabled;

  if (plain && !stretchY && !r.MirrorY) {
    // The sprite path: rows in step, everything worked out once.
    const int rows = RectHeight(r.Clip);
    // upward starts at the clip's last row and negates both pitches. When copying downward within
    // one buffer, each destination row is then written only after every source row that lies below
    // it has been read.
    const int firstRow = upward ? r.Clip.bottom - 1 : r.Clip.top;
    const ptrdiff_t dPitch = upward ? -ptrdiff_t{dest.pitch} : dest.pitch;
    const ptrdiff_t sPitch = upward ? -ptrdiff_t{source.pitch} : source.pitch;
    uint8_t* d = At(dest, r.Clip.left, firstRow);
    // Source row and column are offset by how far the clip sits inside Dest.
    const uint8_t* s = At(source, r.Src.left + (r.Clip.left - r.Dest.left),
                                 r.Src.top + (firstRow - r.Dest.top));
    if (!r.SrcKey.Enabled) {
      const size_t bytes = static_cast<size_t>(count) * B;
      // memmove, because a row in the same buffer may overlap itself horizontally.
      for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch) std::memmove(d, s, bytes);
    } else {
      const DWORD low = r.SrcKey.Low, high = r.SrcKey.High;
      for (int y = 0; y < rows; ++y, d += dPitch, s += sPitch) KeyedRow<B>(d, s, count, low, high);
    }
    return;
  }

  for (int dy = r.Clip.top; dy < r.Clip.bottom; ++dy) {
    int ry = dy - r.Dest.top;
    if (r.MirrorY) ry = hD - 1 - ry;
    // Mirror first, then scale by nearest pixel, using 64 bits so the product cannot overflow.
    // With hD = 4 and hS = 2, rows 0..3 read source rows 0, 0, 1, 1. With MirrorY, destination row
    // 0 becomes ry 3 and reads row 1.
    const int sy = r.Src.top + (stretchY ? static_cast<int>(int64_t(ry) * hS / hD) : ry);
    uint8_t* d = At(dest, r.Clip.left, dy);
    const uint8_t* srow = At(source, 0, sy);

    if (plain) {
      const uint8_t* s = srow + (r.Src.left + (r.Clip.left - r.Dest.left)) * B;
      if (!r.SrcKey.Enabled)
        std::memmove(d, s, static_cast<size_t>(count) * B);
      else
        KeyedRow<B>(d, s, count, r.SrcKey.Low, r.SrcKey.High);
      continue;
    }
    for (int i = 0; i < count; ++i) {
      int rx = r.Clip.left + i - r.Dest.left;
      if (r.MirrorX) rx = wD - 1 - rx;
      const int sx = r.Src.left + (stretchX ? static_cast<int>(int64_t(rx) * wS / wD) : rx);
      const DWORD v = Px<B>::Get(srow + sx * B);
      // A source value inside the source key is skipped. With a destination key, a pixel is
      // written only where the current destination value is inside that key.
      if (r.SrcKey.Enabled && InRange(r.SrcKey, v)) continue;
      uint8_t* dp = d + i * B;
      if (r.DestKey.Enabled && !InRange(r.DestKey, Px<B>::Get(dp))) continue;
      Px<B>::Put(dp, v);
    }
  }
}

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void FillRawPixels(const TPixelView& dst, const RECT& rect, uint32_t raw, const RECT* clip) {
  RECT area;
  // The raw value is written as given; the caller has already encoded it.
  if (!dst.bits || !IntersectRect(area, rect, RECT{0, 0, dst.width, dst.height})) return;
  if (clip && !IntersectRect(area, area, *clip)) return;
  switch (dst.bitCount) {
    case 8: FillRows<1>(dst, area, raw); break;
    case 16: FillRows<2>(dst, area, raw); break;
    case 24: FillRows<3>(dst, area, raw); break;
    case 32: FillRows<4>(dst, area, raw); break;
    default: {
      // 1 and 4 bits: pixel by pixel.
      const TPixelCodec format(dst);
      for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) format.Write(dst, x, y, raw);
    }
  }
}

void CopyRawPixels(const TPixelView& dest, const TPixelView& source, const TRawCopy& request) {
  // An empty clip or source does nothing; Dest is not checked here.
  if (IsRectEmpty(request.Clip) || IsRectEmpty(request.Src)) return;
  bool upward = false;
  // The same bits pointer is what marks both views as one buffer.
  if (dest.bits == source.bits && Overlap(request.Dest, request.Src)) {
    const bool unmoved = !request.MirrorX && !request.MirrorY &&
                         RectWidth(request.Dest) == RectWidth(request.Src) &&
                         RectHeight(request.Dest) == RectHeight(request.Src);
    const bool unkeyed = !request.SrcKey.Enabled && !request.DestKey.Enabled;
    // Moving up, rows are read before rows above them are overwritten; memmove covers
    // the overlap inside a row, and keyed rows compare before writing pixel by pixel.
    // Plain copies moving down go last row first.
    const bool rowWise = unmoved && (request.Dest.top < request.Src.top || unkeyed);
    if (!rowWise) {
      // Work from a copy of the source part so that nothing is read after being written.
      TPixelBuffer copy(RectWidth(request.Src), RectHeight(request.Src), source.bitCount);
      const TPixelView& c = copy.View();
      const size_t bytes = static_cast<size_t>(c.width) * (source.bitCount / 8);
      for (int y = 0; y < c.height; ++y)
        std::memcpy(At(c, 0, y), At(source, request.Src.left, request.Src.top + y), bytes);
      TRawCopy r = request;
      // Only Src is moved to the copy's origin; Dest and Clip keep their destination coordinates.
      OffsetRect(r.Src, -request.Src.left, -request.Src.top);
      CopyRawPixels(dest, c, r);
      return;
    }
    upward = request.Dest.top > request.Src.top;
  }
  // Dispatch uses the destination's bit count, and CopyRows reads the source with the same pixel
  // size, so both views must share a bit count. 1- and 4-bit destinations are left untouched.
  switch (dest.bitCount) {
    case 8: CopyRows<1>(dest, source, request, upward); break;
    case 16: CopyRows<2>(dest, source, request, upward); break;
    case 24: CopyRows<3>(dest, source, request, upward); break;
    case 32: CopyRows<4>(dest, source, request, upward); break;
    default: break;
  }
}

// Returns false, writing nothing, when it cannot serve the request: keys, mirroring, stretching,
// differing or sub-byte bit counts, or a shared buffer. Otherwise it copies only rows whose bytes
// differ and appends their runs to changed without clearing it.
bool CopyChangedRows(const TPixelView& dest, const TPixelView& source, const TRawCopy& request,
                     std::vector<RECT>& changed, const std::vector<std::pair<LONG, LONG>>* columns) {
  const int bytesPerPixel = dest.bitCount / 8;
  if (dest.bitCount != source.bitCount || (dest.bitCount != 8 && dest.bitCount != 16 &&
                                           dest.bitCount != 24 && dest.bitCount != 32) ||
      request.MirrorX || request.MirrorY || request.SrcKey.Enabled || request.DestKey.Enabled ||
      RectWidth(request.Dest) != RectWidth(request.Src) ||
      RectHeight(request.Dest) != RectHeight(request.Src) || dest.bits == source.bits)
    return false;
  if (IsRectEmpty(request.Clip)) return true;
  const int dx = request.Src.left - request.Dest.left, dy = request.Src.top - request.Dest.top;
  // A few equal rows between changed ones stay inside one run: showing them again
  // costs less than another request.
  constexpr int kJoin = 8;
  // Every run spans the clip's full width, even where columns narrowed the compared part.
  RECT run{request.Clip.left, 0, request.Clip.right, 0};
  bool inRun = false;
  for (int y = request.Clip.top; y < request.Clip.bottom; ++y) {
    LONG left = request.Clip.left, right = request.Clip.right;
    const size_t row = static_cast<size_t>(y - request.Clip.top);
    // columns is indexed from Clip.top and can only narrow the row; rows past its end use the
    // whole clip width. An empty span counts as unchanged.
    if (columns && row < columns->size()) {
      left = std::max(left, (*columns)[row].first);
      right = std::min(right, (*columns)[row].second);
    }
    const size_t span = left < right ? static_cast<size_t>(right - left) * static_cast<size_t>(bytesPerPixel) : 0;
    uint8_t* d = span ? At(dest, left, y) : nullptr;
    const uint8_t* s = span ? At(source, left + dx, y + dy) : nullptr;
    if (span == 0 || std::memcmp(d, s, span) == 0) {
      // If the last changed row was 10, run.bottom is 11. The run closes at y = 18 only if rows 11
      // to 18 are all equal, so gaps of up to 7 equal rows are joined.
      if (inRun && y - run.bottom >= kJoin - 1) {
        changed.push_back(run);
        inRun = false;
      }
      continue;
    }
    std::memcpy(d, s, span);
    if (!inRun) run.top = y;
    run.bottom = y + 1;
    inRun = true;
  }
  // A run still open at the clip's bottom is reported here.
  if (inRun) changed.push_back(run);
  return true;
}
