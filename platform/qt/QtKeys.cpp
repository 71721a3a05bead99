#include <vantir/platform/qt/QtKeys.h>

#include <vantir/platform/qt/QtHostImpl.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <unordered_set>

namespace {

// The keys the X server holds down now, by key code (QKeyEvent::nativeScanCode);
// empty where there is no X server.
std::unordered_set<quint32> KeysDownNow() {
  std::unordered_set<quint32> down;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return down;
  xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  if (!keymap) return down;
  for (quint32 code = 8; code < 256; ++code)
    if (keymap->keys[code / 8] & (1u << (code % 8))) down.insert(code);
  std::free(keymap);
  return down;
}

// Qt keys to virtual keys, for events that carry no native scan code. Printable keys
// are their (upper-case) characters.
BYTE VirtualKeyOf(int key) {
  if (key > 0 && key < 0x80) return VirtualKeyOfCharacter(static_cast<char32_t>(key));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<BYTE>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    default: return 0;
  }
}

// X11 key codes are evdev codes + 8.
bool ScanCodeOfNative(quint32 native, BYTE& scan, bool& extended) {
  return native >= 8 && ScanCodeOfEvdev(native - 8, scan, extended);
}

// The platform's key for a Qt key event; false for keys it has none for. One mapping
// for the key state and DirectInput: the native key gives the scan code, and the scan
// code the virtual key.
bool PlatformKeyOf(const QKeyEvent* key, BYTE& vk, BYTE& scan, bool& extended) {
  vk = scan = 0;
  extended = false;
  const bool native = ScanCodeOfNative(key->nativeScanCode(), scan, extended);
  if (native) vk = VirtualKeyOfScan(scan, extended);
  if (!vk) {
    vk = VirtualKeyOf(key->key());
    if (!vk) return false;
    if (!native) scan = ScanCodeOfVirtualKey(vk, extended);
  }
  return true;
}

class TEventFilter : public QObject {
 public:
  using QObject::QObject;

 private:
  // The window a key went down in. A key held down as a window opens (the paddle's
  // key as the name prompt appears) repeats into that window, and comes up there: its
  // repeats and its release are not typing there. The X server repeats a held key as
  // a release and a press at the same moment, which Qt does not always recognise as a
  // repeat: such a pair continues the key held before.
  QWidget* PressedIn(QWidget* window, const QKeyEvent* key) {
    const ulong at = key->timestamp();
    const auto found = held_.find(key->key());
    const bool known = found != held_.end() && found->second.window;
    if (key->type() == QEvent::KeyPress) {
      if (!known || !(key->isAutoRepeat() || (found->second.released && found->second.releasedAt == at))) {
        held_[key->key()] = THeldKey{window, 0, false};
        return window;
      }
      found->second.released = false;
      return found->second.window;
    }
    if (!known) return window;
    found->second.released = true;
    found->second.releasedAt = at;
    return found->second.window;
  }
  struct THeldKey {
    QPointer<QWidget> window;
    ulong releasedAt;
    bool released;
  };
  std::unordered_map<int, THeldKey> held_;

  // The keys held down as a window was shown (a dialog opening while the paddle's key
  // is held), by key code: in that window their presses continue the hold begun before
  // it, whichever window had the keyboard meanwhile (a window manager may give it to
  // none for a moment, and a release then reaches nobody), until a release of the key
  // is seen there. A release and a press at the same moment are the X server's repeat.
  struct THeldAtShow {
    bool released = false;
    ulong releasedAt = 0;
  };
  std::unordered_map<const QWidget*, std::unordered_map<quint32, THeldAtShow>> heldAtShow_;
  void WindowShown(const QWidget* window) {
    auto& held = heldAtShow_[window];
    held.clear();
    for (quint32 code : KeysDownNow()) held[code] = THeldAtShow{};
  }
  bool HeldSinceShown(const QWidget* window, const QKeyEvent* key) {
    const auto shown = heldAtShow_.find(window);
    if (shown == heldAtShow_.end() || key->nativeScanCode() == 0) return false;
    const auto found = shown->second.find(key->nativeScanCode());
    if (found == shown->second.end()) return false;
    THeldAtShow& held = found->second;
    if (key->type() == QEvent::KeyRelease) {
      if (!key->isAutoRepeat()) held = THeldAtShow{true, key->timestamp()};
      return true;
    }
    if (held.released && held.releasedAt != key->timestamp()) {
      shown->second.erase(found);  // pressed anew: the window's own
      return false;
    }
    held.released = false;
    return true;
  }

