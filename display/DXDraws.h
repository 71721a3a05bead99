#pragma once
// Unit DXDraws: drawing surfaces over the platform's DirectDraw, their canvas,
// palettes and clippers, the display's mode settings, and the display component.
#include "display/DXDrawDisplay.h"
#include "display/DirectDrawObjects.h"
#include "display/SurfaceCanvas.h"
#include "display/DXDraw.h"
