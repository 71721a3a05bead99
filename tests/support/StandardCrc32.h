#pragma once
// CRC-32 as file formats name it (reflected polynomial 0xEDB88320, start and final
// value all ones), bit by bit: a reckoning of its own, apart from the program's.
#include <cstdint>
#include <string>

inline uint32_t StandardCrc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The bytes with their last four replaced by the checksum of those before them
// (little-endian), as a file that ends in its CRC-32 holds it.
inline std::string Resealed(std::string bytes) {
  if (bytes.size() < 4) return bytes;
  const uint32_t crc = StandardCrc32(bytes.substr(0, bytes.size() - 4));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  return bytes;
}
