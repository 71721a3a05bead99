#pragma once
// The game's settings file: lines "key=value", each setting kept on its own line,
// lines the game does not know kept as they are. The menu's choices live there (the
// language, the world ranking) and are read before the window opens.
#include <optional>
#include <string>
#include <vector>

#include <vantir/framework/SysUtils.h>

// The settings file: $XDG_CONFIG_HOME/vantir/settings (~/.config/vantir/settings);
// empty when neither XDG_CONFIG_HOME nor HOME names a folder.
std::string SettingsFileName();

// The values of a text's lines "<key>=...", in their order (a "\r" before the line's
// end left aside).
std::vector<std::string> SettingValues(const std::string& text, const std::string& key);
// The last of them; none without one.
std::optional<std::string> SettingIn(const std::string& text, const std::string& key);
// The text with `key` set: its other lines as they are, each ended by "\n", then
// "<key>=<value>".
std::string SettingsWith(const std::string& text, const std::string& key, const std::string& value);

// The file's text; none when it is missing or unreadable, when its folder is not the
// player's own (see EForeignSettingsFolder), or when it is a link that another user
// planted in a shared folder.
std::optional<std::string> ReadSettings(const std::string& fileName);

// The settings folder is not the player's own: another user owns it, or others may
// write in it without the sticky bit. Whoever made it may have put a link to one of
// the player's files under the settings' name, so nothing is written there.
VANTIR_EXCEPTION(EForeignSettingsFolder, EInOutError);
// What it says: the folder (%s).
constexpr const char* kForeignSettingsFolder =
    "フォルダ %s は他のユーザーのもの、または他のユーザーも書き込めるフォルダなので、設定を保存しません";

// Keeps one setting, making the folder when missing. The new file replaces the old
// one only when complete. A failure raises EInOutError (EForeignSettingsFolder for a
// folder not the player's own).
void KeepSetting(const std::string& fileName, const std::string& key, const std::string& value);
