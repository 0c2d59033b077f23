// Registration of the built-in control classes.
#include "platform/ui/controls.h"

#include <iterator>

#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"

namespace {

struct ControlClass {
  const char* name;
  // Returns the window procedure rather than being it; ControlClassesRegister calls it once for
  // each table entry.
  WNDPROC (*proc)();
  UINT style;
  uintptr_t cursor;
};

void ControlClassesRegister(const ControlClass* first, const ControlClass* last) {
  UiStart();
  for (const ControlClass* e = first; e != last; ++e) {
    WNDCLASS wc{};
    wc.style = e->style | CS_GLOBALCLASS;
    wc.lpfnWndProc = e->proc();
    wc.hCursor = LoadCursor(0, e->cursor);
    wc.lpszClassName = e->name;
    RegisterClass(&wc);
  }
}

}  // namespace

void UiControlsRegister() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call that comes back here during registration returns at
  // once.
  done = true;
  static const ControlClass classes[] = {
      {"BUTTON", &ButtonClassProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {"EDIT", &EditClassProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
      {"STATIC", &StaticClassProc, CS_PARENTDC, IDC_ARROW},
      {"SCROLLBAR", &ScrollBarClassProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
  };
  ControlClassesRegister(std::begin(classes), std::end(classes));
  UiListControlsRegister();
}

// Keeps its own flag apart from that of UiControlsRegister, so the two list classes can be
// registered alone first. When UiControlsRegister runs later, its call here does nothing and only
// the other four classes are added.
void UiListControlsRegister() {
  static bool done = false;
  if (done) return;
  done = true;
  static const ControlClass classes[] = {
      {"LISTBOX", &ListBoxClassProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {"COMBOBOX", &ComboBoxClassProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
  };
  ControlClassesRegister(std::begin(classes), std::end(classes));
}
