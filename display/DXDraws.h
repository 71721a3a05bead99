#pragma once
// Unit DXDraws: drawing surfaces over the platform's DirectDraw, their canvas,
// palettes and clippers, and the display's mode settings.
#include "display/DXDrawDisplay.h"
#include "display/DirectDrawObjects.h"
#include "display/SurfaceCanvas.h"
