#pragma once
// The world ranking's settings: whether the player takes part (off until chosen in
// 設定) and the service's address, kept in the settings file as the lines
// "world-ranking=on" (or "off") and "ranking-server=<address>". --ranking-server
// overrides the kept address for one run; without either, the address the build was
// given (VANTIR_RANKING_SERVER, none by default), and with none at all the game
// takes no part.
#include <string>

constexpr const char* kWorldRankingKey = "world-ranking";
constexpr const char* kRankingServerKey = "ranking-server";
// The service the game sends to unless told another; empty when the build names none.
extern const char* const kDefaultRankingServer;

struct TWorldSettings {
  bool On = false;
  std::string Server;  // empty: none kept
};

// The settings a file's text keeps: only "on" turns the world ranking on.
TWorldSettings WorldSettingsIn(const std::string& text);
// The kept settings; the defaults when the file is missing or not the player's.
TWorldSettings ReadWorldSettings(const std::string& fileName);
// Keeps the player's choice (KeepSetting: a failure raises EInOutError).
void KeepWorldRankingOn(const std::string& fileName, bool on);
// The address to use: the option's, else the kept one, else the build's (maybe empty).
std::string ChooseRankingServer(const std::string& option, const TWorldSettings& kept);
