#pragma once
// Counts the program's allocations while AllocationCounting is set, by replacing
// operator new and delete. Include it in exactly one source file of a test program.
#include <cstdlib>
#include <new>

inline bool AllocationCounting = false;
inline long AllocationCount = 0;

// Every unaligned form, so that each allocation and its release pair up.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (AllocationCounting) ++AllocationCount;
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
