// What hosts show of the window system's texts: captions, labels, buttons and menus
// in the current language (platform/base/TextCatalogue.h). An edit's text is the
// user's and is shown as it is. When the language changes, every window's caption
// and menu is shown again.
#include <strings.h>

#include <vantir/platform/base/TextCatalogue.h>
#include <vantir/platform/windows/Host.h>
#include <vantir/platform/windows/WindowHost.h>
#include <vantir/platform/windows/WindowInternal.h>

namespace {

bool ShowsUserText(HWND w) { return strcasecmp(GetClassNameA(w).c_str(), "EDIT") == 0; }

void ShowTextsAgain(HWND w) {
  if (!ShowsUserText(w)) Host().NativeWindowChanged(w, TNativeChange::Caption);
  if (GetMenu(w)) Host().NativeWindowChanged(w, TNativeChange::Menu);
  for (HWND c : GetChildWindows(w)) ShowTextsAgain(c);
}

}  // namespace

std::string ShownWindowText(HWND w) {
  const std::string text = GetWindowTextA(w);
  return ShowsUserText(w) ? text : Translate(text);
}

std::string ShownMenuString(HMENU menu, UINT position) {
  // After a tab comes the shortcut's name, which is not translated.
  const std::string text = GetMenuStringA(menu, position, MF_BYPOSITION);
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return Translate(text);
  return Translate(std::string_view(text).substr(0, tab)) + text.substr(tab);
}

namespace platform_internal {

void FollowLanguage() {
  static const bool following = (AddLanguageListener([] {
                                   for (HWND t : GetTopLevelWindows()) ShowTextsAgain(t);
                                 }),
                                 true);
  (void)following;
}

}  // namespace platform_internal
