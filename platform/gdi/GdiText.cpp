// Text on device contexts: FreeType glyphs of faces found through fontconfig (or
// packed with the program, where there is no font service).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <vantir/platform/gdi/FontFaces.h>
#include <vantir/platform/gdi/Fonts.h>
#include <vantir/platform/gdi/GdiInternal.h>
#include <vantir/platform/gdi/GdiObjects.h>

using namespace platform_internal;

namespace {

struct TFaceEntry {
  FT_Face face = nullptr;
  std::string family;
  std::string file;
  int index = 0;
  // The pixel size the face is set to now: setting it again costs a rescale of the
  // face's metrics, several times a frame for the game's texts.
  mutable int pixelSize = 0;
};

// A rendered glyph: coverage rows (0..255) and where they go from the pen.
struct TGlyph {
  bool ok = false;
  long advance = 0;  // 26.6
  int left = 0;      // from the pen
  int top = 0;       // above the baseline
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;
};

class TFontLibrary {
 public:
  // Rendered glyphs by face, size, synthesis and code point; dropped wholesale when
  // the cache grows large. Looked up for every character drawn or measured.
  using TGlyphKey = std::tuple<const void*, int, int, char32_t>;
  struct TGlyphKeyHash {
    size_t operator()(const TGlyphKey& k) const {
      size_t h = std::hash<const void*>()(std::get<0>(k));
      for (const uint64_t part : {uint64_t(uint32_t(std::get<1>(k))), uint64_t(uint32_t(std::get<2>(k))),
                                  uint64_t(std::get<3>(k))})
        h = (h ^ part) * 0x9E3779B97F4A7C15ull;
      return h ^ (h >> 29);
    }
  };
  std::unordered_map<TGlyphKey, TGlyph, TGlyphKeyHash> glyphs;
  uint64_t glyphsCleared = 0;  // counts the times glyphs was emptied

  TFontLibrary() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~TFontLibrary() {
    for (auto& [key, entry] : faces_)
      if (entry.face) FT_Done_Face(entry.face);
    if (library_) FT_Done_FreeType(library_);
  }

  // The face for a family (after substitution), weight and slant; nullptr when none.
  const TFaceEntry* Find(const std::string& family, bool bold, bool italic, bool fixed) {
    if (!library_) return nullptr;
    const std::string key = family + '\n' + (bold ? 'b' : '-') + (italic ? 'i' : '-') + (fixed ? 'f' : '-');
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.face ? &it->second : nullptr;
    TFaceEntry entry = Match(family, bold, italic, fixed);
    if (!entry.file.empty() && FT_New_Face(library_, entry.file.c_str(), entry.index, &entry.face) != 0)
      entry.face = nullptr;
    auto& stored = faces_[key] = entry;
    return stored.face ? &stored : nullptr;
  }

  const TFaceEntry* Default() { return Find("", false, false, false); }

 private:
  static TFaceEntry Match(const std::string& family, bool bold, bool italic, bool fixed) {
    TFontFile found;
#ifdef VANTIR_PACKED_FONTS
    (void)bold, (void)italic, (void)fixed;
    if (!FindPackedFace(VANTIR_PACKED_FONTS, family, found)) return {};
#else
    if (!FindInstalledFace(family, bold, italic, fixed, found)) return {};
#endif
    TFaceEntry entry;
    entry.family = found.family;
    entry.file = found.file;
    entry.index = found.index;
    return entry;
  }

  FT_Library library_ = nullptr;
  std::map<std::string, TFaceEntry> faces_;
};

TFontLibrary& Fonts() {
  static TFontLibrary fonts;
  return fonts;
}

const LOGFONTA& LogFontOf(HGDIOBJ font) {
  static const LOGFONTA fallback = [] {
    LOGFONTA lf;
    lf.lfHeight = -12;
    return lf;
  }();
  if (IsLiveObject(font))
    if (auto* f = dynamic_cast<TFontObject*>(font)) return f->font;
  return fallback;
}

// A face set to the font's size, with what text drawing needs to know.
struct TSizedFont {
  const TFaceEntry* entry = nullptr;
  const TFaceEntry* fallback = nullptr;
  int pixelSize = 0;
  int ascent = 0;
  int descent = 0;
  bool embolden = false;
  bool oblique = false;
  bool underline = false;
  bool strikeOut = false;

