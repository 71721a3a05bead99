/*
 * Holds the installed host pointer, not owned; without one, Host() hands out a lazily built
 * headless host.
 */
#include "platform/Host.h"

#include "platform/headless/HeadlessHost.h"

namespace {
THost* installed = nullptr;
}

THost& Host() {
  if (installed) return *installed;
  static THeadlessHost fallback;
  return fallback;
}

void SetHost(THost* host) { installed = host; }
