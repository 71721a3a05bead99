// Palettes and clippers.
#include <algorithm>
#include <cstring>

#include <vantir/platform/ddraw/Objects.h>
#include <vantir/platform/ddraw/ScreenLink.h>

namespace ddraw {

// The palette holds count entries and a reference on its owner for its whole life; the destructor
// gives that reference back.
TSurfacePalette::TSurfacePalette(TDirectDrawObject* owner, DWORD caps, int count)
    : owner_(owner), caps_(caps), entries_(static_cast<size_t>(count)) {
  owner_->AddRef();
}

TSurfacePalette::~TSurfacePalette() { owner_->Release(); }

HRESULT TSurfacePalette::QueryInterface(REFIID riid, void** object) {
  return QueryOneInterface(static_cast<IDirectDrawPalette*>(this), riid, IID_IDirectDrawPalette, object);
}

HRESULT TSurfacePalette::GetCaps(DWORD* caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  *caps = caps_;
  return DD_OK;
}

// The flags argument is ignored. start and count must name a range inside the palette's entries,
// else nothing is read and DDERR_INVALIDPARAMS comes back.
HRESULT TSurfacePalette::GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* entries) {
  if (!entries || !entries_.Contains(start, count)) return DDERR_INVALIDPARAMS;
  entries_.Read(start, count, entries);
  return DD_OK;
}

HRESULT TSurfacePalette::SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries) {
  if (!entries || !entries_.Contains(start, count)) return DDERR_INVALIDPARAMS;
  entries_.Write(start, count, entries);
  // PaletteChanged runs only after the write, and only when the range check passed.
  PaletteChanged(this);
  return DD_OK;
}

TClipperObject::TClipperObject(TDirectDrawObject* owner) : owner_(owner) { owner_->AddRef(); }

TClipperObject::~TClipperObject() { owner_->Release(); }

HRESULT TClipperObject::QueryInterface(REFIID riid, void** object) {
  return QueryOneInterface(static_cast<IDirectDrawClipper*>(this), riid, IID_IDirectDrawClipper, object);
}

// Any window, null included, replaces the last one; a non-null window outranks a clip list in
// ClipRects.
HRESULT TClipperObject::SetHWnd(DWORD, HWND window) {
  window_ = window;
  return DD_OK;
}

HRESULT TClipperObject::GetHWnd(HWND* window) {
  if (!window) return DDERR_INVALIDPARAMS;
  *window = window_;
  return DD_OK;
}

// A null list drops the clip list. Otherwise nCount rectangles are copied from after a header
// whose dwSize must match; the flags are ignored.
HRESULT TClipperObject::SetClipList(const RGNDATA* clipList, DWORD) {
  if (!clipList) {
    hasList_ = false;
    list_.clear();
    return DD_OK;
  }
  if (clipList->rdh.dwSize != sizeof(RGNDATAHEADER)) return DDERR_INVALIDCLIPLIST;
  const RECT* first = &clipList->Buffer[0];
  list_.assign(first, first + clipList->rdh.nCount);
  hasList_ = true;
  return DD_OK;
}

// A window's visible rectangles are fetched anew into scratch_ on each call, and a window that no
// longer exists yields an empty list, not false. Without a window the set clip list is used; false
// means neither is there.
bool TClipperObject::ClipRects(const std::vector<RECT>*& rects) {
  if (window_) {
    if (!WindowClipRects(window_, scratch_)) scratch_.clear();
    rects = &scratch_;
    return true;
  }
  if (!hasList_) return false;
  rects = &list_;
  return true;
}

HRESULT TClipperObject::GetClipList(const RECT* clip, RGNDATA* clipList, DWORD* size) {
  if (!size) return DDERR_INVALIDPARAMS;
  const std::vector<RECT>* rects = nullptr;
  if (!ClipRects(rects)) return DDERR_NOCLIPLIST;
  std::vector<RECT> out;
  for (const RECT& r : *rects) {
    RECT part = r;
    if (clip && !IntersectRect(part, r, *clip)) continue;
    if (!IsRectEmpty(part)) out.push_back(part);
  }
  // Room for at least one rectangle is always asked for: with 3 rectangles left the size is the
  // header plus 3 RECTs, with none the header plus 1.
  const DWORD needed =
      static_cast<DWORD>(sizeof(RGNDATAHEADER) + std::max<size_t>(out.size(), 1) * sizeof(RECT));
  if (!clipList) {
    *size = needed;
    return DD_OK;
  }
  // A buffer that is too small gets the needed size back and no rectangles.
  if (*size < needed) {
    *size = needed;
    return DDERR_INVALIDPARAMS;
  }
  clipList->rdh = RGNDATAHEADER{};
  clipList->rdh.nCount = static_cast<DWORD>(out.size());
  clipList->rdh.nRgnSize = static_cast<DWORD>(out.size() * sizeof(RECT));
  // The bound is the union of the copied rectangles and stays all zero when there are none.
  RECT bound{};
  RECT* dst = &clipList->Buffer[0];
  for (size_t i = 0; i < out.size(); ++i) {
    dst[i] = out[i];
    if (i == 0)
      bound = out[i];
    else
      bound = RECT{std::min(bound.left, out[i].left), std::min(bound.top, out[i].top),
                   std::max(bound.right, out[i].right), std::max(bound.bottom, out[i].bottom)};
  }
  clipList->rdh.rcBound = bound;
  return DD_OK;
}

// The list is always reported as unchanged.
HRESULT TClipperObject::IsClipListChanged(BOOL* changed) {
  if (!changed) return DDERR_INVALIDPARAMS;
  *changed = FALSE;
  return DD_OK;
}

}  // namespace ddraw
