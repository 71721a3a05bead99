#pragma once
// Graphics: pictures that can be drawn onto a canvas, stored in forms and files and
// carried through the clipboard, and the picture container that holds any of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vantir/framework/Persistent.h>
#include <vantir/framework/Streams.h>
#include <vantir/platform/base/WinBase.h>
#include <vantir/platform/gdi/WinGdi.h>
#include <vantir/platform/base/WinTypes.h>

class TCanvas;
class TGraphic;

// A body of picture data shared by several graphics. A new body has no reference;
// each holder adds one and releases it when done; the last release frees the body.
class TSharedImage {
 public:
  TSharedImage() = default;
  TSharedImage(const TSharedImage&) = delete;
  TSharedImage& operator=(const TSharedImage&) = delete;
  virtual ~TSharedImage() = default;

  int RefCount() const { return refCount_; }
  void Reference() { ++refCount_; }
  void Release();

 protected:
  // Gives back the platform handles the body holds.
  virtual void FreeHandle() = 0;

 private:
  int refCount_ = 0;
};

// An abstract picture.
class TGraphic : public TPersistent {
  VANTIR_CLASS(TGraphic)
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  virtual bool Empty() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual void SetHeight(int32_t value) = 0;
  // The palette the picture draws with; nullptr for none.
  virtual HPALETTE Palette() { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  bool PaletteModified() const { return PaletteDirty; }
  void SetPaletteModified(bool value) { PaletteDirty = value; }
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);

  // Stretches the whole picture into rect on canvas.
  virtual void Draw(TCanvas& canvas, const RECT& rect) = 0;

  // The file form.
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  // The clipboard form: a block in a format the class is registered for.
  virtual void LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette) = 0;
  virtual void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) = 0;
  // The form a picture container stores after the class name.
  virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
  virtual void WriteData(TStream& stream) { SaveToStream(stream); }

  std::function<void(TObject* sender)> OnChange;
  // The palette may have changed since it was last realised.
  bool PaletteDirty = false;

 protected:
  virtual void Changed(TObject* sender);

 private:
  bool transparent_ = false;
};

// A platform bitmap (device-dependent or a section) with an optional palette; both
// handles are owned. It draws and sizes itself; its stream and clipboard forms are
// not supported.
class TBitmap : public TGraphic {
  VANTIR_CLASS(TBitmap)
 public:
  TBitmap() = default;
  ~TBitmap() override;

  HBITMAP Handle() const { return handle_; }
  // Takes ownership of the handle.
  void SetHandle(HBITMAP value);
  HPALETTE Palette() override { return palette_; }
  // Takes ownership of the palette.
  void SetPalette(HPALETTE value) override;

  bool Empty() const override { return handle_ == nullptr; }
  int32_t Width() const override;
  int32_t Height() const override;
  // A new blank device-dependent bitmap of the screen's format.
  void SetWidth(int32_t value) override { SetSize(value, Height()); }
  void SetHeight(int32_t value) override { SetSize(Width(), value); }
  void SetSize(int32_t width, int32_t height);
  void Draw(TCanvas& canvas, const RECT& rect) override;
  void Assign(TPersistent* source) override;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette) override;
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette) override;

 private:
  HBITMAP handle_ = nullptr;
  HPALETTE palette_ = nullptr;
};

// A graphic class the picture container can make by name.
struct TGraphicClass {
  const TClassInfo* Info = nullptr;
  std::function<TGraphic*()> Create;
  bool operator==(const TGraphicClass& other) const { return Info == other.Info; }
};
template <typename T>
TGraphicClass GraphicClassOf() {
  return TGraphicClass{&T::StaticClass(), [] { return new T(); }};
}

// Holds one graphic or none. Stored in forms as the property "Data": the graphic's
// class name as a length-prefixed string, then the graphic's own data.
class TPicture : public TPersistent {
  VANTIR_CLASS(TPicture)
 public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  ~TPicture() override;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Keeps a copy of value (a new graphic of its class assigned from it).
  void SetGraphic(TGraphic* value);
  int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
  int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }

  void Assign(TPersistent* source) override;
  // By the file's extension among the registered file formats.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  void LoadFromClipboardFormat(UINT format, HANDLE data, HPALETTE palette);
  void SaveToClipboardFormat(UINT& format, HANDLE& data, HPALETTE& palette);

  // The stored form of "Data".
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);

  // The class registry. A class is known by name once registered in either way.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 const TGraphicClass& graphicClass);
  static void RegisterClipboardFormat(UINT format, const TGraphicClass& graphicClass);
  // Known by name only (a picture can hold and store it, but no file or clipboard
  // format leads to it).
  static void RegisterGraphicClass(const TGraphicClass& graphicClass);
  static void UnregisterGraphicClass(const TClassInfo& info);
  static const TGraphicClass* FindGraphicClass(const std::string& className);
  static bool SupportsClipboardFormat(UINT format);

  std::function<void(TObject* sender)> OnChange;

 protected:
  void DefineProperties(TFiler& filer) override;
  void AssignTo(TPersistent* dest) override;
  void Changed(TObject* sender);

 private:
  void Adopt(TGraphic* graphic);
  std::unique_ptr<TGraphic> graphic_;
};
