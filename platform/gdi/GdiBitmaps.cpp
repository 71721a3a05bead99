// GDI's device-independent pixels: headers, colour tables, run-length data, bitmaps
// and sections, and copies of such pixels onto contexts.
#include <algorithm>
#include <cstring>

#include <vantir/platform/gdi/GdiInternal.h>
#include <vantir/platform/pixels/RleDecoder.h>
#include <vantir/platform/windows/Screen.h>

using namespace platform_internal;
using namespace gdi_internal;

namespace gdi_internal {

namespace {
// Where a header's colour table (or its masks) begins.
const uint8_t* AfterHeader(const BITMAPINFO* info) {
  // Steps over biSize bytes, so larger header versions are skipped whole.
  return reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
}

}  // namespace

// Anything but BI_BITFIELDS yields zero masks and succeeds. Bit fields need 16 or 32 bits and
// three non-zero masks.
bool ReadMasks(const BITMAPINFO* info, DWORD masks[3]) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  masks[0] = masks[1] = masks[2] = 0;
  if (h.biCompression != BI_BITFIELDS) return true;
  if (h.biBitCount != 16 && h.biBitCount != 32) return false;
  // Version 4 and 5 headers hold the masks; a plain header is followed by them.
  const uint8_t* at = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : AfterHeader(info);
  std::memcpy(masks, at, 12);
  return masks[0] && masks[1] && masks[2];
}

// The result always has 256 entries, and those beyond the table stay zero. The count is biClrUsed
// capped at 1 << biBitCount: 4 bits with biClrUsed 20 read 16 entries.
std::vector<RGBQUAD> ReadColorTable(const BITMAPINFO* info, UINT usage, HDC dc) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::vector<RGBQUAD> table(256);
  if (h.biBitCount > 8) return table;
  const int size = 1 << h.biBitCount;
  const int count = h.biClrUsed ? std::min<int>(static_cast<int>(h.biClrUsed), size) : size;
  const uint8_t* at = AfterHeader(info);
  // DIB_PAL_COLORS tables hold WORD indices into the context's palette. With no live context or
  // palette, or with an index outside it, the entry stays black.
  if (usage == DIB_PAL_COLORS) {
    auto* pal = Live(dc) ? As<TGdiPalette>(dc->palette) : nullptr;
    for (int i = 0; pal && i < count; ++i) {
      WORD index;
      std::memcpy(&index, at + i * 2, 2);
      if (const PALETTEENTRY* e = pal->entries.At(index)) table[static_cast<size_t>(i)] = TPalette::Quad(*e);
    }
  } else {
    std::memcpy(table.data(), at, static_cast<size_t>(count) * sizeof(RGBQUAD));
  }
  return table;
}

bool ValidHeader(const BITMAPINFOHEADER& h) {
  // Width must be positive and height non-zero, each within 32768 in size; the sign of the height
  // gives the row order.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0) return false;
  if (h.biWidth > 32768 || h.biHeight > 32768 || h.biHeight < -32768) return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  switch (h.biCompression) {
    case BI_RGB: return true;
    case BI_BITFIELDS: return h.biBitCount == 16 || h.biBitCount == 32;
    // Run-length data is only accepted bottom-up.
    case BI_RLE8: return h.biBitCount == 8 && h.biHeight > 0;
    case BI_RLE4: return h.biBitCount == 4 && h.biHeight > 0;
    default: return false;
  }
}

bool TDibSource::Open(const void* bits, const BITMAPINFO* info, UINT usage, HDC dc, int rows) {
  if (!bits || !info || !ValidHeader(info->bmiHeader)) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  DWORD masks[3];
  if (!ReadMasks(info, masks)) return false;
  colors = ReadColorTable(info, usage, dc);
  bottomUp = h.biHeight > 0;
  // A positive rows value limits the view to that many rows from the start of the data, which for
  // bottom-up data are the bottom rows.
  const int height = rows > 0 ? rows : std::abs(h.biHeight);
  int bitCount = h.biBitCount;
  const uint8_t* data = static_cast<const uint8_t*>(bits);
  int pitch = TPixelBuffer::Pitch(h.biWidth, bitCount);
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    // Compressed data needs its byte count to bound the decoder.
    if (h.biSizeImage == 0) return false;
    // Only the rows asked for (counted from the bottom, where the data starts).
    decoded = TPixelBuffer(h.biWidth, height, TPixelLayout{bitCount, 0, 0, 0},
                           TPixelBuffer::TShape{.bottomUp = true, .colorTable = false});
    DecodeRle(data, h.biSizeImage,
              TRleTarget{decoded.Data(), h.biWidth, height, pitch, h.biCompression == BI_RLE4});
    // The view then reads the decoded copy, which the source owns, instead of the caller's bytes.
    data = decoded.Data();
  }
  view.width = h.biWidth;
  view.height = height;
  // Masks are zero unless the header uses bit fields.
  view.SetLayout(TPixelLayout{bitCount, masks[0], masks[1], masks[2]});
  view.colors = colors.data();
  // ReadColorTable always returns 256 entries, whatever the depth.
  view.colorCount = 256;
  uint8_t* base = const_cast<uint8_t*>(data);
  // Bottom-up data starts the view at the last stored row with a negative pitch, so view row 0 is
  // the top: 3 rows of pitch 12 start at bits + 24 with pitch -12.
  if (bottomUp) {
    view.bits = base + static_cast<size_t>(pitch) * (height - 1);
    view.pitch = -pitch;
  } else {
    view.bits = base;
    view.pitch = pitch;
  }
  return true;
}

}  // namespace gdi_internal

