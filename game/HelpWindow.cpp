#include "game/HelpWindow.h"

#include <algorithm>
#include <memory>
#include <string>

#include <vantir/framework/Forms.h>
#include <vantir/framework/StdCtrls.h>
#include <vantir/framework/SysUtils.h>
#include "game/HelpTexts.h"
#include "game/ProgramOptions.h"

namespace {

// Wide enough for the longest line of the rules, and high enough for all of them in
// either language: a memo spaces its lines by its font's height, and keeps a pixel
// inside its border on each side.
constexpr int kTextWidth = 440;
constexpr int kFontHeight = 12;
constexpr int kMemoChrome = 8;
constexpr int kMargin = 8;

int TextHeightFor(const std::string& text) {
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return lines * kFontHeight + kMemoChrome;
}
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

}  // namespace

void ShowHowToPlay() {
  // Made for each showing and freed on every way out, like the name prompt.
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poMainFormCenter);
  form->SetCaption(kHowToPlayCaption);
  form->Font()->SetName("ＭＳ Ｐゴシック");
  form->Font()->SetHeight(-kFontHeight);

  auto* text = new TMemo(form.get());
  text->SetParent(form.get());
  text->SetReadOnly(true);
  text->SetWordWrap(false);
  text->SetScrollBars(ssVertical);
  text->SetColor(clBtnFace);
  // A memo shows its text as given: the rules come in the current language.
  const std::string rules = Translate(kHowToPlayText);
  const int textHeight = TextHeightFor(rules);
  text->SetBounds(kMargin, kMargin, kTextWidth, textHeight);
  text->Lines()->SetText(rules);

  auto* close = new TButton(form.get());
  close->SetParent(form.get());
  close->SetCaption(kHelpCloseButton);
  close->ModalResult = mrOk;
  close->Default = true;
  close->Cancel = true;
  const int buttonTop = kMargin + textHeight + kMargin;
  close->SetBounds(kMargin + (kTextWidth - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);

  form->SetClientWidth(kTextWidth + 2 * kMargin);
  form->SetClientHeight(buttonTop + kButtonHeight + kMargin);
  form->OnShow = [close](TObject*) { close->SetFocus(); };
  form->ShowModal();
}

std::string AboutText() { return Format(kAboutText, Application->Title(), kProgramVersion); }

void ShowAbout() {
  Application->MessageBox(AboutText(), kAboutCaption, MB_OK | MB_ICONINFORMATION);
}
