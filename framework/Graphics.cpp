/*
 * Implements the abstract graphic, the bitmap graphic, canvas drawing of graphics, and the picture
 * container with its process-wide class registry. A picture holds at most one graphic, always
 * through Adopt. Adopt routes that graphic's OnChange into the picture's own Changed, so edits
 * inside the graphic reach the picture's listeners. Loading by file extension, by clipboard format
 * or by stored class name follows the same steps: look up a registered class, create a fresh
 * graphic, fill it, and only then adopt it. If filling fails, the unique_ptr frees the new graphic
 * and the current one stays. A class found by name in any of the three registry lists can be
 * created.
 */
#include <vantir/framework/Graphics.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <vantir/framework/Canvas.h>
#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/Files.h>
#include <vantir/framework/SysUtils.h>

VANTIR_DEFINE_CLASS(TGraphic, TPersistent, [](auto&) {})
VANTIR_DEFINE_CLASS(TPicture, TPersistent, [](auto&) {})
VANTIR_DEFINE_CLASS(TBitmap, TGraphic, [](auto&) {})

void TSharedImage::Release() {
  // A body whose count is still 0 is never freed here. At count 1 this call drops it to 0, gives
  // back the handles and deletes the object, so the body must live on the heap and must not be
  // touched afterwards.
  if (refCount_ > 0 && --refCount_ == 0) {
    FreeHandle();
    delete this;
  }
}

void TGraphic::SetTransparent(bool value) {
  // Setting the current value again returns before Changed, so OnChange fires only on a real
  // change.
  if (value == transparent_) return;
  transparent_ = value;
  Changed(this);
}

void TGraphic::Changed(TObject*) {
  // The graphic passes itself to OnChange, whatever sender Changed was given.
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  // Both opening the file and loading from it run inside the callback given to ReadingFile.
  ReadingFile(fileName, [&] {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
  });
}

void TGraphic::SaveToFile(const std::string& fileName) {
  // The whole form first, so that a graphic that fails to write leaves no half file.
  TMemoryStream stream;
  SaveToStream(stream);
  TFileStream file(fileName, fmCreate);
  file.WriteBuffer(stream.Memory(), stream.Size());
}

// The canvas draws graphics here, where graphics are known.
void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // The target rectangle has the graphic's own width and height at (X, Y), so this path draws at
  // natural size.
  StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const RECT& Rect, TGraphic* Graphic) {
  // A null or empty graphic returns before Changing, so no canvas notification fires for it.
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  Graphic->Draw(*this, Rect);
  Changed();
}

TBitmap::~TBitmap() {
  // The bitmap owns both handles and deletes whichever is set.
  if (handle_) DeleteObject(handle_);
  if (palette_) DeleteObject(palette_);
}

void TBitmap::SetHandle(HBITMAP value) {
  if (value == handle_) return;
  // The previous handle is deleted before the new one is stored. Passing the handle already held
  // returns early, so it is not deleted out from under itself.
  if (handle_) DeleteObject(handle_);
  handle_ = value;
  Changed(this);
}

void TBitmap::SetPalette(HPALETTE value) {
  if (value == palette_) return;
  if (palette_) DeleteObject(palette_);
  palette_ = value;
  // A new palette marks the graphic as palette-modified, which PaletteModified then reports.
  PaletteDirty = true;
  Changed(this);
}

int32_t TBitmap::Width() const {
  BITMAP bm;
  // Width asks GDI on every call. No handle, or a failed GetObjectA, gives 0.
  return handle_ && GetObjectA(handle_, sizeof bm, &bm) ? bm.bmWidth : 0;
}

int32_t TBitmap::Height() const {
  BITMAP bm;
  // GDI stores a negative bmHeight for top-down bitmaps, hence abs. For example, -16 reports 16.
  return handle_ && GetObjectA(handle_, sizeof bm, &bm) ? std::abs(bm.bmHeight) : 0;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  // A zero or negative dimension empties the bitmap instead of failing.
  if (width <= 0 || height <= 0) {
    SetHandle(nullptr);
    return;
  }
  // The null device context makes a bitmap in the screen's format. The old pixels are not carried
  // over because SetHandle deletes the old handle, so any resize blanks the image.
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
  if (!bitmap) throw EOutOfResources(SOutOfMemory);
  SetHandle(bitmap);
}

