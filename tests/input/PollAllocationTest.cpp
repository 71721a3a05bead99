// A frame's UpdateInput allocates nothing: counted through the program's operator new.
#include <gtest/gtest.h>

#include "tests/input/InputFixture.h"
#include "tests/support/CountingNew.h"

namespace {
using allocation_counter::allocations;
using allocation_counter::counting;
}  // namespace

namespace {

// Each test here runs twice, with the bool parameter true for the DirectInput path and false for
// plain calls; the names come from the instantiation below.
class PollAllocation : public InputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PollAllocation, UpdateInputAllocatesNothing) {
  const int pad = host.Joysticks.Attach();
  input->Mouse()->SetEnabled(GetParam());  // the mouse needs DirectInput
  input->SetUseDirectInput(GetParam());
  input->OpenDevices();
  ASSERT_TRUE(input->Joystick()->Opened());
  Down(VK_LEFT);
  host.Joysticks.MoveAxis(pad, 0, 32767);
  host.Joysticks.Press(pad, 2);
  input->UpdateInput();  // the first read acquires

  // Counting starts only after that first UpdateInput, so whatever acquiring the devices allocates
  // is left out, and the ten frames after it must allocate nothing at all.
  allocations = 0;
  counting = true;
  for (int frame = 0; frame < 10; ++frame) input->UpdateInput();
  counting = false;
  EXPECT_EQ(allocations, 0);
  // The states must still come out right while counting: the held left key gives inLeft, the axis
  // at 32767 gives inRight, and button index 2 gives inButton3.
  EXPECT_EQ(input->States, (TInputStates{inLeft, inRight, inButton3}));
}

INSTANTIATE_TEST_SUITE_P(Input, PollAllocation, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectInput" : "PlainCalls"; });

}  // namespace
