#include <vantir/platform/ddraw/ScreenLink.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <vantir/platform/base/ModeScale.h>
#include <vantir/platform/ddraw/Objects.h>
#include <vantir/platform/windows/Screen.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>

namespace ddraw {

TDisplayModeInfo HostDesktopMode() {
  const TPixelLayout f = GetScreenFormat();
  return TDisplayModeInfo{GetScreenWidth(), GetScreenHeight(), f.bitCount,
                          f.bitCount == 16 && f.greenMask == 0x03E0};
}

bool WindowClipRects(HWND window, std::vector<RECT>& rects) {
  rects.clear();
  if (!IsWindow(window)) return false;
  GetVisibleRegion(window, rects);
  return true;
}

void PaletteColors(const TSurface& surface, std::array<RGBQUAD, 256>& colors) {
  colors.fill(RGBQUAD{});
  const TSurfacePalette* palette = surface.Palette();
  if (!palette) {
    // Without a palette of its own an 8-bit surface shows in the primary's colours,
    // and failing that in the system's.
    for (const TSurface* s : LiveSurfaces())
      if (s->IsPrimary() && s->Owner() == surface.Owner() && s->Palette()) {
        palette = s->Palette();
        break;
      }
  }
  if (palette) {
    palette->Entries().ToColorTable(colors.data(), colors.size());
    return;
  }
  std::copy_n(platform_internal::SystemColors(), colors.size(), colors.begin());
}

void ShowPrimaryPalette(const TSurface& primary) {
  if (!primary.View().Indexed() || !primary.Palette()) return;
  const TPalette& entries = primary.Palette()->Entries();
  SetScreenPalette(0, static_cast<UINT>(entries.Size()), entries.Data(),
                   primary.Owner()->CooperativeWindow());
}

void ShowPrimary(const TSurface& primary, const RECT& rect, HWND clipWindow) {
  TPixelView view = primary.View();
  std::array<RGBQUAD, 256> colors;
  if (view.Indexed()) {
    PaletteColors(primary, colors);
    view.colors = colors.data();
    view.colorCount = 256;
  }
  // A mode other than the screen's fills the screen.
  const TModeScale scale{view.width, view.height, GetScreenWidth(), GetScreenHeight()};
  const RECT dest = scale.Scaled() ? scale.ToScreen(rect) : rect;
  PutScreenPixels(view, rect, dest, clipWindow);
}

namespace {

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Notes that the window alone holds rect of the primary (screen coordinates).
void MarkInWindowOnly(TSurfaceMemory& memory, const RECT& rect) {
  auto& parts = memory.InWindowOnly;
  for (const RECT& r : parts)
    if (Contains(r, rect)) return;
  std::erase_if(parts, [&](const RECT& r) { return Contains(rect, r); });
  parts.push_back(rect);
}

}  // namespace

namespace {

// The columns two spans cover together (empty spans cover nothing).
std::pair<LONG, LONG> Covering(LONG left, LONG right, LONG otherLeft, LONG otherRight) {
  if (left >= right) return {otherLeft, otherRight};
  if (otherLeft >= otherRight) return {left, right};
  return {std::min(left, otherLeft), std::max(right, otherRight)};
}

}  // namespace

bool PresentIntoWindow(TSurface& primary, const TSurface& source, const TRawCopy& request,
                       const std::vector<RECT>& clipRects, HWND window) {
  const TPixelView& m = primary.View();
  if (request.DestKey.Enabled || m.Indexed() || !(source.View().Layout() == m.Layout()) ||
      m.width != GetScreenWidth() || m.height != GetScreenHeight())
    return false;
  TPixelView store;
  if (!IsWindow(window) || !GetWindowPixels(window, store)) return false;
  if (!(store.Layout() == m.Layout())) return false;

  TSurfaceMemory& memory = *primary.Memory();
  const RECT client = platform_internal::ScreenClientRect(window);
  const POINT origin{client.left, client.top};
  if (memory.InWindow != window || memory.InWindowOrigin.x != origin.x ||
      memory.InWindowOrigin.y != origin.y)
    TakeBackFromWindow(primary);
  memory.InWindow = window;
  memory.InWindowOrigin = origin;

  // The frame's one copy: from the source surface into the window's store, which the
  // host shows as it is. Copying into the primary's memory first and from there into
  // the window would move every pixel twice; the memory catches up only if the
  // program reads the primary again. Rows the window holds already are neither
  // copied nor shown again: most of a frame is what the last one was.
  const RECT bounds{0, 0, m.width, m.height};
  TRawCopy inWindow = request;
  OffsetRect(inWindow.Dest, -origin.x, -origin.y);
  TSurfaceMemory::TWindowRows& held = memory.InWindowRows;
  if (held.Rows.Rows() != store.height || held.Rows.Width() != store.width)
    held.Rows.Reset(store.height, store.width);
  if (held.Window != window || held.Stamp != platform_internal::WindowPaintStamp(window)) {
    held.Rows.Forget();
    held.Window = window;
  }
  const TRowFills& fills = source.Memory()->Fills;
  std::vector<RECT> changed;
  std::vector<std::pair<LONG, LONG>>& columns = held.Columns;
  for (const RECT& c : clipRects) {
    RECT part;
    if (!IntersectRect(part, c, bounds) || !IntersectRect(part, part, request.Dest)) continue;
    inWindow.Clip = part;
    OffsetRect(inWindow.Clip, -origin.x, -origin.y);
    const RECT& to = inWindow.Clip;
    const LONG dx = inWindow.Src.left - inWindow.Dest.left, dy = inWindow.Src.top - inWindow.Dest.top;
    // Where a row of the source and the window's row both hold one value outside some
    // columns, only those columns can differ.
    columns.assign(static_cast<size_t>(RectHeight(to)), {to.left, to.right});
    for (LONG y = to.top; y < to.bottom; ++y) {
      uint32_t value, heldValue;
      int left, right, heldLeft, heldRight;
      if (fills.Known(y + dy, value, left, right) && held.Rows.Known(y, heldValue, heldLeft, heldRight) &&
          heldValue == value)
        columns[static_cast<size_t>(y - to.top)] = Covering(left - dx, right - dx, heldLeft, heldRight);
    }
    if (CopyChangedRows(store, source.View(), inWindow, changed, &columns)) {
      // The window's rows now hold what the source's do across the copied columns.
      const bool wholeRows = to.left == 0 && to.right == store.width;
      LONG unknownFrom = to.top;  // a run of rows the source knows nothing of
      for (LONG y = to.top; y < to.bottom; ++y) {
        uint32_t value, heldValue;
        int left, right, heldLeft, heldRight;
        if (!fills.Known(y + dy, value, left, right)) continue;
        held.Rows.Touch(to.left, unknownFrom, to.right, y);
        unknownFrom = y + 1;
        if (wholeRows) {
          held.Rows.Holds(y, value, left - dx, right - dx);
        } else if (held.Rows.Known(y, heldValue, heldLeft, heldRight) && heldValue == value) {
          const auto [from, until] = Covering(std::max<LONG>(left - dx, to.left),
                                              std::min<LONG>(right - dx, to.right), heldLeft, heldRight);
          held.Rows.Holds(y, value, from, until);
        } else {
          held.Rows.Touch(to.left, y, to.right, y + 1);
        }
      }
      held.Rows.Touch(to.left, unknownFrom, to.right, to.bottom);
    } else {
      CopyRawPixels(store, source.View(), inWindow);
      changed.push_back(to);
      held.Rows.Touch(to.left, to.top, to.right, to.bottom);
    }
    MarkInWindowOnly(memory, part);
  }
  for (const RECT& r : changed) platform_internal::WindowPainted(window, r);
  held.Stamp = platform_internal::WindowPaintStamp(window);
  return true;
}

void TakeBackFromWindow(TSurface& primary) {
  TSurfaceMemory& memory = *primary.Memory();
  if (memory.InWindowOnly.empty()) return;
  TPixelView store;
  if (IsWindow(memory.InWindow) && GetWindowPixels(memory.InWindow, store)) {
    const TPixelView& view = memory.Pixels.View();
    for (RECT r : memory.InWindowOnly) {
      RECT from = r;
      OffsetRect(from, -memory.InWindowOrigin.x, -memory.InWindowOrigin.y);
      CopyPixels(view, r, store, from);
      memory.Fills.Touch(r.left, r.top, r.right, r.bottom);
    }
  }
  memory.InWindowOnly.clear();
}

}  // namespace ddraw
