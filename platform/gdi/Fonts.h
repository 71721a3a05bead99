#pragma once
// Fonts: the faces text is drawn with. A LOGFONTA's face name is looked up through
// fontconfig after the design's substitutions ("ＭＳ Ｐゴシック" → IPAPGothic,
// "ＭＳ ゴシック" → IPAGothic); an empty name takes a Japanese-capable sans face (a
// Japanese-capable monospace face with FIXED_PITCH). Glyphs missing from a face come
// from the default face.
#include <string>

#include <vantir/platform/gdi/WinGdi.h>

// The installed family a face name stands for ("" for the default).
std::string SubstituteFontFamily(const std::string& faceName);

struct TResolvedFont {
  std::string family;  // as fontconfig names the face found
  std::string file;
  int index = 0;       // face index inside the file
  int pixelSize = 0;   // em height in pixels
  bool bold = false;
  bool italic = false;
};
// What a font object (nullptr: the default GUI font) draws with.
bool ResolveFont(HGDIOBJ font, TResolvedFont& resolved);
