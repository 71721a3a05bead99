#include "platform/BuiltinModules.h"

void RegisterBuiltinModules() {
  // Each software service adds its registration here as it arrives.
}
