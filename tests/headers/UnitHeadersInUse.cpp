// The unit headers as a program uses them, each object reached through them complete:
// a picture loaded into an image list's item, a bitmap drawn on through its canvas, a
// sound loaded into a wave list's item, the input's keyboard. Compiled with the strict
// warnings of the headers' own check; never run.
#include <vantir/bitmaps/DIB.h>
#include <vantir/display/DXDraws.h>
#include <vantir/input/DXInput.h>
#include <vantir/sound/DXSounds.h>
#include <vantir/sprites/DXSprite.h>

void UseUnitHeaders(TDXImageList& images, TDXWaveList& sounds, TDXInput& input, TDIB& dib) {
  images.Items()->Items(0)->Picture()->LoadFromFile("tiles.bmp");
  dib.DrawingCanvas().TextOut(0, 0, "text");
  sounds.Items()->Items(0)->Wave()->LoadFromFile("shot.ogg");
  input.Keyboard()->SetEnabled(true);
}
