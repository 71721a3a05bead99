/*
 * Implements global memory blocks as heap handles, each holding its buffer, the size asked for,
 * its flags and a lock count. Only movable blocks count locks.
 */
#include <vantir/platform/base/WinBase.h>

#include <cstdlib>
#include <cstring>
#include <new>

struct HGLOBAL__ {
  void* memory = nullptr;
  size_t size = 0;
  UINT flags = 0;
  int locks = 0;
};

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* block = new (std::nothrow) HGLOBAL__;
  if (!block) return nullptr;
  // One byte at least, so that even an empty block has memory to lock.
  block->memory = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                          : std::malloc(bytes ? bytes : 1);
  if (!block->memory) {
    delete block;
    return nullptr;
  }
  // size keeps the count asked for, so a 0-byte block reports 0 though one byte was allocated.
  block->size = bytes;
  block->flags = flags;
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (!block) return nullptr;
  // Fixed blocks are not counted, so GlobalUnlock on them returns FALSE at once.
  if (block->flags & GMEM_MOVEABLE) ++block->locks;
  return block->memory;
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!block || block->locks == 0) return FALSE;
  // Two locks: the first unlock leaves 1 and returns TRUE, the second leaves 0 and returns FALSE.
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) { return block ? block->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  std::free(block->memory);
  delete block;
  return nullptr;
}
