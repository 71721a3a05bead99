#pragma once
// The three ways a bitmap arrives (its stored data form, a bitmap file, a stored
// picture), read from the fuzzer's bytes; shared by the bitmap fuzz targets.
#include <cstddef>
#include <cstdint>

#include <vantir/bitmaps/DIB.h>
#include <vantir/framework/Graphics.h>
#include <vantir/framework/Streams.h>

inline constexpr int kDIBForms = 3;

// Reads form 0, 1 or 2 of the bytes into dib; raises as the readers do.
inline void ReadDIBForm(TDIB& dib, int form, TMemoryStream& s, const uint8_t* data, size_t size) {
  s.Clear();
  if (size) s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  if (form == 0) {
    dib.ReadDataForm(s);
  } else if (form == 1) {
    dib.ReadFileForm(s);
  } else {
    TPicture picture;
    picture.ReadData(s);
    if (picture.Graphic()) dib.Assign(picture.Graphic());
  }
}
