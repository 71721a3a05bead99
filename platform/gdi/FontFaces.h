#pragma once
// Where text finds its faces. The desktop asks the machine's font service
// (fontconfig); a build without one (the web page) carries its faces in a folder of
// its own and picks among them here, with the same families and the same default.
#include <string>

struct TFontFile {
  std::string family;  // the family of the face found
  std::string file;
  int index = 0;       // face index inside the file
};

// The installed face closest to a family name (after substitution; "" for the default
// sans face, or the default monospace face with fixed), Japanese-capable, of that
// weight and slant. False when the machine has none.
bool FindInstalledFace(const std::string& family, bool bold, bool italic, bool fixed, TFontFile& found);

// The face packed in directory for a family: IPAPGothic (ipagp.ttf) or IPAGothic
// (ipag.ttf); any other family, and the default of either pitch, is IPAGothic, as
// the desktop's font service resolves them. Bold and slant are synthesised from
// these faces. False when the file is missing.
bool FindPackedFace(const std::string& directory, const std::string& family, TFontFile& found);
