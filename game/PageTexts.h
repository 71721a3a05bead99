#pragma once

// The page's own texts: its help, given for ?--help, its word on a --lang it does
// not know and on a replay that went another way (their English is in GameTranslations.cpp).
inline constexpr const char* kPageUsage =
    "このページは引数をアドレスで受け取ります (例: index.html?--seed=42&--autoplay)。\n"
    "  --seed=N     乱数の種 N (0 から 4294967295) で始める (なければ時計から)\n"
    "  --autoplay   すぐにゲームを始め、パドルがボールを自動で追う\n"
    "               (自動で遊んだ結果はランキングに入りません)\n"
    "  --gamepad    キーに加えてゲームパッドでも遊ぶ (パッドのボタンを一度押すと使えます)\n"
    "  --lang=en    英語で表示する (--lang=ja で日本語)\n"
    "  --replay=アドレス\n"
    "               そのアドレスのリプレイを再生する (世界ランキングのページのリンク)\n"
    "  --ranking-server=アドレス\n"
    "               世界ランキングのサービスのアドレス (なければこのページを配るサーバー)\n"
    "  --help       この説明を表示する\n"
    "キー: F1 開始、F2 一時停止、F3 最小化、Esc 終了、1 2 3 パドルの速さ、F4 ランキング。\n"
    "パドルはカーソルキー、H J K L またはテンキーで動かします。";

// An address whose --lang names no language of ours, said in the language in force.
inline constexpr const char* kUnknownLanguage = "--lang には en か ja を指定してください ('%s' は使えません)。";

// A replay whose game ended otherwise than recorded (%s: what differs).
inline constexpr const char* kReplayWentAnotherWay = "このリプレイは記録と違う結果になりました: %s";
