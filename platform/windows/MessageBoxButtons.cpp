/*
 * Gives each message box kind its buttons, with labels translated, and the answer of a box closed
 * without a button.
 */
#include <vantir/platform/windows/MessageBoxButtons.h>

#include <vantir/platform/base/TextCatalogue.h>

std::vector<TMessageBoxButton> MessageBoxButtons(UINT type) {
  // Only the low four bits choose the kind; any other kind is an OK box.
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, Translate(SMsgBoxOK)}, {IDCANCEL, Translate(SMsgBoxCancel)}};
    case MB_YESNO: return {{IDYES, Translate(SMsgBoxYes)}, {IDNO, Translate(SMsgBoxNo)}};
    default: return {{IDOK, Translate(SMsgBoxOK)}};
  }
}

int MessageBoxDismissed(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}
