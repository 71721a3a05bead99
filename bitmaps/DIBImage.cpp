/*
 * Holds one picture as a BITMAPINFO block plus pixel rows, kept either in a fixed global block or
 * in a DIB section selected into a memory DC. AllocateImage checks the depth, lays out the block
 * and makes the storage. LoadInfoAndBits checks a stream's header against the depth rules, the
 * 32-bit size, the pixel memory limit and the stream's length before it calls AllocateImage and
 * reads the pixels. RLE bodies keep their compressed bytes, which DrawableImage expands once for
 * drawing and SetColors discards. Each allocating call starts with Reset, which frees every handle
 * and restores the defaults.
 */
#include <vantir/bitmaps/DIBImage.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include <vantir/bitmaps/DIBConsts.h>
#include <vantir/bitmaps/DIBHeader.h>
#include <vantir/bitmaps/PaletteManager.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/pixels/RleDecoder.h>

namespace {

// Rows are padded to 4 bytes. For example, 24 bits at width 5 need 15 bytes, and (120 + 31) / 32 *
// 4 gives 16.
int64_t PitchOf(int64_t bitsPerPixel, int64_t width) { return (bitsPerPixel * width + 31) / 32 * 4; }

// RowPitch x Height, or -1 when it does not fit in 32 bits.
int64_t SizeOf(int64_t pitch, int64_t height) {
  // With the pitch at most INT32_MAX and a height from a 32-bit value, the product fits in 64
  // bits.
  if (pitch < 0 || height < 0 || pitch > INT32_MAX) return -1;
  const int64_t size = pitch * height;
  return size > INT32_MAX ? -1 : size;
}

uint64_t& Limit() {
  static uint64_t limit = kDefaultPixelMemoryLimit;
  return limit;
}

TDIBSharedImage*& EmptyBody() {
  static TDIBSharedImage* body = nullptr;
  return body;
}

}  // namespace

uint64_t PixelMemoryLimit() { return Limit(); }

void SetPixelMemoryLimit(uint64_t bytes) { Limit() = bytes; }

void CheckPixelFormat(int32_t bitsPerPixel, const TChannelLayout& layout) {
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
      if (!layout.SameMasks(Layout888)) throw EInvalidGraphicOperation(SInvalidDIBPixelFormat);
      break;
    case 16:
      if (!layout.SameMasks(Layout555) && !layout.SameMasks(Layout565))
        throw EInvalidGraphicOperation(SInvalidDIBPixelFormat);
      break;
    default:
      throw EInvalidGraphicOperation(Format(SInvalidDIBBitCount, bitsPerPixel));
  }
}

TDIBSharedImage::TDIBSharedImage() { Reset(); }

TDIBSharedImage::~TDIBSharedImage() { Reset(); }

TDIBSharedImage& TDIBSharedImage::EmptyImage() {
  // The empty body is made on the first call and takes a reference of its own, which
  // FreeEmptyImage gives back.
  if (!EmptyBody()) {
    EmptyBody() = new TDIBSharedImage;
    EmptyBody()->Reference();
  }
  return *EmptyBody();
}

void TDIBSharedImage::FreeEmptyImage() {
  if (TDIBSharedImage* body = EmptyBody()) {
    // The pointer is cleared before the release, so a later EmptyImage call makes a new body.
    EmptyBody() = nullptr;
    body->Release();
  }
}

void TDIBSharedImage::Reset() {
  if (SectionBitmap) {
    // The previous bitmap is selected back so that the section is no longer selected when it is
    // deleted.
    if (MemoryDC) SelectObject(MemoryDC, PreviousBitmap);
    DeleteObject(SectionBitmap);
  }
  if (memory_) GlobalFree(memory_);
  // The palette handle goes back to the shared pool rather than being deleted here.
  if (PaletteHandle) TPaletteManager::Instance().ReleasePaletteHandle(PaletteHandle);
  if (MemoryDC) DeleteDC(MemoryDC);
  memory_ = nullptr;
  expanded_.reset();
  SectionBitmap = nullptr;
  PreviousBitmap = nullptr;
  PaletteHandle = nullptr;
  MemoryDC = nullptr;
  Info.clear();
  InfoSize = 0;
  BitsPerPixel = 0;
  Width = 0;
  Height = 0;
  RowPitch = 0;
  RowStep = 0;
  ImageSize = 0;
  ColorCount = 0;
  ColorTableOffset = 0;
  ColorsChanged = false;
  IsRLE = false;
  InMemory = true;
  Bits = nullptr;
  TopRow = nullptr;
  Colors = GreyRamp();
  Layout = Layout888;
}

