/*
 * Moves formulas between the open item database and a text file, in the direction the caller
 * gives. The command checks the database, asks for confirmation and a file name, does the transfer
 * under a busy state, and then reports problems. FormulaFileCommandWanted reads the keyboard to
 * tell whether the command is meant and which way it goes.
 */
#include "shell/formula_file_command.h"

#include "formula/formula_cache.h"
#include "itemdb/db_list.h"
#include "itemdb/formula_file_db.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_open.h"
#include "platform/os/message_ids.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_keys.h"
#include "shell/show_message.h"

namespace {

constexpr char kReadQuestion[] = "Read formulas from a formula text file into current database?";
constexpr char kWriteQuestion[] = "Write formulas from current database to a formula text file?";

int Box(HWND main, const char* text, UINT style) { return g_hookShellMessageBox(main, text, kProgramCaption, style); }

}  // namespace

bool FormulaFileCommandWanted(bool* write) {
  *write = GetKeyState(VK_SHIFT) < 0;
  // GetKeyState sets the high bit while a key is down, which makes its result negative: Ctrl asks
  // for the command, Shift turns reading into writing.
  return GetKeyState(VK_CONTROL) < 0;
}

Code FormulaFileCommand(HWND main, bool write) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  // Reading a file changes the database and so needs one of these two modes; writing the text file
  // does not.
  if (!write && ItemDbMode() != kItemDbExclusive && ItemDbMode() != kItemDbOneUser) return kMsgNeedWriteAccess;
  if (Box(main, write ? kWriteQuestion : kReadQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return kCancelled;

  // The list ends with an empty string: the last \0 written here plus the literal's own
  // terminator.
  static const char kFilter[] = "Formula Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
  char file[1024] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (write ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  if (!(write ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return kCancelled;

  FormulaFileReport report;
  UiBusyBegin();
  Code c = write ? FormulaFileDbWrite(file, &report) : FormulaFileDbRead(file, &report);
  UiBusyEnd();
  if (!write) {
    // The list loads again on its next use; caches read the formulas afresh.
    DbFormulaListDrop();
    FormulaCacheEmpty();
    g_hookItemDbTakeoffRefresh();
  }
  // The failure text comes before the code, as it says more; the caller then gets kNotDone. Logged
  // errors alone still end as kDone.
  if (report.failure) {
    Box(main, report.failure, MB_OK | MB_ICONEXCLAMATION);
    return kNotDone;
  }
  if (c != kDone) return c;
  if (!report.log.empty())
    Box(main, write ? kFormulaFileWriteErrors : kFormulaFileReadErrors, MB_OK | MB_ICONEXCLAMATION);
  return kDone;
}
