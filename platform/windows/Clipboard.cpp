/*
 * Keeps a process-wide clipboard in lazily made state: an open flag and one global block per
 * format, freed when emptied, replaced or at exit. Changing or reading needs OpenClipboard first;
 * IsClipboardFormatAvailable does not.
 */
#include <vantir/platform/windows/Clipboard.h>

#include <map>

namespace {
struct TClipboardState {
  bool open = false;
  std::map<UINT, HGLOBAL> blocks;
  ~TClipboardState() {
    for (auto& [format, block] : blocks) GlobalFree(block);
  }
};
TClipboardState& State() {
  static TClipboardState state;
  return state;
}
}  // namespace

BOOL OpenClipboard(HWND) {
  if (State().open) return FALSE;
  State().open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!State().open) return FALSE;
  State().open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!State().open) return FALSE;
  for (auto& [format, block] : State().blocks) GlobalFree(block);
  State().blocks.clear();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!State().open) return nullptr;
  auto& slot = State().blocks[format];
  // Setting the block the format already holds keeps it; any other earlier block is freed, as the
  // clipboard owns it.
  if (slot && slot != data) GlobalFree(slot);
  slot = static_cast<HGLOBAL>(data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!State().open) return nullptr;
  auto it = State().blocks.find(format);
  return it == State().blocks.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  auto it = State().blocks.find(format);
  return it != State().blocks.end() && it->second ? TRUE : FALSE;
}
