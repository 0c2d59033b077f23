// Flash notes: a small bordered popup that shows a short text while a long
// operation runs ("Sorting...", "Calculating Totals..."), and the timed form
// that waits until its time has passed or the user presses Esc, Space or
// Enter. A note never takes the focus and ignores WM_CLOSE.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

inline constexpr char kFlashClass[] = "Flash";

// Registers class "Flash" (once; later calls do nothing). FlashNote does it
// itself.
bool FlashClassRegister(HINSTANCE instance);

// Shows `text` centred on `owner` (on the screen without one, and then
// topmost) and paints it before returning, so the caller's long work starts
// with the note on the screen. The caller destroys it (DestroyWindow). 0
// when the window cannot be made.
HWND FlashNote(HWND owner, const char* text);

// Shows the note for `ms` milliseconds or until Esc, Space or Enter is
// pressed (the key is used up), then destroys it. The wait dispatches
// nothing: other input waits in the queue.
void FlashNoteTimed(HWND owner, uint32_t ms, const char* text);

// Shows the note for `ms` milliseconds without waiting: it goes away by
// itself while the program goes on. The note's window, or 0.
HWND FlashNoteFor(HWND owner, uint32_t ms, const char* text);
