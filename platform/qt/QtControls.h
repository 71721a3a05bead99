#pragma once
// Standard controls shown as Qt widgets: edits, memos, buttons, labels.
#include <QTextEdit>

// Scroll bars shown as needed can keep each other once shown, each narrowing the
// view for the other (text laid out before its lines were spaced, or before the
// window took its width). Where the whole text fits the view without them, there
// are none.
void FitMemoScrollBars(QTextEdit* memo);
