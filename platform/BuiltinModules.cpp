#include <vantir/platform/base/BuiltinModules.h>

#include <vantir/platform/DirectX.h>
#include <vantir/platform/dinput/DInput.h>

void RegisterBuiltinModules() {
  // Each software service adds its registration here as it arrives.
  RegisterDirectDrawModule();
  RegisterDirectInputModule();
  RegisterDirectSoundModule();
}
