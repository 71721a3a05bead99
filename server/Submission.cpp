/*
 * Checks a client's result before it is stored. A name must decode as strict UTF-8, hold no
 * control characters, and survive a round trip through code page 932 within the byte limit. A body
 * must parse as JSON with no top-level member given twice, hold only the three known members, and
 * carry a base64 recording that decodes as a replay of an ended game. Recordings are keyed by the
 * lowercase hex of their SHA-256 digest.
 */
#include "server/Submission.h"

#include <set>

#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <vantir/platform/base/CodePage.h>
#include "game/Base64.h"

namespace {

// Covers the C0 range, DEL and the C1 range 0x80 to 0x9F, all as code points, not bytes.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code points of valid UTF-8, or nothing for invalid bytes.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; a continuation byte or 0xF8 and above gives 0 and is refused.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    // Keeps only the lead byte's payload bits, e.g. for n = 2 the mask 0x7F >> 2 = 0x1F keeps
    // five.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto t = static_cast<uint8_t>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = c << 6 | (t & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below kLeast[2] = 0x80), values past Unicode,
    // and UTF-16 surrogates.
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += n;
  }
  return true;
}

std::string TextMember(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end()) throw ESubmissionError(std::string("the member \"") + key + "\" is missing");
  if (!it->is_string()) throw ESubmissionError(std::string("the member \"") + key + "\" is not a string");
  return it->get<std::string>();
}

}  // namespace

std::string CheckRankingName(std::string_view name) {
  std::u32string chars;
  if (!DecodeUtf8(name, chars)) throw ESubmissionError("the name is not valid UTF-8");
  for (char32_t c : chars)
    if (IsControl(c)) throw ESubmissionError("the name holds a control character");
  // Trimming works on bytes, which is sound here because a space is one byte in UTF-8 and never
  // part of a longer sequence.
  std::string trimmed(name);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed.empty()) throw ESubmissionError("the name is empty");
  const std::string sjis = Utf8ToCp932(trimmed);
  // A character code page 932 lacks does not come back unchanged, so an unequal round trip refuses
  // it.
  if (Cp932ToUtf8(sjis) != trimmed) throw ESubmissionError("the name holds a character code page 932 does not have");
  if (sjis.size() > kNameMaxCp932Bytes)
    throw ESubmissionError("the name is longer than " + std::to_string(kNameMaxCp932Bytes) + " bytes in code page 932");
  return trimmed;
}

TSubmission ParseSubmission(std::string_view body) {
  nlohmann::json json;
  // A member given twice would be read as its last value by us and maybe its first by
  // someone else: refused.
  std::set<std::string> keys;
  std::string twice;
  // Depth 1 is the top-level object's members; keys of nested objects may repeat. Returning true
  // keeps every parsed value.
  auto watchKeys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second)
      twice = parsed.get<std::string>();
    return true;
  };
  try {
    json = nlohmann::json::parse(body.begin(), body.end(), watchKeys);
  } catch (const nlohmann::json::exception&) {
    throw ESubmissionError("the body is not JSON");
  }
  if (!json.is_object()) throw ESubmissionError("the body is not a JSON object");
  // Checked only after parsing, so a malformed body is reported as not JSON first.
  if (!twice.empty()) throw ESubmissionError("the member \"" + twice + "\" is given twice");
  for (const auto& [key, value] : json.items())
    if (key != "name" && key != "version" && key != "recording")
      throw ESubmissionError("unknown member \"" + key + "\"");
  TSubmission s;
  s.Name = CheckRankingName(TextMember(json, "name"));
  s.ClientVersion = TextMember(json, "version");
  if (s.ClientVersion.empty() || s.ClientVersion.size() > kVersionMaxBytes)
    throw ESubmissionError("the version is empty or longer than " + std::to_string(kVersionMaxBytes) + " bytes");
  for (char c : s.ClientVersion)
    if (c <= ' ' || c > '~') throw ESubmissionError("the version holds other than printable ASCII");
  auto recording = DecodeBase64(TextMember(json, "recording"));
  if (!recording) throw ESubmissionError("the recording is not base64");
  s.Recording = std::move(*recording);
  try {
    s.Replay = DecodeReplay(s.Recording, "the recording");
  } catch (const EReplayError& e) {
    throw ESubmissionError(e.Message);
  }
  if (s.Replay.Result.EndFrame == 0) throw ESubmissionError("the recorded game did not end");
  return s;
}

std::string RecordingHash(std::string_view recording) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 gives 32 bytes, so the result is 64 hex characters.
  if (!EVP_Digest(recording.data(), recording.size(), digest, &length, EVP_sha256(), nullptr))
    throw std::runtime_error("cannot hash a recording");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: byte 0xA5 becomes "a5".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}
