#pragma once
// Watching the messages of a window one does not own: the hook takes the control's
// message procedure over and hands every message to a callback, together with the
// procedure it replaced.
#include <functional>

#include "framework/Controls.h"
#include "framework/Objects.h"

// Decides whether and when the previous procedure gets the message (the window's
// normal handling).
using TSubClassCallback =
    std::function<void(TObject* Data, TMessage& Message, const TWndMethod& DefWindowProc)>;

class TControlSubClass : public TObject {
  VANTIR_CLASS(TControlSubClass)
 public:
  // Remembers the control's current procedure and puts the dispatcher in its place.
  TControlSubClass(TControl* Control, TSubClassCallback Callback, TObject* Data);
  // Puts back exactly the procedure remembered; hooks on one control are therefore
  // undone in the reverse order of their making.
  ~TControlSubClass() override;
  TControlSubClass(const TControlSubClass&) = delete;
  TControlSubClass& operator=(const TControlSubClass&) = delete;

  TControl* Control() const { return control_; }

 private:
  TControl* control_;
  TWndMethod previous_;
  TSubClassCallback callback_;
  TObject* data_;
};
