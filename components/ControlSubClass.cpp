#include <vantir/components/ControlSubClass.h>

#include <vantir/framework/ClassBuilder.h>

VANTIR_DEFINE_CLASS(TControlSubClass, TObject, [](auto&) {})

TControlSubClass::TControlSubClass(TControl* Control, TSubClassCallback Callback, TObject* Data)
    : control_(Control),
      link_(std::make_shared<TLink>(TLink{Control->WindowProc, std::move(Callback), Data})) {
  control_->WindowProc = TDispatcher{link_};
}

void TControlSubClass::TDispatcher::operator()(TMessage& message) const {
  // Copies: the callback may free this hook (a component re-hooking its form on
  // WM_CREATE), and the message must still reach the procedure it was given.
  const std::shared_ptr<TLink> link = Link;
  const TWndMethod previous = link->Previous;
  if (!link->Callback) {
    previous(message);
    return;
  }
  const TSubClassCallback callback = link->Callback;
  callback(link->Data, message, previous);
}

TControlSubClass::~TControlSubClass() {
  const auto* top = control_->WindowProc.target<TDispatcher>();
  if (top && top->Link == link_)
    control_->WindowProc = link_->Previous;
  else
    link_->Callback = nullptr;
}
