/*
 * Turns the settings file's lines into TWorldSettings, writes the choice back through KeepSetting,
 * and picks the ranking address from the option, the kept one or the build's.
 */
#include "game/WorldSettings.h"

#include "game/SettingsFile.h"

#ifndef VANTIR_RANKING_SERVER
#define VANTIR_RANKING_SERVER ""
#endif

const char* const kDefaultRankingServer = VANTIR_RANKING_SERVER;

TWorldSettings WorldSettingsIn(const std::string& text) {
  // The last world-ranking line decides, and no such line or any value but on leaves it off.
  return {SettingIn(text, kWorldRankingKey) == "on", SettingIn(text, kRankingServerKey).value_or("")};
}

TWorldSettings ReadWorldSettings(const std::string& fileName) {
  return WorldSettingsIn(ReadSettings(fileName).value_or(""));
}

void KeepWorldRankingOn(const std::string& fileName, bool on) {
  KeepSetting(fileName, kWorldRankingKey, on ? "on" : "off");
}

std::string ChooseRankingServer(const std::string& option, const TWorldSettings& kept) {
  if (!option.empty()) return option;
  return kept.Server.empty() ? kDefaultRankingServer : kept.Server;
}
