#include <vantir/platform/windows/Host.h>

int THost::MessageBox(HWND, const std::string&, const std::string&, UINT type) {
  // Without anyone to ask, the first button answers.
  switch (type & 0xF) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}
