// Extension modules: the digitizer's and the calculator's slots, loading a
// module named by a settings key, binding its six entry points, and
// unloading it.
#pragma once

#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/module.h"
#include "sdk/tarvik_module.h"

// One slot per module kind, for the whole run. The entry fields hold the
// module's exports once bound, else the built-in defaults (null before the
// first load).
struct ExtensionSlot {
  HMODULE16 module;    // the bound library; 0 while none (always 0 for a plain program)
  int32_t version;     // what EeVersion gave; kept, not read
  uint16_t instance;   // what EeCreate gave; 0 none
  uint16_t isLibrary;  // 1 when the loaded file's name ends in ".so"
  TarvikEeRegister registerEntry;
  TarvikEeCreate createEntry;
  TarvikEeShow showEntry;
  TarvikEeDestroy destroyEntry;
  TarvikEeErrString errorTextEntry;
};

inline constexpr int kExtensionDigitizer = 0;
inline constexpr int kExtensionCalculator = 1;
inline constexpr int kExtensionSlots = 2;

inline constexpr char kExtensionDigitizerKey[] = "DigiCommand";
inline constexpr char kExtensionCalculatorKey[] = "CalcCommand";

// The slot of `which` (kExtension...).
ExtensionSlot* ExtensionSlotGet(int which);

// Makes the module named by settings key `key` available in `slot`: 1 when
// it is bound (at once when it already was) or was started as a program, 0
// when not. An empty key lets
// the user pick the file (cancelling changes nothing). Failures are shown
// here; the key is written back (emptied when binding failed).
int ExtensionLoad(const char* key, ExtensionSlot* slot);

// Unloads the slot's module: its destroy entry is called with (instance,
// flag) when there is an instance, the module is freed and the slot cleared.
void ExtensionUnload(ExtensionSlot* slot, int16_t flag);

// Binds the started module `h` to `slot`. Returns below 32 when bound (0
// for a plain program, which never occupies the slot) or the failure code;
// a failed bind frees the module and leaves the defaults in place.
Code ExtensionBind(ExtensionSlot* slot, HMODULE16 h);

// The command's part once loaded: calls the show entry with the instance,
// the open estimate and 1; a failure code is shown with the slot's own text
// in an information box. Returns the show entry's code.
Code ExtensionShow(ExtensionSlot* slot, void* estimate);

// Main window message 1125: the window of main-window part `n`.
uint16_t ExtensionWindowOf(unsigned n);

// Main window message 1126: request `type` of the block at `block`, served
// against the open estimate; combo boxes are filled with CB_ADDSTRING.
int32_t ExtensionRequest(uintptr_t type, intptr_t block);
