#pragma once
#include <cstdint>
// The page's sound is mixed ahead by the program: the host calls this whenever the
// program is about to wait, to mix on and to rest or wake the output. It returns how
// soon the program should wake to mix on (ms; 0xFFFFFFFF: nothing plays).
uint32_t SyncWebAudio();
