#pragma once
// Global memory blocks: the handles that carry data between programs (clipboard)
// and that hold picture pixels. A movable block is reached through GlobalLock.
#include <cstddef>

#include <vantir/platform/base/WinTypes.h>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
using HANDLE = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// nullptr when the memory cannot be had (bytes 0 gives a valid empty block).
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's memory; counts locks. nullptr for no handle.
void* GlobalLock(HGLOBAL block);
// FALSE once the last lock is gone (or for a fixed block).
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// nullptr on success; the handle back when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);
