#include "game/HelpWindow.h"

#include <memory>

#include <vantir/framework/Forms.h>
#include <vantir/framework/StdCtrls.h>
#include <vantir/framework/SysUtils.h>
#include "game/HelpTexts.h"
#include "game/ProgramOptions.h"

namespace {

// Wide enough for the longest line of the rules; the rest scrolls.
constexpr int kTextWidth = 440;
constexpr int kTextHeight = 330;
constexpr int kMargin = 8;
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
  form->Font()->SetHeight(-12);

  auto* text = new TMemo(form.get());
  text->SetParent(form.get());
  text->SetReadOnly(true);
  text->SetWordWrap(false);
  text->SetScrollBars(ssVertical);
  text->SetColor(clBtnFace);
  text->SetBounds(kMargin, kMargin, kTextWidth, kTextHeight);
  // A memo shows its text as given: the rules come in the current language.
  text->Lines()->SetText(Translate(kHowToPlayText));

  auto* close = new TButton(form.get());
  close->SetParent(form.get());
  close->SetCaption(kHelpCloseButton);
  close->ModalResult = mrOk;
  close->Default = true;
  close->Cancel = true;
  const int buttonTop = kMargin + kTextHeight + kMargin;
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
