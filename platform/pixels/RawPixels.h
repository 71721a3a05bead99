#pragma once
// Fills and copies of raw pixel values between views of one format: colour keys,
// mirroring and nearest-pixel stretching, each limited to a clip rectangle. The
// software DirectDraw's copies and GDI's raw fills run here; conversions between
// formats are CopyPixels (platform/pixels/Pixels.h).
#include <utility>
#include <vector>

#include <vantir/platform/pixels/PixelView.h>

// Raw values in Low..High (inclusive) match the key.
struct TKeyRange {
  bool Enabled = false;
  DWORD Low = 0;
  DWORD High = 0;
};

struct TRawCopy {
  RECT Dest;      // inside the destination view
  RECT Src;       // inside the source view; may differ in size (stretch)
  RECT Clip;      // the part of Dest to write
  bool MirrorX = false;
  bool MirrorY = false;
  TKeyRange SrcKey;   // skip source pixels in this range
  TKeyRange DestKey;  // write only where the destination is in this range
};

// Views of 8, 16, 24 or 32 bits with the same bit count. The views may share memory;
// overlapping parts are read before they are written.
void CopyRawPixels(const TPixelView& dest, const TPixelView& source, const TRawCopy& request);

// The copy of a frame into a window that shows it: an unstretched, unmirrored, unkeyed
// copy between two buffers of one format, in which rows that hold the same pixels
// already are left alone, so that only what changed needs showing. The runs of
// changed rows (inside request.Clip; fewer than 8 equal rows between two changed ones
// do not end a run) are added to changed. False, and nothing copied, for any other
// kind of copy. columns, when given, names for each row of request.Clip (from its top)
// the destination's columns [first, second) that may differ: the caller knows both
// sides equal outside them, and there they are neither compared nor copied.
bool CopyChangedRows(const TPixelView& dest, const TPixelView& source, const TRawCopy& request,
                     std::vector<RECT>& changed,
                     const std::vector<std::pair<LONG, LONG>>* columns = nullptr);

// Puts a raw value into every pixel of rect (clipped to the view and clip).
void FillRawPixels(const TPixelView& dst, const RECT& rect, uint32_t raw,
                   const RECT* clip = nullptr);
