#pragma once
// The code page 932 conversion table (Cp932Table.cpp, generated from the desktop's
// iconv by tools/cp932/make_cp932_table.cpp). Codes are single bytes or
// lead << 8 | trail; characters are in the 16-bit plane.
//
// Decoding: the codes come in runs of consecutive codes, sorted; the characters of a
// run's codes follow one another in kCp932Characters from the run's start. Encoding
// is the reverse, where a character that several codes show takes the highest of
// them, except for the characters in kCp932EncodedApart (sorted by character), which
// take the code given there.
#include <cstddef>
#include <cstdint>

struct TCp932Run {
  uint16_t first;
  uint16_t count;
  uint16_t start;
};

struct TCp932Pair {
  uint16_t from;
  uint16_t to;
};

extern const TCp932Run kCp932Runs[];
extern const uint16_t kCp932Characters[];
extern const TCp932Pair kCp932EncodedApart[];
extern const size_t kCp932RunCount;
extern const size_t kCp932CharacterCount;
extern const size_t kCp932EncodedApartCount;
