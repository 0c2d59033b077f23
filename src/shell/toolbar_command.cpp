#include "shell/toolbar_command.h"

#include "controls/tool.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/menu_state.h"
#include "shell/settings.h"

namespace {

HWND Toolbar() {
  HWND t = ShellGet()->toolbar;
  return t && IsWindow(t) ? t : 0;
}

}  // namespace

Code ToolbarToggle(HWND main) {
  Shell* s = ShellGet();
  Settings* set = SettingsCurrent();
  if (HWND t = Toolbar()) {
    DestroyWindow(t);
    s->toolbar = 0;
    set->viewFlags &= ~kViewToolbar;
  } else {
    HWND made = ToolRegister(s->instance) ? ToolCreate(main) : 0;
    if (!made) return kOutOfMemory;
    s->toolbar = made;
    set->viewFlags |= kViewToolbar;
    ToolbarViewTell(s->view);
    ToolbarFilterTell(s->filter);
    ToolbarStateRefresh();
  }
  if (HMENU menu = GetMenu(main))
    CheckMenuItem(menu, kCmdToolbar, MF_BYCOMMAND | (s->toolbar ? MF_CHECKED : MF_UNCHECKED));
  MainLayout();
  return kDone;
}

void ToolbarViewTell(int view) {
  if (HWND t = Toolbar()) SendMessage(t, TOOL_SETVIEW, static_cast<WPARAM>(view), 0);
}

void ToolbarFilterTell(int number) {
  if (HWND t = Toolbar()) SendMessage(t, TOOL_SETFILTER, static_cast<WPARAM>(number), 0);
}

void ToolbarStateRefresh() {
  if (HWND t = Toolbar()) {
    int view = ShellGet()->view;
    uint32_t disabled = 0;
    for (int i = 0; i < ToolCommandCount(view); ++i)
      if (!MenuCommandEnabled(ToolCommandOf(view, i))) disabled |= 1u << i;
    SendMessage(t, TOOL_SETCOMMANDS, 0, static_cast<LPARAM>(disabled));
  }
}

void ToolbarHoverText(HWND main, UINT command, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  HMENU menu = command ? GetMenu(main) : 0;
  char text[128];
  if (!menu || GetMenuString(menu, command, text, sizeof text, MF_BYCOMMAND) <= 0) return;
  size_t n = 0;
  for (const char* p = text; *p && *p != '\t' && n + 1 < size; ++p) {
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') ++p;  // "&&" is one '&'
    out[n++] = *p;
  }
  out[n] = '\0';
}

void ToolbarHover(HWND main, UINT command) {
  // The status bar shows the text as one silent text over the bar (never
  // over an error) once it exists; until then the report goes nowhere.
  (void)main;
  (void)command;
}
