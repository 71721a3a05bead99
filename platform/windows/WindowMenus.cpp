// The window system's menus.
#include <algorithm>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>
#include <vantir/platform/windows/WindowSystem.h>

using namespace platform_internal;
using namespace window_system;

namespace window_system {

// A menu missing from the registry is left alone, so a handle reached twice or already freed is
// not deleted again. The parent is unregistered before its submenus are freed depth first, and it
// is deleted last.
void DestroyMenuTree(HMENU m) {
  if (!System().menus.erase(m)) return;
  for (auto& item : m->items)
    if (item.submenu) DestroyMenuTree(item.submenu);
  delete m;
}

// Depth-first and true when m is root itself. Callers use it to refuse links that would form a
// cycle, on which this walk and FindItem would never end.
bool MenuContains(HMENU root, HMENU m) {
  if (!root) return false;
  if (root == m) return true;
  for (auto& item : root->items)
    if (item.submenu && MenuContains(item.submenu, m)) return true;
  return false;
}

// Only top-level windows carry a menu bar, and the bar is notified whether m is the bar itself or
// a submenu at any depth.
void MenuChanged(HMENU m) {
  for (HWND w : System().windows)
    if (!IsChild(w) && MenuContains(w->menu, m)) Notify(w, TNativeChange::Menu);
}

// The item (and its menu) by id through submenus, or by position.
HMENU__::Item* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  // Each nested menu is checked again on recursion.
  if (!menu || !System().menus.count(menu)) return nullptr;
  // By position only the given menu is searched, with no descent.
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return nullptr;
    if (owner) *owner = menu;
    return &menu->items[item];
  }
  for (auto& i : menu->items) {
    // Popups and separators never match an id. The search follows item order, so a match inside an
    // earlier submenu wins over a later item here. The flags stay by-id for the recursion.
    if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == item) {
      if (owner) *owner = menu;
      return &i;
    }
    if (i.submenu)
      if (auto* found = FindItem(i.submenu, item, flags, owner)) return found;
  }
  return nullptr;
}

}  // namespace window_system

// ---- menus ----

HMENU CreateMenu() {
  auto* m = new HMENU__;
  System().menus.insert(m);
  return m;
}

HMENU CreatePopupMenu() {
  HMENU m = CreateMenu();
  m->popup = true;
  return m;
}

BOOL AppendMenuA(HMENU menu, UINT flags, uintptr_t idOrSubmenu, const std::string& text) {
  if (!IsMenu(menu)) return FALSE;
  HMENU__::Item item;
  item.flags = flags;
  item.text = text;
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    // Refuses an unregistered submenu or one that already contains menu, such as appending a menu
    // to itself.
    if (!IsMenu(item.submenu) || MenuContains(item.submenu, menu)) return FALSE;
  } else {
    item.id = static_cast<UINT>(idOrSubmenu);
  }
  menu->items.push_back(std::move(item));
  MenuChanged(menu);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, uintptr_t idOrSubmenu,
                 const std::string& text) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, position, flags, &owner);
  if (!item) return FALSE;
  // MF_BYPOSITION only steers the lookup and is not stored on the item.
  const UINT itemFlags = flags & ~MF_BYPOSITION;
  if (itemFlags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrSubmenu);
    // The cycle check is against owner, the menu that actually holds the item, which can be deeper
    // than menu.
    if (!IsMenu(sub) || MenuContains(sub, owner)) return FALSE;
    // Passing the same submenu again keeps it; a different one frees the old tree.
    if (item->submenu && item->submenu != sub) DestroyMenuTree(item->submenu);
    item->submenu = sub;
    item->id = 0;
  } else {
    // Turning a popup into a plain item frees its whole submenu tree.
    if (item->submenu) DestroyMenuTree(item->submenu);
    item->submenu = nullptr;
    item->id = static_cast<UINT>(idOrSubmenu);
  }
  item->flags = itemFlags;
  item->text = text;
  MenuChanged(owner);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, position, flags, &owner);
  if (!item) return FALSE;
  if (item->submenu) DestroyMenuTree(item->submenu);
  // item points into owner->items, and freeing the submenu cannot touch that vector because the
  // submenu never contains owner.
  owner->items.erase(owner->items.begin() + (item - owner->items.data()));
  MenuChanged(owner);
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  if (!IsMenu(menu)) return FALSE;
  // Bars are detached first, so no window keeps a pointer to the freed menu.
  for (HWND w : System().windows)
    if (!IsChild(w) && w->menu == menu) {
      w->menu = nullptr;
      Notify(w, TNativeChange::Menu);
    }
  // A submenu destroyed on its own leaves its parent's item.
  for (HMENU m : System().menus)
    for (size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].submenu == menu) {
        m->items.erase(m->items.begin() + static_cast<ptrdiff_t>(i));
        MenuChanged(m);
        // Only the first item per menu that refers to this submenu is removed.
        break;
      }
  DestroyMenuTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menu && System().menus.count(menu) ? TRUE : FALSE; }

BOOL SetMenu(HWND w, HMENU menu) {
  if (!IsLiveWindow(w) || IsChild(w)) return FALSE;
  if (menu && !IsMenu(menu)) return FALSE;
  w->menu = menu;
  Notify(w, TNativeChange::Menu);
  return TRUE;
}

HMENU GetMenu(HWND w) { return IsLiveWindow(w) && !IsChild(w) ? w->menu : nullptr; }

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, id, flags, &owner);
  // -1 when not found; otherwise the old MF_GRAYED and MF_DISABLED bits.
  if (!item) return -1;
  const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
  // Only those two bits are replaced and the rest, such as MF_CHECKED, is kept. Passing neither
  // bit enables the item.
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  MenuChanged(owner);
  return static_cast<BOOL>(previous);
}

BOOL CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  HMENU owner = nullptr;
  HMENU__::Item* item = FindItem(menu, id, flags, &owner);
  // Like EnableMenuItem: -1 when not found, else the old MF_CHECKED bit, which alone is replaced.
  if (!item) return -1;
  const UINT previous = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  MenuChanged(owner);
  return static_cast<BOOL>(previous);
}

int GetMenuItemCount(HMENU menu) {
  // -1 marks an invalid menu, unlike an empty one, which gives 0.
  return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return 0xFFFFFFFFu;
  const auto& item = menu->items[static_cast<size_t>(position)];
  // Popup items and bad positions both give all ones, so callers cannot tell them apart.
  return item.submenu ? 0xFFFFFFFFu : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return nullptr;
  // Null for plain items as well as for bad positions.
  return menu->items[static_cast<size_t>(position)].submenu;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const HMENU__::Item* found = FindItem(menu, item, flags);
  if (!found) return 0xFFFFFFFFu;
  return found->flags & ~MF_BYPOSITION;
}

std::string GetMenuStringA(HMENU menu, UINT item, UINT flags) {
  const HMENU__::Item* found = FindItem(menu, item, flags);
  // A missing item and an empty label both give an empty string.
  return found ? found->text : std::string();
}
