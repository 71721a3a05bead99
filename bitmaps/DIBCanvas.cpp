// The parts of the bitmap that draw: its canvas, drawing it onto other canvases, and
// taking pictures of other graphics by drawing them.
#include <cstring>

#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/Canvas.h>

// Gives the bitmap a drawing canvas bound to its shared image's memory DC, draws the image onto
// other canvases, and takes in other graphics by drawing them onto its own canvas. The canvas is
// made on first need and kept: DetachCanvas and AttachCanvas clear and restore its handle, and
// FreeCanvas deletes it. AssignGraphic and TakeBitmap first size the image and zero its pixels,
// then draw the graphic through DrawingCanvas.
void TDIB::DetachCanvas() {
  if (canvas_) canvas_->SetHandle(nullptr);
}

void TDIB::AttachCanvas() {
  if (canvas_) canvas_->SetHandle(image_->MemoryDC);
}

void TDIB::FreeCanvas() {
  delete canvas_;
  canvas_ = nullptr;
}

TCanvas& TDIB::DrawingCanvas() {
  // A canvas that still holds a handle is returned as it is. Otherwise EnsureSection runs before
  // MemoryDC is read, and the canvas is bound to that DC again.
  if (canvas_ && canvas_->HandleAllocated()) return *canvas_;
  EnsureSection();
  if (!canvas_) {
    canvas_ = new TCanvas;
    // Every drawing operation first gives the image a section of its own.
    canvas_->OnChanging = [this](TObject*) { MakeUnique(false); };
  }
  canvas_->SetHandle(image_->MemoryDC);
  return *canvas_;
}

void TDIB::DrawInto(TCanvas& canvas, const RECT& rect) {
  if (IsEmpty()) return;
  HDC dc = canvas.Handle();
  if (!dc) return;
  // Whatever happens, the destination gets its palette and stretch mode back.
  struct TRestore {
    HDC dc;
    HPALETTE oldPalette = nullptr;
    bool paletteSelected = false;
    int oldMode = 0;
    ~TRestore() {
      SetStretchBltMode(dc, oldMode);
      if (paletteSelected) SelectPalette(dc, oldPalette, TRUE);
    }
  } restore{dc};
  // ColorCount is nonzero only for images with a colour table, so only they get a palette
  // selected; the destructor of restore selects the old one back.
  if (image_->ColorCount >= 1) {
    if (HPALETTE palette = PaletteOf()) {
      restore.oldPalette = SelectPalette(dc, palette, FALSE);
      restore.paletteSelected = true;
      RealizePalette(dc);
    }
  }
  // COLORONCOLOR drops rows and columns when shrinking rather than combining them.
  restore.oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  // Pending GDI drawing into the section is finished before its pixels are read.
  GdiFlush();
  // For RLE bodies this is the expanded copy, made on the first draw.
  const TDIBSharedImage& body = image_->DrawableImage();
  // Bodies in plain memory are drawn from their bits, and section bodies are blitted from their
  // memory DC. Both use the canvas's CopyMode as the raster operation.
  if (body.InMemory)
    StretchDIBits(dc, rect.left, rect.top, RectWidth(rect), RectHeight(rect), 0, 0, body.Width,
                  body.Height, body.Bits, body.InfoBlock(), DIB_RGB_COLORS, canvas.CopyMode);
  else
    StretchBlt(dc, rect.left, rect.top, RectWidth(rect), RectHeight(rect), body.MemoryDC, 0, 0,
               body.Width, body.Height, canvas.CopyMode);
}

void TDIB::AssignGraphic(TGraphic& graphic) {
  // Bitmaps keep their own depth and layout; any other graphic becomes a 24-bit image of its size.
  if (auto* bitmap = dynamic_cast<TBitmap*>(&graphic)) {
    TakeBitmap(*bitmap);
    return;
  }
  Resize(graphic.Width(), graphic.Height(), 24);
  if (IsEmpty()) return;
  // Because of the zeroing, areas the graphic leaves undrawn come out black.
  std::memset(PixelBuffer(), 0, static_cast<size_t>(ImageSize()));
  DrawingCanvas().Draw(0, 0, &graphic);
}

void TDIB::TakeBitmap(TBitmap& bitmap) {
  if (HPALETTE palette = bitmap.Palette()) {
    // Entries past the end of a shorter palette stay zero and so become black.
    PALETTEENTRY entries[256] = {};
    GetPaletteEntries(palette, 0, 256, entries);
    for (size_t i = 0; i < 256; ++i) Colors[i] = PaletteEntryToEntry(entries[i]);
    ApplyColors();
  }
  DIBSECTION section;
  // GetObjectA returns the bytes it filled: the size of a DIBSECTION for a DIB section, or of a
  // BITMAP for a device-dependent bitmap.
  const int kind = GetObjectA(bitmap.Handle(), sizeof section, &section);
  const BITMAP& bm = section.dsBm;
  TChannelLayout layout = Layout888;
  if (kind == static_cast<int>(sizeof(DIBSECTION))) {
    // Only depths between 8 and 24, such as 16, take their layout from the section's masks; other
    // sections keep Layout888.
    if (bm.bmBitsPixel > 8 && bm.bmBitsPixel < 24)
      layout = LayoutFromMasks(section.dsBitfields[0], section.dsBitfields[1],
                               section.dsBitfields[2]);
  } else if (kind == static_cast<int>(sizeof(BITMAP))) {
    // A 16-bit device-dependent bitmap is taken as 5-5-5.
    if (bm.bmBitsPixel == 16) layout = Layout555;
  } else {
    return;  // not a bitmap at all
  }
  RequestedLayout = layout;
  // A negative height marks rows stored top down, and only its magnitude sizes the image.
  Resize(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight, bm.bmBitsPixel);
  if (IsEmpty()) return;
  std::memset(PixelBuffer(), 0, static_cast<size_t>(ImageSize()));
  DrawingCanvas().Draw(0, 0, &bitmap);
}
