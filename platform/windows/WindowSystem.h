#pragma once
// What the window system's sources share: the one window system of the process (its
// windows, menus, queue, activation and key state) and the steps several calls take.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/WindowInternal.h>

namespace window_system {


struct TWindowSystem {
  std::unordered_set<HWND> windows;
  std::unordered_set<HMENU> menus;
  std::vector<HWND> topLevels;  // bottom to top
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
  HWND active = nullptr;
  HWND focus = nullptr;
  bool appActive = false;
  std::function<void(bool)> foregroundListener;
  int cursorCount = 0;
  std::array<BYTE, 256> keys{};
  std::array<BYTE, 256> scanKeys{};
  // Alt went down and no other key since: its release enters the menu bar.
  bool menuKeyAlone = false;
};

TWindowSystem& System();
bool IsStandardClass(const std::string& name);
bool IsChild(HWND w);
HWND TopLevelOf(HWND w);
bool IsAncestorOrSelf(HWND ancestor, HWND w);
void Notify(HWND w, TNativeChange change);
void PlaceTopLevel(HWND w);
void ResizeBuffer(HWND w);
void InvalidateTree(HWND w);
bool ShownOnScreen(HWND w);
void MoveActivation(HWND next);
HWND NextActiveAfter(HWND leaving);
void SendWindowPosChanged(HWND w, UINT flags);
void DestroyMenuTree(HMENU m);
bool MenuContains(HMENU root, HMENU m);
void MenuChanged(HMENU m);
HMENU__::Item* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr);
void DestroyTree(HWND w);
void FreeTree(HWND w);
LPARAM KeyLParam(BYTE scan, bool extended, bool wasDown, bool down);

}  // namespace window_system
