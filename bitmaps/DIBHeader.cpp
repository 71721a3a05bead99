/*
 * Reads the size field and then the core, 40-byte or longer header, and with bit-field compression
 * also the three masks. Every form ends up as one 40-byte header plus an entry size.
 */
#include <vantir/bitmaps/DIBHeader.h>

#include <cstring>

#include <vantir/bitmaps/DIBConsts.h>
#include <vantir/framework/SysUtils.h>

namespace {

// Reads what is there, up to count bytes.
int64_t ReadUpTo(TStream& stream, void* buffer, int64_t count) {
  // A stream may return fewer bytes than asked, so reading goes on until count bytes have arrived
  // or a read returns none.
  int64_t done = 0;
  while (done < count) {
    const int64_t n = stream.Read(static_cast<uint8_t*>(buffer) + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

bool IsLongForm(DWORD size) { return size == 52 || size == 56 || size == 108 || size == 124; }

}  // namespace

bool ReadDIBHeader(TStream& stream, TDIBHeader& header) {
  header = TDIBHeader{};
  const int64_t got = ReadUpTo(stream, &header.Size, 4);
  // No bytes at all means there is no image; one to three bytes is a damaged header.
  if (got == 0) return false;
  if (got < 4) throw EInvalidGraphic(SInvalidDIB);

  BITMAPINFOHEADER& h = header.Info;
  if (header.Size == 12) {
    BITMAPCOREHEADER core;
    // The size already read fills the core header's first 4 bytes, and its 16-bit fields are
    // widened into the 40-byte form.
    stream.ReadBuffer(reinterpret_cast<uint8_t*>(&core) + 4, 8);
    h.biWidth = core.bcWidth;
    h.biHeight = core.bcHeight;
    h.biPlanes = core.bcPlanes;
    h.biBitCount = core.bcBitCount;
    header.EntrySize = 3;
    return true;
  }
  if (header.Size != 40 && !IsLongForm(header.Size)) throw EInvalidGraphic(SInvalidDIB);
  stream.ReadBuffer(reinterpret_cast<uint8_t*>(&h) + 4, 36);
  // Info always describes the 40-byte form, whatever size was read.
  h.biSize = 40;

  // Red, green, blue and alpha masks, then colour space, end points, gammas, rendering
  // intent and profile place: 84 bytes at most.
  uint8_t rest[124 - 40] = {};
  // This reads at most 84 bytes, for the 124-byte form.
  if (header.Size > 40) stream.ReadBuffer(rest, header.Size - 40);
  if (h.biCompression == BI_BITFIELDS) {
    // After a 40-byte header the masks follow as 12 bytes of their own; the longer forms hold them
    // at the start of their extra bytes.
    if (header.Size == 40)
      stream.ReadBuffer(header.Masks, sizeof header.Masks);
    else
      std::memcpy(header.Masks, rest, sizeof header.Masks);
  }
  return true;
}
