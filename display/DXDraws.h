#pragma once
// Unit DXDraws: drawing surfaces over the platform's DirectDraw, their canvas,
// palettes and clippers, the display's mode settings, the display component, and
// the image list with its picture collection.
#include "display/DXDrawDisplay.h"
#include "display/DirectDrawObjects.h"
#include "display/DirectDrawSurface.h"
#include "display/DirectDrawSurfaceCanvas.h"
#include "display/DXDrawDrivers.h"
#include "display/DXDraw.h"
#include "display/PictureCollectionItem.h"
#include "display/PictureCollection.h"
#include "display/DisplayLink.h"
#include "display/DXImageList.h"
