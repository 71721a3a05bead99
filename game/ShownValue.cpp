/*
 * Copies a value byte by byte, escaping control bytes and UTF-8 C1 pairs as \xNN.
 */
#include "game/ShownValue.h"

#include <vantir/framework/SysUtils.h>

std::string ShownValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto b = static_cast<unsigned char>(value[i]);
    // At the last byte next is 0, so a lone trailing 0xC2 is copied unchanged.
    const auto next = i + 1 < value.size() ? static_cast<unsigned char>(value[i + 1]) : 0;
    if (b < 0x20 || b == 0x7F)
      out += Format("\\x%02X", b);
    else if (b == 0xC2 && next >= 0x80 && next <= 0x9F)
      out += Format("\\x%02X\\x%02X", b, value[++i] & 0xFF);
    else
      out += value[i];
  }
  return out;
}
