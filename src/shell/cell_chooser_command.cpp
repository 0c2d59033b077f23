// The double-click choosers of the estimate views.
#include "shell/cell_chooser_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/item.h"
#include "itemdb/db_list.h"
#include "itemdb/list_chooser.h"
#include "platform/os/message_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "sheet/sheet_content.h"
#include "sheet/spread.h"
#include "shell/main_window.h"
#include "shell/view_providers.h"
#include "shell/view_window.h"
#include "takeoff/cell_choice.h"

namespace {

// The pane reads the row again, as after the grid's own change of row.
constexpr UINT kPaneRowChanged = 8;

// Opens the chooser at the item's present formula and writes the picked code straight into the
// record; the caller repaints when the result is kTrue.
Code FormulaChoose(HWND main, uint8_t* record) {
  const DbList* formulas = DbFormulaList();
  if (!formulas) return kMsgNoDatabase;
  EstItem item;
  std::memcpy(&item, record, sizeof item);
  ChooserArgs args;
  args.title = "Tarvik - Choose Formula";
  args.list = formulas;
  args.position = DbFormulaPosition(item.formulaCode);
  if (ChooserRun(main, &args) != IDOK) return kCancelled;
  return CellFormulaStore(record, DbFormulaCodeAt(args.position));
}

// The entry is stored by its name, as if typed, so the deferred update of
// the totals follows; "(unassigned)" stores no value.
Code ListChoose(HWND main, SheetContent* c, int32_t row, int column, int16_t list, const uint8_t* record) {
  std::vector<std::string> names;
  // When the names can't be read, no chooser opens and the command ends quietly.
  if (CellListNames(c->h, list, &names) != kDone) return kDone;
  std::vector<const char*> texts;
  // The pointers refer into the strings of `names`, which must stay unchanged until the pick has
  // been stored.
  for (const std::string& n : names) texts.push_back(n.c_str());
  char listName[64] = "";
  (void)EstimateListName(c->h, list, listName, sizeof listName);
  std::string title = std::string("Tarvik - Choose ") + listName;
  EstItem item;
  std::memcpy(&item, record, sizeof item);
  ChooserArgs args;
  args.title = title.c_str();
  args.names = texts.data();
  args.nameCount = static_cast<int32_t>(texts.size());
  // List numbers start at 40 here: list 43 reads wbs[3]. A number below 40 would index before the
  // array.
  int16_t value = item.wbs[list - 40];
  // A value outside the names opens the chooser with position -1 instead of a wrong entry.
  args.position = value >= 0 && value < args.nameCount ? value : -1;
  // OK with no entry picked counts as a cancel, which also keeps a negative index from reaching
  // `texts`.
  if (ChooserRun(main, &args) != IDOK || args.position < 0) return kCancelled;
  bool post = false;
  const char* text = args.position == 0 ? "" : texts[static_cast<size_t>(args.position)];
  uint32_t repaint = SheetCellStore(c, row, column, text, &post);
  if (post) PostMessage(main, kMainSubtotals, 0, 0);
  // A zero repaint result means there is nothing to redraw, so the caller skips its refresh.
  return repaint ? kTrue : kNotDone;
}

}  // namespace

// Works on the grid's current cell: the column's filter binding and the row's record decide
// whether a formula chooser, a list chooser or nothing opens. Only failures are returned as such;
// other outcomes give kDone.
Code CellChooserCommand(HWND main) {
  Shell* s = ShellGet();
  SheetContent* c = ViewSheetContent();
  if (!s->doc.handle || !s->grid || !c || !c->filters || !c->filters->current) return kDone;
  auto current = static_cast<uintptr_t>(SendMessage(s->grid, SPM_GETCURRENT, 0, 0));
  // The casts through int16_t turn 0xFFFF, a whole row or column, into -1; the check below then
  // rejects such a column.
  int32_t row = static_cast<int16_t>(LOWORD(current));
  int column = static_cast<int16_t>(HIWORD(current));
  const Filter* f = c->filters->current;
  if (column < 0 || column >= f->header->columnCount) return kDone;
  FilterBinding binding;
  std::memcpy(&binding, &f->bindings[column], sizeof binding);
  uint8_t* record = SheetRowRecord(c, row);
  int16_t list = 0;
  Code r = kDone;
  switch (CellChoiceOf(binding, record, c->grossShown, &list)) {
    case kCellChoiceFormula:
      r = FormulaChoose(main, record);
      break;
    case kCellChoiceList:
      r = ListChoose(main, c, row, column, list, record);
      break;
    default:
      return kDone;
  }
  if (CodeIsFailure(r)) return r;
  if (r != kTrue) return kDone;
  // Column 0xFFFF stands for the whole row, so other cells that depend on the changed one are
  // redrawn too.
  SendMessage(s->grid, SPM_INVALIDATE, static_cast<WPARAM>(row), MAKELONG(0xFFFF, 1));
  // Sent after the record has changed, so that the pane reads the new value.
  if (s->view == kViewTakeoff && s->pane)
    SendMessage(s->pane, WM_COMMAND, kGridId, MAKELPARAM(s->grid, kPaneRowChanged));
  return kDone;
}
