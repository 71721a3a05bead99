#pragma once
// The DirectX-shaped services of the platform, gathered as one unit: the
// reference-counted interface root and the software DirectDraw ("DDraw.dll").
#include "platform/base/Unknown.h"
#include "platform/ddraw/DDraw.h"
