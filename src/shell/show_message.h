// ShowMessage: a message number turned into its text and shown in a message
// box captioned "Tarvik", after the beep of its style.
#pragma once

#include <cstddef>

#include "platform/os/code.h"
#include "platform/os/format.h"
#include "platform/os/hook.h"
#include "platform/ui/message_box.h"

inline constexpr char kProgramCaption[] = "Tarvik";

// The message box every message of the program goes through. The default is
// MessageBox; tests answer it themselves.
extern Hook<int(HWND owner, const char* text, const char* caption, UINT style)> g_hookShellMessageBox;

// Shows message `id` formatted with `args` (the string table's text, "Error
// %d" with the number when it has none) and returns the button pressed. The
// out-of-memory family takes no arguments and is always shown system-modal
// with the stop icon, whatever `style` asks.
int ShowMessageArgs(HWND owner, UINT style, Code id, const FormatArg* args, size_t count);

template <typename... T>
int ShowMessage(HWND owner, UINT style, Code id, const T&... args) {
  if constexpr (sizeof...(T) == 0) {
    return ShowMessageArgs(owner, style, id, nullptr, 0);
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return ShowMessageArgs(owner, style, id, list, sizeof...(T));
  }
}
