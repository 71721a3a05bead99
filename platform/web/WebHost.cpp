#include <vantir/platform/web/WebHost.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vantir/platform/base/TextCatalogue.h>
#include <vantir/platform/dinput/Mouse.h>
#include <vantir/platform/gdi/Fonts.h>
#include <vantir/platform/pixels/Pixels.h>
#include <vantir/platform/web/WebAudio.h>
#include <vantir/platform/web/WebBridge.h>
#include <vantir/platform/web/WebGamepads.h>
#include <vantir/platform/web/WebRequests.h>
#include <vantir/platform/windows/KeyTable.h>
#include <vantir/platform/windows/Keyboard.h>
#include <vantir/platform/windows/MessageBoxButtons.h>
#include <vantir/platform/windows/WindowHost.h>

namespace {

int32_t Id(const void* handle) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(handle)); }
HWND WindowOfId(int32_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(id))); }

bool IsClass(HWND w, const char* name) { return strcasecmp(GetClassNameA(w).c_str(), name) == 0; }
bool IsChildWindow(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0; }

TWebWindowKind KindOf(HWND w) {
  if (!IsChildWindow(w)) return kWebTopLevel;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  if (IsClass(w, "EDIT")) return (style & ES_MULTILINE) ? kWebMemo : kWebEdit;
  if (IsClass(w, "BUTTON")) return kWebButtonControl;
  if (IsClass(w, "STATIC")) return kWebLabel;
  return kWebCanvas;
}

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The menu tree as JSON: [{"text", "state", "id", "menu", "items"}...]; text after a
// tab is the shortcut's name.
void AppendMenuJson(std::string& out, HMENU menu) {
  out += '[';
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (i) out += ',';
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    out += "{\"text\":";
    AppendJsonString(out, ShownMenuString(menu, static_cast<UINT>(i)));
    out += ",\"separator\":" + std::string((state & MF_SEPARATOR) ? "true" : "false");
    out += ",\"enabled\":" + std::string((state & (MF_GRAYED | MF_DISABLED)) ? "false" : "true");
    out += ",\"checked\":" + std::string((state & MF_CHECKED) ? "true" : "false");
    if (HMENU sub = GetSubMenu(menu, i)) {
      out += ",\"menu\":" + std::to_string(Id(sub)) + ",\"items\":";
      AppendMenuJson(out, sub);
    } else {
      out += ",\"id\":" + std::to_string(GetMenuItemID(menu, i));
    }
    out += '}';
  }
  out += ']';
}

// A window's client pixels as the canvas takes them: RGBA, opaque.
struct TCanvasPixels {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
};

}  // namespace

struct TWebHost::TImpl {
  int languageListener = 0;  // tells the page the language the program speaks
  std::unordered_map<HWND, TCanvasPixels> canvases;
  std::string eventText = std::string(4096, '\0');
  // Touch steering: the keys of a window's two halves, and the one held now.
  struct TTouchKeys {
    BYTE left = 0, right = 0, held = 0;
    std::function<void()> tapped;
  };
  std::unordered_map<HWND, TTouchKeys> touchKeys;

