/*
 * Implements rectangle arithmetic on half-open rectangles, whose right and bottom edges are
 * exclusive.
 */
#include <vantir/platform/base/WinTypes.h>

#include <algorithm>

bool IntersectRect(RECT& dst, const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that only touch, such as {0,0,10,10} and {10,0,20,10}, meet at left 10 = right 10
  // and so count as empty.
  if (IsRectEmpty(r)) {
    dst = RECT{};
    return false;
  }
  dst = r;
  return true;
}

bool UnionRect(RECT& dst, const RECT& a, const RECT& b) {
  if (IsRectEmpty(a) || IsRectEmpty(b)) {
    // An empty rectangle is ignored, so the union is the other one unchanged.
    dst = IsRectEmpty(a) ? (IsRectEmpty(b) ? RECT{} : b) : a;
    return !IsRectEmpty(dst);
  }
  dst = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
  return true;
}

void OffsetRect(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

bool PtInRect(const RECT& r, POINT p) {
  // Right and bottom are excluded: point (10,5) lies outside {0,0,10,10}.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
