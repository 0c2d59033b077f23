// Whether a scroll bar's picture changes when its value does: a bar over
// tens of thousands of rows moves its thumb by a pixel only every few dozen
// steps, and drawing it again for nothing costs more than the step itself.
#pragma once

class QScrollBar;

// True when the thumb of `bar` at `value` lies elsewhere than at its value
// now (with the bar's range and page as they are).
bool ScrollBarThumbMoves(const QScrollBar* bar, int value);
