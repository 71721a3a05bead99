#pragma once
// The pixel-exact collision test: whether two patterns, placed on the surface, have
// a position where neither shows its surface's colour key.
#include <cstdint>

#include <vantir/display/DirectDrawObjects.h>

// P1 and P2 are the patterns' rectangles within S1 and S2, (X1, Y1) and (X2, Y2)
// where their top-left corners lie. Without a surface: whether the placed patterns
// overlap at all, by the rule of RectsOverlap (rectangles that only touch do not). A surface that cannot be locked: false; surfaces of different
// pixel depths: true once the placed patterns overlap. Locks are always given back.
bool PixelOverlap(TDirectDrawSurface* S1, TDirectDrawSurface* S2, const RECT& P1, const RECT& P2,
                  int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
