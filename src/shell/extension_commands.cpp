/*
 * Runs the two extension module commands: both make a module available through ExtensionLoad and
 * then hand the open estimate to ExtensionShow. The digitizer command first checks the program's
 * state and writes the cached items to the file, stopping at the first refusal; the calculator has
 * no such conditions.
 */
#include "shell/extension_commands.h"

#include "platform/os/message_ids.h"
#include "shell/extension.h"
#include "shell/main_window.h"
#include "shell/show_message.h"
#include "store/item_cache.h"
#include "takeoff/takeoff_digitizer.h"

namespace {

Code LoadAndShow(const char* key, int which) {
  ExtensionSlot* slot = ExtensionSlotGet(which);
  // A failed load has been shown by ExtensionLoad and a cancelled file choice needs no message, so
  // both end as kDone.
  if (!ExtensionLoad(key, slot)) return kDone;
  (void)ExtensionShow(slot, ShellGet()->doc.handle);
  return kDone;
}

}  // namespace

Code ExtensionDigitizerCommand(HWND main) {
  Shell* s = ShellGet();
  if (s->grossCosts) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgGrossCostsRefused, "use the Digitizer");
    return kMsgGrossCostsRefused;
  }
  if (!s->doc.handle) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgNeedEstimate);
    return kMsgNeedEstimate;
  }
  if (!TakeoffPaneCurrentTakesQuantity(s->pane)) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, kMsgDigitizerNoItem);
    return kMsgDigitizerNoItem;
  }
  // The module reads the items from the file.
  if (Code c = ItemCacheFlush(s->doc.handle); CodeIsFailure(c)) {
    ShowMessage(main, MB_OK | MB_ICONINFORMATION, c);
    return c;
  }
  return LoadAndShow(kExtensionDigitizerKey, kExtensionDigitizer);
}

Code ExtensionCalculatorCommand(HWND main) { return LoadAndShow(kExtensionCalculatorKey, kExtensionCalculator); }
