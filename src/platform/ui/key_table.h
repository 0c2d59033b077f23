// The key table: toolkit keys to virtual keys, and the character a key makes.
// Keys name the unshifted key of a US layout: Shift+1 ('!') is '1',
// ':' is VK_OEM_1. Keypad keys have their own codes; the keypad's Enter and
// Divide and the navigation block outside the keypad carry the extended bit.
#pragma once

#include <cstdint>

#include "platform/ui/win_types.h"

struct KeyCode {
  UINT vk;        // 0 when the key has no virtual key
  bool extended;  // bit 24 of the key message's lParam
};

// `qtKey` is a Qt::Key value; `keypad` whether Qt reported the keypad modifier.
KeyCode KeyFromQt(int qtKey, bool keypad);
// The Windows-1252 character a key press makes (WM_CHAR/WM_SYSCHAR), or -1.
// `text` is the first code point of the event's text (0 when it has none).
int KeyChar(UINT vk, uint32_t text, bool ctrl);
// The lParam of a key message.
LPARAM KeyLParam(unsigned scan, bool extended, bool alt, bool repeat, bool up);
