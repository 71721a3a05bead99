/*
 * Gives each TDXForm its own taskbar entry while the application window carries WS_EX_TOOLWINDOW.
 * LiveDXForms counts the forms, so the last one destroyed clears that style again.
 */
#include <vantir/components/DXForm.h>

#include <vantir/framework/ClassBuilder.h>

int32_t LiveDXForms = 0;

VANTIR_DEFINE_CLASS(TDXForm, TForm, [](auto&) {})

namespace {

void SetApplicationExStyle(DWORD add, DWORD remove) {
  HWND app = Application->Handle();
  const DWORD style = static_cast<DWORD>(GetWindowLongA(app, GWL_EXSTYLE));
  SetWindowLongA(app, GWL_EXSTYLE, static_cast<LONG>((style | add) & ~remove));
}

}  // namespace

TDXForm::TDXForm(TComponent* owner) : TForm(owner) {
  ++LiveDXForms;
  SetApplicationExStyle(WS_EX_TOOLWINDOW, 0);
}

TDXForm::~TDXForm() {
  if (--LiveDXForms == 0) SetApplicationExStyle(0, WS_EX_TOOLWINDOW);
}

void TDXForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ExStyle |= WS_EX_APPWINDOW;
}

void TDXForm::WndProc(TMessage& Message) {
  // Minimising does not reach TForm::WndProc: the default handling runs, then the form's own state
  // is set to minimised.
  if (Message.Msg == WM_SYSCOMMAND && Message.WParam == SC_MINIMIZE) {
    DefaultHandler(Message);
    SetWindowState(wsMinimized);
    return;
  }
  TForm::WndProc(Message);
}