  bool Open(const LOGFONTA& lf) {
    const bool bold = lf.lfWeight >= 600;
    const bool italic = lf.lfItalic != 0;
    const bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH;
    entry = Fonts().Find(SubstituteFontFamily(lf.lfFaceName), bold, italic, fixed);
    fallback = Fonts().Default();
    if (!entry) entry = fallback;
    if (!entry) return false;
    FT_Face face = entry->face;
    if (lf.lfHeight < 0) {
      pixelSize = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
      // A positive height is the cell: ascent plus descent.
      const int cell = face->ascender - face->descender;
      pixelSize = cell > 0 ? std::max(1, static_cast<int>(std::lround(
                                             static_cast<double>(lf.lfHeight) * face->units_per_EM / cell)))
                           : lf.lfHeight;
    } else {
      pixelSize = 12;
    }
    pixelSize = std::min(pixelSize, 1000);
    SetSize(*entry);
    ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    embolden = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    oblique = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    underline = lf.lfUnderline != 0;
    strikeOut = lf.lfStrikeOut != 0;
    return true;
  }

  void SetSize(const TFaceEntry& face) const {
    if (face.pixelSize == pixelSize) return;
    face.pixelSize = FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize)) == 0 ? pixelSize : 0;
  }

  // Loads the glyph of a code point (from the fallback face when missing); the slot or
  // nullptr.
  FT_GlyphSlot Load(char32_t code, bool render) const {
    const TFaceEntry* from = entry;
    FT_UInt index = FT_Get_Char_Index(from->face, code);
    if (index == 0 && fallback && fallback->face != from->face) {
      const FT_UInt other = FT_Get_Char_Index(fallback->face, code);
      if (other != 0) {
        from = fallback;
        index = other;
      }
    }
    SetSize(*from);
    FT_Face face = from->face;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (oblique) FT_GlyphSlot_Oblique(slot);
    if (embolden) FT_GlyphSlot_Embolden(slot);
    if (render && slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return nullptr;
    return slot;
  }

  // The glyph of a code point, rendered once and kept. The font keeps its own table
  // of the ASCII glyphs it was asked for (most of what a game writes), valid while the
  // shared cache was not emptied.
  const TGlyph& Glyph(char32_t code) const {
    TFontLibrary& library = Fonts();
    if (code < ascii.size() && asciiCleared == library.glyphsCleared && ascii[code]) return *ascii[code];
    const TGlyph& glyph = CachedGlyph(library, code);
    if (code < ascii.size()) {
      if (asciiCleared != library.glyphsCleared) {
        ascii.fill(nullptr);
        asciiCleared = library.glyphsCleared;
      }
      ascii[code] = &glyph;
    }
    return glyph;
  }
  mutable std::array<const TGlyph*, 128> ascii{};
  mutable uint64_t asciiCleared = 0;

  const TGlyph& CachedGlyph(TFontLibrary& library, char32_t code) const {
    auto& cache = library.glyphs;
    const auto key = std::make_tuple(static_cast<const void*>(entry), pixelSize,
                                     (embolden ? 1 : 0) | (oblique ? 2 : 0), code);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (cache.size() > 8192) {
      cache.clear();
      ++library.glyphsCleared;
    }
    TGlyph glyph;
    if (FT_GlyphSlot slot = Load(code, true)) {
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph.ok = true;
      glyph.advance = slot->advance.x;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        for (int row = 0; row < glyph.rows; ++row) {
          const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
          for (int col = 0; col < glyph.width; ++col)
            glyph.coverage[static_cast<size_t>(row) * glyph.width + col] =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                    ? ((line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0)
                    : line[col];
        }
      }
    }
    return cache.emplace(key, std::move(glyph)).first->second;
  }
};

// The sized font of a logical font, opened once: every text drawn or measured asks
// for one, several times a frame, and opening means finding the face by its family's
// name. Faces live as long as the library, so a kept font stays good; the pointer
// holds until the next call.
const TSizedFont* SizedFontOf(const LOGFONTA& lf) {
  struct TOpened {
    LOGFONTA lf;
    TSizedFont font;
  };
  static std::deque<TOpened> opened;
  auto same = [&lf](const LOGFONTA& o) {
    return o.lfHeight == lf.lfHeight && (o.lfWeight >= 600) == (lf.lfWeight >= 600) &&
           (o.lfItalic != 0) == (lf.lfItalic != 0) && (o.lfUnderline != 0) == (lf.lfUnderline != 0) &&
           (o.lfStrikeOut != 0) == (lf.lfStrikeOut != 0) &&
           (o.lfPitchAndFamily & 3) == (lf.lfPitchAndFamily & 3) && o.lfFaceName == lf.lfFaceName;
  };
  for (const TOpened& o : opened)
    if (same(o.lf)) return &o.font;
  TSizedFont font;
  if (!font.Open(lf)) return nullptr;
  if (opened.size() >= 32) opened.clear();
  opened.push_back({lf, font});
  return &opened.back().font;
}

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = length > 0 && i + length <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c >> 6) != 2) ok = false;
      code = (code << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<size_t>(length);
  }
  return out;
}

