// A named constant for every message of the string table: kMsgFileNotExist
// and so on, and the list of all of them (for the test that every number the
// code can return has a text).
#pragma once

#include <cstddef>

#include "platform/os/code.h"

#define MSG(name, number) inline constexpr Code kMsg##name = number;
#include "platform/os/message_ids.def"
#undef MSG

inline constexpr Code kAllMessageIds[] = {
#define MSG(name, number) number,
#include "platform/os/message_ids.def"
#undef MSG
};
