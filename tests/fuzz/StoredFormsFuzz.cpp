// Stored forms from arbitrary bytes: every input reads or raises the framework's
// exception; nothing crashes, hangs or leaks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <vantir/framework/Component.h>
#include <vantir/framework/StoredForms.h>
#include <vantir/framework/SysUtils.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    CheckFormTextSyntax(text);
  } catch (const Exception&) {
  }
  TComponent root(nullptr);
  try {
    ReadComponentText(&root, text);
    (void)WriteComponentText(&root);
  } catch (const Exception&) {
  }
  return 0;
}