  void ApplyBounds(HWND w) {
    RECT r, c;
    if (!GetWindowRect(w, r) || !GetClientRect(w, c)) return;
    if (IsChildWindow(w))
      vh_set_bounds(Id(w), r.left, r.top, RectWidth(r), RectHeight(r), RectWidth(c), RectHeight(c));
    else
      vh_place_window(Id(w), r.left, r.top, RectWidth(c), RectHeight(c));
  }
  void ApplyFrame(HWND w) {
    if (!IsChildWindow(w)) vh_frame_window(Id(w), (GetWindowLongA(w, GWL_STYLE) & WS_SYSMENU) != 0);
  }
  static void SendKey(BYTE vk, bool down) {
    bool extended = false;
    const BYTE scan = ScanCodeOfVirtualKey(vk, extended);
    if (HWND target = KeyWindow(nullptr)) HostKeyEvent(target, vk, scan, extended, down);
  }
  void TouchSide(HWND w, int side) {
    auto it = touchKeys.find(w);
    if (it == touchKeys.end()) return;
    TTouchKeys& keys = it->second;
    const BYTE want = side == 1 ? keys.left : side == 2 ? keys.right : 0;
    if (want == keys.held) return;
    if (keys.held) SendKey(keys.held, false);
    keys.held = want;
    if (want) SendKey(want, true);
  }
  void ApplyVisibility(HWND w) {
    vh_set_visible(Id(w), (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0, IsIconic(w) != 0);
  }
  void ApplyCaption(HWND w) { vh_set_text(Id(w), ShownWindowText(w).c_str()); }
  void ApplyStyle(HWND w) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    int maxLength = 0;
    if (IsChildWindow(w) && IsClass(w, "EDIT")) {
      const LRESULT limit = SendMessageA(w, EM_GETLIMITTEXT, 0, 0);
      maxLength = limit > 0 ? static_cast<int>(std::min<LRESULT>(limit, 32767)) : 0;
    }
    vh_set_state(Id(w), !(style & WS_DISABLED), (style & ES_READONLY) != 0 && IsClass(w, "EDIT"),
                 maxLength, IsClass(w, "BUTTON") && (style & BS_DEFPUSHBUTTON) != 0);
    ApplyColors(w);
  }
  void ApplyFont(HWND w) {
    if (!IsChildWindow(w)) return;
    TResolvedFont font;
    if (!ResolveFont(GetWindowFont(w), font)) return;
    vh_set_font(Id(w), font.family.c_str(), std::max(1, font.pixelSize), font.bold, font.italic);
  }
  void ApplyColors(HWND w) {
    if (!IsChildWindow(w) || KindOf(w) == kWebCanvas) return;
    COLORREF text, back;
    GetControlColors(w, text, back);
    vh_set_colors(Id(w), static_cast<int32_t>(text), static_cast<int32_t>(back));
  }
  void ApplyMenu(HWND w) {
    std::string json;
    if (HMENU menu = GetMenu(w)) AppendMenuJson(json, menu);
    else json = "null";
    vh_set_menu(Id(w), json.c_str());
  }
  void ApplyCursor(HWND w) {
    const char* css = "";
    switch (CursorId(GetWindowCursor(w))) {
      case 0: css = "none"; break;
      case IDC_IBEAM: css = "text"; break;
      case IDC_WAIT: css = "wait"; break;
      case IDC_CROSS: css = "crosshair"; break;
      case IDC_HAND: css = "pointer"; break;
      default: break;
    }
    vh_set_cursor(Id(w), css);
  }

  // The window keys go to: the one the page named, or the program's focus or active one.
  static HWND KeyWindow(HWND named) {
    if (named && IsWindow(named)) return named;
    if (HWND focus = GetFocus()) return focus;
    if (HWND active = GetActiveWindow()) return active;
    const std::vector<HWND> tops = GetTopLevelWindows();
    return tops.empty() ? nullptr : tops.back();
  }

