// What the window layer asks of the menus, resources and controls,
// connected once the toolkit starts: class menus, menu bars attached at
// creation and destroyed with their window, cursors of the resources, and
// the built-in control classes.
#include "platform/ui/controls.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_impl.h"
#include "platform/ui/resource_image.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/wnd.h"

namespace {

HMENU ClassMenu(HINSTANCE instance, const char* name, uintptr_t menuId) {
  return LoadMenu(instance, name ? name : MAKEINTRESOURCE(menuId));
}

void MenuAttach(HWND hwnd, HMENU menu) { SetMenu(hwnd, menu); }

// A window's menu bar goes with the window; a menu it no longer shows stays.
void MenuDetach(HWND hwnd, HMENU menu) {
  if (Menu* m = MenuGet(menu); m && m->window == hwnd) DestroyMenu(menu);
}

}  // namespace

void UiLayerHooksInstall() {
  g_wndClassMenu = &ClassMenu;
  g_wndMenuAttach = &MenuAttach;
  g_wndMenuDetach = &MenuDetach;
  g_cursorFromResource = &CursorFromResource;
  UiControlsRegister();
}
