#pragma once
// Builds data, file and picture forms byte by byte, as other programs write them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/Canvas.h>
#include <vantir/framework/Streams.h>

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct DibSpec {
  uint32_t headerSize = 40;  // above 40 the masks go inside the header, the rest zero
  int32_t width = 4;
  int32_t height = 2;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> masks;   // red, green, blue (and alpha): after a 40-byte header
  std::vector<uint32_t> colors;  // colour entries 0x00RRGGBB
  Bytes pixels;                  // exactly as stored
};

inline Bytes DataForm(const DibSpec& s) {
  Bytes b;
  Put32(b, s.headerSize);
  Put32(b, static_cast<uint32_t>(s.width));
  Put32(b, static_cast<uint32_t>(s.height));
  Put16(b, 1);
  Put16(b, s.bitCount);
  Put32(b, s.compression);
  Put32(b, s.sizeImage);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, s.clrUsed);
  Put32(b, 0);
  for (uint32_t m : s.masks) Put32(b, m);
  if (b.size() < s.headerSize) b.resize(s.headerSize, 0);
  for (uint32_t c : s.colors) Put32(b, c);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// offBits 0: no pixel offset, as the 12- and 40-byte forms never consult it.
inline Bytes FileForm(const Bytes& data, uint32_t offBits = 0) {
  Bytes b;
  Put16(b, 0x4D42);
  Put32(b, static_cast<uint32_t>(14 + data.size()));
  Put32(b, 0);
  Put32(b, offBits);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline TMemoryStream* Fill(TMemoryStream& s, const Bytes& b) {
  s.Clear();
  if (!b.empty()) s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  return &s;
}

inline Bytes ReadBack(TDIB& dib, bool fileForm = false) {
  TMemoryStream out;
  if (fileForm)
    dib.WriteFileForm(out);
  else
    dib.WriteDataForm(out);
  return out.Bytes();
}

inline void LoadData(TDIB& dib, const Bytes& b) {
  TMemoryStream s;
  dib.ReadDataForm(*Fill(s, b));
}

// The grey ramp as colour entries, count of them.
inline std::vector<uint32_t> Ramp(int count) {
  std::vector<uint32_t> v;
  for (int i = 0; i < count; ++i) v.push_back(RGBEntry(i, i, i));
  return v;
}

// Pixel at (x, y), y from the top, as a 32-bit colour entry or raw index.
inline uint32_t Pixel32(const TDIB& dib, int x, int y) {
  uint32_t v;
  std::memcpy(&v, dib.TopRow() + static_cast<intptr_t>(y) * dib.RowStep() + x * 4, 4);
  return v;
}
inline uint8_t Pixel8(const TDIB& dib, int x, int y) {
  return dib.TopRow()[static_cast<intptr_t>(y) * dib.RowStep() + x];
}

// A canvas over a 32-bit top-down section (0x00RRGGBB).
struct PixelCanvas {
  PixelCanvas(int w, int h, uint32_t fill = 0x123456) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<uint32_t*>(bits);
    std::fill(pixels, pixels + w * h, fill);
    old = SelectObject(dc, section);
    canvas.SetHandle(dc);
  }
  ~PixelCanvas() {
    canvas.SetHandle(nullptr);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
  }
  uint32_t At(int x, int y) const { return pixels[y * width + x]; }
  int width, height;
  HDC dc;
  HBITMAP section;
  HGDIOBJ old;
  uint32_t* pixels;
  TCanvas canvas;
};