  // Turns one queued page event into the window system's calls.
  void Deliver(const int32_t* f, const std::string& text) {
    const HWND w = WindowOfId(f[1]);
    switch (f[0]) {
      case kWebKey: {
        const size_t split = text.find('\n');
        const std::string code = text.substr(0, split);
        const std::string key = split == std::string::npos ? std::string() : text.substr(split + 1);
        BYTE vk = 0, scan = 0;
        bool extended = false;
        if (const TKeyRow* row = KeyOfCode(code)) {
          vk = row->virtualKey;
          scan = row->scanCode;
          extended = row->extended;
        } else if (const TKeyRow* named = KeyOfCode(key)) {
          // No position (some virtual keyboards): the key's own name, where it is one.
          vk = named->virtualKey;
          scan = named->scanCode;
          extended = named->extended;
        } else if (key.size() == 1) {
          vk = VirtualKeyOfCharacter(static_cast<unsigned char>(key[0]));
          scan = ScanCodeOfVirtualKey(vk, extended);
        }
        if (!vk) return;
        if (HWND target = KeyWindow(w)) HostKeyEvent(target, vk, scan, extended, f[2] != 0);
        return;
      }
      case kWebMouse:
        if (IsWindow(w)) HostMouseEvent(w, static_cast<UINT>(f[2]), f[3], f[4]);
        return;
      case kWebMouseButton: HostMouseButton(f[1], f[2] != 0); return;
      case kWebMouseMotion: HostMouseMotion(f[1], f[2], f[3]); return;
      case kWebMenuCommand:
        if (IsWindow(w)) HostMenuCommand(w, static_cast<UINT>(f[2]));
        return;
      case kWebMenuOpening:
        if (IsWindow(w)) HostMenuOpening(w, reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<uint32_t>(f[2]))));
        return;
      case kWebMenuLoop:
        if (IsWindow(w)) HostMenuLoop(w, f[2] != 0);
        return;
      case kWebTextChanged:
        if (IsWindow(w)) HostControlTextChanged(w, text);
        return;
      case kWebButton:
        if (IsWindow(w)) HostButtonClicked(w);
        return;
      case kWebFocus:
        if (IsWindow(w) && GetFocus() != w) SetFocus(w);
        return;
      case kWebActivate:
        if (!f[1]) {
          HostReleaseAllKeys();
          HostActivate(nullptr);
        } else if (IsWindow(w) && GetActiveWindow() != w) {
          HostActivate(w);
        }
        return;
      case kWebClose:
        if (IsWindow(w)) HostClose(w);
        return;
      case kWebRestore:
        if (IsWindow(w) && IsIconic(w)) HostMinimized(w, false);
        return;
      case kWebPadsChanged: WebGamepadsChanged(); return;
      case kWebPadStart: WebGamepadStartButton(f[1]); return;
      case kWebHttpAnswered: WebRequestAnswered(f[1], f[2]); return;
      case kWebMoved: {
        RECT c;
        if (IsWindow(w) && GetClientRect(w, c)) HostMoved(w, RECT{f[2], f[3], f[2] + RectWidth(c), f[3] + RectHeight(c)});
        return;
      }
      case kWebTouchSide: TouchSide(w, f[2]); return;
      case kWebTouchTap:
        if (auto it = touchKeys.find(w); it != touchKeys.end() && it->second.tapped) it->second.tapped();
        return;
      default: return;
    }
  }

  // Everything queued now; true when anything was.
  bool Drain() {
    bool any = false;
    int32_t fields[8];
    while (vh_next_event(fields, eventText.data(), static_cast<int32_t>(eventText.size()))) {
      any = true;
      Deliver(fields, std::string(eventText.c_str()));
    }
    return any;
  }
};

TWebHost::TWebHost() : impl_(std::make_unique<TImpl>()) {
  auto tellPage = [] { vh_set_language(LanguageCode(CurrentLanguage())); };
  tellPage();
  impl_->languageListener = AddLanguageListener(tellPage);
}
TWebHost::~TWebHost() { RemoveLanguageListener(impl_->languageListener); }

uint32_t TWebHost::TickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(vh_now())); }

void TWebHost::Sleep(uint32_t ms) {
  // Sleeping the page would freeze it: wait in the browser, keeping events queued.
  const double end = vh_now() + ms;
  for (double now = vh_now(); now < end; now = vh_now()) vh_wait(static_cast<int32_t>(end - now + 0.999));
}

void TWebHost::WaitForVerticalBlank() {
  SyncWebAudio();
  vh_wait_frame();
}

