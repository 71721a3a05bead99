// Which host serves: the installed one, or until then the headless host. Kept with the
// headless host so that the host interface below knows no host of its own.
#include <vantir/platform/headless/HeadlessHost.h>

namespace {
THost* installed = nullptr;
}

THost& Host() {
  if (installed) return *installed;
  static THeadlessHost fallback;
  return fallback;
}

void SetHost(THost* host) { installed = host; }
