#pragma once
// Watching the messages of a window one does not own: the hook takes the control's
// message procedure over and hands every message to a callback, together with the
// procedure it replaced.
#include <functional>
#include <memory>

#include <vantir/framework/Controls.h>
#include <vantir/framework/Objects.h>

// Decides whether and when the previous procedure gets the message (the window's
// normal handling).
using TSubClassCallback =
    std::function<void(TObject* Data, TMessage& Message, const TWndMethod& DefWindowProc)>;

class TControlSubClass : public TObject {
  VANTIR_CLASS(TControlSubClass)
 public:
  // Remembers the control's current procedure and puts the dispatcher in its place.
  TControlSubClass(TControl* Control, TSubClassCallback Callback, TObject* Data);
  // Puts back exactly the procedure remembered when this hook is the latest; a hook
  // undone out of order (two components on one form freed in creation order) stays
  // in the chain as a mere pass-through, so the later hooks keep working.
  ~TControlSubClass() override;
  TControlSubClass(const TControlSubClass&) = delete;
  TControlSubClass& operator=(const TControlSubClass&) = delete;

  TControl* Control() const { return control_; }

 private:
  struct TLink {
    TWndMethod Previous;
    TSubClassCallback Callback;  // empty once the hook is gone
    TObject* Data;
  };
  struct TDispatcher {
    std::shared_ptr<TLink> Link;
    void operator()(TMessage& message) const;
  };
  TControl* control_;
  std::shared_ptr<TLink> link_;
};
