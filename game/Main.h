#pragma once
// The game's main unit: the main window, the game state, the three sprite classes
// and the ranking table.
#include "game/Ball.h"
#include "game/Block.h"
#include "game/GameState.h"
#include "game/MainForm.h"
#include "game/PlayerSprite.h"
#include "game/Ranking.h"
