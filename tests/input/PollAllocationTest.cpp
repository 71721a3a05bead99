// A frame's UpdateInput allocates nothing: counted through the program's operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/input/InputFixture.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// Every unaligned form, so that each allocation and its release pair up.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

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

  allocations = 0;
  counting = true;
  for (int frame = 0; frame < 10; ++frame) input->UpdateInput();
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(input->States, (TInputStates{inLeft, inRight, inButton3}));
}

INSTANTIATE_TEST_SUITE_P(Input, PollAllocation, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectInput" : "PlainCalls"; });

}  // namespace
