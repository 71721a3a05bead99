#pragma once
// The clipboard of this process: one block per format, owned by the clipboard once
// set, replaced on EmptyClipboard. It must be open to be changed or read.
#include <vantir/platform/base/WinBase.h>
#include <vantir/platform/windows/WinUser.h>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_DIB = 8;

// FALSE while it is open already.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every block it holds; needs the clipboard open.
BOOL EmptyClipboard();
// Takes ownership of data (a movable global block); returns it, or nullptr when the
// clipboard is not open.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block held for format (still the clipboard's), nullptr when none or not open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
