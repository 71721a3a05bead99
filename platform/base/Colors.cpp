/*
 * Maps colour values to RGB and to the names stored forms use. System colours resolve through a
 * fixed 25-entry scheme indexed by the low byte of the value, and both name lookups scan one
 * shared table of value and name pairs.
 */
#include <vantir/platform/base/Colors.h>

#include <strings.h>

#include <array>
#include <utility>

COLORREF GetSysColor(int index) {
  // A classic light scheme, so that forms look as they were designed.
  static constexpr std::array<COLORREF, 25> scheme = {
      RGB(0xC0, 0xC0, 0xC0), RGB(0x00, 0x80, 0x80), RGB(0x00, 0x00, 0x80),
      RGB(0x80, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0xFF, 0xFF),
      RGB(0x00, 0x00, 0x00), RGB(0x00, 0x00, 0x00), RGB(0x00, 0x00, 0x00),
      RGB(0xFF, 0xFF, 0xFF), RGB(0xC0, 0xC0, 0xC0), RGB(0xC0, 0xC0, 0xC0),
      RGB(0x80, 0x80, 0x80), RGB(0x00, 0x00, 0x80), RGB(0xFF, 0xFF, 0xFF),
      RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80),
      RGB(0x00, 0x00, 0x00), RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0xFF, 0xFF),
      RGB(0x00, 0x00, 0x00), RGB(0xDF, 0xDF, 0xDF), RGB(0x00, 0x00, 0x00),
      RGB(0xFF, 0xFF, 0xE1)};
  // Indices outside 0..24 give black (0) instead of reading past the table, and ColorToRGB can
  // pass any low byte up to 255 here.
  if (index < 0 || index >= static_cast<int>(scheme.size())) return 0;
  return scheme[static_cast<size_t>(index)];
}

COLORREF ColorToRGB(TColor color) {
  // Only system colours have the top bit set, which makes them negative as TColor: clBtnFace is
  // 0x8000000F, whose low byte 15 selects the scheme's C0C0C0 entry.
  if (color < 0) return GetSysColor(color & 0xFF);
  // Everything else loses its top byte, so clNone (0x1FFFFFFF) becomes 0xFFFFFF and clDefault
  // (0x20000000) becomes 0.
  return static_cast<COLORREF>(color) & 0x00FFFFFF;
}

namespace {
const std::pair<TColor, const char*> kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};
}  // namespace

bool ColorToIdent(TColor color, const char*& name) {
  // The first match wins, and name is left untouched when nothing matches.
  for (const auto& [value, ident] : kColorNames) {
    if (value == color) {
      name = ident;
      return true;
    }
  }
  return false;
}

bool IdentToColor(const char* name, TColor& color) {
  for (const auto& [value, ident] : kColorNames) {
    // Matches case-insensitively, so "CLWHITE" and "clwhite" both give clWhite; color is left
    // untouched on failure.
    if (strcasecmp(ident, name) == 0) {
      color = value;
      return true;
    }
  }
  return false;
}
