#pragma once
// The game's main unit: the ranking table and its operations (the main window and
// the game state join it with the game).
#include "game/Ranking.h"
