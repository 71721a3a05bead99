/*
 * Turns the window program's arguments into TProgramOptions and builds the help text. Each
 * argument is matched in turn: --lang and --ranking-server take their value either after '=' or as
 * the next argument, the four switches set flags, and anything else is an error. Only the first
 * error is kept, so the message names the first bad argument while later arguments are still read.
 */
#include "game/ProgramOptions.h"

#include <vantir/platform/base/TextCatalogue.h>
#include "game/ShownValue.h"

const char* const kProgramVersion = VANTIR_VERSION;

TProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
  TProgramOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--lang" || a.starts_with("--lang=")) {
      std::string code;
      // "--lang=ja" gives "ja" (the 7 characters of "--lang=" cut off); otherwise the next
      // argument is taken, and ++i keeps it from being read as an option. With nothing after
      // "--lang" the code stays empty.
      if (a != "--lang") code = a.substr(7);
      else if (i + 1 < args.size()) code = args[++i];
      TLanguage language;
      // An empty code gives the message without a "not '...'" part; a wrong one shows the value
      // the player typed.
      if (!LanguageFromCode(code, language) && o.Error.empty())
        o.Error = "--lang takes en or ja" + (code.empty() ? std::string() : ", not '" + ShownValue(code) + "'");
      else
        o.Language = code;
    } else if (a == "--ranking-server" || a.starts_with("--ranking-server=")) {
      std::string address;
      // The 17 characters of "--ranking-server=" are cut off, leaving the address; as with --lang,
      // the spaced form consumes the next argument.
      if (a != "--ranking-server") address = a.substr(17);
      else if (i + 1 < args.size()) address = args[++i];
      if (address.empty() && o.Error.empty())
        o.Error = "--ranking-server takes the world ranking service's address";
      else
        o.RankingServer = address;
    } else if (a == "--help" || a == "-h")
      o.Help = true;
    else if (a == "--version")
      o.Version = true;
    else if (a == "--gamepad")
      o.Gamepad = true;
    else if (a == "--autoplay")
      o.AutoPlay = true;
    else if (o.Error.empty())
      o.Error = "unknown option '" + ShownValue(a) + "'";
  }
  return o;
}

std::string ProgramUsage(const std::string& programName) {
  // The continuation lines line up under the first option: "Usage: " is 7 characters plus the
  // space after the name, so for "vantir" `in` is 14 spaces, the column where "[--gamepad]"
  // starts.
  const std::string in(programName.size() + 8, ' ');
  // Each of the three forms starts flush under "Usage:" with 7 spaces, and its continuation lines
  // use `in`.
  return "Usage: " + programName + " [--gamepad] [--autoplay] [--seed N] [--lang en|ja]\n" +
         in + "[--ranking-server ADDRESS] [--record FILE | --replay FILE]\n" +
         "       " + programName + " --headless [--autoplay | --keys FILE] [--seed N]\n" +
         in + "[--frames N] [--games N] [--name NAME] [--ranking FILE]\n" +
         in + "[--record FILE | --replay FILE]\n" +
         "       " + programName + " --help | --version\n"
         "A block breaker whose blocks fall from the top.\n"
         "\n"
         "Playing, in the game's window:\n"
         "  --gamepad        play with the first game controller as well as the keyboard\n"
         "  --autoplay       start a game at once; the paddle follows the ball by itself;\n"
         "                   games that play themselves enter nothing into the ranking\n"
         "  --seed N         start from random seed N instead of the clock's\n"
         "  Keys: F1 start, F2 pause, F3 minimise, Esc exit, 1 2 3 paddle speed,\n"
         "  F4 ranking, F10 or Alt the menu, F11 full screen and back; the cursor\n"
         "  keys, H J K L or the keypad move the paddle.\n"
         "  The ranking is kept in Vantir.rnk in the current directory.\n"
         "\n"
         "World ranking, in the window:\n"
         "  --ranking-server ADDRESS\n"
         "                   send results to the world ranking service at ADDRESS\n"
         "                   (http:// or https://) for this run, rather than the one\n"
         "                   kept in ~/.config/vantir/settings (ranking-server=).\n"
         "                   Nothing is sent until the player chooses 設定 > the\n"
         "                   world ranking; results that cannot be sent wait in\n"
         "                   Vantir.send beside Vantir.rnk and go later.\n"
         "\n"
         "Language, in the window and headless:\n"
         "  --lang en|ja     show the game's texts and messages in English or Japanese;\n"
         "                   without it VANTIR_LANG, then the choice made in the menu\n"
         "                   設定 > Language / 言語 (kept in ~/.config/vantir), else\n"
         "                   Japanese, whatever the locale. Stored data (Vantir.rnk,\n"
         "                   recordings) are the same in either language.\n"
         "\n"
         "Headless, without a window, as fast as the processor allows; the final game\n"
         "state is printed as JSON (--seed and --autoplay work here too):\n"
         "  --headless       play without a window\n"
         "  --frames N       stop each game after N frames\n"
         "  --games N        play N games in a row, 0 for no end (default 1)\n"
         "  --keys FILE      take the input states from a key script\n"
         "  --name NAME      the ranking's name for a result (default 匿名)\n"
         "  --ranking FILE   enter results into this file (Vantir.rnk is left alone)\n"
         "\n"
         "Recording, in the window or headless:\n"
         "  --record FILE    keep the game: its seed, each frame's input and its result\n"
         "  --replay FILE    play a kept game back; in the window F2 pauses and F1 starts\n"
         "                   over, headless the result is checked (status 1 when it differs)\n"
         "\n"
         "  --help           show this text and exit\n"
         "  --version        show the version and exit\n";
}
