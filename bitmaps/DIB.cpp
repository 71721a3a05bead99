/*
 * The device-independent bitmap. Each TDIB points at a reference-counted TDIBSharedImage body and
 * caches that body's fields, and pixel-changing calls first unshare the body (copy-on-write).
 * AttachImage is the single point where the body changes. AttachNew builds a body and attaches it
 * only if building succeeded, so a failed read or resize leaves the bitmap as it was. File reading
 * tells .bmp apart from PNG/JPEG by the first bytes, and the unit's start-up registers the formats
 * with TPicture.
 */
#include <vantir/bitmaps/DIB.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <vantir/bitmaps/CompressedPicture.h>
#include <vantir/bitmaps/DIBConsts.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>
#include <vantir/platform/windows/Clipboard.h>

VANTIR_DEFINE_CLASS(TDIB, TGraphic, [](auto&) {})

namespace {
// Counts nested InitializeDIBUnit calls: only the first registers, and only the matching last
// FinalizeDIBUnit tears down.
int unitCount = 0;

// Runs the unit's start-up for any program that links the bitmap, so that stored
// pictures naming "TDIB" read back.
struct TDIBUnitGuard {
  TDIBUnitGuard() { InitializeDIBUnit(); }
  ~TDIBUnitGuard() { FinalizeDIBUnit(); }
} unitGuard;
}  // namespace

void InitializeDIBUnit() {
  // Example: two starts make the count 2; the first finalize takes it to 1 and returns, the second
  // takes it to 0 and unregisters.
  if (unitCount++ > 0) return;
  TPicture::RegisterClipboardFormat(CF_DIB, GraphicClassOf<TDIB>());
  TPicture::RegisterFileFormat("dib", "Device Independent Bitmap", GraphicClassOf<TDIB>());
  // Every file the bitmap reads, so that a picture loads them by name.
  TPicture::RegisterFileFormat("bmp", "Bitmap", GraphicClassOf<TDIB>());
  TPicture::RegisterFileFormat("png", "PNG", GraphicClassOf<TDIB>());
#if VANTIR_JPEG
  TPicture::RegisterFileFormat("jpg", "JPEG", GraphicClassOf<TDIB>());
  TPicture::RegisterFileFormat("jpeg", "JPEG", GraphicClassOf<TDIB>());
#endif
}

void FinalizeDIBUnit() {
  // A finalize with no start before it does nothing, so the count never goes below 0.
  if (unitCount == 0 || --unitCount > 0) return;
  TPicture::UnregisterGraphicClass(TDIB::StaticClass());
  TDIBSharedImage::FreeEmptyImage();
  TPaletteManager::Shutdown();
}

TDIB::TDIB() { AttachImage(&TDIBSharedImage::EmptyImage()); }

TDIB::~TDIB() {
  FreeCanvas();
  image_->Release();
}

void TDIB::AttachImage(TDIBSharedImage* body) {
  // Re-attaching the same body returns early, keeping the canvas and any unapplied edits to
  // Colors.
  if (body == image_) return;
  DetachCanvas();
  // The canvas is detached first, and the new body is referenced before the old one is released.
  body->Reference();
  if (image_) image_->Release();
  image_ = body;
  AttachCanvas();
  // Colors is overwritten from the body here, so any attach discards edits not yet applied with
  // ApplyColors.
  Colors = body->Colors;
  RequestedLayout = body->Layout;
  currentLayout_ = body->Layout;
  bitsPerPixel_ = body->BitsPerPixel;
  height_ = body->Height;
  rowStep_ = body->RowStep;
  bits_ = body->Bits;
  imageSize_ = body->ImageSize;
  topRow_ = body->TopRow;
  width_ = body->Width;
  rowPitch_ = body->RowPitch;
}

template <typename F>
void TDIB::AttachNew(F&& build) {
  auto* body = new TDIBSharedImage;
  // If build throws, the half-built body is deleted and the exception passes on, with the current
  // body still attached.
  try {
    build(*body);
  } catch (...) {
    delete body;
    throw;
  }
  AttachImage(body);
}

void TDIB::MakeEmpty() { AttachImage(&TDIBSharedImage::EmptyImage()); }

void TDIB::MakeUnique(bool KeepStorage) {
  const TDIBSharedImage& old = *image_;
  // No copy is made when this bitmap is the only holder, the pixels are not RLE, and either
  // storage may stay or the body is already a section. Example: sole owner, in memory, KeepStorage
  // false: it is copied into a section.
  if (old.RefCount() <= 1 && !old.IsRLE && (KeepStorage || !old.InMemory)) return;
  AttachNew([&](TDIBSharedImage& body) { body.ExpandImage(old, KeepStorage && old.InMemory); });
}