// Advance of the text in 26.6 units.
long Advance(const TSizedFont& font, const std::u32string& text) {
  long total = 0;
  for (char32_t c : text) {
    if (c < 0x20) continue;
    total += font.Glyph(c).advance;
  }
  return total;
}

}  // namespace

std::string SubstituteFontFamily(const std::string& faceName) {
  static const std::map<std::string, std::string> substitutes = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
      {"MS PGothic", "IPAPGothic"},     {"MS Gothic", "IPAGothic"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"ＭＳ 明朝", "IPAMincho"},
      {"MS Sans Serif", ""},            {"System", ""},
      {"Default", ""}};
  auto it = substitutes.find(faceName);
  return it != substitutes.end() ? it->second : faceName;
}

bool ResolveFont(HGDIOBJ font, TResolvedFont& resolved) {
  const LOGFONTA& lf = LogFontOf(font);
  const TSizedFont* sized = SizedFontOf(lf);
  if (!sized) return false;
  resolved.family = sized->entry->family;
  resolved.file = sized->entry->file;
  resolved.index = sized->entry->index;
  resolved.pixelSize = sized->pixelSize;
  resolved.bold = lf.lfWeight >= 600;
  resolved.italic = lf.lfItalic != 0;
  return true;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  auto* f = new TFontObject;
  f->font = *font;
  return RegisterObject(f);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA& metrics) {
  if (!GetCurrentObject(dc, OBJ_FONT)) return FALSE;
  const TSizedFont* sized = SizedFontOf(LogFontOf(GetCurrentObject(dc, OBJ_FONT)));
  if (!sized) return FALSE;
  const TSizedFont& font = *sized;
  font.SetSize(*font.entry);
  metrics = TEXTMETRICA{};
  metrics.tmAscent = font.ascent;
  metrics.tmDescent = font.descent;
  metrics.tmHeight = font.ascent + font.descent;
  metrics.tmInternalLeading = std::max(0, metrics.tmHeight - font.pixelSize);
  FT_Face face = font.entry->face;
  metrics.tmMaxCharWidth = static_cast<LONG>((face->size->metrics.max_advance + 63) >> 6);
  if (FT_GlyphSlot slot = font.Load(U'x', false))
    metrics.tmAveCharWidth = static_cast<LONG>((slot->advance.x + 32) >> 6);
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const std::string& text, SIZE& size) {
  if (!GetCurrentObject(dc, OBJ_FONT)) return FALSE;
  const TSizedFont* font = SizedFontOf(LogFontOf(GetCurrentObject(dc, OBJ_FONT)));
  if (!font) return FALSE;
  size.cx = static_cast<LONG>((Advance(*font, Decode(text)) + 32) >> 6);
  size.cy = font->ascent + font->descent;
  return TRUE;
}

namespace {

// Text colour over the pixels of one glyph row (32 bits, 8-bit channels, blue lowest):
// coverage 255 takes the colour, 0 leaves the pixel, between them the two mix.
void BlendRow(uint8_t* pixels, const uint8_t* coverage, int64_t count, COLORREF color) {
  const uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const uint32_t solid = (r << 16) | (g << 8) | b;
  int64_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, without a branch per pixel (glyph edges mix full, empty and
  // partial coverage unpredictably). Per channel (c * a + u * (255 - a) + 127) / 255, the
  // division exact as (v + 1 + (v >> 8)) >> 8 for every v up to 65534. Coverage 0 gives
  // the pixel back as it was (its fourth byte too); any other clears the fourth byte, as
  // the colour written pixel by pixel does.
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid)), zero);
  const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
  const __m128i fourthBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto blend = [&](__m128i under, __m128i a) {
    const __m128i over = _mm_mullo_epi16(colour, a);
    const __m128i kept = _mm_mullo_epi16(under, _mm_sub_epi16(full, a));
    const __m128i v = _mm_add_epi16(_mm_add_epi16(over, kept), half);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + i, 4);
    if (four == 0) continue;
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);  // each pixel's coverage in its four bytes
    uint8_t* p = pixels + i * 4;
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(a, zero)),
                                   blend(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(a, zero)));
    const __m128i covered = _mm_andnot_si128(_mm_cmpeq_epi32(a, zero), fourthBytes);
    out = _mm_andnot_si128(covered, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  }
