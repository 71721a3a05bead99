#pragma once
// Window messages as the framework's controls see them, and the framework's own
// message numbers.
#include <functional>

#include "platform/WinUser.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// A control's message procedure: every message of the control passes through it.
using TWndMethod = std::function<void(TMessage& Message)>;

// Gives a standard control the font it shows its text in (wParam: HFONT).
constexpr UINT WM_SETFONT = 0x0030;

// A standard control asks its parent for its colours before it paints: wParam is
// the control's context (text and background colour are set on it), lParam the
// control's window; the answer is the brush for its background.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

// Messages the framework posts and sends to its own windows.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;    // the application became active
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;  // the application became inactive
constexpr UINT CM_RELEASE = CM_BASE + 0x21;  // a form asked to be freed once idle
// A notification a parent reflects to the standard control that sent it.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;

// WM_COMMAND notification codes of the standard controls.
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_CHANGE = 0x0300;

constexpr WORD LoWord(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HiWord(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
