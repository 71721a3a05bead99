#include <vantir/platform/windows/Host.h>

int THost::MessageBox(HWND, const std::string&, const std::string&, UINT type) {
  // Without anyone to ask, the first button answers.
  switch (type & 0xF) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}

void THost::WaitForVerticalBlank() {
  const uint64_t now = TickCount();
  const uint64_t frame = now * 60 / 1000 + 1;
  const uint64_t next = (frame * 1000 + 59) / 60;  // first millisecond of the next refresh
  Sleep(static_cast<uint32_t>(next - now));
}
