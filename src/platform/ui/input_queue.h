// The input side of the queue: messages made from toolkit events, each with
// a copy of its event, for the application's notify, TranslateMessage and
// DefWindowProc.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/ui/win_types.h"

struct InputRecord {
  DWORD id = 0;
  std::unique_ptr<QEvent> copy;
  QPointer<QObject> receiver;
  int ch = -1;                                    // the character a key press makes, Windows-1252
  bool shift = false, ctrl = false, alt = false;  // modifiers with the event
};

// Queues an input message with its record (ids are assigned here).
void InputPush(const MSG& msg, InputRecord rec);
// The record of an input message still kept (the last few), else null.
const InputRecord* InputFind(DWORD id);
// The record of the input message being dispatched now, else null.
const InputRecord* InputCurrent();
// Hands the copy of the current input event back to the toolkit widget it
// was meant for (built-in controls only). Returns true when it did.
bool InputReplay(HWND hwnd, UINT msg);
// Whether the event is a copy being handed back (notify lets it through).
bool InputIsReplay(const QEvent* e);
// Turns a toolkit event for one of our windows into input; true when it was
// taken (the toolkit must not see it).
bool InputFromEvent(QObject* receiver, QEvent* e);
// The asynchronous key state, kept as events arrive.
void KeyAsyncSet(UINT vk, bool down);
// Whether long work runs between UiBusyBegin and UiBusyEnd.
bool UiBusyActive();
// Lets loops the toolkit runs itself keep dispatching our messages.
void QueueWatchForeignLoops();
// Wakes a loop waiting in the toolkit.
void QueueWake();
// Whether the end of the session was asked for by a signal; the loop then
// runs the end-of-session messages.
void SessionEndRequest();
