// Registration of the built-in control classes.
#include "platform/ui/controls.h"

#include "platform/ui/message_queue.h"

WNDPROC ButtonClassProc();
WNDPROC EditClassProc();
WNDPROC StaticClassProc();
WNDPROC ScrollBarClassProc();
void UiListControlsRegister();

void UiControlsRegister() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call arriving during registration returns at once.
  done = true;
  UiStart();
  struct Entry {
    const char* name;
    WNDPROC proc;
    UINT style;
    uintptr_t cursor;
  };
  // Without CS_DBLCLKS the second press of a double click arrives as an ordinary button press, as
  // it does for STATIC here.
  const Entry classes[] = {
      {"BUTTON", ButtonClassProc(), CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {"EDIT", EditClassProc(), CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
      {"STATIC", StaticClassProc(), CS_PARENTDC, IDC_ARROW},
      {"SCROLLBAR", ScrollBarClassProc(), CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
  };
  for (const Entry& e : classes) {
    WNDCLASS wc{};
    wc.style = e.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = e.proc;
    // Instance 0 with a standard id gives the shared stock cursor, which the class needn't free.
    wc.hCursor = LoadCursor(0, e.cursor);
    wc.lpszClassName = e.name;
    RegisterClass(&wc);
  }
  UiListControlsRegister();
}
