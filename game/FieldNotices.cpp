/*
 * Builds the start hint and pause notice lines from translated texts, and draws such lines as a
 * centred band across the field.
 */
#include "game/FieldNotices.h"

#include <algorithm>

#include <vantir/framework/Canvas.h>
#include <vantir/platform/base/Colors.h>
#include <vantir/platform/base/TextCatalogue.h>

namespace {

constexpr int kTitleSize = 20;
constexpr int kLineSize = 12;
constexpr int kPadding = 6;

}  // namespace

std::vector<std::string> StartHintLines(const TStartWays& ways) {
  // Each way as the main line and as one more; a tap is offered first, or not at all.
  struct TWay {
    bool offered;
    const char* first;
    const char* more;
  };
  // The tap has no follow-up text, so it stays first in the array and is always the main line when
  // offered. With the defaults, the lines are F1's main text followed by the menu's 'too' text;
  // with nothing offered, the list is empty.
  const TWay all[] = {{ways.Tap, kStartHintTap, nullptr},
                      {ways.Key, kStartHintKey, kStartHintKeyToo},
                      {ways.Pad, kStartHintPad, kStartHintPadToo},
                      {ways.Menu, kStartHintMenuOnly, kStartHintMenu}};
  std::vector<std::string> lines;
  for (const TWay& way : all)
    if (way.offered) lines.push_back(Translate(lines.empty() ? way.first : way.more));
  return lines;
}

std::vector<std::string> PauseNoticeLines(TPauseCause cause) {
  const char* next = cause == TPauseCause::Window         ? kPauseByWindow
                     : cause == TPauseCause::OtherProgram ? kPauseByOtherProgram
                                                          : kPauseByPlayer;
  return {Translate(kPauseTitle), Translate(next)};
}

void DrawFieldNotice(TCanvas& canvas, const std::vector<std::string>& lines, int fieldWidth, int top) {
  if (lines.empty()) return;
  struct TLine {
    // A reference into lines, which outlives shown for the whole call.
    const std::string& text;
    int size;
    TColor colour;
    int width = 0, height = 0;
  };
  std::vector<TLine> shown;
  for (size_t i = 0; i < lines.size(); ++i)
    shown.push_back(i == 0 ? TLine{lines[i], kTitleSize, RGB(255, 255, 0)} : TLine{lines[i], kLineSize, RGB(255, 255, 255)});
  int bandHeight = kPadding;
  for (TLine& line : shown) {
    canvas.Font()->SetSize(line.size);
    const SIZE extent = canvas.TextExtent(line.text);
    line.width = extent.cx;
    line.height = extent.cy;
    bandHeight += line.height + kPadding;
  }
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(RGB(0, 0, 128));
  canvas.FillRect(RECT{0, top, fieldWidth, top + bandHeight});
  int y = top + kPadding;
  for (const TLine& line : shown) {
    // The size is set again because the measuring pass left the font at the last line's size.
    canvas.Font()->SetSize(line.size);
    canvas.Font()->SetColor(line.colour);
    // Clamped to 0, so a line wider than the field starts at its left edge.
    canvas.TextOut(std::max(0, (fieldWidth - line.width) / 2), y, line.text);
    y += line.height + kPadding;
  }
}
