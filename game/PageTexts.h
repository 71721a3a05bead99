#pragma once

// The page's own texts: its help, given for ?--help, and its word on a --lang it does
// not know (their English is in GameTranslations.cpp).
inline constexpr const char* kPageUsage =
    "このページは引数をアドレスで受け取ります (例: index.html?--seed=42&--autoplay)。\n"
    "  --seed=N     乱数の種 N (0 から 4294967295) で始める (なければ時計から)\n"
    "  --autoplay   すぐにゲームを始め、パドルがボールを自動で追う\n"
    "               (自動で遊んだ結果はランキングに入りません)\n"
    "  --gamepad    キーに加えてゲームパッドでも遊ぶ (パッドのボタンを一度押すと使えます)\n"
    "  --lang=en    英語で表示する (--lang=ja で日本語)\n"
    "  --help       この説明を表示する\n"
    "キー: F1 開始、F2 一時停止、F3 最小化、Esc 終了、1 2 3 パドルの速さ、F4 ランキング。\n"
    "パドルはカーソルキー、H J K L またはテンキーで動かします。";

// An address whose --lang names no language of ours, said in the language in force.
inline constexpr const char* kUnknownLanguage = "--lang には en か ja を指定してください ('%s' は使えません)。";