void TBitmap::Draw(TCanvas& canvas, const RECT& rect) {
  if (!handle_) return;
  HDC dest = canvas.Handle();
  // A memory DC compatible with the canvas holds the bitmap as the copy source.
  HDC source = CreateCompatibleDC(dest);
  if (!source) throw EOutOfResources(SOutOfMemory);
  HGDIOBJ old = SelectObject(source, handle_);
  // The whole bitmap is stretched into rect using the canvas's CopyMode.
  StretchBlt(dest, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, Width(),
             Height(), canvas.CopyMode);
  // The DC's original object is selected back before DeleteDC, so the bitmap is not deleted while
  // selected.
  SelectObject(source, old);
  DeleteDC(source);
}

// A non-bitmap source goes to the base Assign, assigning from itself does nothing, and an empty
// bitmap source empties this one.
void TBitmap::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TBitmap*>(source);
  if (!other) {
    TGraphic::Assign(source);
    return;
  }
  if (other == this) return;
  if (!other->handle_) {
    SetHandle(nullptr);
    return;
  }
  // The copy is made by drawing. This bitmap is resized to the source's size, its handle is
  // selected into a memory DC, and the source then draws onto a temporary canvas wrapping that DC.
  SetSize(other->Width(), other->Height());
  TCanvas canvas;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, handle_);
  canvas.SetHandle(dc);
  other->Draw(canvas, Bounds(0, 0, Width(), Height()));
  // The canvas lets go of the DC before the DC is deleted.
  canvas.SetHandle(nullptr);
  SelectObject(dc, old);
  DeleteDC(dc);
}

// ReadData and WriteData are not overridden, so storing a bitmap in a picture's "Data" also ends
// in these throws.
void TBitmap::LoadFromStream(TStream&) { throw EInvalidGraphicOperation(SBitmapFormsUnsupported); }
void TBitmap::SaveToStream(TStream&) { throw EInvalidGraphicOperation(SBitmapFormsUnsupported); }
void TBitmap::LoadFromClipboardFormat(UINT, HANDLE, HPALETTE) {
  throw EInvalidGraphicOperation(SBitmapFormsUnsupported);
}
void TBitmap::SaveToClipboardFormat(UINT&, HANDLE&, HPALETTE&) {
  throw EInvalidGraphicOperation(SBitmapFormsUnsupported);
}

namespace {

struct TFileFormat {
  std::string Extension;  // lower case, without the dot
  std::string Description;
  TGraphicClass Class;
};
struct TClipFormat {
  UINT Format;
  TGraphicClass Class;
};
// File and clipboard entries record a format with their class; others records classes known by
// name only.
struct TGraphicRegistry {
  std::vector<TFileFormat> files;
  std::vector<TClipFormat> clips;
  std::vector<TGraphicClass> others;
};
TGraphicRegistry& Registry() {
  // A function-local static is built on first use, so registrations made by static initialisers in
  // other files find it ready whatever the initialisation order.
  static TGraphicRegistry registry;
  return registry;
}

std::string Lower(std::string s) {
  // The char goes through unsigned char because std::tolower is undefined for negative values.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string ExtensionOf(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const auto dot = fileName.find_last_of('.');
  // Only '/' counts as a separator. "a/B.PNG" gives "png", while "dir.v/photo" has its last dot
  // before the last slash and gives "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(fileName.substr(dot + 1));
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  const TGraphicClass& graphicClass) {
  std::string ext = Lower(extension);
  // A leading dot is dropped, so ".BMP" is stored as "bmp". Duplicates are not checked;
  // LoadFromFile takes the first match.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  Registry().files.push_back({ext, description, graphicClass});
}

void TPicture::RegisterClipboardFormat(UINT format, const TGraphicClass& graphicClass) {
  Registry().clips.push_back({format, graphicClass});
}

void TPicture::RegisterGraphicClass(const TGraphicClass& graphicClass) {
  Registry().others.push_back(graphicClass);
}

void TPicture::UnregisterGraphicClass(const TClassInfo& info) {
  auto& r = Registry();
  // Matching is by class info pointer, and a class is removed from all three lists.
  std::erase_if(r.others, [&](const TGraphicClass& c) { return c.Info == &info; });
  std::erase_if(r.files, [&](const TFileFormat& f) { return f.Class.Info == &info; });
  std::erase_if(r.clips, [&](const TClipFormat& f) { return f.Class.Info == &info; });
}

// The name match ignores case and searches files, then clips, then others. The returned pointer
// points into a vector, so a later registration can invalidate it.
const TGraphicClass* TPicture::FindGraphicClass(const std::string& className) {
  for (const auto& f : Registry().files)
    if (strcasecmp(f.Class.Info->Name.c_str(), className.c_str()) == 0) return &f.Class;
  for (const auto& f : Registry().clips)
    if (strcasecmp(f.Class.Info->Name.c_str(), className.c_str()) == 0) return &f.Class;
  for (const auto& c : Registry().others)
    if (strcasecmp(c.Info->Name.c_str(), className.c_str()) == 0) return &c;
  return nullptr;
}

bool TPicture::SupportsClipboardFormat(UINT format) {
  for (const auto& f : Registry().clips)
    if (f.Format == format) return true;
  return false;
}

namespace {
// The comma expression registers TBitmap by name during static initialisation.
[[maybe_unused]] const bool bitmapRegistered =
    (TPicture::RegisterGraphicClass(GraphicClassOf<TBitmap>()), true);
}  // namespace

TPicture::~TPicture() = default;

void TPicture::Adopt(TGraphic* graphic) {
  // Adopt deletes the previous graphic and notifies listeners even when the new one is null.
  graphic_.reset(graphic);
  if (graphic_) graphic_->OnChange = [this](TObject* sender) { Changed(sender); };
  Changed(this);
}

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(TGraphic* value) {
  // The caller keeps ownership of value, and a copy is made. Value's class must be registered
  // under its ClassName, or EInvalidGraphic is thrown.
  if (value == graphic_.get()) return;
  if (!value) {
    Adopt(nullptr);
    return;
  }
  const TGraphicClass* cls = FindGraphicClass(value->ClassName());
  if (!cls) throw EInvalidGraphic(Format(SUnknownGraphicClass, value->ClassName()));
  std::unique_ptr<TGraphic> copy(cls->Create());
  copy->Assign(value);
  Adopt(copy.release());
}

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
    // A source picture holding no graphic empties this one.
    if (picture != this) SetGraphic(picture->Graphic());
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) {
  // Only a held graphic is assigned into a graphic target; an empty picture falls back to the base
  // AssignTo.
  if (dynamic_cast<TGraphic*>(dest) && graphic_) {
    dest->Assign(graphic_.get());
    return;
  }
  TPersistent::AssignTo(dest);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  const std::string ext = ExtensionOf(fileName);
  const TGraphicClass* cls = nullptr;
  for (const auto& f : Registry().files)
    if (f.Extension == ext) {
      cls = &f.Class;
      break;
    }
  // A name with no extension gives an empty ext, which matches only a format registered with an
  // empty extension.
  if (!cls) ReadingFile(fileName, [&] { throw EInvalidGraphic(Format(SUnknownExtension, ext)); });
  std::unique_ptr<TGraphic> graphic(cls->Create());
  graphic->LoadFromFile(fileName);
  Adopt(graphic.release());
}

