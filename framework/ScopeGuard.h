#pragma once
// Undoing a temporary change once, whichever way the scope is left: the action runs
// when the guard goes out of scope, by return or by exception. Meant for restoring
// flags and counters; the action must not raise, as it may run while an exception is
// on its way out.
#include <utility>

template <typename F>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(F action) : action_(std::move(action)) {}
  ~TScopeExit() { action_(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F action_;
};
