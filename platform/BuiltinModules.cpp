#include "platform/base/BuiltinModules.h"

#include "platform/DirectX.h"
#include "platform/dinput/DInput.h"

void RegisterBuiltinModules() {
  // Each software service adds its registration here as it arrives.
  RegisterDirectDrawModule();
  RegisterDirectInputModule();
}
