#pragma once
// The window base class of the game's main window: its own taskbar entry, and
// minimising that acts on the form itself.
#include <cstdint>

#include <vantir/framework/Forms.h>

// Number of TDXForm windows in existence; the application's own window is a tool
// window (no taskbar entry) while there is at least one.
extern int32_t LiveDXForms;

// A form for a game's main window.
class TDXForm : public TForm {
  VANTIR_CLASS(TDXForm)
 public:
  explicit TDXForm(TComponent* owner);
  ~TDXForm() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
};
