#pragma once
// The DirectX-shaped services of the platform, gathered as one unit: the
// reference-counted interface root, the software DirectDraw ("DDraw.dll") and
// DirectInput ("DInput.dll").
#include "platform/base/Unknown.h"
#include "platform/ddraw/DDraw.h"
#include "platform/dinput/DInput.h"
