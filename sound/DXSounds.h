#pragma once
// Unit DXSounds: the DirectSound wrappers, the sound component and the wave list.
#include <vantir/sound/DXSound.h>
#include <vantir/sound/DXWaveList.h>
#include <vantir/sound/DirectSoundObjects.h>
