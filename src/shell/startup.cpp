/*
 * Carries the program from its command line to its exit code. TarvikMain claims the single
 * instance, starts the window system and calls StartupRun; a negative result leads into
 * MessageLoopRun, and the teardown follows either way. StartupRun's steps build on each other
 * through the shared Shell: settings come before the window, and the window before the view, the
 * database and the posted commands. The splash state is shared too, so a click seen while queued
 * messages are handled can end the later wait. Requests from another instance arrive through a
 * watched descriptor and wait in raisePending while there is no main window.
 */
#include "shell/startup.h"

#include <chrono>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

#include "estimate/markup_dialog.h"
#include "estimate/totals.h"
#include "itemdb/item_db_dialogs.h"
#include "itemdb/item_db_open.h"
#include "platform/os/message_ids.h"
#include "platform/os/settings_dir.h"
#include "platform/os/single_instance.h"
#include "platform/os/text.h"
#include "platform/os/tick.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/dialog.h"
#include "platform/ui/fd_watch.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/screen_flush.h"
#include "shell/command_dispatch.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/settings_ui.h"
#include "shell/shell_hooks.h"
#include "shell/show_message.h"
#include "shell/takeoff_view.h"
#include "shell/view_show.h"
#include "takeoff/takeoff_pane.h"
#include "takeoff/convert_to_dialog.h"

