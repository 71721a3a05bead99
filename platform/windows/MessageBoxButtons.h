#pragma once
// The buttons of a message box, as every host shows them: in this order, with these
// labels in the current language, each giving its answer.
#include <string>
#include <vector>

#include <vantir/platform/windows/WinUser.h>

inline constexpr const char* SMsgBoxOK = "OK";
inline constexpr const char* SMsgBoxCancel = "キャンセル";
inline constexpr const char* SMsgBoxYes = "はい";
inline constexpr const char* SMsgBoxNo = "いいえ";

struct TMessageBoxButton {
  int Answer;  // IDOK, IDCANCEL, IDYES or IDNO
  std::string Label;
};

// The buttons of a box of that type (MB_OK, MB_OKCANCEL, MB_YESNO).
std::vector<TMessageBoxButton> MessageBoxButtons(UINT type);
// The answer of a box closed without a button: Cancel or No where the box has it.
int MessageBoxDismissed(UINT type);
