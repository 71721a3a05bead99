#pragma once
// On the page the browser is the desktop: a program's start-up written for the
// desktop host (TQtHost(argc, argv), then SetHost) gets the browser's host under the
// same name, so the same source builds for the page unchanged. The package for the
// page installs this header as <vantir/platform/qt/QtHost.h>.
//
// Besides what TWebHost does, it keeps the program's files where the desktop keeps a
// user's: $HOME (and the XDG folders under it) is the browser's storage, which lasts
// from one visit to the next. The current folder stays the page's own, where the
// files packed with the page lie (argv[0] is there).
#include <vantir/platform/web/WebHost.h>

class TQtHost : public TWebHost {
 public:
  // The window sizes a desktop fits its scale to have no meaning on the page, where
  // windows are scaled to the page's size.
  TQtHost(int& argc, char** argv, int fitWidth = 0, int fitHeight = 0);
  ~TQtHost() override;

  // False when the browser gives the page no storage: files made under $HOME then
  // last until the page closes.
  bool StorageKept() const { return storageKept_; }

 private:
  bool storageKept_ = false;
};
