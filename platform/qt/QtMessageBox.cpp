#include <vantir/platform/qt/QtHostImpl.h>

int TQtHost::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  QWidget* parent = owner ? impl_->Widget(impl_->TopLevelWindowOf(owner)) : nullptr;
  // Not a Qt child: an owner disabled by a modal loop would disable the box too.
  QMessageBox box;
  if (parent) {
    box.winId();
    parent->winId();
    if (box.windowHandle() && parent->windowHandle())
      box.windowHandle()->setTransientParent(parent->windowHandle());
  }
  box.setWindowTitle(FromUtf8(caption));
  box.setText(ToQtText(text));
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (type & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  impl_->SettleFor(kHandOverMs);
  const int answer = box.exec();
  // The window the box was opened from takes the keys back, whatever the window
  // manager focuses as the box goes.
  const HWND opener = owner ? impl_->TopLevelWindowOf(owner) : nullptr;
  const HWND active = GetActiveWindow();
  if (parent && parent->isVisible() && !IsIconic(opener) && (!active || active == opener)) {
    if (!active) Deliver([opener] { HostActivate(opener); });
    if (!parent->isActiveWindow()) impl_->RequestActivation(opener, parent);
  }
  switch (answer) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (type & 0xF) == MB_YESNO ? IDNO : ((type & 0xF) == MB_OK ? IDOK : IDCANCEL);
  }
}

