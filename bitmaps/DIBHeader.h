#pragma once
// The header at the start of a bitmap's data form, in each of the sizes that programs
// write: the 12-byte core form, the 40-byte form, and the longer forms of today's
// tools (52, 56, 108 and 124 bytes), which add masks, colour space and profile.
#include <cstdint>

#include <vantir/framework/Streams.h>
#include <vantir/platform/gdi/WinGdi.h>

struct TDIBHeader {
  DWORD Size = 0;
  // The fields of the 40-byte form; the core form's four are filled in, the rest 0.
  BITMAPINFOHEADER Info;
  // Bytes per colour-table entry: 3 in the core form, else 4.
  int EntrySize = 4;
  // Red, green and blue masks, read with bit-field compression only.
  uint32_t Masks[3] = {};
};

// Reads the header size, the header and, with bit-field compression, the masks: after
// a 40-byte header, from inside a longer one (whose alpha mask, colour space and
// profile fields are passed over: the image keeps no alpha layout or colour space).
// False when the stream has no bytes at all. A truncated size or a size not listed
// above raises EInvalidGraphic; a short header, the stream's read error.
bool ReadDIBHeader(TStream& stream, TDIBHeader& header);

// The core and 40-byte forms put the pixels right after the colour table; the longer
// forms are found through the file header's offset.
inline bool PixelsFollowColorTable(const TDIBHeader& header) {
  return header.Size == 12 || header.Size == 40;
}
