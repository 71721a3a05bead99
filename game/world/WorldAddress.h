#pragma once
// The world ranking service's address as the player writes it: http:// or https://,
// a host, an optional port and an optional path the service sits under. A bare
// "host[:port]" is taken as http.
#include <string>

struct TWorldAddress {
  std::string SchemeHostPort;  // "https://ranking.example:8443"
  std::string BasePath;        // "" or "/under/here", no slash at the end
};

// False, with the reason in plain words, for anything else.
bool ParseWorldAddress(const std::string& text, TWorldAddress& address, std::string& error);
