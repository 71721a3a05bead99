#include <vantir/platform/web/desktop/qt/QtHost.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

TQtHost::TQtHost(int&, char**, int, int) {
  const char* home = std::getenv("HOME");
  const std::string folder = home && *home ? home : "/home/web_user";
  char here[4096];
  const bool knowsHere = ::getcwd(here, sizeof here) != nullptr;
  storageKept_ = MountBrowserStorage(folder.c_str());
  // Mounting made the storage the current folder; the program starts where the page's
  // files are, as a desktop program starts where it was launched.
  if (knowsHere) static_cast<void>(::chdir(here));
  ::setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 0);
  ::setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 0);
}

TQtHost::~TQtHost() { ProgramEnded(0); }