#endif
  for (; i < count; ++i) {
    const uint32_t a = coverage[i];
    if (a == 0) continue;
    uint8_t* p = pixels + i * 4;
    if (a == 255) {
      std::memcpy(p, &solid, 4);
      continue;
    }
    uint32_t under;
    std::memcpy(&under, p, 4);
    auto mix = [a](uint32_t over, uint32_t below) { return (over * a + below * (255 - a) + 127) / 255; };
    const uint32_t out = (mix(r, (under >> 16) & 0xFF) << 16) | (mix(g, (under >> 8) & 0xFF) << 8) |
                         mix(b, under & 0xFF);
    std::memcpy(p, &out, 4);
  }
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, const std::string& text) {
  TPixelView view;
  if (!ContextView(dc, view)) return FALSE;
  const TSizedFont* sized = SizedFontOf(LogFontOf(dc->font));
  if (!sized) return FALSE;
  const TSizedFont& font = *sized;
  const std::u32string codes = Decode(text);
  // Positions in 64 bits: text near the 32-bit limits reaches past them.
  const int64_t width = (Advance(font, codes) + 32) >> 6;
  const int64_t height = font.ascent + font.descent;
  const RECT* clip = ContextClip(dc);
  auto narrow = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const RECT cell{x, y, narrow(x + width), narrow(y + height)};
  if (dc->bkMode == OPAQUE) FillPixels(view, cell, ResolveColor(dc, dc->bkColor), clip);

  const COLORREF color = ResolveColor(dc, dc->textColor);
  // Where pixels may change: the view, narrowed by the clip.
  int64_t areaLeft = 0, areaTop = 0, areaRight = view.width, areaBottom = view.height;
  if (clip) {
    areaLeft = std::max<int64_t>(areaLeft, clip->left);
    areaTop = std::max<int64_t>(areaTop, clip->top);
    areaRight = std::min<int64_t>(areaRight, clip->right);
    areaBottom = std::min<int64_t>(areaBottom, clip->bottom);
  }
  // Glyph rows go straight into 32-bit pixels of 8-bit channels (the usual surface);
  // other formats go pixel by pixel through their codec, with the same result.
  const TPixelLayout layout = WithDefaultMasks(view).Layout();
  const bool rgb32 = layout.bitCount == 32 && layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 &&
                     layout.blueMask == 0xFF;
  // The codec is made only where a pixel needs it (setting one up costs more than a
  // short line of text in the usual format).
  std::optional<TPixelCodec> codec;
  uint32_t solid = 0;
  auto formatOf = [&]() -> const TPixelCodec& {
    if (!codec) {
      codec.emplace(view);
      solid = codec->Encode(color);
    }
    return *codec;
  };
  // A pixel inside the area, covered by the text colour from 0 (none) to 255 (all).
  auto plot = [&](int px, int py, int coverage) {
    if (coverage <= 0) return;
    const TPixelCodec& format = formatOf();
    if (coverage >= 255 || format.Indexed()) {
      // Palette pixels cannot blend: half coverage or more takes the text colour.
      if (coverage >= 128) format.Write(view, px, py, solid);
      return;
    }
    const COLORREF under = format.Decode(format.Read(view, px, py));
    auto mix = [&](int a, int b) { return static_cast<uint8_t>((a * coverage + b * (255 - coverage) + 127) / 255); };
    format.Write(view, px, py,
                 format.Encode(RGB(mix(GetRValue(color), GetRValue(under)),
                                   mix(GetGValue(color), GetGValue(under)),
                                   mix(GetBValue(color), GetBValue(under)))));
  };

  // What changed beyond the cell: glyphs may reach past it (overhangs, accents).
  RECT ink{};
  auto inked = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (left >= right || top >= bottom) return;
    const RECT r{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                 static_cast<LONG>(bottom)};
    UnionRect(ink, ink, r);
  };
  int64_t pen = static_cast<int64_t>(x) * 64;
  const int64_t baseline = int64_t{y} + font.ascent;
  for (char32_t c : codes) {
    if (c < 0x20) continue;
    const TGlyph& glyph = font.Glyph(c);
    if (!glyph.ok) continue;
    const int64_t left = ((pen + 32) >> 6) + glyph.left;
    const int64_t top = baseline - glyph.top;
    pen += glyph.advance;
    // The glyph's rows and columns inside the area.
    const int64_t firstCol = std::max<int64_t>(0, areaLeft - left);
    const int64_t endCol = std::min<int64_t>(glyph.width, areaRight - left);
    const int64_t firstRow = std::max<int64_t>(0, areaTop - top);
    const int64_t endRow = std::min<int64_t>(glyph.rows, areaBottom - top);
    inked(left + firstCol, top + firstRow, left + endCol, top + endRow);
    for (int64_t row = firstRow; row < endRow; ++row) {
      const uint8_t* coverage = glyph.coverage.data() + row * glyph.width;
      if (rgb32) {
        BlendRow(static_cast<uint8_t*>(view.bits) + (top + row) * view.pitch + (left + firstCol) * 4,
                 coverage + firstCol, endCol - firstCol, color);
        continue;
      }
      for (int64_t col = firstCol; col < endCol; ++col)
        plot(static_cast<int>(left + col), static_cast<int>(top + row), coverage[col]);
    }
  }
  const int thickness = std::max(1, font.pixelSize / 14);
  const int64_t lineStart = std::max<int64_t>(x, areaLeft);
  const int64_t lineEnd = std::min<int64_t>(x + width, areaRight);
  auto rule = [&](int64_t py) {
    if (py < areaTop || py >= areaBottom) return;
    inked(lineStart, py, lineEnd, py + 1);
    for (int64_t px = lineStart; px < lineEnd; ++px) plot(static_cast<int>(px), static_cast<int>(py), 255);
  };
  for (int t = 0; t < thickness; ++t) {
    if (font.underline) rule(baseline + 1 + t);
    if (font.strikeOut) rule(baseline - font.ascent / 3 + t);
  }
  // What may have changed: the glyphs' boxes, and the cell when it was filled. Over a
  // transparent background the cell's other pixels are as they were (a frame's heads-up
  // text is a quarter shorter as ink than as cells, and what is known filled around it
  // stays known).
  RECT painted = ink;
  if (dc->bkMode == OPAQUE) UnionRect(painted, painted, cell);
  if (!IsRectEmpty(painted)) gdi_internal::Painted(dc, painted);
  return TRUE;
}

