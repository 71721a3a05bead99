// GDI's copies between contexts, pixels, brushes, pens and shapes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vantir/platform/gdi/GdiInternal.h>
#include <vantir/platform/windows/Screen.h>

using namespace platform_internal;
using namespace gdi_internal;

// ---- copies ----

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

// StretchBlt copies the source rectangle onto the destination rectangle; when the two sizes
// differ, the copy is stretched or shrunk, and the destination's clip applies.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
  // These raster operations do not read the source, so they go to PatBlt, and the source context
  // then needs no pixels at all.
  if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT ||
      rop == PATINVERT)
    return PatBlt(dest, x, y, width, height, rop);
  TPixelView d, s;
  // Both contexts must have pixels to draw on; otherwise the whole call fails with FALSE and
  // nothing is reported as painted.
  if (!ContextView(dest, d) || !ContextView(src, s)) return FALSE;
  // Far edges in 64 bits, kept at the 32-bit limits.
  const RECT to = Bounds(x, y, width, height);
  CopyPixels(d, to, s, Bounds(xSrc, ySrc, srcWidth, srcHeight), rop, ContextClip(dest));
  // A negative width or height can leave the destination's left past its right, so its corners are
  // put in order before the area is reported.
  Painted(dest, RECT{std::min(to.left, to.right), std::min(to.top, to.bottom), std::max(to.left, to.right),
                     std::max(to.top, to.bottom)});
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  TPixelView v;
  if (!ContextView(dc, v)) return FALSE;
  // The corners are put in order, so x 10 with width -4 covers columns 6 to 9.
  RECT r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
         std::max(y, y + height)};
  auto* brush = As<TBrushObject>(dc->brush);
  // A missing or dead brush counts as the null brush: PATCOPY and PATINVERT then change no pixels
  // but still report the area and return TRUE.
  const bool nullBrush = !brush || brush->brush.lbStyle == BS_NULL;
  const COLORREF brushColor = nullBrush ? 0 : ResolveColor(dc, brush->brush.lbColor);
  switch (rop) {
    case BLACKNESS: FillPixels(v, r, 0, ContextClip(dc)); break;
    case WHITENESS: FillPixels(v, r, RGB(255, 255, 255), ContextClip(dc)); break;
    case PATCOPY:
      if (!nullBrush) FillPixels(v, r, brushColor, ContextClip(dc));
      break;
    case DSTINVERT:
    case PATINVERT: {
      if (rop == PATINVERT && nullBrush) break;
      const TPixelCodec f(v);
      RECT area = r;
      // The inversion is cut to the view and then to the clip; an empty cut skips the pixel loop,
      // but the full rectangle is still reported below.
      if (!IntersectRect(area, area, ViewRect(v))) break;
      if (dc->clipped && !IntersectRect(area, area, dc->clip)) break;
      // PATINVERT XORs each pixel with the brush colour: brush 0x0000FF over 0x123456 gives
      // 0x1234A9.
      const COLORREF mask = rop == DSTINVERT ? 0xFFFFFF : brushColor;
      for (LONG py = area.top; py < area.bottom; ++py)
        for (LONG px = area.left; px < area.right; ++px)
          f.Write(v, px, py, f.Encode((f.Decode(f.Read(v, px, py)) ^ mask) & 0xFFFFFF));
      break;
    }
    // Any other raster operation fails before any pixel changes.
    default: return FALSE;
  }
  Painted(dc, r);
  return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  TPixelView v;
  // CLR_INVALID stands for no pixels, a point off the view, or a point outside the context's clip.
  if (!ContextView(dc, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return CLR_INVALID;
  if (dc->clipped && !PtInRect(dc->clip, POINT{x, y})) return CLR_INVALID;
  const TPixelCodec f(v);
  return f.Decode(f.Read(v, x, y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  TPixelView v;
  if (!ContextView(dc, v) || x < 0 || y < 0 || x >= v.width || y >= v.height) return CLR_INVALID;
  if (dc->clipped && !PtInRect(dc->clip, POINT{x, y})) return CLR_INVALID;
  const TPixelCodec f(v);
  // The colour is resolved against the context's palette and then encoded. The decoded raw value
  // is returned, which is the colour actually stored and can differ from the one asked for.
  const uint32_t raw = f.Encode(ResolveColor(dc, color));
  f.Write(v, x, y, raw);
  Painted(dc, RECT{x, y, x + 1, y + 1});
  return f.Decode(raw);
}

// ---- brushes, pens, shapes ----

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb;
  lb.lbColor = color;
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  // Only solid and null brushes are made; any other style, or a null pointer, gives nullptr.
  if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
  auto* b = new TBrushObject;
  b->brush = *brush;
  return Register(b);
}

int FillRect(HDC dc, const RECT& rect, HBRUSH brush) {
  TPixelView v;
  if (!ContextView(dc, v)) return 0;
  COLORREF color;
  const auto value = reinterpret_cast<uintptr_t>(brush);
  // Handles 1 to 31 are not objects: the value 6 fills with GetSysColor(5).
  if (value > 0 && value <= 31) {
    color = GetSysColor(static_cast<int>(value) - 1);  // COLOR_x + 1 names a system colour
  } else {
    auto* b = As<TBrushObject>(brush);
    // Any other handle must be a live brush; otherwise 0 is returned. A null brush returns 1
    // without drawing.
    if (!b) return 0;
    if (b->brush.lbStyle == BS_NULL) return 1;
    color = ResolveColor(dc, b->brush.lbColor);
  }
  // Unlike PatBlt, the rectangle is filled and reported as given, with no reordering of its
  // corners.
  FillPixels(v, rect, color, ContextClip(dc));
  Painted(dc, rect);
  return 1;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_NULL) style = PS_SOLID;  // dashes draw solid
  auto* p = new TPenObject;
  p->pen.lopnStyle = static_cast<UINT>(style);
  // A width of zero or less becomes 1, so a drawn line always covers at least one pixel.
  p->pen.lopnWidth.x = std::max(width, 1);
  p->pen.lopnColor = color;
  return Register(p);
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  // Only a live context is needed here, not pixels; previous receives the old position when it is
  // given.
  if (!Live(dc)) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

namespace {

// Lines up to this many steps are walked whole, exactly as drawn; a longer one is
// first cut to the part that can reach the pixels.
constexpr int64_t kLongLine = 1 << 16;

// The part of the segment from a to b that lies in `area` (edges included), with
// its ends rounded to whole points; false when none does.
bool ClipSegment(POINT& a, POINT& b, const RECT& area) {
  // This is Liang–Barsky: the points are a + t(b - a) for t in [0, 1], and each edge narrows that
  // range. The differences are taken in double so that they cannot overflow.
  const double ax = a.x, ay = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double t0 = 0, t1 = 1;
  // Each edge as p * t <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - area.left, area.right - ax, ay - area.top, area.bottom - ay};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge is wholly outside when it lies beyond that edge; otherwise
    // that edge sets no limit.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    // When p < 0 the segment enters through the edge and t raises t0; when p > 0 it leaves and t
    // lowers t1. For a = (-10,0), b = (10,0) and left 0, t0 becomes 0.5 and the start becomes
    // (0,0).
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const POINT from{static_cast<LONG>(std::lround(ax + t0 * dx)), static_cast<LONG>(std::lround(ay + t0 * dy))};
  const POINT to{static_cast<LONG>(std::lround(ax + t1 * dx)), static_cast<LONG>(std::lround(ay + t1 * dy))};
  a = from;
  b = to;
  return true;
}

}  // namespace

BOOL LineTo(HDC dc, int x, int y) {
  TPixelView v;
  if (!ContextView(dc, v)) return FALSE;
  const POINT from = dc->position;
  // The position moves even when nothing is drawn, so the next LineTo starts here.
  dc->position = POINT{x, y};
  auto* pen = As<TPenObject>(dc->pen);
  if (!pen || pen->pen.lopnStyle == PS_NULL) return TRUE;
  const TPixelCodec f(v);
  const uint32_t raw = f.Encode(ResolveColor(dc, pen->pen.lopnColor));
  const int width = std::max<int>(pen->pen.lopnWidth.x, 1);
  // half centres the square stamp: width 3 gives half 1 and covers px-1 to px+1; width 4 covers
  // px-1 to px+2.
  const int half = (width - 1) / 2;
  POINT start = from, end{x, y};
  bool drawEnd = false;  // the end point is not drawn, unless it is where a cut line stops
  if (std::max(std::abs(int64_t{x} - from.x), std::abs(int64_t{y} - from.y)) > kLongLine) {
    // Beyond the pixels by more than the pen reaches, nothing shows: the cut ends lie there.
    const LONG margin = width + 1;
    const RECT area{-margin, -margin, v.width + margin, v.height + margin};
    // A segment wholly outside the area leaves end at (x,y) and start equal to it, so the loop
    // draws nothing and drawEnd stays false.
    if (!ClipSegment(start, end, area)) start = end;
    // A cut end is not the line's own last point, so it is drawn; only the true end point is left
    // out.
    drawEnd = !(end.x == x && end.y == y);
  }
  // Bresenham; the last point is not drawn.
  int64_t x0 = start.x, y0 = start.y;
  const int64_t x1 = end.x, y1 = end.y;
  const int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // All coordinates are in 64 bits, so 2 * err cannot overflow even for ends near the 32-bit
  // limits.
  int64_t err = dx + dy;
  // Each step stamps a width by width square, and DrawPixel drops the parts that fall off the view
  // or outside the clip.
  auto plot = [&](int64_t px, int64_t py) {
    for (int oy = 0; oy < width; ++oy)
      for (int ox = 0; ox < width; ++ox)
        DrawPixel(v, f, static_cast<int>(px - half + ox), static_cast<int>(py - half + oy), raw, ContextClip(dc));
  };
  // A line from (0,0) to (3,0) plots x 0, 1 and 2, so LineTo calls chained at a corner draw it
  // once.
  while (!(x0 == x1 && y0 == y1)) {
    plot(x0, y0);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  if (drawEnd) plot(x1, y1);
  // The whole requested line is reported, not the cut part, widened by the pen; SaturatedLong
  // keeps each edge inside LONG.
  Painted(dc, RECT{SaturatedLong(int64_t{std::min<LONG>(from.x, x)} - half),
                   SaturatedLong(int64_t{std::min<LONG>(from.y, y)} - half),
                   SaturatedLong(int64_t{std::max<LONG>(from.x, x)} + width),
                   SaturatedLong(int64_t{std::max<LONG>(from.y, y)} + width)});
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  TPixelView v;
  if (!ContextView(dc, v)) return FALSE;
  auto* brush = As<TBrushObject>(dc->brush);
  auto* pen = As<TPenObject>(dc->pen);
  const bool outline = pen && pen->pen.lopnStyle != PS_NULL;
  if (brush && brush->brush.lbStyle != BS_NULL) {
    // The inside of an outlined rectangle, without passing the 32-bit limits.
    const LONG inset = outline ? 1 : 0;
    // With an outline, the fill is inset one pixel on each side: left 0 and right 10 give fill
    // columns 1 to 8, with the border at 0 and 9. The guards stop the inset from passing INT32_MAX
    // or INT32_MIN.
    const RECT inner{left < INT32_MAX ? left + inset : left, top < INT32_MAX ? top + inset : top,
                     right > INT32_MIN ? right - inset : right,
                     bottom > INT32_MIN ? bottom - inset : bottom};
    FillPixels(v, inner, ResolveColor(dc, brush->brush.lbColor), ContextClip(dc));
  }
  if (outline) {
    const TPixelCodec f(v);
    const uint32_t raw = f.Encode(ResolveColor(dc, pen->pen.lopnColor));
    const RECT* clip = ContextClip(dc);
    // Only the part of each edge that can land on the pixels is walked.
    const int64_t right1 = int64_t{right} - 1, bottom1 = int64_t{bottom} - 1;
    // The loops run only over the view's columns and rows, so a huge rectangle costs at most width
    // plus height steps.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, v.width);
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(bottom, v.height);
    for (int64_t x = x0; x < x1; ++x) {
      DrawPixel(v, f, static_cast<int>(x), top, raw, clip);
      // The bottom edge at bottom - 1 is skipped when that row is negative; DrawPixel drops the
      // rows still off the view.
      if (bottom1 >= 0) DrawPixel(v, f, static_cast<int>(x), static_cast<int>(bottom1), raw, clip);
    }
    for (int64_t y = y0; y < y1; ++y) {
      DrawPixel(v, f, left, static_cast<int>(y), raw, clip);
      if (right1 >= 0) DrawPixel(v, f, static_cast<int>(right1), static_cast<int>(y), raw, clip);
    }
  }
  // The outline is one pixel wide whatever the pen's width, so the given rectangle bounds every
  // change.
  Painted(dc, RECT{left, top, right, bottom});
  return TRUE;
}
