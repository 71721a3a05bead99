#pragma once
// Unit DXSounds: the DirectSound wrappers, the sound component and the wave list.
#include "sound/DXSound.h"
#include "sound/DXWaveList.h"
#include "sound/DirectSoundObjects.h"
