#pragma once
// Window messages as the framework's controls see them, and the framework's own
// message numbers.
#include <functional>

#include <vantir/platform/windows/WinUser.h>

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// A control's message procedure: every message of the control passes through it.
using TWndMethod = std::function<void(TMessage& Message)>;

// Messages the framework posts and sends to its own windows.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;    // the application became active
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;  // the application became inactive
constexpr UINT CM_RELEASE = CM_BASE + 0x21;  // a form asked to be freed once idle
// A notification a parent reflects to the standard control that sent it.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
