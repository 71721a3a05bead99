/*
 * Stands for the screen: a 256-entry system palette kept both as entries and as a colour table,
 * and screen pixels assembled from the client pixels of shown windows. GetVisibleRegion works out
 * which screen rectangles of a window no other window covers. PutScreenPixels and GetScreenPixels
 * write or read the screen through each window's pixels within that region. SetScreenPalette
 * changes the palette and, on 8-bit screens, tells the host, the screen and every top-level
 * window.
 */
#include <vantir/platform/windows/Screen.h>

#include <algorithm>

#include <vantir/platform/pixels/Palette.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>

using namespace platform_internal;

namespace {

struct TSystemPalette {
  TPalette entries{256};
  RGBQUAD colors[256];
  TSystemPalette() {
    // Static colours at both ends, a colour cube and greys between.
    static const BYTE low[10][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},
                                    {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
                                    {0, 128, 128},   {192, 192, 192}, {192, 220, 192},
                                    {166, 202, 240}};
    static const BYTE high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128},
                                     {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
                                     {255, 255, 255}};
    PALETTEENTRY e[256];
    for (int i = 0; i < 10; ++i) {
      e[i] = PALETTEENTRY{low[i][0], low[i][1], low[i][2], 0};
      e[246 + i] = PALETTEENTRY{high[i][0], high[i][1], high[i][2], 0};
    }
    // For entries 10 to 245, k from 0 to 215 is a 6-level cube in steps of 51, red fastest, so k =
    // 215 is (255, 255, 255); k from 216 to 235 are greys of (k - 215) * 12, from 12 to 240.
    for (int i = 10; i < 246; ++i) {
      const int k = i - 10;
      if (k < 216) {
        e[i] = PALETTEENTRY{static_cast<BYTE>((k % 6) * 51), static_cast<BYTE>((k / 6 % 6) * 51),
                            static_cast<BYTE>((k / 36) * 51), 0};
      } else {
        const BYTE grey = static_cast<BYTE>((k - 216 + 1) * 12);
        e[i] = PALETTEENTRY{grey, grey, grey, 0};
      }
    }
    entries.Write(0, 256, e);
    // Sync must follow every Write, as SystemColors hands out the colour table, not the entries.
    Sync();
  }
  void Sync() { entries.ToColorTable(colors, 256); }
};

TSystemPalette& Palette() {
  static TSystemPalette palette;
  return palette;
}

bool TakesPixels(HWND w) {
  TPixelView v;
  return GetWindowPixels(w, v);
}

// Region arithmetic on lists of non-overlapping rectangles.
void Subtract(std::vector<RECT>& region, const RECT& cut) {
  if (IsRectEmpty(cut)) return;
  std::vector<RECT> out;
  for (const RECT& r : region) {
    RECT overlap;
    if (!IntersectRect(overlap, r, cut)) {
      out.push_back(r);
      continue;
    }
    // An overlapping rectangle splits into full-width strips above and below the overlap and
    // pieces left and right at its height, so the pieces never overlap: {0,0,10,10} cut by
    // {2,2,5,5} gives {0,0,10,2}, {0,5,10,10}, {0,2,2,5} and {5,2,10,5}.
    if (r.top < overlap.top) out.push_back(RECT{r.left, r.top, r.right, overlap.top});
    if (overlap.bottom < r.bottom) out.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
    if (r.left < overlap.left) out.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < r.right) out.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
  }
  region.swap(out);
}

bool Shown(HWND w) { return IsWindowVisible(w) && !IsIconic(w); }

void CollectWithPixels(HWND w, std::vector<HWND>& out) {
  // A hidden or minimised window hides its whole subtree; parents come before their children.
  if (!Shown(w)) return;
  if (TakesPixels(w)) out.push_back(w);
  for (HWND c : GetChildWindows(w)) CollectWithPixels(c, out);
}

}  // namespace

namespace platform_internal {
const RGBQUAD* SystemColors() { return Palette().colors; }
}  // namespace platform_internal

TPixelLayout GetScreenFormat() { return Host().ScreenFormat(); }

TPixelView ScreenPixelView() {
  const TPixelLayout f = GetScreenFormat();
  TPixelView v;
  v.SetLayout(f);
  if (f.bitCount == 8) {
    // Only 8-bit views get the system colours, as their bits index them.
    v.colors = SystemColors();
    v.colorCount = 256;
  }
  return v;
}

int GetScreenWidth() { return Host().ScreenWidth(); }
int GetScreenHeight() { return Host().ScreenHeight(); }

std::vector<RECT> GetVisibleRegion(HWND w) {
  std::vector<RECT> region;
  GetVisibleRegion(w, region);
  return region;
}