  // F11 puts a resizable window full screen and back, as the desktop's games do; the
  // program does not see the key. A held F11 switches once (the X server repeats it as
  // a release and a press at the same moment).
  bool UserFullScreenKey(QObject* watched, const QKeyEvent* key) {
    const HWND top = g_impl->TopLevelWindowOf(g_impl->WindowOf(watched));
    const auto found = g_impl->natives.find(top);
    if (found == g_impl->natives.end() || !found->second.resizable || found->second.fullScreen) return false;
    if (key->type() == QEvent::KeyRelease) lastF11Release_ = key->timestamp();
    else if (!key->isAutoRepeat() && key->timestamp() != lastF11Release_) g_impl->ToggleUserFullScreen(top);
    return true;
  }
  ulong lastF11Release_ = 0;

  // Esc that closes a menu leaves the menu bar holding the keyboard, waiting for the
  // arrows to pick another menu, with nothing on the screen to show it: the keys go
  // back to the window, as they would after a second Esc.
  static void LeaveMenuBar() {
    if (QApplication::activePopupWidget()) return;
    if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget())) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(bar, &escape);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!g_impl) return false;
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      // The user put the keyboard on a control (clicked it, tabbed to it).
      auto found = g_impl->owners.find(static_cast<QWidget*>(watched));
      if (found != g_impl->owners.end() && IsWindow(found->second) && GetFocus() != found->second) {
        const HWND hwnd = found->second;
        Deliver([hwnd] { SetFocus(hwnd); });
      }
      return false;
    }
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
      const auto* widget = static_cast<const QWidget*>(watched);
      if (widget->isWindow() && !(widget->windowType() == Qt::Popup)) {
        if (event->type() == QEvent::Show) WindowShown(widget);
        else heldAtShow_.erase(widget);
      }
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool down = event->type() == QEvent::KeyPress;
    BYTE scan = 0, vk = 0;
    bool extended = false;
    if (key->key() == Qt::Key_F11 && UserFullScreenKey(watched, key)) return true;
    if (watched->isWidgetType()) {
      QWidget* window = static_cast<QWidget*>(watched)->window();
      if (HeldSinceShown(window, key) || PressedIn(window, key) != window) {
        // Only the key state follows it; the window that has the keyboard now hears
        // nothing of it.
        if (PlatformKeyOf(key, vk, scan, extended)) Deliver([=] { HostKeyState(vk, scan, extended, down); });
        return true;
      }
    }
    // Keys pressed in an open menu belong to it: Esc closes the menu, arrows and
    // Return move and choose. The program's window must not see them as its own;
    // releases still reach it, so that a key held as the menu opened comes up.
    if (down && (QApplication::activePopupWidget() || qobject_cast<QMenu*>(watched) ||
                 qobject_cast<QMenuBar*>(watched))) {
      if (key->key() == Qt::Key_Escape && qobject_cast<QMenu*>(watched))
        QTimer::singleShot(0, this, &TEventFilter::LeaveMenuBar);
      return false;
    }
    // Qt offers an unaccepted key to each parent in turn: pass it on once.
    if (g_impl->lastKey == event && g_impl->lastKeyTime == key->timestamp() &&
        g_impl->lastKeyCode == key->key() && g_impl->lastKeyType == event->type())
      return false;
    HWND hwnd = g_impl->WindowOf(watched);
    if (!hwnd) return false;
    g_impl->lastKey = event;
    g_impl->lastKeyTime = key->timestamp();
    g_impl->lastKeyCode = key->key();
    g_impl->lastKeyType = event->type();
    if (!down && key->isAutoRepeat()) return false;
    if (!PlatformKeyOf(key, vk, scan, extended)) return false;
    Deliver([=] { HostKeyEvent(hwnd, vk, scan, extended, down); });
    // Alt alone enters the menu bar through the program, as F10 does, with the first
    // menu open and the game held still; the toolkit's own handling would only mark
    // the bar's first title, with the game playing on.
    return key->key() == Qt::Key_Alt;
  }
};

}  // namespace

QObject* NewKeyFilter(QObject* parent) { return new TEventFilter(parent); }
