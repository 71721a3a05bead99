// Showing windows' pixels: through Qt's painting, or straight from memory shared
// with the X server.
#include <vantir/platform/qt/QtHostImpl.h>
#include <vantir/platform/qt/QtPixelWidget.h>

void TQtHost::PresentWindow(HWND w, const RECT& rect) {
  QWidget* client = impl_->Client(w);
  if (!client) return;
  auto* pixels = dynamic_cast<TPixelWidget*>(client);
  // A window shown scaled (a resized window, or one shrunk on a small screen) is scaled
  // by Qt's painter; the direct path puts pixels one to one.
  const double shrink = impl_->ShrinkOf(w);
  if (pixels) pixels->FollowScale(shrink != 1.0);
  if (!pixels || !pixels->Direct()) {
    client->update(ScaledRect(rect, shrink));
    return;
  }
  // Shown at the event loop's next turn, as Qt's own updates are. A frame comes as
  // the runs of rows it changed: runs that meet are put as one.
  auto [pending, first] = impl_->pendingPuts.try_emplace(w);
  std::vector<RECT>& rects = pending->second;
  RECT grown;
  const RECT* last = rects.empty() ? nullptr : &rects.back();
  if (last && last->left == rect.left && last->right == rect.right && rect.top <= last->bottom &&
      rect.bottom >= last->top) {
    UnionRect(rects.back(), rects.back(), rect);
  } else if (rects.size() >= 16) {
    UnionRect(grown, rects.back(), rect);
    for (const RECT& r : rects) UnionRect(grown, grown, r);
    rects.assign(1, grown);
  } else {
    rects.push_back(rect);
  }
  // Our loop puts them first thing in ProcessEvents. A part painted from inside a Qt
  // handler may come in one of Qt's own loops (a modal box), which the timer serves;
  // unlike a posted event it needs no wake-up call. The frames our loop draws need none.
  if (first && impl_->pendingPuts.size() == 1 && impl_->handlerDepth > 0) impl_->putTimer.start();
}

void TQtHost::TImpl::PutPending() {
  if (putTimer.isActive()) putTimer.stop();
  std::unordered_map<HWND, std::vector<RECT>> puts;
  puts.swap(pendingPuts);
  bool sent = false;
  for (const auto& [w, rects] : puts) {
    auto* pixels = IsWindow(w) ? dynamic_cast<TPixelWidget*>(Client(w)) : nullptr;
    if (!pixels) continue;
    for (const RECT& rect : rects) {
      if (!pixels->Direct()) {
        pixels->update(rect.left, rect.top, RectWidth(rect), RectHeight(rect));
        continue;
      }
      // A hidden window is painted when it is shown again.
      if (pixels->isVisible() && pixels->Put(rect)) sent = true;
    }
  }
  if (sent) presenter->Sent();
}

std::unique_ptr<TPixelMemory> TQtHost::WindowPixelMemory(HWND w, size_t bytes) {
  // Child windows showing pixels are shown from their memory (the display's control).
  if (!impl_->presenter || !IsChildWindow(w)) return nullptr;
  return impl_->presenter->Allocate(bytes);
}

void TQtHost::BeforeWindowPixels(HWND) {
  if (impl_->presenter) impl_->presenter->WaitUntilRead();
}

