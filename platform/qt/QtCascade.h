#pragma once
// Copies of the program started one after another would open their windows exactly
// on top of each other: each top-level window says on the X server where the program
// put it, and a window about to open where another of the program's windows already
// is opens a step down and to the right of it, clear of that one's title bar, or,
// where the screen has no room below, half its width aside.
#include <QPoint>
#include <QRect>
#include <QWidget>

// The place for top at `at`: `at` itself unless a shown window of the program (this
// copy or another) was put there; then the first place where none was, stepping down
// and right, or aside where that leaves `area` (which holds top's frame's top left
// when top's own size fits in it from there).
QPoint PlaceAwayFromOthers(QWidget* top, QPoint at, const QRect& area);
// Tells the others where top was put.
void MarkPlace(QWidget* top, QPoint at);
