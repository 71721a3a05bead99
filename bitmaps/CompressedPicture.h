#pragma once
// PNG and JPEG files, read into a bitmap. The bitmap's own .bmp reading stays in
// DIB.cpp; PNG is decoded by stb's image reader (Debian's libstb-dev), which builds
// for the page as it is, and JPEG by libjpeg-turbo on the desktop. On the page JPEG
// files are known by their first bytes and refused with a clear error (the JPEG
// decoder of stb's reader is not safe on damaged files).
#include <cstddef>
#include <cstdint>

class TDIB;

// True when the first bytes are those of a PNG or a JPEG file.
bool IsCompressedPicture(const uint8_t* head, size_t size);

// Decodes a whole PNG or JPEG file held in memory into a 32-bit bitmap of colour
// entries (0x00RRGGBB), whatever its depth, palette or interlacing (PNG), greyscale,
// subsampling or progression (JPEG); 16-bit channels become 8 bits as v / 257. The
// library draws with a transparent colour rather than with alpha, so an alpha channel
// is not kept: the colours under it are. A file that cannot be decoded (damaged,
// truncated, a CMYK JPEG, a JPEG on the page), or whose pixels would take more than
// PixelMemoryLimit(), raises EInvalidGraphic saying what is wrong, and the bitmap
// stays as it was.
void ReadCompressedPicture(TDIB& dib, const uint8_t* data, size_t size);
