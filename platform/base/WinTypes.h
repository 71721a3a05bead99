#pragma once
// Basic types of the desktop platform the library was written against:
// integer widths, result codes, rectangles, points, GUIDs.
#include <cstdint>
#include <cstring>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Result codes. Area-specific codes (DirectDraw, DirectSound, ...) live with their areas.
constexpr HRESULT MakeHResult(uint32_t v) { return static_cast<HRESULT>(v); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct POINT {
  LONG x = 0;
  LONG y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

// Right and Bottom are exclusive.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

// A coordinate reckoned in 64 bits, held to the 32-bit range.
inline LONG SaturatedLong(int64_t v) {
  return static_cast<LONG>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// The far edges stop at the 32-bit limits.
inline RECT Bounds(LONG left, LONG top, LONG width, LONG height) {
  return RECT{left, top, SaturatedLong(int64_t{left} + width), SaturatedLong(int64_t{top} + height)};
}
// The extent of a rectangle reaching across both 32-bit limits does not fit in 32
// bits: the wide forms give it exactly, the plain ones stop at the limits.
inline int64_t WideRectWidth(const RECT& r) { return int64_t{r.right} - r.left; }
inline int64_t WideRectHeight(const RECT& r) { return int64_t{r.bottom} - r.top; }
inline LONG RectWidth(const RECT& r) { return SaturatedLong(WideRectWidth(r)); }
inline LONG RectHeight(const RECT& r) { return SaturatedLong(WideRectHeight(r)); }
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The intersection; false (and an empty rectangle) when they do not overlap.
bool IntersectRect(RECT& dst, const RECT& a, const RECT& b);
// The smallest rectangle holding both (an empty one counts for nothing); false when
// both are empty.
bool UnionRect(RECT& dst, const RECT& a, const RECT& b);
void OffsetRect(RECT& r, LONG dx, LONG dy);
bool PtInRect(const RECT& r, POINT p);

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  friend bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
  }
};
using REFIID = const GUID&;
using REFGUID = const GUID&;
