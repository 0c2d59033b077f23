// The takeoff pane's keyboard filter, run by the message loop after the
// accelerators while the Item Takeoff view is shown.
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_keys.h"
#include "takeoff/takeoff_pane_internal.h"

namespace {

// Controls from this number on are the boxes and lists that keypad Enter
// leaves for the next one.
constexpr int kEnterTabsFrom = 500;
// lParam bit of a key message: an extended key (keypad Enter, not the main one).
constexpr LPARAM kExtendedKey = LPARAM{1} << 24;

bool IsKey(UINT message) { return message == WM_KEYDOWN || message == WM_KEYUP; }

}  // namespace

bool TakeoffPaneKeyFilter(HWND pane, MSG* m) {
  if (!pane || !IsWindow(pane) || !IsWindowVisible(pane)) return false;
  if (IsKey(m->message) && IsChild(pane, m->hwnd)) {
    int id = GetDlgCtrlID(m->hwnd);
    if (m->wParam == VK_RETURN && (m->lParam & kExtendedKey) && id >= kEnterTabsFrom) m->wParam = VK_TAB;
    if (m->wParam == VK_ADD || m->wParam == VK_SUBTRACT) {
      HWND focus = GetFocus();
      int on = focus && IsChild(pane, focus) ? GetDlgCtrlID(focus) : 0;
      if (on == kPaneAdd || on == kPaneSubtract) {
        if (m->message == WM_KEYDOWN)
          PostMessage(pane, WM_COMMAND, m->wParam == VK_ADD ? kPaneAdd : kPaneSubtract,
                      CommandLParam(GetDlgItem(pane, m->wParam == VK_ADD ? kPaneAdd : kPaneSubtract), BN_CLICKED));
        return true;
      }
    }
  }
  return IsDialogMessage(pane, m) != 0;
}
