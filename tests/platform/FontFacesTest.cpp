#include <vantir/platform/gdi/FontFaces.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <vantir/platform/gdi/Fonts.h>

namespace {

const char* const kInstalledIpaFonts = "/usr/share/fonts/opentype/ipafont-gothic";

// The faces a build without a font service packs give every stored font name the
// face the desktop's font service gives it.
TEST(FontFaces, PackedFacesResolveTheStoredNamesAsTheInstalledOnesDo) {
  for (const char* name : {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS PGothic", "MS Sans Serif", "Arial", ""}) {
    for (bool fixed : {false, true}) {
      SCOPED_TRACE(std::string(name) + (fixed ? " fixed" : ""));
      const std::string family = SubstituteFontFamily(name);
      TFontFile installed, packed;
      ASSERT_TRUE(FindInstalledFace(family, false, false, fixed, installed));
      ASSERT_TRUE(FindPackedFace(kInstalledIpaFonts, family, packed));
      EXPECT_EQ(packed.family, installed.family);
      EXPECT_EQ(std::filesystem::canonical(packed.file).filename(),
                std::filesystem::canonical(installed.file).filename());
      EXPECT_EQ(packed.index, installed.index);
    }
  }
}

TEST(FontFaces, AMissingPackedFileIsNotFound) {
  TFontFile found;
  EXPECT_FALSE(FindPackedFace("/nonexistent", "IPAPGothic", found));
}

}  // namespace
