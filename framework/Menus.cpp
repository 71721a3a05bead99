/*
 * Builds platform menus from a tree of menu items and routes commands and shortcuts back to those
 * items. Each item takes a command number from a process-wide counter when it is constructed. Any
 * item change walks up to the root, finds the owning menu and discards its handle, so the next
 * Handle call rebuilds the whole tree. The main menu instead rebuilds at once and sets the new bar
 * on its window. Shortcut packing and shortcut text also live here.
 */
#include <vantir/framework/Menus.h>

#include <algorithm>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>

namespace {

UINT NextCommand() {
  // Numbers start at 100 and are never reused within the process.
  static UINT next = 100;
  return next++;
}

void AppendItems(HMENU menu, const TMenuItem& parent) {
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    // A hidden item is skipped together with its whole submenu.
    if (!item.Visible()) continue;
    // A caption of "-" becomes a separator, and its flags, shortcut and command are ignored.
    if (item.Caption() == "-") {
      AppendMenuA(menu, MF_SEPARATOR, 0, "");
      continue;
    }
    UINT flags = (item.Enabled() ? 0 : MF_GRAYED) | (item.Checked() ? MF_CHECKED : 0);
    if (item.Count() > 0) {
      // An item with children becomes a popup whose handle takes the place of the command id, so
      // its own command and shortcut text are not shown.
      HMENU sub = CreatePopupMenu();
      AppendItems(sub, item);
      AppendMenuA(menu, flags | MF_POPUP, reinterpret_cast<uintptr_t>(sub), item.Caption());
    } else {
      std::string text = item.Caption();
      const std::string key = ShortCutToText(item.ShortCut());
      // A tab separates the shortcut text from the caption, as in "Open\tCtrl+O".
      if (!key.empty()) text += "\t" + key;
      AppendMenuA(menu, flags | MF_STRING, item.Command(), text);
    }
  }
}

TMenuItem* FindIn(TMenuItem* item, UINT command) {
  // The search is depth-first and checks the item itself first, so the root can match;
  // DispatchCommand excludes it.
  if (item->Command() == command) return item;
  for (int i = 0; i < item->Count(); ++i)
    if (TMenuItem* found = FindIn(item->Items(i), command)) return found;
  return nullptr;
}

TMenuItem* FindShortCut(TMenuItem* item, TShortCut sc) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    // A hidden or disabled item hides its whole subtree from the shortcut search.
    if (!child->Visible() || !child->Enabled()) continue;
    // Only leaves match, and the first one in depth-first order wins.
    if (child->ShortCut() == sc && child->Count() == 0) return child;
    if (TMenuItem* found = FindShortCut(child, sc)) return found;
  }
  return nullptr;
}

}  // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // Only the key's low byte is kept. 'S' (0x53) with Ctrl packs to 0x4053.
  TShortCut sc = Key & 0xFF;
  if (Shift.Contains(ssShift)) sc |= scShift;
  if (Shift.Contains(ssCtrl)) sc |= scCtrl;
  if (Shift.Contains(ssAlt)) sc |= scAlt;
  return sc;
}

std::string ShortCutToText(TShortCut sc) {
  const int key = sc & 0xFF;
  std::string name;
  // F1 to F24 become "F1".."F24", and numpad keys become "Num 0".."Num 9".
  if (key >= VK_F1 && key <= VK_F1 + 23)
    name.append("F").append(std::to_string(key - VK_F1 + 1));
  else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
    name = std::string(1, static_cast<char>(key));
  else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
    name.append("Num ").append(std::to_string(key - VK_NUMPAD0));
  else {
    switch (key) {
      case VK_ESCAPE: name = "Esc"; break;
      case VK_RETURN: name = "Enter"; break;
      case VK_SPACE: name = "Space"; break;
      case VK_TAB: name = "Tab"; break;
      case VK_BACK: name = "BkSp"; break;
      case VK_INSERT: name = "Ins"; break;
      case VK_DELETE: name = "Del"; break;
      case VK_HOME: name = "Home"; break;
      case VK_END: name = "End"; break;
      case VK_PRIOR: name = "PgUp"; break;
      case VK_NEXT: name = "PgDn"; break;
      case VK_LEFT: name = "Left"; break;
      case VK_RIGHT: name = "Right"; break;
      case VK_UP: name = "Up"; break;
      case VK_DOWN: name = "Down"; break;
      // An unnamed key gives empty text even with modifiers, so such a shortcut shows no text in
      // the menu.
      default: return std::string();
    }
  }
  // Modifiers are prefixed in the order Shift, Ctrl, Alt, as in "Shift+Ctrl+A".
  std::string prefix;
  if (sc & scShift) prefix += "Shift+";
  if (sc & scCtrl) prefix += "Ctrl+";
  if (sc & scAlt) prefix += "Alt+";
  return prefix + name;
}

