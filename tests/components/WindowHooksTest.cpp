#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vantir/components/ControlSubClass.h>
#include <vantir/framework/Forms.h>

namespace {

std::vector<std::string> seen;

// A window control that notes what reaches its own handling.
class TProbeControl : public TWinControl {
 public:
  using TWinControl::TWinControl;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_USER || m.Msg == WM_CREATE) seen.push_back("control");
    TWinControl::WndProc(m);
  }
};

TSubClassCallback Logging(const std::string& name, bool passOn = true) {
  return [name, passOn](TObject*, TMessage& m, const TWndMethod& previous) {
    if (m.Msg == WM_USER || m.Msg == WM_CREATE) seen.push_back(name);
    if (passOn) previous(m);
  };
}

TEST(ControlSubClass, HooksChainLaterFirstAndRestoreInReverseOrder) {
  seen.clear();
  TProbeControl control(nullptr);
  auto first = std::make_unique<TControlSubClass>(&control, Logging("first"), nullptr);
  auto second = std::make_unique<TControlSubClass>(&control, Logging("second"), nullptr);
  control.Perform(WM_USER, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "first", "control"}));

  second.reset();
  first.reset();
  seen.clear();
  control.Perform(WM_USER, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"control"}));
}

TEST(ControlSubClass, CallbackGetsItsDataAndDecidesOnTheDefaultHandling) {
  seen.clear();
  TProbeControl control(nullptr);
  TComponent data(nullptr);
  TObject* got = nullptr;
  TControlSubClass hook(
      &control,
      [&](TObject* d, TMessage& m, const TWndMethod&) {
        got = d;
        m.Result = 42;  // swallowed: the control never sees it
      },
      &data);
  EXPECT_EQ(control.Perform(WM_USER, 0, 0), 42);
  EXPECT_EQ(got, &data);
  EXPECT_TRUE(seen.empty());
}

// A component re-hooks the window from inside its own callback (after the window
// was made anew); the message still reaches the old procedure.
TEST(ControlSubClass, ReplacingTheHookFromItsOwnCallbackIsSafe) {
  seen.clear();
  TProbeControl control(nullptr);
  std::unique_ptr<TControlSubClass> hook;
  int rehooks = 0;
  std::function<void(TObject*, TMessage&, const TWndMethod&)> callback =
      [&](TObject*, TMessage& m, const TWndMethod& previous) {
        previous(m);
        if (m.Msg == WM_USER) {
          ++rehooks;
          hook.reset();  // the old one first: it puts back what it replaced
          hook = std::make_unique<TControlSubClass>(&control, callback, nullptr);
        }
      };
  hook = std::make_unique<TControlSubClass>(&control, callback, nullptr);
  control.Perform(WM_USER, 0, 0);
  control.Perform(WM_USER, 0, 0);
  EXPECT_EQ(rehooks, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"control", "control"}));
}

TEST(ControlSubClass, SeesWmCreateAgainWhenTheWindowIsMadeAnew) {
  seen.clear();
  TProbeControl control(nullptr);
  control.Handle();
  TControlSubClass hook(&control, Logging("hook"), nullptr);
  seen.clear();
  control.RecreateWnd();
  EXPECT_EQ(seen, (std::vector<std::string>{"hook", "control"}));
  EXPECT_TRUE(control.HandleAllocated());
}

// Components that hook the form owning them (display, input, sound) are freed with
// it, last made first; both see the form's window go.
class THookingComponent : public TComponent {
 public:
  THookingComponent(TForm* form, std::string name)
      : TComponent(form),
        hook_(form,
              [name](TObject*, TMessage& m, const TWndMethod& previous) {
                if (m.Msg == WM_DESTROY) seen.push_back(name + " saw destroy");
                previous(m);
              },
              this),
        name_(std::move(name)) {}
  ~THookingComponent() override { seen.push_back(name_ + " freed"); }

 private:
  TControlSubClass hook_;
  std::string name_;
};

TEST(ControlSubClass, ComponentsHookingTheirFormAreFreedWithIt) {
  seen.clear();
  auto* form = new TForm(nullptr);
  form->Handle();
  new THookingComponent(form, "input");
  new THookingComponent(form, "sound");
  delete form;
  EXPECT_EQ(seen, (std::vector<std::string>{"sound saw destroy", "input saw destroy",
                                            "sound freed", "input freed"}));
}

}  // namespace

namespace {

// Two components hooking one form are freed in the order they were made.
TEST(ControlSubClass, AHookUndoneOutOfOrderLeavesTheLaterOnesWorking) {
  seen.clear();
  TProbeControl control(nullptr);
  auto first = std::make_unique<TControlSubClass>(&control, Logging("first"), nullptr);
  auto second = std::make_unique<TControlSubClass>(&control, Logging("second"), nullptr);
  first.reset();
  control.Perform(WM_USER, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "control"}));
  second.reset();
  seen.clear();
  control.Perform(WM_USER, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"control"}));
}

}  // namespace
