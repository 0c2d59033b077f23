// The message queue and the loop. One thread runs everything: SendMessage
// calls the procedure at once; PostMessage queues. GetMessage serves posted
// and input messages (in that order), then WM_PAINT for a window with a
// non-empty update region, then due timers, and only then waits for the
// toolkit's events.
#pragma once

#include "platform/ui/win_messages.h"
#include "platform/ui/win_types.h"

// Starts the window system when it has not been started (the toolkit, our
// queue, the pinned look, the end-of-session signals). Every window call does
// this itself; the program calls it first to pass its command line.
void UiStart(int* argc = nullptr, char** argv = nullptr);

// Calls the window's procedure now and returns its result; 0 for a dead window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message and wakes the loop. A null window posts a thread
// message (DispatchMessage drops it). FALSE for a dead window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD thread, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code; GetMessage then returns FALSE.
void PostQuitMessage(int exitCode);

// Waits for the next message for `hwnd` (0: any) within [first, last]
// (0, 0: any). Returns FALSE for WM_QUIT, else TRUE.
BOOL GetMessage(MSG* out, HWND hwnd, UINT first, UINT last);
// The same without waiting: FALSE when nothing matches. PM_REMOVE takes the
// message out of the queue; WM_PAINT stays until the window is validated.
BOOL PeekMessage(MSG* out, HWND hwnd, UINT first, UINT last, UINT flags);
// Waits until a message arrives.
BOOL WaitMessage();
// Posts WM_CHAR/WM_SYSCHAR for a key-down message that makes a character.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure (or a timer's procedure) for the message.
LRESULT DispatchMessage(const MSG* msg);
DWORD GetMessageTime();
DWORD GetMessagePos();  // MAKELONG(screen x, screen y) of the last message read
BOOL InSendMessage();

// A nested loop (modal dialogs, message boxes, tracking): runs until *done
// is set or WM_QUIT arrives; WM_QUIT ends it and is posted again for the outer
// loop. `filter` (may be null) sees each message first and returns true when
// it handled it (dialog keys, accelerators); the rest is translated and
// dispatched. Returns FALSE when WM_QUIT ended the loop.
BOOL UiRunNestedLoop(const bool* done, bool (*filter)(MSG* msg, void* ctx), void* ctx);

// Key state as of the message being handled (GetKeyState) or now
// (GetAsyncKeyState): bit 15 down, bit 0 toggled (for the lock keys).
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);

// The number of GetMessage calls running now (each nested loop adds one).
// Widgets of destroyed windows are deleted when no window procedure runs.
int UiLoopDepth();

// Long operations that run to the end without yielding: between Begin and
// End the hourglass shows and Pump (called as often as convenient; it acts at
// most every few tens of milliseconds) lets stored images and the cursor
// reach the screen. Nothing is dispatched: no input, timers or posted
// messages; input waits in the queue as type-ahead, and GetAsyncKeyState is
// as fresh as the last pump (so a busy loop can poll for Esc). Begin/End nest.
void UiBusyBegin();
void UiBusyPump();
void UiBusyEnd();
