#pragma once
// Unit DXSprite: the sprite tree and its root, the sprite engine component bound to
// a display, and image sprites with their pixel-exact collision test.
#include <vantir/sprites/Sprite.h>
#include <vantir/sprites/SpriteEngine.h>
#include <vantir/sprites/DXSpriteEngine.h>
#include <vantir/sprites/PixelOverlap.h>
#include <vantir/sprites/ImageSprite.h>
