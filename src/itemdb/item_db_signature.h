// Recognising an item database by its dictionary file before it is opened.
#pragma once

#include <cstddef>

#include "platform/os/code.h"

// Only this much of a dictionary file is looked at; a file that yields fewer
// than kDictionaryMinBytes holds no signature, whatever it contains.
inline constexpr size_t kDictionaryCheckBytes = 16384;
inline constexpr size_t kDictionaryMinBytes = 200;

// Checks the first min(size, kDictionaryCheckBytes) bytes of a dictionary
// file (any bytes, NULs included): 551 when they hold the earlier schema's
// signature (whatever else they hold), 0 when they hold this schema's, 550
// when they hold neither or are fewer than kDictionaryMinBytes.
[[nodiscard]] Code ItemDbDictionaryCheck(const void* bytes, size_t size);