namespace {

void NoStep(void*, int) {}

constexpr uint32_t kSplashMs = 5000;
constexpr int kAboutDialog = 1;

// 0 when the splash was switched off, could not be created or is closed; input is treated as the
// splash's only while this is set.
HWND g_splash = 0;
bool g_splashEnded = false;  // a click or key came before the wait

// The splash takes no focus and handles nothing itself.
LRESULT SplashProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void Step(int step) { g_hookStartupStep(step); }

void SplashShow() {
  g_splash = CreateDialog(ShellGet()->instance, MAKEINTRESOURCE(kAboutDialog), 0, &SplashProc);
  if (!g_splash) return;
  RECT r;
  GetWindowRect(g_splash, &r);
  // Centres the box: one of 400 by 300 on a 1024 by 768 screen goes to x 312, y 234.
  int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  SetWindowPos(g_splash, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(g_splash, SW_SHOWNOACTIVATE);
  UiScreenFlush(g_splash);
}

// May be called again: the handle is zeroed, so a second call does nothing and a later SplashWait
// returns at once.
void SplashClose() {
  if (g_splash) DestroyWindow(g_splash);
  g_splash = 0;
}

bool IsInput(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// Presses only. Moves and releases count as input but must not end the splash, or a mouse merely
// passing by would close it.
bool IsClickOrKey(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN ||
         msg == WM_MBUTTONDOWN || msg == WM_NCLBUTTONDOWN;
}

// Keeps the splash until `deadline`; a click or a key ends the wait early
// and is used up with the rest of the input typed meanwhile, so none of it
// reaches the main window.
void SplashWait(uint32_t start) {
  if (!g_splash) return;
  UiBusyBegin();
  bool ended = g_splashEnded;
  g_splashEnded = false;
  // Time is counted from before the splash was made, so startup work uses it up: after 3000 ms of
  // startup at most about 2000 ms of waiting remain, after 5000 ms none.
  while (!ended && TickElapsed(start, TickGet()) < kSplashMs) {
    UiBusyPump();
    MSG m;
    const std::pair<UINT, UINT> ranges[] = {
        {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK}};
    for (auto [first, last] : ranges) {
      // Keeps draining after a click has set `ended`, so the rest of the queued input is removed
      // as well.
      while (PeekMessage(&m, 0, first, last, PM_REMOVE))
        if (IsClickOrKey(m.message)) ended = true;
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  UiBusyEnd();
  SplashClose();
}

void OnInstanceRequest(void* ctx) {
  auto* instance = static_cast<SingleInstance*>(ctx);
  char request[32];
  // One notification may stand for several waiting requests, so all are accepted; the text
  // received is not looked at.
  while (SingleInstanceAccept(instance, request, sizeof request)) {
    // Posted, so it waits for the loop when it comes during a long operation.
    if (Shell* s = ShellGet(); s->main) {
      PostMessage(s->main, kMainRaise, 0, 0);
    } else {
      s->raisePending = true;
    }
  }
}

}  // namespace

Hook<void(int step)> g_hookStartupStep("StartupStep", &NoStep);

int StartupRun(const CommandLine& commandLine) {
  Shell* s = ShellGet();
  Step(kStepQueue);  // the queue has no fixed size here

  Step(kStepCommandLine);
  TextCopy(s->commandFile, sizeof s->commandFile, commandLine.file);

  Step(kStepSplash);
  uint32_t splashStart = TickGet();
  if (!commandLine.noSplash) SplashShow();

  Step(kStepSettings);
  SettingsUiHooksSet();
  ShellHooksInstall();
  Settings* set = SettingsCurrent();
  SettingsLoad(set, nullptr, kSettingsAll);
  s->view = set->view;
  s->filter = set->filter;

  Step(kStepHourglass);
  HCURSOR arrow = SetCursor(LoadCursor(0, IDC_WAIT));

  Step(kStepWindow);
  if (!MainClassesRegister(s->instance) || !MainWindowCreate(s->instance)) {
    // The splash is topmost and would cover the message box, so it goes first.
    SplashClose();
    ShowMessage(0, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL, kMsgMainWindowFailed);
    return kExitNoWindow;
  }
  // The dialogs the lower layers ask their questions with, owned by the main window.
  ItemDbDialogsInstall(static_cast<uintptr_t>(s->main));
  ConvertToDialogInstall(static_cast<uintptr_t>(s->main));
  TotalsHooksInstall([](void*) { return ShellGet()->grossCosts; }, nullptr);
  MarkupDialogsRegister();

  Step(kStepView);
  // The flags as loaded say what to show; the commands toggle them on.
  for (auto [bit, command] : {std::pair{kViewToolbar, kCmdToolbar}, std::pair{kViewStatusBar, kCmdStatusBar}}) {
    if (set->viewFlags & bit) {
      // The command flips the bit. Left set, it would be switched off and the saved bar would stay
      // hidden.
      set->viewFlags &= ~bit;
      DispatchCommand(s->main, command, 0, 0);
    }
  }
  int view = s->view;
  // The saved view is held in the local, because ShowView must start from the sheet; if the saved
  // view cannot be shown, the sheet is.
  s->view = kViewSheet;
  if (!ShowView(view)) ShowView(kViewSheet);
  ShowWindow(s->main, set->window.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(s->main);
  // The splash stays above the window shown after it.
  if (g_splash) {
    SetWindowPos(g_splash, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UiScreenFlush(g_splash);
  }

  Step(kStepDatabase);
  Code db = ItemDbStartupOpen();

  Step(kStepQueued);
  {
    MSG m;
    std::vector<MSG> later;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // Taking the quit message out of the queue would lose it, so it is posted again for
        // MessageLoopRun and the draining stops.
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if (m.message == kMainModuleWindow) {
        // Held back until the queue is empty: posting it again inside this loop would make the
        // loop fetch it forever.
        later.push_back(m);
        continue;
      }
      // While the splash shows, input is the splash's: a click or key ends
      // its wait, and nothing reaches the main window.
      if (g_splash && IsInput(m.message)) {
        if (IsClickOrKey(m.message)) g_splashEnded = true;
        continue;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    for (const MSG& m2 : later) PostMessage(m2.hwnd, m2.message, m2.wParam, m2.lParam);
  }

  Step(kStepPosted);
  // Posted rather than sent, so the failure is reported once messages are dispatched again, ahead
  // of the file command posted next.
  if (CodeIsFailure(db))
    PostMessage(s->main, WM_COMMAND, kCmdDatabaseFailed, CommandLParam(db, 0));
  else if (s->pane)
    PostMessage(s->pane, kPaneRefresh, 0, 0);

  Step(kStepFile);
  PostMessage(s->main, WM_COMMAND, s->commandFile[0] ? kCmdOpenCommandLine : kCmdFileOpen, 0);

  Step(kStepAccelerators);
  s->accelerators = LoadAccelerators(s->instance, MAKEINTRESOURCE(1));
  if (!s->accelerators) {
    SplashClose();
    ShowMessage(s->main, MB_OK | MB_ICONEXCLAMATION, kMsgNoAccelerators);
  }

  Step(kStepSplashWait);
  SplashWait(splashStart);
  SetCursor(arrow ? arrow : LoadCursor(0, IDC_ARROW));

  Step(kStepLoop);
  // Set before the refresh is posted, so its handler already finds startup finished.
  s->started = true;
  PostMessage(s->main, kMainStatusRefresh, 0, 0);
  if (s->raisePending) MainRaise();
  return -1;
}

int MessageLoopRun() {
  Shell* s = ShellGet();
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    if (s->accelerators && s->main && TranslateAccelerator(s->main, s->accelerators, &m)) continue;
    if (TakeoffViewKeyFilter(&m)) continue;
    // Reached only by messages that neither the accelerators nor the takeoff view's key filter has
    // used up.
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return static_cast<int>(m.wParam);
}

int TarvikMain(int argc, char** argv) {
  ShellReset();
  CommandLine commandLine;
  CommandLineParse(argc, argv, &commandLine);

  Step(kStepSingleInstance);
  // Static because the descriptor watch keeps its address; -1 marks that there is no socket to
  // watch.
  static SingleInstance instance{-1, {}, 0};
  Code claim = SingleInstanceClaim(SettingsDir(), kInstanceRequestRaise, &instance);
  // Only a running other instance ends the program here; any other result lets it start, without a
  // watch if there is no descriptor.
  if (claim == kInstanceOther) return 0;

  UiStart(&argc, argv);
  if (instance.listenFd >= 0) UiFdWatch(instance.listenFd, &OnInstanceRequest, &instance);
  int code = StartupRun(commandLine);
  if (code < 0) code = MessageLoopRun();
  MainShutdown();
  if (Shell* s = ShellGet(); s->main) DestroyWindow(s->main);
  // The watch ends before the release, so OnInstanceRequest cannot be called with a released
  // instance.
  if (instance.listenFd >= 0) UiFdUnwatch(instance.listenFd);
  SingleInstanceRelease(&instance);
  ItemDbShutdown();
  return code;
}
