#include <vantir/sprites/PixelOverlap.h>

#include <algorithm>
#include <cstring>

namespace {

// A lock held for the duration of one test.
class TPixelLock {
 public:
  TPixelLock(TDirectDrawSurface* surface, const RECT& rect) : surface_(surface) {
    desc_.dwSize = sizeof(desc_);
    RECT r = rect;
    locked_ = surface_->LockPixels(&r, desc_);
  }
  ~TPixelLock() {
    if (locked_) surface_->UnlockPixels();
  }
  TPixelLock(const TPixelLock&) = delete;
  TPixelLock& operator=(const TPixelLock&) = delete;

  bool Locked() const { return locked_; }
  DWORD BitCount() const { return desc_.ddpfPixelFormat.dwRGBBitCount; }
  DWORD Key() const { return desc_.ddckCKSrcBlt.dwColorSpaceLowValue; }
  // Row y, column x of the locked rectangle's surface, counted from (left, top).
  const uint8_t* At(int64_t x, int64_t y) const {
    return static_cast<const uint8_t*>(desc_.lpSurface) + y * desc_.lPitch + x * (BitCount() / 8);
  }

 private:
  TDirectDrawSurface* surface_;
  DDSURFACEDESC desc_{};
  bool locked_ = false;
};

DWORD PixelValue(const uint8_t* p, DWORD bitCount) {
  switch (bitCount) {
    case 8: return p[0];
    case 16: return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8);
    // Little-endian like every other depth, as the surface and its key hold it.
    case 24: return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

bool Readable(DWORD bitCount) { return bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32; }

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Whether any of the w x h positions is opaque in both areas.
bool AnyOpaqueInBoth(const TPixelLock& l1, int64_t x1, int64_t y1, DWORD k1, const TPixelLock& l2,
                     int64_t x2, int64_t y2, DWORD k2, int64_t w, int64_t h, DWORD bitCount) {
  for (int64_t r = 0; r < h; ++r)
    for (int64_t c = 0; c < w; ++c)
      if (PixelValue(l1.At(x1 + c, y1 + r), bitCount) != k1 &&
          PixelValue(l2.At(x2 + c, y2 + r), bitCount) != k2)
        return true;
  return false;
}

}  // namespace

bool PixelOverlap(TDirectDrawSurface* S1, TDirectDrawSurface* S2, const RECT& P1, const RECT& P2,
                  int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // In the first pattern's coordinates: where the second one lies.
  const int64_t dx = int64_t{X2} - X1, dy = int64_t{Y2} - Y1;
  const int64_t w1 = int64_t{P1.right} - P1.left, h1 = int64_t{P1.bottom} - P1.top;
  const int64_t w2 = int64_t{P2.right} - P2.left, h2 = int64_t{P2.bottom} - P2.top;
  // The rule of RectsOverlap, in 64 bits: a pattern outside its picture (an empty
  // rectangle, no surface) still meets a box that lies strictly around its corner.
  const bool overlap = 0 < dx + w2 && w1 > dx && 0 < dy + h2 && h1 > dy;
  if (!S1 || !S2 || !overlap) return overlap;

  // The common area, kept to what both surfaces hold, as columns u and rows v of the
  // first pattern.
  const int64_t u0 = std::max({int64_t{0}, dx, -int64_t{P1.left}, dx - P2.left});
  const int64_t u1 = std::min({w1, dx + w2, int64_t{S1->Width()} - P1.left, int64_t{S2->Width()} - P2.left + dx});
  const int64_t v0 = std::max({int64_t{0}, dy, -int64_t{P1.top}, dy - P2.top});
  const int64_t v1 = std::min({h1, dy + h2, int64_t{S1->Height()} - P1.top, int64_t{S2->Height()} - P2.top + dy});
  if (u0 >= u1 || v0 >= v1) return false;
  const int64_t w = u1 - u0, h = v1 - v0;
  const RECT a{static_cast<LONG>(P1.left + u0), static_cast<LONG>(P1.top + v0),
               static_cast<LONG>(P1.left + u1), static_cast<LONG>(P1.top + v1)};
  const RECT b{static_cast<LONG>(P2.left + u0 - dx), static_cast<LONG>(P2.top + v0 - dy),
               static_cast<LONG>(P2.left + u1 - dx), static_cast<LONG>(P2.top + v1 - dy)};

  if (S1 == S2) {
    // Locks do not nest: one lock over both areas.
    const RECT both = Union(a, b);
    TPixelLock lock(S1, both);
    if (!lock.Locked() || !Readable(lock.BitCount())) return false;
    return AnyOpaqueInBoth(lock, a.left - both.left, a.top - both.top, lock.Key(), lock,
                           b.left - both.left, b.top - both.top, lock.Key(), w, h, lock.BitCount());
  }
  TPixelLock lock1(S1, a);
  if (!lock1.Locked()) return false;
  TPixelLock lock2(S2, b);
  if (!lock2.Locked()) return false;
  if (lock1.BitCount() != lock2.BitCount()) return true;
  const DWORD bits = lock1.BitCount();
  if (!Readable(bits)) return false;
  return AnyOpaqueInBoth(lock1, 0, 0, lock1.Key(), lock2, 0, 0, lock2.Key(), w, h, bits);
}
