/*
 * Modal dialogs built on Application->MessageBox and on a form assembled at run time. ShowMessage
 * and MessageDlg map dialog types and button sets onto message box flags and captions. InputQuery
 * lays out a label, an edit and OK/Cancel buttons from top to bottom and sizes the form to fit
 * them. With a positive MaxLength it removes, as they are typed, characters that code page 932
 * cannot hold. InputBox wraps it to return a string.
 */
#include <vantir/framework/Dialogs.h>

#include <algorithm>
#include <memory>

#include <vantir/framework/Consts.h>
#include <vantir/framework/StdCtrls.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/base/CodePage.h>
#include <vantir/platform/base/TextCatalogue.h>

namespace {

// Under an input box's line, the characters typed that code page 932 cannot store (%s).
constexpr const char* SCharactersLeftOut = "「%s」は保存できない文字のため、入れられません。";

}  // namespace

void ShowMessage(const std::string& Msg) {
  Application->MessageBox(Msg, Application->Title(), MB_OK);
}

TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  UINT flags = MB_OK;
  // Yes or No gives a Yes/No box with no Cancel button; Cancel alone gives OK/Cancel.
  if (Buttons.Contains(mbYes) || Buttons.Contains(mbNo))
    flags = MB_YESNO;
  else if (Buttons.Contains(mbCancel))
    flags = MB_OKCANCEL;
  const char* caption = Application->Title().c_str();
  switch (DlgType) {
    case mtWarning: flags |= MB_ICONWARNING; caption = SMsgDlgWarning; break;
    case mtError: flags |= MB_ICONERROR; caption = SMsgDlgError; break;
    case mtInformation: flags |= MB_ICONINFORMATION; caption = SMsgDlgInformation; break;
    // Confirmation sets only the caption, with no icon flag; mtCustom keeps the application title.
    case mtConfirmation: caption = SMsgDlgConfirm; break;
    case mtCustom: break;
  }
  return Application->MessageBox(Msg, caption, flags);
}

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value,
                int MaxLength) {
  // Owned by nobody but this call: freed on every way out.
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetCaption(Caption);

  auto* prompt = new TLabel(form.get());
  prompt->SetParent(form.get());
  prompt->SetCaption(Prompt);
  prompt->SetLeft(8);
  prompt->SetTop(8);

  // At least 280 wide, and widened to fit the prompt with an 8-pixel margin on each side.
  const int width = std::max(280, prompt->Width() + 16);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(8, prompt->Top() + prompt->Height() + 6, width - 16, 24);
  edit->SetText(Value);
  int buttonTop = edit->Top() + edit->Height() + 12;
  if (MaxLength > 0) {
    edit->SetMaxLength(MaxLength);
    // What the code page cannot store would be changed to '?' when kept: it is not
    // taken, and the player is told which characters were left out.
    auto* leftOut = new TLabel(form.get());
    leftOut->SetParent(form.get());
    leftOut->SetLeft(8);
    leftOut->SetTop(edit->Top() + edit->Height() + 4);
    leftOut->SetCaption("");
    // The empty label has nothing to size it, so the prompt's height is set aside for it, and a
    // message can appear without moving the buttons.
    buttonTop = leftOut->Top() + prompt->Height() + 8;
    edit->OnChange = [edit, leftOut](TObject*) {
      std::string kept, lacking;
      const std::string text = edit->Text();
      for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string one = text.substr(i, n);
        (one != "?" && Utf8ToCp932(one) == "?" ? lacking : kept) += one;
        i += n;
      }
      // When nothing was removed, the text and any earlier message stay as they are.
      if (lacking.empty()) return;
      leftOut->SetCaption(Format(TranslateText(SCharactersLeftOut), lacking));
      // kept holds only characters that passed, so another pass over it finds nothing lacking and
      // returns early.
      edit->SetText(kept);
    };
  }

  auto* ok = new TButton(form.get());
  ok->SetParent(form.get());
  ok->SetCaption(SOKButton);
  ok->ModalResult = mrOk;
  ok->Default = true;
  // At width 280, OK spans 60 to 135 and Cancel 145 to 220, centred with a 10-pixel gap.
  ok->SetBounds(width / 2 - 80, buttonTop, 75, 25);
  auto* cancel = new TButton(form.get());
  cancel->SetParent(form.get());
  cancel->SetCaption(SCancelButton);
  cancel->ModalResult = mrCancel;
  cancel->Cancel = true;
  cancel->SetBounds(width / 2 + 5, buttonTop, 75, 25);

  form->SetClientWidth(width);
  form->SetClientHeight(buttonTop + 25 + 8);
  // Typing replaces the offered text; the cursor keys keep it.
  form->OnShow = [edit](TObject*) {
    edit->SetFocus();
    edit->SelectAll();
  };
  // Any result but mrOk, such as the Cancel button's, leaves Value untouched.
  if (form->ShowModal() != mrOk) return false;
  Value = edit->Text();
  return true;
}

std::string InputBox(const std::string& Caption, const std::string& Prompt,
                     const std::string& Default, int MaxLength) {
  // A copy, so Default itself comes back unchanged when the query is not confirmed.
  std::string value = Default;
  return InputQuery(Caption, Prompt, value, MaxLength) ? value : Default;
}
