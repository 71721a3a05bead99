#pragma once
// Base64 (RFC 4648, with padding) for recordings carried in JSON.
#include <optional>
#include <string>
#include <string_view>

std::string EncodeBase64(std::string_view bytes);
// Nothing for anything but canonical base64: no blanks, no missing or extra padding,
// no stray bits in the last character.
std::optional<std::string> DecodeBase64(std::string_view text);
