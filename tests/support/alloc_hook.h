// The tests' replacement of the global `operator new` (alloc_hook.cpp, linked
// into the tests that list it among their sources). Every `new`, and so every
// container and string, takes its allocation from the budget of
// MemFailAfter / MemLimitBytes and throws std::bad_alloc when refused, so the
// out-of-memory branches behind the standard library are reached as well as
// those behind MemAlloc.
#pragma once

// Blocks allocated by `operator new` and not yet deleted.
long NewLiveBlocks();

// What a leak check compares: the live blocks of MemAlloc and of `new`.
long AllLiveBlocks();