void TDIB::EnsureSection() {
  if (!image_->InMemory) return;
  const TDIBSharedImage& old = *image_;
  AttachNew([&](TDIBSharedImage& body) { body.ExpandImage(old, false); });
}

void TDIB::Resize(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // The current layout must also match RequestedLayout, so changing RequestedLayout alone forces a
  // new body at the same size.
  if (width == width_ && height == height_ && bitsPerPixel == bitsPerPixel_ &&
      currentLayout_.SameMasks(RequestedLayout))
    return;
  if (width <= 0 || height <= 0) {
    MakeEmpty();
    return;
  }
  // The new blank body keeps the old body's storage kind, colour table and requested layout.
  const bool inMemory = image_->InMemory;
  const TColorTable colors = Colors;
  const TChannelLayout layout = RequestedLayout;
  AttachNew([&](TDIBSharedImage& body) {
    body.AllocateImage(width, height, false, inMemory, colors, layout, bitsPerPixel);
  });
  PaletteDirty = true;
  Changed(this);
}

// For an empty bitmap the depth becomes 8 and the other side at least 1. Example: ChangeWidth(10)
// with height 0 gives Resize(10, 1, 8).
void TDIB::ChangeWidth(int32_t value) {
  if (value <= 0)
    MakeEmpty();
  else if (IsEmpty())
    Resize(value, std::max(height_, 1), 8);
  else
    Resize(value, height_, bitsPerPixel_);
}

void TDIB::ChangeHeight(int32_t value) {
  if (value <= 0)
    MakeEmpty();
  else if (IsEmpty())
    Resize(std::max(width_, 1), value, 8);
  else
    Resize(width_, value, bitsPerPixel_);
}

void TDIB::ApplyColors() {
  // A bytewise comparison with the body's table, so unchanged colours cost nothing.
  if (std::memcmp(Colors.data(), image_->Colors.data(), sizeof(TColorTable)) == 0) return;
  // Saved because MakeUnique may attach a new body, and attaching resets Colors from that body.
  const TColorTable edited = Colors;
  MakeUnique(true);
  Colors = edited;
  image_->SetColors(Colors);
  PaletteDirty = true;
  Changed(this);
}

void TDIB::PutPixel(int32_t x, int32_t y, uint32_t value) {
  MakeUnique(true);
  // MakeUnique runs before the bounds check, so even an out-of-range pixel unshares the body.
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  // Rows are addressed from topRow_ by rowStep_, so y = 0 is the top row whatever the row order in
  // memory.
  uint8_t* row = topRow_ + static_cast<intptr_t>(y) * rowStep_;
  switch (bitsPerPixel_) {
    case 1: {
      // The leftmost pixel is the byte's high bit. Example: x = 10 touches bit 0x20 of byte 1.
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<uint8_t>((value & 1) ? row[x / 8] | bit : row[x / 8] & ~bit);
      break;
    }
    case 4:
      // An even x takes the high nibble and an odd x the low one.
      if (x % 2 == 0)
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | ((value & 15) << 4));
      else
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (value & 15));
      break;
    case 8:
      row[x] = static_cast<uint8_t>(value);
      break;
    case 16: {
      const uint16_t w = static_cast<uint16_t>(value);
      std::memcpy(row + x * 2, &w, 2);
      break;
    }
    case 24:
      // Writes bits 16-23 of value first.
      row[x * 3] = static_cast<uint8_t>(value >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(value >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(value);
      break;
    case 32:
      std::memcpy(row + x * 4, &value, 4);
      break;
  }
}

uint8_t* TDIB::PixelBuffer() {
  MakeUnique(true);
  if (!image_->InMemory) GdiFlush();  // drawing queued on the section lands first
  return bits_;
}

HPALETTE TDIB::PaletteOf() { return image_->AcquirePalette(); }

void TDIB::TakePalette(HPALETTE palette) {
  // The handle is owned here: it is deleted once its 256 entries are read. A null handle is
  // ignored.
  if (!palette) return;
  PALETTEENTRY entries[256] = {};
  GetPaletteEntries(palette, 0, 256, entries);
  DeleteObject(palette);
  for (size_t i = 0; i < 256; ++i) Colors[i] = PaletteEntryToEntry(entries[i]);
  ApplyColors();
}