// Only these members are published; children and command numbers are not stored as properties.
VANTIR_DEFINE_CLASS(TMenuItem, TComponent, [](auto& c) {
  c.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  c.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
  c.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled);
  c.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
  c.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible);
  c.Property("OnClick", &TMenuItem::OnClick);
})

VANTIR_DEFINE_CLASS(TMenu, TComponent, [](auto&) {})
VANTIR_DEFINE_CLASS(TMainMenu, TMenu, [](auto&) {})

// --- items ------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {}

// The item leaves its parent first, then each child is cut loose so it no longer points back here.
TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  // Children made by code rather than owned by a form go with their parent.
  std::vector<TMenuItem*> children;
  // The children are deleted from a local copy, with items_ already empty.
  children.swap(items_);
  for (TMenuItem* item : children)
    if (!item->Owner()) delete item;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError(SMenuIndexError);
  return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (index < 0 || index > Count()) throw EMenuError(SMenuIndexError);
  // An item is taken out of any current parent first, so it sits in one list only; a move notifies
  // once for the removal and once for the insertion.
  if (item->parent_) item->parent_->Remove(item);
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  // An item that is not a child is ignored without notifying.
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenu* TMenuItem::Menu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

void TMenuItem::Changed() {
  if (TMenu* menu = Menu()) menu->MenuChanged();
}

void TMenuItem::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  Changed();
}
void TMenuItem::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  shortCut_ = value;
  Changed();
}
void TMenuItem::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}
void TMenuItem::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Changed();
}
void TMenuItem::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed();
}

void TMenuItem::Click() {
  // A disabled item ignores Click, whether it came from a command or a shortcut.
  if (enabled_ && OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // Top-level items report the menu, not the hidden root item, as their parent.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  // An item given a parent that is neither a menu nor an item is left detached.
  if (parent_) parent_->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (TMenuItem* item : items_) proc(item);
}

// --- menus -------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {
  // Marking the root is what lets Menu() find this menu from any item in the tree.
  items_->menu_ = this;
}

TMenu::~TMenu() {
  DestroyHandle();
  // The root is unlinked before it is deleted, so changes made during teardown reach no menu.
  items_->menu_ = nullptr;
  delete items_;
}

HMENU TMenu::Handle() {
  if (!handle_) {
    // A main menu builds a menu bar; any other menu builds a popup.
    handle_ = dynamic_cast<TMainMenu*>(this) ? CreateMenu() : CreatePopupMenu();
    AppendItems(handle_, *items_);
  }
  return handle_;
}

void TMenu::DestroyHandle() {
  if (handle_) DestroyMenu(handle_);
  handle_ = nullptr;
}

// The base menu only drops its handle, and the next Handle call rebuilds it.
void TMenu::MenuChanged() { DestroyHandle(); }

void TMenu::Loaded() {
  TComponent::Loaded();
  // The handle is discarded once loading ends, so the next Handle call builds from the loaded
  // tree.
  MenuChanged();
}

TMenuItem* TMenu::FindItem(UINT command) const { return FindIn(items_, command); }

bool TMenu::IsShortCut(WORD Key, TShiftState Shift) {
  const TShortCut sc = ShortCut(Key, Shift);
  // A key byte of 0 means no key, so a bare modifier press never matches an item whose shortcut is
  // 0.
  if ((sc & 0xFF) == 0) return false;
  TMenuItem* item = FindShortCut(items_, sc);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchCommand(UINT command) {
  TMenuItem* item = FindItem(command);
  if (!item || item == items_) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) {
  items_->GetChildren(proc, root);
}

TMainMenu::~TMainMenu() { SetWindowHandle(nullptr); }

void TMainMenu::SetWindowHandle(HWND hwnd) {
  // The bar is taken off the old window only if that window still exists and still shows this
  // menu's handle.
  if (window_ && IsWindow(window_) && GetMenu(window_) == handle_) ::SetMenu(window_, nullptr);
  window_ = hwnd;
  if (window_) ::SetMenu(window_, Handle());
}

void TMainMenu::MenuChanged() {
  // Rebuild while the window still shows the old bar, then let the old one go.
  HMENU old = handle_;
  handle_ = nullptr;
  // During loading, or with no window, the handle stays null and is built on the next Handle call.
  if (window_ && !IsLoading()) ::SetMenu(window_, Handle());
  // The old bar is destroyed only after the window has been given the new one.
  if (old) DestroyMenu(old);
}
