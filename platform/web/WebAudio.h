#pragma once
// The page's sound output rests while the mixer plays nothing: the host calls this
// whenever the program is about to wait, to rest it or wake it.
void SyncWebAudio();
