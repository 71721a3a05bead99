#include <vantir/platform/qt/QtKeys.h>

#include <vantir/platform/qt/QtHostImpl.h>

namespace {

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


class TEventFilter : public QObject {
 public:
  using QObject::QObject;

 private:
  // A key held down as a window opens (the paddle's key as the name prompt appears)
  // repeats into that window: its repeats are not typing there. Keys are followed
  // from their first press to their release.
  bool HeldFromAnotherWindow(QWidget* widget, const QKeyEvent* key) {
    QWidget* window = widget->window();
    if (!key->isAutoRepeat()) {
      if (key->type() == QEvent::KeyPress) pressedIn_[key->key()] = window;
      else pressedIn_.erase(key->key());
      return false;
    }
    const auto found = pressedIn_.find(key->key());
    return key->type() == QEvent::KeyPress && found != pressedIn_.end() && found->second != window;
  }
  std::unordered_map<int, QPointer<QWidget>> pressedIn_;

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
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (watched->isWidgetType() && HeldFromAnotherWindow(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
      return true;
    // Keys pressed in an open menu belong to it: Esc closes the menu, arrows and
    // Return move and choose. The program's window must not see them as its own;
    // releases still reach it, so that a key held as the menu opened comes up.
    if (event->type() == QEvent::KeyPress &&
        (QApplication::activePopupWidget() || qobject_cast<QMenu*>(watched) ||
         qobject_cast<QMenuBar*>(watched)))
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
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
    const bool down = event->type() == QEvent::KeyPress;
    if (!down && key->isAutoRepeat()) return false;
    BYTE scan = 0, vk = 0;
    bool extended = false;
    // One mapping for the key state and DirectInput: the native key gives the scan
    // code, and the scan code the virtual key.
    const bool native = ScanCodeOfNative(key->nativeScanCode(), scan, extended);
    if (native) vk = VirtualKeyOfScan(scan, extended);
    if (!vk) {
      vk = VirtualKeyOf(key->key());
      if (!vk) return false;
      if (!native) scan = ScanCodeOfVirtualKey(vk, extended);
    }
    Deliver([=] { HostKeyEvent(hwnd, vk, scan, extended, down); });
    return false;
  }
};

}  // namespace

QObject* NewKeyFilter(QObject* parent) { return new TEventFilter(parent); }
