// Faces of the machine's font service. Not in builds without one (see CMakeLists.txt).
#include <fontconfig/fontconfig.h>

#include <vantir/platform/gdi/FontFaces.h>

bool FindInstalledFace(const std::string& family, bool bold, bool italic, bool fixed, TFontFile& found) {
  FcPattern* pattern = FcPatternCreate();
  // An empty family asks fontconfig for its generic alias of the wanted pitch.
  const std::string name = family.empty() ? (fixed ? "monospace" : "sans-serif") : family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  // The pattern keeps its own copy of the language set, so this one can be freed at once.
  FcLangSetDestroy(langs);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Config substitutions, then defaults, must both be applied before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool ok = false;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* face = nullptr;
    int index = 0;
    // Only the file decides success. When the match lacks a family or an index, found keeps
    // whatever it held before.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      found.file = reinterpret_cast<const char*>(file);
      ok = true;
    }
    if (FcPatternGetString(match, FC_FAMILY, 0, &face) == FcResultMatch)
      found.family = reinterpret_cast<const char*>(face);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    // The strings were copied into found first, because they belong to the match being destroyed
    // here.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return ok;
}
