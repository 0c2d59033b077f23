// The printing demo: a small window program that prints a fixed 300-line
// report through the print dialog, for the end-to-end test and for people
// to try. It reports on standard output: "DIALOG" when the print dialog is
// ready, "STATUS" when the status dialog shows, then "DONE lines=N pages=P
// aborted=A text=T" (exit 0) or "CANCELLED" (exit 1).
//
//   TARVIK_PRINT_DEMO_SLOW=1   pause 40 ms after each line (time to press Cancel)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "estimate/estimate_file_hooks.h"
#include "platform/os/core_init.h"
#include "platform/os/strings.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "support/print_demo.h"

namespace {

bool SaveDialog(void*, uintptr_t owner, bool, char* name, size_t size, int, const char* title) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = static_cast<HWND>(owner);
  ofn.lpstrFilter = "Text files (*.txt)\0*.txt\0All (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = static_cast<DWORD>(size);
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = "txt";
  return GetSaveFileName(&ofn) && name[0];
}

int Ask(void*, uintptr_t owner, Code message, const char* name, unsigned style) {
  char text[512];
  MessageFormat(text, sizeof text, message, name);
  return MessageBox(static_cast<HWND>(owner), text, "Tarvik", style);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(hwnd, msg, w, l); }

}  // namespace

int main(int argc, char** argv) {
  UiStart(&argc, argv);
  CoreInit();
  bool slow = getenv("TARVIK_PRINT_DEMO_SLOW") != nullptr;
  g_hookFileDialog.Set(&SaveDialog);
  g_hookEstimateAsk.Set(&Ask);
  g_hookPrintDialogShown.Set([](void*, HWND) {
    printf("DIALOG\n");
    fflush(stdout);
  });
  g_hookPrintStatusShown.Set([](void*, HWND) {
    printf("STATUS\n");
    fflush(stdout);
  });
  WNDCLASS wc{};
  wc.lpfnWndProc = &MainProc;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "TarvikPrintDemo";
  RegisterClass(&wc);
  HWND main = CreateWindow("TarvikPrintDemo", "Tarvik print demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 240,
                           0, 0, 0, nullptr);
  PrintContext pc;
  PrintDemoSetup(&pc, "Current Estimate View");
  if (!PrintStart(main, &pc)) {
    printf("CANCELLED\n");
    return 1;
  }
  int lines = 0;
  char line[256];
  for (; lines < 300; ++lines) {
    PrintDemoLine(lines, line, sizeof line);
    if (!PrintLine(&pc, line)) break;
    if ((lines + 1) % 50 == 0) PrintRule(&pc, 4, 6);
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  int text = pc.textFile != nullptr;
  int pages = pc.pageCount + 1;
  PrintEnd(&pc);
  printf("DONE lines=%d pages=%d aborted=%d text=%d\n", lines, text ? 0 : pages, pc.aborted, text);
  fflush(stdout);
  DestroyWindow(main);
  return 0;
}