void TDIB::ReadDataForm(TStream& stream) { ReadBody(stream, -1); }

void TDIB::ReadBody(TStream& stream, int64_t pixelOffset) {
  const bool inMemory = image_->InMemory;
  AttachNew([&](TDIBSharedImage& body) { body.LoadInfoAndBits(stream, inMemory, pixelOffset); });
  Changed(this);
}

void TDIB::WriteDataForm(TStream& stream) {
  if (IsEmpty()) return;
  if (!image_->InMemory) GdiFlush();
  stream.WriteBuffer(image_->Info.data(), image_->InfoSize);
  stream.WriteBuffer(image_->Bits, image_->ImageSize);
}

void TDIB::ReadFileForm(TStream& stream) {
  BITMAPFILEHEADER header;
  int64_t got = 0;
  // Reads in a loop because a stream may return fewer bytes than asked; a short file leaves got
  // below 14.
  while (got < 14) {
    const int64_t n = stream.Read(reinterpret_cast<uint8_t*>(&header) + got, 14 - got);
    if (n <= 0) break;
    got += n;
  }
  // An empty stream leaves the bitmap unchanged.
  if (got == 0) return;
  const auto* head = reinterpret_cast<const uint8_t*>(&header);
  // The header bytes already read are kept and the rest of the stream is appended, so the decoder
  // gets the whole file.
  if (IsCompressedPicture(head, static_cast<size_t>(got))) {
    std::vector<uint8_t> file(head, head + got);
    uint8_t chunk[65536];
    for (int64_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) file.insert(file.end(), chunk, chunk + n);
    ReadCompressedPicture(*this, file.data(), file.size());
    return;
  }
  // The file must start with the two bytes "BM", read here as a little-endian word.
  if (got < 14 || header.bfType != 0x4D42) throw EInvalidGraphic(SInvalidDIB);
  // An offset of 0 (or inside the file header) says nothing: the pixels follow the table.
  ReadBody(stream, header.bfOffBits >= 14 ? int64_t{header.bfOffBits} - 14 : -1);
}

void TDIB::WriteFileForm(TStream& stream) {
  if (IsEmpty()) return;
  BITMAPFILEHEADER header;
  header.bfType = 0x4D42;
  // bfSize counts the 14-byte header, the info and the pixels, and bfOffBits places the pixels
  // right after the info.
  header.bfSize = static_cast<DWORD>(14 + image_->InfoSize + image_->ImageSize);
  header.bfOffBits = static_cast<DWORD>(14 + image_->InfoSize);
  stream.WriteBuffer(&header, 14);
  WriteDataForm(stream);
}

void TDIB::ReadClipboard(HANDLE data) {
  TGlobalMemoryStream stream(static_cast<HGLOBAL>(data));
  ReadDataForm(stream);
}

void TDIB::WriteClipboard(UINT& format, HANDLE& data, HPALETTE& palette) {
  TMemoryStream stream;
  WriteDataForm(stream);
  // An empty bitmap writes nothing, so the block has size 0 and nothing is copied into it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(stream.Size()));
  if (!block) throw EOutOfMemory(SOutOfMemory);
  if (stream.Size() > 0) {
    std::memcpy(GlobalLock(block), stream.Memory(), static_cast<size_t>(stream.Size()));
    GlobalUnlock(block);
  }
  format = CF_DIB;
  data = block;
  palette = nullptr;
}

void TDIB::LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE) {
  if (format != CF_DIB) throw EInvalidGraphic(SUnknownClipboardFormat);
  ReadClipboard(data);
}

void TDIB::DefineProperties(TFiler& filer) {
  TGraphic::DefineProperties(filer);
  // Only a reader is given, so stored forms read "DIB" but never write it.
  filer.DefineBinaryProperty("DIB", [this](TStream& s) { ReadFileForm(s); }, nullptr, false);
}

void TDIB::AssignFrom(TPersistent* source) {
  if (!source) {
    MakeEmpty();
  } else if (auto* dib = dynamic_cast<TDIB*>(source)) {
    if (dib != this) {
      // Another TDIB's body is shared, not copied; later edits on either side unshare it.
      AttachImage(dib->image_);
      Changed(this);
    }
  } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
    // A picture's graphic is assigned through this same method; a picture with no graphic empties
    // this bitmap.
    if (picture->Graphic())
      AssignFrom(picture->Graphic());
    else
      MakeEmpty();
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    AssignGraphic(*graphic);
  } else {
    TGraphic::Assign(source);
  }
}