void TWebHost::YieldUntilNextTick() {
  SyncWebAudio();
  const uint32_t tick = TickCount();
  // A zero-delay yield, not a timer: browsers hold repeated short timers back to 4 ms.
  do vh_yield();
  while (TickCount() == tick);
}

bool TWebHost::ProcessEvents(uint32_t timeoutMs) {
  if (impl_->Drain()) return true;
  if (timeoutMs == 0) return false;
  // A sound that plays on while the program has nothing to do is mixed on in time.
  timeoutMs = std::min(timeoutMs, SyncWebAudio());
  vh_wait(timeoutMs == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
  return impl_->Drain();
}

void TWebHost::CreateNativeWindow(HWND w) {
  const HWND parent = GetParent(w);
  const bool topmost = (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  vh_create_window(Id(w), Id(parent), KindOf(w), topmost);
  impl_->ApplyCaption(w);
  impl_->ApplyBounds(w);
  impl_->ApplyStyle(w);
  impl_->ApplyFont(w);
  impl_->ApplyCursor(w);
  if (!IsChildWindow(w)) impl_->ApplyMenu(w);
  impl_->ApplyFrame(w);
  impl_->ApplyVisibility(w);
}

void TWebHost::DestroyNativeWindow(HWND w) {
  impl_->canvases.erase(w);
  impl_->TouchSide(w, 0);
  impl_->touchKeys.erase(w);
  vh_destroy_window(Id(w));
}

void TWebHost::NativeWindowChanged(HWND w, TNativeChange change) {
  switch (change) {
    case TNativeChange::Visibility:
      impl_->ApplyVisibility(w);
      // A window shown is placed inside the page's visible area as it is now.
      if (!IsChildWindow(w)) impl_->ApplyBounds(w);
      break;
    case TNativeChange::Caption: impl_->ApplyCaption(w); break;
    case TNativeChange::Bounds: impl_->ApplyBounds(w); break;
    case TNativeChange::Style:
      impl_->ApplyStyle(w);
      impl_->ApplyFrame(w);
      break;
    case TNativeChange::Menu: impl_->ApplyMenu(w); break;
    case TNativeChange::Font: impl_->ApplyFont(w); break;
    case TNativeChange::Cursor: impl_->ApplyCursor(w); break;
    case TNativeChange::FullScreen: impl_->ApplyBounds(w); break;
    // The page selects an edit's whole text when the edit takes the keys, which is the
    // one selection the program makes (the prompt's offered answer); a part of the
    // text is not carried over.
    case TNativeChange::Selection: break;
  }
}

void TWebHost::ActivateNativeWindow(HWND w) { vh_activate(Id(w)); }
void TWebHost::FocusNativeWindow(HWND w) { vh_focus(Id(w)); }

// The one copy of a presented frame on its way to the page: the changed part of the
// window's pixel store, converted to the canvas's RGBA here; the page hands this
// memory to its canvas without another copy of ours (vh_present).
void TWebHost::PresentWindow(HWND w, const RECT& rect) {
  TPixelView view;
  if (!GetWindowPixels(w, view) || view.width <= 0 || view.height <= 0) return;
  TCanvasPixels& canvas = impl_->canvases[w];
  if (canvas.width != view.width || canvas.height != view.height) {
    canvas.width = view.width;
    canvas.height = view.height;
    canvas.rgba.assign(static_cast<size_t>(view.width) * view.height * 4, 0);
  }
  RECT r{std::max(0, static_cast<int>(rect.left)), std::max(0, static_cast<int>(rect.top)),
         std::min(view.width, static_cast<int>(rect.right)), std::min(view.height, static_cast<int>(rect.bottom))};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const TPixelView v = WithDefaultMasks(view);
  const bool direct = v.bitCount == 32 && v.redMask == 0xFF0000 && v.greenMask == 0xFF00 && v.blueMask == 0xFF;
  TPixelBuffer converted;
  const TPixelView* source = &v;
  if (!direct) {
    // Other formats (palettised screens) through the pixel layer first.
    converted = TPixelBuffer(v.width, v.height, 32);
    CopyPixels(converted.View(), r, v, r);
    source = &converted.View();
  }
  for (int y = r.top; y < r.bottom; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->bits) +
                                                        static_cast<ptrdiff_t>(y) * source->pitch) + r.left;
    auto* out = reinterpret_cast<uint32_t*>(canvas.rgba.data() + (static_cast<size_t>(y) * canvas.width + r.left) * 4);
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = *in++;  // 0x00RRGGBB; the canvas takes bytes R, G, B, A
      *out++ = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
  }
  vh_present(Id(w), canvas.rgba.data(), canvas.width, canvas.height, r.left, r.top, RectWidth(r), RectHeight(r));
}