void TPicture::SaveToFile(const std::string& fileName) {
  // An empty picture creates no file.
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette) {
  const TGraphicClass* cls = nullptr;
  for (const auto& f : Registry().clips)
    if (f.Format == format) {
      cls = &f.Class;
      break;
    }
  if (!cls) throw EInvalidGraphic(SUnknownClipboardFormat);
  std::unique_ptr<TGraphic> graphic(cls->Create());
  graphic->LoadFromClipboardFormat(format, data, palette);
  Adopt(graphic.release());
}

void TPicture::SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) {
  // The outputs are cleared first, so an empty picture reports format 0 and null handles.
  format = 0;
  data = nullptr;
  palette = nullptr;
  if (graphic_) graphic_->SaveToClipboardFormat(format, data, palette);
}

void TPicture::ReadData(TStream& stream) {
  uint8_t length = 0;
  // The stored form is a one-byte name length, the class name, then the graphic's data; for
  // example 7 followed by "TBitmap". End of stream or a length of 0 empties the picture.
  if (stream.Read(&length, 1) == 0 || length == 0) {
    Adopt(nullptr);
    return;
  }
  std::string name(length, '\0');
  stream.ReadBuffer(name.data(), length);
  const TGraphicClass* cls = FindGraphicClass(name);
  if (!cls) throw EInvalidGraphic(Format(SUnknownGraphicClass, name));
  // The old graphic stays when the new one cannot be read.
  std::unique_ptr<TGraphic> graphic(cls->Create());
  graphic->ReadData(stream);
  Adopt(graphic.release());
}

void TPicture::WriteData(TStream& stream) {
  if (!graphic_) return;
  const std::string& name = graphic_->ClassName();
  // Names longer than 255 characters are cut to 255, and reading back then looks up the cut name.
  const uint8_t length = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
  stream.WriteBuffer(&length, 1);
  stream.WriteBuffer(name.data(), length);
  graphic_->WriteData(stream);
}

void TPicture::DefineProperties(TFiler& filer) {
  // The final argument tells the filer whether there is data to write, which matches WriteData
  // writing nothing for an empty picture.
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
      graphic_ != nullptr);
}
