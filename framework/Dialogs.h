#pragma once
// Modal dialogs: message boxes and the input box.
#include <string>

#include <vantir/framework/Forms.h>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// A message box with the application's title and an OK button.
void ShowMessage(const std::string& Msg);
// A message box of that type with those buttons; the modal result of the one chosen.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

// Asks for a line of text in a modal box titled Caption, the offered text selected.
// True and the edited text in Value when confirmed; false and Value untouched when
// closed any other way. MaxLength > 0 keeps the answer within that many bytes of its
// code page 932 form, and takes only characters that code page has: others are left
// out as they are typed, and a line under the box names them.
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value,
                int MaxLength = 0);
// The edited text when confirmed, Default otherwise.
std::string InputBox(const std::string& Caption, const std::string& Prompt,
                     const std::string& Default, int MaxLength = 0);
