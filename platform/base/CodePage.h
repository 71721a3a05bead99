#pragma once
// Code page 932 (Shift-JIS) at the boundaries defined in bytes. Text inside the
// program is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

// Characters code page 932 cannot hold become '?'. Invalid UTF-8 bytes become '?'.
std::string Utf8ToCp932(std::string_view utf8);
// Invalid or incomplete byte sequences become U+FFFD.
std::string Cp932ToUtf8(std::string_view sjis);

// True for bytes that begin a two-byte character in code page 932.
constexpr bool IsCp932LeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length of the longest prefix of at most maxBytes that does not cut a two-byte
// character in half.
size_t Cp932WholeCharPrefix(std::string_view sjis, size_t maxBytes);

// Lower-cases the single-byte letters A-Z of a code page 932 text in place,
// leaving two-byte characters untouched (CharLowerBuffA).
void CharLowerBuffA(std::string& sjis);
