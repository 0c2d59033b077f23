#include "shell/shell_hooks.h"

#include <cstring>
#include <string>

#include "estimate/choose_file.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate/sort_table.h"
#include "itemdb/item_db_hooks.h"
#include "platform/os/text.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "shell/flash_note.h"
#include "shell/main_window.h"
#include "shell/merge_dialog.h"
#include "shell/settings.h"
#include "shell/show_message.h"
#include "shell/view_show.h"
#include "store/store_hooks.h"

namespace {

HWND g_storeNote = 0;

HWND Owner(uintptr_t owner) {
  HWND h = static_cast<HWND>(owner);
  return IsWindow(h) ? h : ShellGet()->main;
}

int Ask(void*, uintptr_t owner, Code message, const char* name, unsigned style) {
  return ShowMessage(Owner(owner), style, message, name);
}

void Tell(void*, uintptr_t owner, Code code, const char* name) {
  ShowMessage(Owner(owner), MB_OK | MB_ICONEXCLAMATION, code, name);
}

bool FileDialog(void*, uintptr_t owner, bool save, char* name, size_t size, int filter, const char* title) {
  int count = 0, selected = 0;
  const FileFilterEntry* list = FileFilterList(filter, &count, &selected);
  // Pairs of NUL-terminated texts, ended by an empty one.
  std::string pairs;
  for (int i = 0; i < count; ++i) {
    pairs += list[i].caption;
    pairs += '\0';
    pairs += list[i].pattern;
    pairs += '\0';
  }
  pairs += '\0';
  std::string file(size + 1, '\0');
  TextCopy(file.data(), size, name);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Owner(owner);
  ofn.lpstrFilter = pairs.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(selected + 1);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(size);
  ofn.lpstrTitle = title;
  // Whether a missing file is created or an existing one overwritten is
  // asked by the command itself.
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  BOOL ok = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  // The toolkit's dialog gives the keyboard back to no window when its owner
  // had not been active before (the File Open dialog of the start): the
  // owner is made active again, as it is after one of our dialogs.
  if (HWND top = ofn.hwndOwner; top && IsWindow(top) && IsWindowVisible(top)) {
    SetActiveWindow(0);
    SetActiveWindow(top);
  }
  if (!ok) return false;
  TextCopy(name, size, file.c_str());
  return true;
}

bool MergeDialog(void*, uintptr_t owner, MergeRequest* request) { return MergeDialogRun(Owner(owner), request); }

void TitleRefresh(void*, uintptr_t) { MainTitleRefresh(); }
void SheetRefresh(void*, uintptr_t) { ViewRefill(); }

void Busy(void*, bool busy) {
  if (busy) {
    UiBusyBegin();
  } else {
    UiBusyEnd();
  }
}

void TimedNote(void*, const char* text, uint32_t ms) {
  if (SettingsCurrent()->quiet) return;
  FlashNoteTimed(ShellGet()->main, ms, text);
}

void Notice(void*, const char* text, uint32_t ms) { FlashNoteFor(ShellGet()->main, ms, text); }

void StoreNoteShow(void*, const char* text) {
  if (g_storeNote) DestroyWindow(g_storeNote);
  g_storeNote = FlashNote(ShellGet()->main, text);
}

void StoreNoteHide(void*) {
  if (g_storeNote) DestroyWindow(g_storeNote);
  g_storeNote = 0;
}

}  // namespace

void ShellHooksInstall() {
  g_hookEstimateAsk.Set(&Ask);
  g_hookEstimateShowMessage.Set(&Tell);
  g_hookFileDialog.Set(&FileDialog);
  g_hookEstimateTitleRefresh.Set(&TitleRefresh);
  g_hookEstimateSheetRefresh.Set(&SheetRefresh);
  g_hookEstimateBusy.Set(&Busy);
  g_hookMergeDialog.Set(&MergeDialog);
  g_hookItemDbTimedNote.Set(&TimedNote);
  g_hookItemDbNotice.Set(&Notice);
  g_hookStoreNoteShow.Set(&StoreNoteShow);
  g_hookStoreNoteHide.Set(&StoreNoteHide);
  // The store's item rules: sorted insertion into the sort tables, their
  // category filter, and the edits that put a sort table out of date (so a
  // filter's totals follow a typed cell).
  SortHooksInstall();
}
