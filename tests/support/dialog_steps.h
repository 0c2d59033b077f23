// Steps run inside modal dialogs: each waits for a visible window with its
// caption, then runs once. A step may open a further dialog; the next step
// then runs inside that one's loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

class DialogSteps {
 public:
  struct Step {
    std::string caption;
    std::function<void(HWND)> run;
  };
  static inline std::vector<Step> steps;
  static inline std::vector<std::string> ran;

  // Arms the steps on a timer of `owner`.
  static void Start(HWND owner, std::vector<Step> list) {
    steps = std::move(list);
    ran.clear();
    SetTimer(owner, 77, 5, &Tick);
  }
  static bool Done() { return steps.empty(); }

  static void Notify(HWND dlg, int id, UINT code) {
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dlg, id), code));
  }
  static void Click(HWND dlg, int id) { Notify(dlg, id, 0); }

 private:
  static void Tick(HWND, UINT, UINT, DWORD) {
    if (steps.empty()) return;
    HWND dlg = FindWindow(nullptr, steps.front().caption.c_str());
    if (!dlg || !IsWindowVisible(dlg)) return;
    Step s = steps.front();
    steps.erase(steps.begin());
    ran.push_back(s.caption);
    s.run(dlg);
  }
};
