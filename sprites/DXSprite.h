#pragma once
// Unit DXSprite: the sprite tree and its root, the sprite engine component bound to
// a display, and image sprites with their pixel-exact collision test.
#include "sprites/Sprite.h"
#include "sprites/SpriteEngine.h"
#include "sprites/DXSpriteEngine.h"
#include "sprites/PixelOverlap.h"
#include "sprites/ImageSprite.h"