// ---- bitmaps ----

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  // Only single-plane bitmaps can be made.
  if (planes != 1) return nullptr;
  // A bitmap of the screen's depth takes the screen's masks.
  const TPixelLayout screen = GetScreenFormat();
  TPixelLayout layout{static_cast<int>(bitCount), 0, 0, 0};
  // Masks are taken only when the depth matches the screen's and is 16 bits or more.
  if (layout.bitCount == screen.bitCount && bitCount >= 16) layout = screen;
  TBitmapObject* bm = NewBitmap(width, height, layout, true);
  if (!bm) return nullptr;
  // One-bit bitmaps get white at index 1; other palettised depths take the system's 256 colours.
  if (bitCount == 1) {
    bm->pixels.Colors()[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bitCount <= 8) {
    std::copy(SystemColors(), SystemColors() + 256, bm->pixels.Colors());
  }
  if (bits) {
    // Device-dependent rows are aligned to two bytes.
    const int rowBytes = ((width * static_cast<int>(bitCount) + 15) / 16) * 2;
    const int pitch = bm->View().pitch;
    for (int y = 0; y < height; ++y)
      std::memcpy(bm->pixels.Data() + static_cast<size_t>(y) * pitch,
                  static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * rowBytes,
                  std::min(rowBytes, pitch));
  }
  return bm;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (dc && !Live(dc)) return nullptr;
  TPixelView format = ScreenPixelView();
  // A memory context still on the stock bitmap gives the screen's format rather than monochrome.
  if (dc && dc->kind == HDC__::Memory && !dc->bitmap->stock) format = dc->bitmap->View();
  if (dc && dc->kind == HDC__::Pixels) format = dc->view;
  TBitmapObject* bm = NewBitmap(width, height, format.Layout(), true);
  // Palettised results copy the source's colours, up to 256.
  if (bm && format.bitCount <= 8 && format.colors)
    std::copy(format.colors, format.colors + std::min(format.colorCount, 256), bm->pixels.Colors());
  return bm;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD) {
  // Cleared first so every failure leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  // A non-null section handle always fails.
  if (!info || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Compressed formats are refused; a section's pixels must be directly writable.
  if (!ValidHeader(h) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
    return nullptr;
  DWORD masks[3];
  if (!ReadMasks(info, masks)) return nullptr;
  TBitmapObject* bm = NewBitmap(h.biWidth, std::abs(h.biHeight),
                                TPixelLayout{h.biBitCount, masks[0], masks[1], masks[2]}, h.biHeight < 0);
  if (!bm) return nullptr;
  bm->dib = true;
  bm->header = h;
  // The stored header is always the 40-byte form, whatever size the caller passed.
  bm->header.biSize = 40;
  bm->header.biSizeImage = static_cast<DWORD>(bm->pixels.Size());
  std::copy(masks, masks + 3, bm->masks);
  if (h.biBitCount <= 8) {
    const std::vector<RGBQUAD> table = ReadColorTable(info, usage, dc);
    std::copy(table.begin(), table.end(), bm->pixels.Colors());  // the view shows these
  }
  if (bits) *bits = bm->pixels.Data();
  return bm;
}

namespace {
// The colour table a context draws with (a palettised section, or 8-bit foreign
// pixels) and how many entries it has; nullptr when it has none.
RGBQUAD* ColorTableOf(HDC dc, UINT& size) {
  // Only DIB sections and 8-bit pixel contexts have a table that can be set; plain bitmaps return
  // nullptr.
  if (dc->kind == HDC__::Memory && dc->bitmap->dib && dc->bitmap->View().Indexed()) {
    size = 1u << dc->bitmap->View().bitCount;
    return dc->bitmap->pixels.Colors();
  }
  if (dc->kind == HDC__::Pixels && dc->view.bitCount == 8) {
    size = 256;
    return dc->colors.data();
  }
  return nullptr;
}
}  // namespace

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  if (!Live(dc) || !colors) return 0;
  UINT size = 0;
  RGBQUAD* table = ColorTableOf(dc, size);
  if (!table || start >= size) return 0;
  // The count is clipped to the table: a 4-bit table from start 10 with count 20 copies 6. The
  // number copied is returned.
  count = std::min(count, size - start);
  std::copy(colors, colors + count, table + start);
  return count;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  if (!Live(dc) || !colors) return 0;
  UINT size = 0;
  const RGBQUAD* table = ColorTableOf(dc, size);
  if (!table || start >= size) return 0;
  count = std::min(count, size - start);
  std::copy(table + start, table + start + count, colors);
  return count;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
  TPixelView dest;
  TDibSource source;
  // Compressed pixels are expanded only up to the highest row the copy reads.
  int rows = 0;
  // For run-length data only rows up to ySrc + srcHeight are decoded, capped at the image height:
  // ySrc 10 with srcHeight 20 decodes 30 rows.
  if (info && (info->bmiHeader.biCompression == BI_RLE8 || info->bmiHeader.biCompression == BI_RLE4) &&
      ySrc >= 0 && srcHeight > 0)
    rows = static_cast<int>(std::min<int64_t>(int64_t{ySrc} + srcHeight, std::abs(int64_t{info->bmiHeader.biHeight})));
  if (!ContextView(dc, dest) || !source.Open(bits, info, usage, dc, rows)) return 0;
  // Bottom-up sources count ySrc from the bottom row.
  // Far ends in 64 bits, kept at the 32-bit limits.
  auto end = [](int64_t a, int64_t b) { return static_cast<LONG>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); };
  // In a bottom-up view the band's top row is height - ySrc - srcHeight. With height 100, ySrc 10
  // and srcHeight 20, rows 70..89 are read. With 30 decoded rows, this gives 0..19.
  const LONG top = source.bottomUp ? end(int64_t{source.view.height} - ySrc, -int64_t{srcHeight}) : ySrc;
  const LONG right = end(xDest, destWidth), bottom = end(yDest, destHeight);
  CopyPixels(dest, RECT{xDest, yDest, right, bottom}, source.view,
             RECT{xSrc, top, end(xSrc, srcWidth), end(top, srcHeight)}, rop, ContextClip(dc));
  // Negative extents are put in order, so the painted rectangle is always normalised.
  Painted(dc, RECT{std::min<LONG>(xDest, right), std::min<LONG>(yDest, bottom),
                   std::max<LONG>(xDest, right), std::max<LONG>(yDest, bottom)});
  // The source row count is returned even when nothing lands inside the context.
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  TPixelView dest;
  TDibSource source;
  // Zero scan lines, or no header, copy nothing and return 0.
  if (!info || scanLines == 0) return 0;
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  // A bottom-up source is limited to the scanLines rows the bits hold; a top-down one keeps its
  // full height.
  if (!ContextView(dc, dest) ||
      !source.Open(bits, info, usage, dc, bottomUp ? static_cast<int>(scanLines) : 0))
    return 0;
  // The bits hold scan lines startScan .. startScan + scanLines - 1, counted from the
  // bottom; the band's top row is the highest of them. In 64 bits: each sum may pass
  // the 32-bit limits.
  const int64_t top = bottomUp ? int64_t{startScan} + scanLines - 1 - (int64_t{ySrc} + height - 1) : ySrc;
  // The copy goes pixel for pixel: it keeps to what both sides can address in 32 bits.
  const auto span = [](int64_t destStart, int64_t srcStart, int64_t length, int64_t& first, int64_t& last) {
    // Trims the range so every dest and source coordinate fits in 32 bits. For example, destStart
    // = INT32_MAX - 5 with length 10 keeps offsets 0..4.
    first = std::max<int64_t>({0, INT32_MIN - destStart, INT32_MIN - srcStart});
    last = std::min<int64_t>({length, INT32_MAX - destStart, INT32_MAX - srcStart});
    return first < last;
  };
  int64_t x0, x1, y0, y1;
  // When no part can be addressed the call still reports scanLines, as if copied.
  if (!span(xDest, xSrc, width, x0, x1) || !span(yDest, top, height, y0, y1)) return static_cast<int>(scanLines);
  const RECT area{static_cast<LONG>(xDest + x0), static_cast<LONG>(yDest + y0), static_cast<LONG>(xDest + x1),
                  static_cast<LONG>(yDest + y1)};
  // Always a plain copy, within any clip rectangle.
  CopyPixels(dest, area, source.view,
             RECT{static_cast<LONG>(xSrc + x0), static_cast<LONG>(top + y0), static_cast<LONG>(xSrc + x1),
                  static_cast<LONG>(top + y1)},
             SRCCOPY, ContextClip(dc));
  Painted(dc, area);
  return static_cast<int>(scanLines);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  auto* bm = As<TBitmapObject>(bitmap);
  if (!Live(dc) || !bm || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const TPixelView& src = bm->View();
  // A zero bit count asks only for a description. The header is filled from the bitmap, height
  // positive (bottom-up), and no pixels are read.
  if (h.biBitCount == 0) {
    // Describe the bitmap.
    h.biWidth = src.width;
    h.biHeight = src.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(src.bitCount);
    h.biCompression = BI_RGB;
    const TPixelView m = WithDefaultMasks(src);
    // Sixteen-bit pixels with any green mask other than 0x03E0 are described as BI_BITFIELDS, with
    // their three masks in bmiColors.
    if (src.bitCount == 16 && m.greenMask != 0x03E0) {
      h.biCompression = BI_BITFIELDS;
      DWORD masks[3] = {m.redMask, m.greenMask, m.blueMask};
      std::memcpy(info->bmiColors, masks, sizeof(masks));
    }
    h.biSizeImage = static_cast<DWORD>(TPixelBuffer::Pitch(src.width, src.bitCount) * src.height);
    return src.height;
  }
  // Otherwise the caller's header describes the wanted format and must have a full size, a
  // positive width and a non-zero height.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0) return 0;
  if (h.biBitCount <= 8) {
    // The destination's colour table: the bitmap's own for its depth, else a colour cube.
    const int size = 1 << h.biBitCount;
    if (src.bitCount == h.biBitCount) {
      std::copy_n(bm->pixels.Colors(), size, info->bmiColors);
    } else {
      for (int i = 0; i < size; ++i) {
        RGBQUAD q{};
        // For 256 entries, the first 216 form a 6x6x6 cube in steps of 51, blue changing fastest
        // (i = 7 is blue 51, green 51, red 0). The rest are greys (i - 216) * 255 / 39, from 0 at
        // 216 to 255 at 255.
        if (size == 256 && i < 216) {
          q = RGBQUAD{static_cast<BYTE>((i % 6) * 51), static_cast<BYTE>((i / 6 % 6) * 51),
                      static_cast<BYTE>((i / 36) * 51), 0};
        } else if (size == 2) {
          q = i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{};
        } else if (size == 16 && i < 16) {
          // For 16 entries, the static colours 0..7 and 12..19 are used.
          const PALETTEENTRY& e = kStaticColors[i < 8 ? i : i + 4];
          q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        } else {
          const BYTE grey = static_cast<BYTE>((i - 216) * 255 / 39);
          q = RGBQUAD{grey, grey, grey, 0};
        }
        info->bmiColors[i] = q;
      }
    }
    // Zero means the full table for the depth.
    h.biClrUsed = 0;
  }
  (void)usage;
  h.biSizeImage = static_cast<DWORD>(TPixelBuffer::Pitch(h.biWidth, h.biBitCount) * std::abs(h.biHeight));
  // Null bits fill only the header and colours and return the bitmap's height.
  if (!bits) return src.height;
  if (start >= static_cast<UINT>(src.height)) return 0;
  // Lines are clipped to the bitmap: height 10 from start 8 gives at most 2.
  lines = std::min<UINT>(lines, static_cast<UINT>(src.height) - start);
  TDibSource dest;
  // The caller's bits are written through a view built from the header just filled.
  if (!dest.Open(bits, info, DIB_RGB_COLORS, dc)) return 0;
  // Scan line n is row height - 1 - n of the bitmap (scan lines count from the bottom).
  const int destHeight = dest.view.height;
  for (UINT n = start; n < start + lines; ++n) {
    const int srcRow = src.height - 1 - static_cast<int>(n);
    const int destRow = dest.bottomUp ? destHeight - 1 - static_cast<int>(n - start)
                                      : static_cast<int>(n - start);
    // Rows beyond the caller's height are skipped but still counted in the result.
    if (destRow < 0 || destRow >= destHeight) continue;
    CopyPixels(dest.view, RECT{0, destRow, dest.view.width, destRow + 1}, src,
               RECT{0, srcRow, src.width, srcRow + 1});
  }
  return static_cast<int>(lines);
}
