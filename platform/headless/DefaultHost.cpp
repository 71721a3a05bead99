// Which host serves: the installed one, or until then the headless host. Kept with the
// headless host so that the host interface below knows no host of its own.
#include <utility>

#include <vantir/platform/headless/HeadlessHost.h>

namespace {
THost* installed = nullptr;
std::function<void()> whenRetiring;
}

THost& Host() {
  if (installed) return *installed;
  static THeadlessHost fallback;
  return fallback;
}

void SetHost(THost* host) { installed = host; }

void SetHostRetiring(std::function<void()> retiring) { whenRetiring = std::move(retiring); }

void RetireHost(THost* host) {
  if (!host || installed != host) return;
  if (std::function<void()> retiring = std::exchange(whenRetiring, nullptr)) retiring();
  installed = nullptr;
}
