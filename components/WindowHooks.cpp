#include "components/WindowHooks.h"

#include "framework/ClassBuilder.h"

VANTIR_DEFINE_CLASS(TControlSubClass, TObject, [](auto&) {})

TControlSubClass::TControlSubClass(TControl* Control, TSubClassCallback Callback, TObject* Data)
    : control_(Control), previous_(Control->WindowProc), callback_(std::move(Callback)),
      data_(Data) {
  control_->WindowProc = [this](TMessage& message) {
    // Copies: the callback may free this hook (a component re-hooking its form on
    // WM_CREATE), and the message must still reach the procedure it was given.
    const TSubClassCallback callback = callback_;
    const TWndMethod previous = previous_;
    callback(data_, message, previous);
  };
}

TControlSubClass::~TControlSubClass() { control_->WindowProc = previous_; }
