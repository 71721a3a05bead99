#include <vantir/platform/qt/QtHostImpl.h>

#include <utility>
#include <vector>

#include <vantir/platform/windows/MessageBoxButtons.h>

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
  // The platform's buttons in the current language, each with its answer.
  std::vector<std::pair<QAbstractButton*, int>> answers;
  for (const TMessageBoxButton& b : MessageBoxButtons(type)) {
    const auto role = b.Answer == IDCANCEL || b.Answer == IDNO ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    answers.emplace_back(box.addButton(FromUtf8(b.Label), role), b.Answer);
  }
  impl_->SettleFor(kHandOverMs);
  box.exec();
  // The window the box was opened from takes the keys back, whatever the window
  // manager focuses as the box goes.
  const HWND opener = owner ? impl_->TopLevelWindowOf(owner) : nullptr;
  const HWND active = GetActiveWindow();
  if (parent && parent->isVisible() && !IsIconic(opener) && (!active || active == opener)) {
    if (!active) Deliver([opener] { HostActivate(opener); });
    if (!parent->isActiveWindow()) impl_->RequestActivation(opener, parent);
  }
  for (const auto& [button, answer] : answers)
    if (box.clickedButton() == button) return answer;
  return MessageBoxDismissed(type);
}