int TWebHost::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
  int icon = 0;
  switch (type & 0xF0) {
    case MB_ICONERROR: icon = 1; break;
    case MB_ICONWARNING: icon = 2; break;
    case MB_ICONINFORMATION: icon = 3; break;
    default: break;
  }
  // The page's buttons carry the platform's answers in this order.
  std::vector<int> answers;
  std::string names;
  int cancelIndex = 0;
  for (const TMessageBoxButton& b : MessageBoxButtons(type)) {
    if (b.Answer == MessageBoxDismissed(type)) cancelIndex = static_cast<int>(answers.size());
    if (!answers.empty()) names += '\n';
    names += b.Label;
    answers.push_back(b.Answer);
  }
  const int chosen = vh_message_box(caption.c_str(), text.c_str(), names.c_str(), icon, cancelIndex);
  return answers[static_cast<size_t>(std::clamp(chosen, 0, static_cast<int>(answers.size()) - 1))];
}

void TWebHost::PressKey(BYTE vk) {
  TImpl::SendKey(vk, true);
  TImpl::SendKey(vk, false);
}

void TWebHost::SetCursorVisible(bool visible) { vh_set_cursor_visible(visible); }

void TWebHost::SteerByTouch(HWND window, BYTE leftKey, BYTE rightKey, std::function<void()> tapped) {
  if (!IsWindow(window)) return;
  impl_->touchKeys[window] = TImpl::TTouchKeys{leftKey, rightKey, 0, std::move(tapped)};
  vh_touch_steer(Id(window));
}

bool TWebHost::TouchScreen() const { return vh_touch_screen() != 0; }

// The screen the program sees reaches at least as far as its windows do. The page
// shows a window that does not fit its visible area moved in and smaller; the program
// keeps its own idea of the place, and what it draws outside its screen (a display's
// primary surface is the screen's size) would never reach the page.
namespace {
POINT WindowsReach() {
  POINT reach{0, 0};
  for (HWND w : GetTopLevelWindows()) {
    RECT r;
    if (!GetWindowRect(w, r)) continue;
    reach.x = std::max(reach.x, r.right);
    reach.y = std::max(reach.y, r.bottom);
  }
  return reach;
}
}  // namespace

int TWebHost::ScreenWidth() { return std::max(vh_screen_width(), static_cast<int32_t>(WindowsReach().x)); }
int TWebHost::ScreenHeight() { return std::max(vh_screen_height(), static_cast<int32_t>(WindowsReach().y)); }

void TWebHost::ProgramEnded(int status, const std::string& message) { vh_ended(status, message.c_str()); }

void TWebHost::Notice(const std::string& text) { vh_notice(text.c_str()); }

bool MountBrowserStorage(const char* directory) {
  // The page's process starts with a umask of 0777, which would leave every file the
  // program makes unreadable once the storage is loaded again: the usual one instead.
  ::umask(022);
  const bool stored = vh_mount_storage(directory) != 0;
  ::mkdir(directory, 0755);
  return ::chdir(directory) == 0 && stored;
}

bool LockBrowserStorage() { return vh_lock_storage() != 0; }
void UnlockBrowserStorage() { vh_unlock_storage(); }