namespace {

std::string EncodeUtf8(const std::u32string& codes) {
  std::string out;
  for (char32_t c : codes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int WidthOf(HDC dc, const std::u32string& codes) {
  SIZE size;
  return GetTextExtentPoint32A(dc, EncodeUtf8(codes), size) ? size.cx : 0;
}

}  // namespace

int DrawTextA(HDC dc, const std::string& text, RECT& rect, UINT format) {
  TEXTMETRICA tm;
  if (!GetTextMetricsA(dc, tm)) return 0;
  std::u32string codes = Decode(text);
  if (!(format & DT_NOPREFIX)) {
    std::u32string plain;
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == U'&' && i + 1 < codes.size()) ++i;
      plain.push_back(codes[i]);
    }
    codes.swap(plain);
  }
  // Lines, broken at line feeds and, when asked, at the right edge.
  std::vector<std::u32string> lines;
  const int limit = RectWidth(rect);
  std::u32string line;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  for (size_t i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (c == U'\r') continue;
    if (c == U'\n' && !(format & DT_SINGLELINE)) {
      flush();
      continue;
    }
    line.push_back(c);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && line.size() > 1 &&
        WidthOf(dc, line) > limit) {
      // Back to the last space, else break before this character.
      const size_t space = line.find_last_of(U' ');
      std::u32string rest;
      if (space != std::u32string::npos && space > 0) {
        rest = line.substr(space + 1);
        line.resize(space);
      } else {
        rest = std::u32string(1, line.back());
        line.pop_back();
      }
      flush();
      line = rest;
    }
  }
  flush();
  const int lineHeight = tm.tmHeight;
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, WidthOf(dc, l));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.top + (RectHeight(rect) - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
  }
  const bool hadClip = dc->clipped;
  const RECT oldClip = dc->clip;
  if (!(format & DT_NOCLIP)) IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  for (const auto& l : lines) {
    const int w = WidthOf(dc, l);
    int x = rect.left;
    if (format & DT_CENTER) x = rect.left + (RectWidth(rect) - w) / 2;
    else if (format & DT_RIGHT) x = rect.right - w;
    TextOutA(dc, x, y, EncodeUtf8(l));
    y += lineHeight;
  }
  dc->clipped = hadClip;
  dc->clip = oldClip;
  return height;
}
