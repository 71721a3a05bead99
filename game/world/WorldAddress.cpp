/*
 * Checks the ranking service's address as the player types it and splits it into the
 * scheme-host-port that opens a connection and a base path that requests go under.
 * ParseWorldAddress takes off an optional scheme, refuses a query, a fragment or a user name,
 * takes a port after the last colon outside brackets, then checks the host and path character by
 * character. It stops at the first fault, with its reason in `error`.
 */
#include "game/world/WorldAddress.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// No underscore is allowed, and a leading dot or hyphen is refused separately in ValidHost.
bool HostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool PathCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~/%!$&'()*+,;=:@").find(c) != std::string_view::npos;
}

// A host name or address, or an IPv6 address in brackets.
bool ValidHost(const std::string& host) {
  // Only the bracketed form may hold colons; "[]" is too short for this branch and fails below,
  // since '[' is no host character.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return std::all_of(host.begin() + 1, host.end() - 1,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
  return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), HostCharacter) &&
         host.front() != '.' && host.front() != '-';
}

bool ValidPort(const std::string& port) {
  // Five digits at most keeps stoi within int, so "99999" gets as far as the range check; "0" is
  // refused there, while "08080" is taken as 8080.
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int value = std::stoi(port);
  return value >= 1 && value <= 65535;
}

}  // namespace

bool ParseWorldAddress(const std::string& text, TWorldAddress& address, std::string& error) {
  std::string scheme = "http";
  std::string rest = text;
  if (const size_t colon = text.find("://"); colon != std::string::npos) {
    scheme = text.substr(0, colon);
    rest = text.substr(colon + 3);
    if (scheme != "http" && scheme != "https") {
      error = "the address must begin with http:// or https://";
      return false;
    }
  }
  if (rest.find_first_of("?#") != std::string::npos) {
    error = "the address may not hold a query (?) or a fragment (#)";
    return false;
  }
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  // For "host:8080/api/", the authority is "host:8080" and the path is "/api/".
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  if (authority.find('@') != std::string::npos) {
    error = "the address may not hold a user name";
    return false;
  }
  // The port follows the last colon, outside an IPv6 address's brackets.
  std::string host = authority, port;
  // For "[::1]:8443", a ']' comes before the last colon, so the port is 8443; for "[::1]", a ']'
  // follows it, so there is no port.
  if (const size_t colon = authority.rfind(':'); colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!ValidPort(port)) {
      error = "the port must be a number from 1 to 65535";
      return false;
    }
  }
  if (!ValidHost(host)) {
    error = host.empty() ? "the address names no host" : "the host name holds characters a host name cannot";
    return false;
  }
  if (!std::all_of(path.begin(), path.end(), PathCharacter)) {
    error = "the path holds characters an address cannot";
    return false;
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  address.SchemeHostPort = scheme + "://" + host + (port.empty() ? "" : ":" + port);
  address.BasePath = path;
  return true;
}
