#pragma once
// The code page 932 conversion table (Cp932Table.cpp, generated from the desktop's
// iconv by tools/cp932/make_cp932_table.cpp): pairs sorted by their first member.
// Codes are single bytes or lead << 8 | trail; characters are in the 16-bit plane.
#include <cstddef>
#include <cstdint>

struct TCp932Pair {
  uint16_t from;
  uint16_t to;
};

extern const TCp932Pair kCp932ToUnicode[];
extern const TCp932Pair kUnicodeToCp932[];
extern const size_t kCp932ToUnicodeSize;
extern const size_t kUnicodeToCp932Size;
