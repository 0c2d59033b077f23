#include "shell/show_message.h"

#include "platform/os/strings.h"
#include "platform/ui/window.h"

namespace {

int DefaultBox(void*, HWND owner, const char* text, const char* caption, UINT style) {
  return MessageBox(owner, text, caption, style);
}

}  // namespace

Hook<int(HWND owner, const char* text, const char* caption, UINT style)> g_hookShellMessageBox("ShellMessageBox",
                                                                                               &DefaultBox);

int ShowMessageArgs(HWND owner, UINT style, Code id, const FormatArg* args, size_t count) {
  // A formatted text is at most a few lines; the buffer is on the stack so
  // that a message can be shown when memory is short.
  char text[1024];
  if (MessageOutOfMemoryText(id)) {
    style = (style & ~(MB_ICONMASK | MB_MODEMASK)) | MB_ICONSTOP | MB_SYSTEMMODAL;
    MessageFormatArgs(text, sizeof text, id, nullptr, 0);
  } else {
    MessageFormatArgs(text, sizeof text, id, args, count);
  }
  MessageBeep(style & MB_ICONMASK);
  return g_hookShellMessageBox(owner, text, kProgramCaption, style);
}