// Any earlier block is freed first. GMEM_FIXED makes GlobalLock return the block's own address,
// and GMEM_ZEROINIT starts the pixels zeroed.
void TDIBSharedImage::AllocateBytes(size_t bytes) {
  if (memory_) GlobalFree(memory_);
  memory_ = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
  if (!memory_) throw EOutOfMemory(SOutOfMemory);
  Bits = static_cast<uint8_t*>(GlobalLock(memory_));
}

void TDIBSharedImage::AllocateImage(int32_t width, int32_t height, bool compressed, bool inMemory,
                                    const TColorTable& colors, const TChannelLayout& layout,
                                    int32_t bitsPerPixel) {
  Reset();
  // The check runs before any field is set, so a refused format leaves the reset, empty body.
  CheckPixelFormat(bitsPerPixel, layout);
  const int64_t pitch = PitchOf(bitsPerPixel, width);
  const int64_t size = SizeOf(pitch, height);
  // A negative width or a size over 32 bits is reported as lack of memory.
  if (width < 0 || size < 0) throw EOutOfMemory(SOutOfMemory);

  BitsPerPixel = bitsPerPixel;
  Width = width;
  Height = height;
  RowPitch = static_cast<int32_t>(pitch);
  // Rows are stored bottom up: Row(0) is TopRow, the last row in memory, and each following row
  // lies RowPitch bytes lower.
  RowStep = -RowPitch;
  ImageSize = static_cast<int32_t>(size);
  Layout = layout;
  // Depths of 1, 4 and 8 bits give 2, 16 and 256 entries; deeper pixels have no table.
  ColorCount = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
  const bool masks = bitsPerPixel == 16 || bitsPerPixel == 32;
  // At 16 and 32 bits the three 4-byte masks follow the 40-byte header, so the table offset is 52.
  // At 8 bits InfoSize is 40 + 4 * 256 = 1064.
  ColorTableOffset = masks ? 52 : 40;
  InfoSize = ColorTableOffset + 4 * ColorCount;
  // A 24-bit image has an InfoSize of 40 but still gets sizeof(BITMAPINFO) bytes.
  Info.assign(std::max<size_t>(static_cast<size_t>(InfoSize), sizeof(BITMAPINFO)), 0);

  DWORD compression = BI_RGB;
  // Masks take priority over compression, and compression applies only at 4 and 8 bits.
  if (masks)
    compression = BI_BITFIELDS;
  else if (compressed && bitsPerPixel == 4)
    compression = BI_RLE4;
  else if (compressed && bitsPerPixel == 8)
    compression = BI_RLE8;
  BITMAPINFOHEADER& h = Header();
  h = BITMAPINFOHEADER{};
  h.biSize = 40;
  h.biWidth = Width;
  h.biHeight = Height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(BitsPerPixel);
  h.biCompression = compression;
  h.biSizeImage = static_cast<DWORD>(ImageSize);
  if (masks) {
    const uint32_t m[3] = {static_cast<uint32_t>(Layout.RedMask),
                           static_cast<uint32_t>(Layout.GreenMask),
                           static_cast<uint32_t>(Layout.BlueMask)};
    std::memcpy(Info.data() + 40, m, sizeof m);
  }

  Colors = colors;
  ColorsChanged = true;
  // Entries are stored blue, green, red, 0, which is the order of RGBQUAD, so they are copied in
  // unchanged.
  std::memcpy(Info.data() + ColorTableOffset, Colors.data(), static_cast<size_t>(ColorCount) * 4);

  IsRLE = compression == BI_RLE8 || compression == BI_RLE4;
  // RLE bodies are always kept in memory.
  InMemory = inMemory || IsRLE;

  // On this return Bits and TopRow stay null; for RLE the caller allocates the compressed bytes. A
  // width or height of 0 gives an ImageSize of 0 and no storage.
  if (IsRLE || ImageSize == 0) return;  // the reader supplies RLE bytes
  if (InMemory) {
    AllocateBytes(static_cast<size_t>(ImageSize));
  } else {
    MemoryDC = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    if (MemoryDC)
      SectionBitmap = CreateDIBSection(MemoryDC, InfoBlock(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!SectionBitmap || !bits) throw EOutOfResources(Format(SCannotMade, TranslateText(SDIB)));
    // The DC's earlier bitmap is kept so that Reset can select it back.
    PreviousBitmap = SelectObject(MemoryDC, SectionBitmap);
    Bits = static_cast<uint8_t*>(bits);
  }
  // Height is at least 1 here, because an ImageSize of 0 returned above.
  TopRow = Bits + static_cast<intptr_t>(Height - 1) * RowPitch;
}

void TDIBSharedImage::LoadInfoAndBits(TStream& stream, bool inMemory, int64_t pixelOffset) {
  Reset();
  const int64_t start = stream.Position();
  TDIBHeader header;
  if (!ReadDIBHeader(stream, header)) return;  // nothing there: an empty image
  const BITMAPINFOHEADER& h = header.Info;
  const int entrySize = header.EntrySize;
  const uint32_t* masks = header.Masks;

  const int32_t bitsPerPixel = h.biBitCount;
  // Without bit-field masks, 16-bit pixels are read as 5-5-5 and other depths as 8-8-8.
  TChannelLayout layout = bitsPerPixel == 16 ? Layout555 : Layout888;
  if (h.biCompression == BI_BITFIELDS) layout = LayoutFromMasks(masks[0], masks[1], masks[2]);

  uint32_t colorCount = h.biClrUsed;
  // A count of 0 means the full table for 1, 4 and 8 bits; above 8 bits nothing is read unless the
  // header gives a count. Counts over 256 are cut to 256.
  if (colorCount == 0 && bitsPerPixel <= 8) colorCount = 1u << bitsPerPixel;
  colorCount = std::min<uint32_t>(colorCount, 256);
  TColorTable colors{};
  for (uint32_t i = 0; i < colorCount; ++i) {
    uint8_t e[4] = {};
    stream.ReadBuffer(e, entrySize);
    // Entries are stored blue, green, red, followed by a fourth byte in the 4-byte form.
    colors[i] = RGBEntry(e[2], e[1], e[0]);
  }

  // Everything a hostile header could make us allocate is checked before allocating:
  // the depth, the size in 32 bits, and that the stream holds the bytes it announces.
  CheckPixelFormat(bitsPerPixel, layout);
  // The layout keeps only the widths of the masks; masks of the right widths in other
  // places (blue high, red low) would show the picture with its colours exchanged.
  if (h.biCompression == BI_BITFIELDS &&
      (masks[0] != static_cast<uint32_t>(layout.RedMask) ||
       masks[1] != static_cast<uint32_t>(layout.GreenMask) ||
       masks[2] != static_cast<uint32_t>(layout.BlueMask)))
    throw EInvalidGraphicOperation(SInvalidDIBPixelFormat);
  // An unknown compression only now, so that a bad depth or colour table is reported
  // as such; still before anything is allocated.
  if (h.biCompression > BI_BITFIELDS) throw EInvalidGraphic(SInvalidDIB);
  const bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
  if ((h.biCompression == BI_RLE8 && bitsPerPixel != 8) ||
      (h.biCompression == BI_RLE4 && bitsPerPixel != 4))
    throw EInvalidGraphic(SInvalidDIB);
  // INT32_MIN has no positive counterpart, so it cannot mark a top-down height.
  if (h.biWidth < 0 || h.biHeight == INT32_MIN) throw EInvalidGraphic(SInvalidDIB);
  const bool topDown = h.biHeight < 0;
  const int32_t height = topDown ? -h.biHeight : h.biHeight;
  const int64_t size = SizeOf(PitchOf(bitsPerPixel, h.biWidth), height);
  // The pixels a header asks for, also those a compressed stream of a few bytes
  // expands to on first use, stay within the reader's limit.
  if (size < 0 || static_cast<uint64_t>(size) > PixelMemoryLimit()) throw EInvalidGraphic(SInvalidDIB);
  // RLE data of no bytes would still expand to the whole image on first touch.
  if (rle && h.biSizeImage == 0) throw EInvalidGraphic(SInvalidDIB);
  // For RLE the stream must hold the compressed byte count; otherwise it must hold the full pixel
  // size.
  const int64_t needed = rle ? int64_t{h.biSizeImage} : size;
  // Colour space and profile data may lie between the colour table and the pixels.
  int64_t gap = 0;
  // For example, a pixelOffset of 1200 after a 124-byte header and a 1024-byte table (1148 bytes
  // read) leaves a gap of 52 bytes, which is skipped before the pixels.
  if (pixelOffset >= 0 && !PixelsFollowColorTable(header)) {
    gap = pixelOffset - (stream.Position() - start);
    if (gap < 0) throw EInvalidGraphic(SInvalidDIB);
  }
  if (needed > stream.Size() - stream.Position() - gap) throw EInvalidGraphic(SInvalidDIB);
  if (gap > 0) stream.Seek(gap, soFromCurrent);

  AllocateImage(h.biWidth, height, rle, inMemory, colors, layout, bitsPerPixel);
  if (rle) {
    // AllocateImage set ImageSize to the expanded size; for RLE it becomes the compressed count,
    // which is what Bits then holds.
    ImageSize = static_cast<int32_t>(h.biSizeImage);
    Header().biSizeImage = h.biSizeImage;
    AllocateBytes(static_cast<size_t>(ImageSize));
    stream.ReadBuffer(Bits, ImageSize);
  } else if (ImageSize == 0) {
    return;
  } else if (topDown) {
    // Each stored row goes through Row(y), so the first row of a top-down file lands at TopRow.
    // Bottom-up rows already match memory order and are read in one piece.
    for (int32_t y = 0; y < Height; ++y) stream.ReadBuffer(Row(y), RowPitch);
  } else {
    stream.ReadBuffer(Bits, ImageSize);
  }
}

void TDIBSharedImage::CopyImage(const TDIBSharedImage& source, bool inMemory) {
  // An empty source gives an empty body that still takes the requested InMemory.
  if (source.ImageSize == 0) {
    Reset();
    InMemory = inMemory;
    return;
  }
  AllocateImage(source.Width, source.Height, source.IsRLE, inMemory, source.Colors, source.Layout,
                source.BitsPerPixel);
  // RLE bodies are copied as their compressed bytes.
  if (IsRLE) {
    ImageSize = source.ImageSize;
    Header().biSizeImage = static_cast<DWORD>(ImageSize);
    AllocateBytes(static_cast<size_t>(ImageSize));
  }
  std::memcpy(Bits, source.Bits, static_cast<size_t>(ImageSize));
}

void TDIBSharedImage::ExpandImage(const TDIBSharedImage& source, bool inMemory) {
  if (!source.IsRLE) {
    CopyImage(source, inMemory);
    return;
  }
  // compressed is false, so this body gets full pixel storage for the decoder to fill.
  AllocateImage(source.Width, source.Height, false, inMemory, source.Colors, source.Layout,
                source.BitsPerPixel);
  DecodeRLE(source);
}

void TDIBSharedImage::DecodeRLE(const TDIBSharedImage& source) {
  // There is nothing to decode into when the image has no pixels.
  if (ImageSize == 0) return;
  DecodeRle(source.Bits, static_cast<size_t>(source.ImageSize),
            TRleTarget{Bits, Width, Height, RowPitch, source.BitsPerPixel == 4});
}

const TDIBSharedImage& TDIBSharedImage::DrawableImage() const {
  // Bodies without RLE are drawn as they are.
  if (!IsRLE) return *this;
  // Drawn again and again, a compressed picture is expanded only the first time.
  if (!expanded_) {
    auto expanded = std::make_unique<TDIBSharedImage>();
    // The expansion is always in memory, so it is drawn from its bits.
    expanded->ExpandImage(*this, true);
    // The copy is stored only once the expansion has succeeded, so a throw leaves no half-made
    // copy behind.
    expanded_ = std::move(expanded);
  }
  return *expanded_;
}

void TDIBSharedImage::SetColors(const TColorTable& entries) {
  // A kept expansion carries the old colours, so it is dropped.
  expanded_.reset();
  Colors = entries;
  ColorsChanged = true;
  if (ImageSize > 0 && ColorCount > 0) {
    // A section's own colour table is changed through its DC, and the Info copy is what drawing
    // from memory reads.
    if (MemoryDC)
      SetDIBColorTable(MemoryDC, 0, 256, reinterpret_cast<const RGBQUAD*>(Colors.data()));
    std::memcpy(Info.data() + ColorTableOffset, Colors.data(), static_cast<size_t>(ColorCount) * 4);
  }
}

HPALETTE TDIBSharedImage::AcquirePalette() {
  if (ColorCount == 0) return nullptr;
  // A new palette is taken only when the colours have changed since the last call, and the old
  // handle is released first. AllocateImage marks the colours as changed, so the first call after
  // it always takes a palette.
  if (ColorsChanged) {
    ColorsChanged = false;
    TPaletteManager& pool = TPaletteManager::Instance();
    pool.ReleasePaletteHandle(PaletteHandle);
    PaletteHandle = pool.AcquirePaletteHandle(Colors, ColorCount);
  }
  return PaletteHandle;
}
