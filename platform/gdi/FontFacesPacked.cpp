/*
 * Picks the packed file by family (IPAPGothic, or IPAGothic for anything else) and reports whether
 * it exists as a regular file.
 */
#include <sys/stat.h>

#include <vantir/platform/gdi/FontFaces.h>

bool FindPackedFace(const std::string& directory, const std::string& family, TFontFile& found) {
  const bool proportional = family == "IPAPGothic";
  found.family = proportional ? "IPAPGothic" : "IPAGothic";
  found.file = directory + (proportional ? "/ipagp.ttf" : "/ipag.ttf");
  found.index = 0;
  struct stat st;
  return stat(found.file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
