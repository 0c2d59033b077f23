// CoreInit: the one call every program, companion, test and fuzzer makes first.
// It puts every hook back to its quiet default, turns off the allocator's test
// budget, and forgets the cached settings directory (read again from the
// environment on next use). Calling it again resets the same state.
#pragma once

void CoreInit();
