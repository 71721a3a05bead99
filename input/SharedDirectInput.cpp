/*
 * Keeps one lazily created DirectInput object and a count of its holders; each successful obtain
 * adds a holder, each release of a non-null reference drops one, and the object is freed at zero.
 */
#include <vantir/input/SharedDirectInput.h>

#include <vantir/components/LibraryLoading.h>

namespace {
IDirectInputA* g_shared = nullptr;
int g_holders = 0;
}  // namespace

IDirectInputA* ObtainSharedDirectInput() {
  if (!g_shared) {
    try {
      auto* create = ResolveLibraryEntryAs<decltype(DirectInputCreateA)>("DInput.dll", "DirectInputCreateA");
      IDirectInputA* made = nullptr;
      create(nullptr, DIRECTINPUT_VERSION, &made, nullptr);  // only the object matters
      g_shared = made;
    } catch (...) {
      g_shared = nullptr;  // no DirectInput: the devices fall back to the plain calls
    }
  }
  // Only a non-null result counts, so a failed creation needs no release; two obtains and then one
  // release leave one holder and the object alive.
  if (g_shared) ++g_holders;
  return g_shared;
}

void ReleaseSharedDirectInput(IDirectInputA*& reference) {
  if (!reference) return;
  reference = nullptr;
  if (--g_holders <= 0) {
    g_holders = 0;
    if (g_shared) g_shared->Release();
    g_shared = nullptr;
  }
}

int SharedDirectInputHolders() { return g_holders; }
