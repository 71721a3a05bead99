#pragma once
// The texts of the help menu's windows, in one place: the rules and keys the 遊び方
// window lists (the README's "How to play" holds the same text), and what バージョン情報
// says about the program.

constexpr const char* kHowToPlayCaption = "遊び方";
constexpr const char* kHowToPlayText =
    "上から一つずつ落ちてくるブロックを、ボールで壊すゲームです。\n"
    "画面の下のパドルを動かして、ボールを打ち返してください。\n"
    "\n"
    "■ルール\n"
    "・ボールがブロックに当たるたびに、そのときのパワー (Power) が\n"
    "　得点になります。パワーは当てるたびに 50 増え、時間とともに\n"
    "　少しずつ減っていきます。\n"
    "・ブロックは、当たったパワーの合計が耐久力に届くと壊れます。\n"
    "　壊すと、ボールの速さに応じた得点も入ります。\n"
    "・壊されずに下まで落ちたブロックは、固くなって上から戻ってきます。\n"
    "・ボールがパドルに触れないうちに続けて壊すと連鎖になり、\n"
    "　3 連鎖からボーナスが入ります。連鎖が長いほど大きくなります。\n"
    "・ボールが下に落ちるか、落ちてくるブロックがパドルに触れると\n"
    "　ゲームオーバーです。\n"
    "・成績が 10 位以内なら、名前を入れてランキングに残せます。\n"
    "・ほかのウィンドウを使っている間、ゲームは止まります。\n"
    "\n"
    "■キー\n"
    "F1　ゲームを始める (遊んでいる途中ならやり直し)\n"
    "F2　一時停止・再開\n"
    "F3　最小化 (F2 で再開)\n"
    "F4　ランキング\n"
    "F10 (Alt)　メニュー (矢印キーで選び Enter で決定)\n"
    "F11　全画面表示・元に戻す\n"
    "Esc　終了\n"
    "← → (H L、テンキーの 4 6)　パドルを左右に動かす\n"
    "↑ ↓ (K J、テンキーの 8 2)　ボールを速く・遅く打ち返す\n"
    "1 2 3　パドルの速さ (低速・中速・高速)\n"
    "\n"
    "■タッチ画面 (ブラウザーのページ)\n"
    "フィールドをタップ　ゲームを始める\n"
    "フィールドの左半分・右半分に触れる　パドルを左右に動かす\n"
    "\n"
    "■ゲームパッド (--gamepad で始めたとき)\n"
    "スティック・十字キー　パドルを左右に動かす\n"
    "スタートボタン (ゲームのないときは A ボタンも)　ゲームを始める (ページ)";
constexpr const char* kHelpCloseButton = "閉じる";

// The page asks before the program ends in the middle of a game.
constexpr const char* kEndDuringGame = "ゲームの途中です。終了すると、このゲームは失われます。終了しますか?";

constexpr const char* kAboutCaption = "バージョン情報";
// The program's name, then its version.
constexpr const char* kAboutText =
    "%s\n"
    "バージョン %s\n"
    "\n"
    "上から落ちてくるブロックを崩すゲーム\n"
    "\n"
    "zlib ライセンスのもとで配布されています。";