void GetVisibleRegion(HWND w, std::vector<RECT>& region) {
  // Asked for by every present: the window's tree is read in place, once.
  region.clear();
  if (!IsWindow(w)) return;
  auto shownItself = [](HWND x) { return (x->style & WS_VISIBLE) && !x->iconic; };
  auto child = [](HWND x) { return (x->style & WS_CHILD) != 0 && x->parent; };
  // Walks parent links only while the window is a child; any unshown window on the way leaves the
  // region empty.
  for (HWND p = w; p; p = child(p) ? p->parent : nullptr)
    if (!shownItself(p)) return;
  RECT area = ScreenClientRect(w);
  // Ancestors clip their children.
  HWND top = w;
  while (child(top)) {
    top = top->parent;
    // An ancestor whose client area misses the rectangle leaves nothing visible.
    if (!IntersectRect(area, area, ScreenClientRect(top))) return;
  }
  region.push_back(area);
  // Children cover their parent (the window and its ancestors are shown, so a child
  // or a sibling shows when it shows itself).
  for (HWND c : w->children)
    if (shownItself(c)) Subtract(region, ScreenClientRect(c));
  // Siblings above, at every level.
  for (HWND p = w; child(p); p = p->parent) {
    // Siblings later in the parent's list are above this one and cover it.
    const std::vector<HWND>& siblings = p->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), p);
    if (it == siblings.end()) continue;
    for (++it; it != siblings.end(); ++it)
      if (shownItself(*it)) Subtract(region, ScreenClientRect(*it));
  }
  // Top-level windows above.
  const std::vector<HWND>& tops = TopLevelWindows();
  // Top-level windows after this tree's top in the list are above it.
  auto it = std::find(tops.begin(), tops.end(), top);
  if (it != tops.end())
    for (++it; it != tops.end(); ++it)
      if (shownItself(*it)) Subtract(region, ScreenClientRect(*it));
}

bool PutScreenPixels(const TPixelView& src, const RECT& srcRect, const RECT& destRect,
                     HWND clipWindow) {
  std::vector<HWND> targets;
  if (clipWindow) {
    if (!IsWindow(clipWindow) || !TakesPixels(clipWindow)) return false;
    targets.push_back(clipWindow);
  } else {
    for (HWND t : GetTopLevelWindows()) CollectWithPixels(t, targets);
  }
  // Normalised so that a destination given with reversed corners still clips correctly.
  RECT bounds{std::min(destRect.left, destRect.right), std::min(destRect.top, destRect.bottom),
              std::max(destRect.left, destRect.right), std::max(destRect.top, destRect.bottom)};
  bool landed = false;
  for (HWND w : targets) {
    TPixelView view;
    if (!GetWindowPixels(w, view)) continue;
    const RECT client = ScreenClientRect(w);
    RECT dest = destRect;
    // dest and each part are moved into the window's client coordinates, where CopyPixels works,
    // while bounds stays in screen coordinates.
    OffsetRect(dest, -client.left, -client.top);
    RECT touched{};
    for (const RECT& piece : GetVisibleRegion(w)) {
      RECT part;
      if (!IntersectRect(part, piece, bounds)) continue;
      OffsetRect(part, -client.left, -client.top);
      CopyPixels(view, dest, src, srcRect, SRCCOPY, &part);
      UnionRect(touched, touched, part);
      landed = true;
    }
    // One WindowPainted per window, for the union of what landed in it.
    if (!IsRectEmpty(touched)) WindowPainted(w, touched);
  }
  return landed;
}

void GetScreenPixels(const RECT& screenRect, const TPixelView& dst, int dstX, int dstY) {
  std::vector<HWND> sources;
  for (HWND t : GetTopLevelWindows()) CollectWithPixels(t, sources);
  for (HWND w : sources) {
    TPixelView view;
    if (!GetWindowPixels(w, view)) continue;
    const RECT client = ScreenClientRect(w);
    for (const RECT& piece : GetVisibleRegion(w)) {
      RECT part;
      if (!IntersectRect(part, piece, screenRect)) continue;
      RECT from = part;
      OffsetRect(from, -client.left, -client.top);
      RECT to = part;
      // Maps a screen point to a dst point: with screenRect.left 100 and dstX 0, a part at 120
      // lands at 20.
      OffsetRect(to, dstX - screenRect.left, dstY - screenRect.top);
      CopyPixels(dst, to, view, from);
    }
  }
}

void GetScreenPalette(UINT start, UINT count, PALETTEENTRY* entries) {
  Palette().entries.Read(start, count, entries);
}

void SetScreenPalette(UINT start, UINT count, const PALETTEENTRY* entries, HWND changedBy) {
  // Null entries or a start past the palette's end change nothing.
  if (!entries || start >= Palette().entries.Size()) return;
  Palette().entries.Write(start, count, entries);
  Palette().Sync();
  // The entries change on any screen, but only 8-bit screens show them, so only those screens are
  // told.
  if (GetScreenFormat().bitCount != 8) return;
  Host().ScreenPaletteChanged();
  ScreenChanged();
  // WM_PALETTECHANGED carries changedBy; a window that is no longer a window when its turn comes
  // is skipped.
  for (HWND t : GetTopLevelWindows())
    if (IsWindow(t)) SendMessageA(t, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(changedBy), 0);
}
