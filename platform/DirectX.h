#pragma once
// The DirectX-shaped services of the platform, gathered as one unit: the
// reference-counted interface root, the software DirectDraw ("DDraw.dll"),
// DirectInput ("DInput.dll") and DirectSound ("DSound.dll").
#include <vantir/platform/base/Unknown.h>
#include <vantir/platform/ddraw/DDraw.h>
#include <vantir/platform/dinput/DInput.h>
#include <vantir/platform/dsound/DSound.h>
