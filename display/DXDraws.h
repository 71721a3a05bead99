#pragma once
// Unit DXDraws: drawing surfaces over the platform's DirectDraw, their canvas,
// palettes and clippers, the display's mode settings, the display component, and
// the image list with its picture collection.
#include <vantir/display/DXDrawDisplay.h>
#include <vantir/display/DirectDrawObjects.h>
#include <vantir/display/DirectDrawSurface.h>
#include <vantir/display/DirectDrawSurfaceCanvas.h>
#include <vantir/display/DXDrawDrivers.h>
#include <vantir/display/DXDraw.h>
#include <vantir/display/PictureCollectionItem.h>
#include <vantir/display/PictureCollection.h>
#include <vantir/display/DisplayLink.h>
#include <vantir/display/DXImageList.h>
