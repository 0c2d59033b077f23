// The Database List dialog (the Add Items form and the choosing form).
#include "itemdb/db_list_dialog.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "estimate/est_list.h"
#include "itemdb/db_list.h"
#include "itemdb/db_list_draw.h"
#include "itemdb/db_list_splitters.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_lookup.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/tracking_line.h"
#include "store/est_format.h"
#include "store/table.h"
#include "takeoff/wbs_dialog.h"

namespace {

// Runs one modal dialog in two forms over a walk down up to four list boxes, where the entry
// selected in a box decides what the box below loads. Both entry points at the end put a Form on
// the stack and hand it to FormProc, which passes messages to the helpers through FormOf. The
// caller's AddItemsBlock holds mode, selections and splitter positions across runs, so helpers
// write to it as the user works. Results go to the batch or the chosen item in Done, just before
// EndDialog. Init must store the Form pointer before any helper runs.
constexpr int kLevels = 4;
// The list kind of each level box, per mode; -1 unused.
constexpr int16_t kModeKinds[3][kLevels] = {
    {kListDivision, kListMajor, kListMinor, kListItemCsi},
    {kListSpec1, kListSpec2, kListSpec3, kListItemName},
    {kListAssembly, -1, -1, -1},
};

// State of one run, alive on the stack of the Run function until the modal dialog returns. The
// pointers belong to the caller. The adding form leaves `chosen`, `title` and `at` null, and the
// choosing form leaves `estimate` and `batch` null, so code shared by both must look at `addForm`
// first.
struct Form {
  AddItemsBlock* block;
  EstFileHandle* estimate;
  AddItemsBatch* batch;  // the Add Items form
  DbItem* chosen;        // the choosing form
  const char* title;
  const DbItemKey* at;  // the item the boxes open on, or null
  bool addForm;
  // Row i of level box l is shown position i of lists[l], so a box's selection can go straight to
  // DbListEntry. Refill the box whenever its list changes.
  DbList lists[kLevels];
  // In the dialog's client coordinates, converted by Init.
  RECT boxes[kLevels];  // the boxes' places in the template
  DbListSplit split;    // the splitters between them
  // Runs parallel to the takeoff box: row i there is element i here. TakeoffAdd and TakeoffRemove
  // change both together.
  std::vector<DbItem> takeoff;
  // Nonzero where the breakdown table exists and its combo is shown; CombosRead leaves the block's
  // value alone for the others.
  int16_t wbsShown[kAddItemsWbsCount];
};

// Null until Init has stored the pointer. FormProc tests for that, because a dialog can receive
// messages before WM_INITDIALOG.
Form* FormOf(HWND dlg) { return reinterpret_cast<Form*>(GetWindowLongPtr(dlg, DWL_USER)); }

// Returns the button pressed, which CombosRead compares with IDYES. Without `arg` the id itself is
// the format's argument, so an id that has no text, say 562, shows as "Error 562".
int Message(HWND owner, UINT style, Code id, const char* arg = nullptr) {
  char text[512];
  const char* fmt = StringFind(id);
  if (!fmt) fmt = "Error %d";
  if (arg)
    Format(text, sizeof text, fmt, arg);
  else
    Format(text, sizeof text, fmt, static_cast<int>(id));
  MessageBeep(0);
  return MessageBox(owner, text, "Tarvik", style);
}

// The block comes from the caller and its mode indexes arrays of three, so a stray value is
// clamped: 5 is taken as 2, By Assembly. Read the mode through here when indexing.
int16_t Mode(const Form& f) { return std::clamp<int16_t>(f.block->mode, 0, 2); }
int LevelCount(const Form& f) { return Mode(f) == kDbListModeAssembly ? 1 : kLevels; }
int LastLevel(const Form& f) { return LevelCount(f) - 1; }

// Fills level box `level` from its list (one value per shown position).
void BoxFill(HWND dlg, int level) {
  // Rows carry just their position, not text; ItemDraw hands the level's list to the drawing code.
  // Redrawing is off during the fill so that a long list does not repaint per row.
  Form& f = *FormOf(dlg);
  HWND box = GetDlgItem(dlg, kDbListLevelFirst + level);
  SendMessage(box, WM_SETREDRAW, FALSE, 0);
  SendMessage(box, LB_RESETCONTENT, 0, 0);
  int32_t n = DbListShownCount(f.lists[level]);
  for (int32_t i = 0; i < n; ++i) SendMessage(box, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  SendMessage(box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(box, nullptr, TRUE);
}

// Loads level `level` with the members of the entry chosen above it (every
// record for level 0), selects its remembered position and loads the levels
// below in turn: the box notifies only what the user does.
void LevelsLoad(HWND dlg, int level) {
  Form& f = *FormOf(dlg);
  DbListModeState& m = f.block->modes[Mode(f)];
  // Runs through all four levels even By Assembly, where kind -1 empties the unused lists and
  // boxes left from another mode.
  for (int l = level; l < kLevels; ++l) {
    DbList& list = f.lists[l];
    int16_t kind = l < LevelCount(f) ? kModeKinds[Mode(f)][l] : -1;
    // The parent is whatever the box above has selected now. An empty box above gives LB_ERR (-1),
    // DbListEntry then gives null, and this level stays empty, as do those below it.
    const uint8_t* parent =
        l > 0
            ? DbListEntry(f.lists[l - 1],
                          static_cast<int32_t>(SendDlgItemMessage(dlg, kDbListLevelFirst + l - 1, LB_GETCURSEL, 0, 0)))
            : nullptr;
    list = DbList{};
    if (kind >= 0 && (l == 0 || parent)) {
      int32_t code = 0;
      // An entry begins with its 32-bit code, which is the key the next level's parent is found
      // by.
      if (parent) std::memcpy(&code, parent, sizeof code);
      if (Code c = DbListLoad(&list, kind, l == 0 ? nullptr : &code); CodeIsFailure(c))
        Message(dlg, MB_OK | MB_ICONINFORMATION, c);
      if (kind != kListItemCsi && kind != kListItemName) DbListSort(&list, 0);
    }
    BoxFill(dlg, l);
    int32_t n = DbListShownCount(list);
    if (n == 0) continue;
    // A remembered position beyond the new list falls back to the first entry: 12 remembered with
    // 5 entries selects 0. The selection must be set before the next turn of the loop, which reads
    // it as the parent.
    int32_t pos = m.sel[l] >= 0 && m.sel[l] < n ? m.sel[l] : 0;
    SendDlgItemMessage(dlg, kDbListLevelFirst + l, LB_SETCURSEL, static_cast<WPARAM>(pos), 0);
  }
}

void TakeoffShown(HWND dlg, bool on) {
  // Controls the template lacks are skipped. Hidden ones are disabled too, so that the keyboard
  // cannot reach them.
  for (int id : {kDbListTakeoffBox, kDbListTakeoffLabel, kDbListAdd, kDbListRemove}) {
    HWND w = GetDlgItem(dlg, id);
    if (!w) continue;
    ShowWindow(w, on ? SW_SHOW : SW_HIDE);
    EnableWindow(w, on);
  }
}

// Shows the boxes of the current mode: By Assembly has one box over the
// whole area of the four.
void BoxesPlace(HWND dlg);

void ModeShow(HWND dlg) {
  Form& f = *FormOf(dlg);
  // Relies on the three radio button ids being consecutive and in mode order: 1420 + 2 is By
  // Assembly.
  CheckRadioButton(dlg, kDbListByCsi, kDbListByAssembly, kDbListByCsi + Mode(f));
  bool assembly = Mode(f) == kDbListModeAssembly;
  f.block->modes[Mode(f)].levels = static_cast<int16_t>(LevelCount(f));
  BoxesPlace(dlg);
  for (int l = 0; l < kLevels; ++l)
    ShowWindow(GetDlgItem(dlg, kDbListLevelFirst + l), assembly && l > 0 ? SW_HIDE : SW_SHOW);
  if (f.addForm) TakeoffShown(dlg, !assembly);
  // Comes last: it fills all boxes from the top, using the selections remembered for this mode.
  LevelsLoad(dlg, 0);
}

// ---- The splitters --------------------------------------------------------------------------------------------------

// By Assembly has no splitters: its one box takes the whole area.
bool Splittable(const Form& f) { return Mode(f) != kDbListModeAssembly; }

// The boxes placed by the mode's splitters (put back first when outside).
void BoxesPlace(HWND dlg) {
  Form& f = *FormOf(dlg);
  RECT r[kLevels];
  if (Splittable(f)) {
    // A reference into the block, so positions corrected here are also the ones remembered for the
    // mode.
    int16_t(&bar)[3] = f.block->modes[Mode(f)].bar;
    DbListSplitNormalize(f.split, bar);
    DbListSplitBoxes(f.split, bar, r);
  } else {
    for (int l = 0; l < kLevels; ++l) r[l] = f.boxes[l];
    // Box 0 alone covers the area; the other three keep their template places and are hidden by
    // ModeShow.
    r[0] = f.split.area;
  }
  for (int l = 0; l < kLevels; ++l)
    MoveWindow(GetDlgItem(dlg, kDbListLevelFirst + l), r[l].left, r[l].top, r[l].right - r[l].left,
               r[l].bottom - r[l].top, TRUE);
}

// The halves are signed: with the mouse captured, a drag can leave the dialog to the left or top,
// and a low word of 0xFFFB must read as -5, not 65531.
POINT PointOf(LPARAM lp) { return POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))}; }

bool SplitCursor(HWND dlg) {
  Form& f = *FormOf(dlg);
  if (!Splittable(f)) return false;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(dlg, &p);
  // During a drag the dragged splitter decides the cursor, even when the mouse has run past the
  // range the splitter is clamped to.
  int which = f.split.drag >= 0 ? f.split.drag : DbListSplitHit(f.split, f.block->modes[Mode(f)].bar, p);
  if (which < 0) return false;
  SetCursor(LoadCursor(0, reinterpret_cast<uintptr_t>(which == kSplitHorizontal ? "REDGE" : "CEDGE")));
  return true;
}

// Moves just the tracking line and remembers the clamped position in split.at; the boxes and the
// block stay as they are until SplitEnd.
void SplitTrack(HWND dlg, POINT p) {
  Form& f = *FormOf(dlg);
  const int16_t(&bar)[3] = f.block->modes[Mode(f)].bar;
  int at = f.split.drag == kSplitHorizontal ? p.y : p.x;
  f.split.at = DbListSplitClamp(f.split, bar, f.split.drag, at);
  RECT line = DbListSplitLine(f.split, bar, f.split.drag, f.split.at);
  WindowTrackRect(dlg, &line);
}

void SplitDown(HWND dlg, POINT p) {
  Form& f = *FormOf(dlg);
  if (!Splittable(f)) return;
  int which = DbListSplitHit(f.split, f.block->modes[Mode(f)].bar, p);
  if (which < 0) return;
  f.split.drag = which;
  SetCapture(dlg);
  // Draws the line at once and sets split.at, so a click released without any movement still gives
  // SplitEnd a valid position.
  SplitTrack(dlg, p);
}

// The line goes; unless cancelled, the splitter takes its place and the
// boxes follow.
void SplitEnd(HWND dlg, bool keep) {
  Form& f = *FormOf(dlg);
  // Button releases with no drag under way also arrive here and must change nothing.
  if (f.split.drag < 0) return;
  int which = f.split.drag;
  // Cleared before the capture is released, so that a nested call would return at the test above.
  f.split.drag = -1;
  WindowTrackRect(dlg, nullptr);
  if (GetCapture() == dlg) ReleaseCapture();
  if (!keep) return;
  int16_t(&bar)[3] = f.block->modes[Mode(f)].bar;
  int origin = which == kSplitHorizontal ? f.split.area.top : f.split.area.left;
  // Positions are kept relative to the area's corner: with area.left 12, a line dropped at x 212
  // is stored as 200.
  bar[which] = static_cast<int16_t>(f.split.at - origin);
  BoxesPlace(dlg);
}

// Appends the item selected in the last box. The same item may be added more than once, as nothing
// looks for duplicates.
void TakeoffAdd(HWND dlg) {
  Form& f = *FormOf(dlg);
  if (Mode(f) == kDbListModeAssembly) return;
  int last = LastLevel(f);
  const uint8_t* e = DbListEntry(
      f.lists[last], static_cast<int32_t>(SendDlgItemMessage(dlg, kDbListLevelFirst + last, LB_GETCURSEL, 0, 0)));
  if (!e) return;
  // TakeoffRemove's array of picked rows has this same size, so the limit also keeps a full
  // selection within it.
  if (static_cast<int32_t>(f.takeoff.size()) >= kTakeoffListMax) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, kMsgTakeoffListFull);
    return;
  }
  DbItem item;
  // Needs the item lists to keep at least sizeof(DbItem) bytes per entry.
  std::memcpy(&item, e, sizeof item);
  f.takeoff.push_back(item);
  char name[72];
  TextCopyN(name, sizeof name, item.descrip, sizeof item.descrip);
  SendDlgItemMessage(dlg, kDbListTakeoffBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

void TakeoffRemove(HWND dlg) {
  Form& f = *FormOf(dlg);
  int picked[kTakeoffListMax];
  int n = static_cast<int>(
      SendDlgItemMessage(dlg, kDbListTakeoffBox, LB_GETSELITEMS, kTakeoffListMax, reinterpret_cast<LPARAM>(picked)));
  // Goes from the last picked row to the first, because a removal shifts the rows after it. With
  // rows 1 and 3 picked, 3 goes first and 1 still names the right item. An error result of -1
  // skips the loop.
  for (int i = n - 1; i >= 0; --i) {
    if (picked[i] < 0 || picked[i] >= static_cast<int>(f.takeoff.size())) continue;
    f.takeoff.erase(f.takeoff.begin() + picked[i]);
    SendDlgItemMessage(dlg, kDbListTakeoffBox, LB_DELETESTRING, static_cast<WPARAM>(picked[i]), 0);
  }
}

// ---- The work breakdown combos ------------------------------------------------------------------------------------

// One combo per existing table 48, 49, ...: label the table's name, the list
// "(none)" then the entries; the value of the last Done shown.
void CombosBuild(HWND dlg) {
  Form& f = *FormOf(dlg);
  for (int k = 0; k < kAddItemsWbsCount; ++k) {
    auto table = static_cast<int16_t>(kAddItemsWbsFirst + k);
    HWND combo = GetDlgItem(dlg, kDbListComboFirst + k);
    char name[64] = "";
    // With no estimate no table exists, so all the combos and their labels are cleared or hidden.
    bool exists = f.estimate && EstimateListName(f.estimate, table, name, sizeof name) == kDone;
    f.wbsShown[k] = exists;
    SetDlgItemText(dlg, kDbListLabelFirst + k, exists ? name : "");
    ShowWindow(combo, exists ? SW_SHOW : SW_HIDE);
    EnableWindow(combo, exists);
    if (!exists) continue;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kListNone));
    int32_t count = TableCount(f.estimate, kTableLists, table);
    // Starts at 1 because 0 in the block means "(none)". Entries whose text cannot be read are
    // skipped, so a row in the combo is not an entry number; CombosRead therefore looks entries up
    // by name.
    for (int32_t n = 1; n < count; ++n) {
      char entry[64];
      if (EstimateListEntryText(f.estimate, table, static_cast<int16_t>(n), entry, sizeof entry) == kDone)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    char shown[64];
    int16_t v = f.block->wbs[k];
    // A value that is 0, or whose entry can no longer be read, shows as "(none)".
    if (v > 0 && EstimateListEntryText(f.estimate, table, v, shown, sizeof shown) == kDone)
      SetWindowText(combo, shown);
    else
      SendMessage(combo, CB_SETCURSEL, 0, 0);
  }
}

// Reads the combos back into the block; a new name is created after asking.
// False when the user declined one (the form stays open on that combo).
bool CombosRead(HWND dlg) {
  Form& f = *FormOf(dlg);
  // Values go into the block one by one: stopping at a combo leaves those before it already
  // stored.
  for (int k = 0; k < kAddItemsWbsCount; ++k) {
    if (!f.wbsShown[k]) continue;
    auto table = static_cast<int16_t>(kAddItemsWbsFirst + k);
    HWND combo = GetDlgItem(dlg, kDbListComboFirst + k);
    char typed[64];
    GetWindowText(combo, typed, sizeof typed);
    char name[40];
    // Nothing typed, "(none)" and a name that is not valid all store 0 without a message.
    if (!typed[0] || std::strcmp(typed, kListNone) == 0 || !EstimateListNameValid(typed, name, sizeof name)) {
      f.block->wbs[k] = 0;
      continue;
    }
    int16_t number = 0;
    if (EstimateListFind(f.estimate, table, name, &number) != kDone) {
      char tableName[64] = "";
      (void)EstimateListName(f.estimate, table, tableName, sizeof tableName);
      if (Message(dlg, MB_YESNO | MB_ICONQUESTION, kMsgWbsNameNew, tableName) != IDYES) {
        SetFocus(combo);
        return false;
      }
      if (Code c = EstimateListFindOrAdd(f.estimate, table, name, &number); CodeIsFailure(c)) {
        Message(dlg, MB_OK | MB_ICONINFORMATION, c);
        SetFocus(combo);
        return false;
      }
      // The form may stay open because of a later combo, so the new name joins the drop-down now.
      // On the next Done it is found and not asked about again.
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    f.block->wbs[k] = number;
  }
  return true;
}

// ---- Ending ---------------------------------------------------------------------------------------------------------

void Done(HWND dlg) {
  Form& f = *FormOf(dlg);
  int last = LastLevel(f);
  if (!f.addForm) {
    const uint8_t* e = DbListEntry(
        f.lists[last], static_cast<int32_t>(SendDlgItemMessage(dlg, kDbListLevelFirst + last, LB_GETCURSEL, 0, 0)));
    // The choosing form hands back items only, so By Assembly ends like an empty selection, with
    // *chosen untouched.
    if (!e || Mode(f) == kDbListModeAssembly) {
      EndDialog(dlg, kCancelled);
      return;
    }
    std::memcpy(f.chosen, e, sizeof *f.chosen);
    f.block->atTakeoff = IsDlgButtonChecked(dlg, kDbListChooseAtTakeoff) == BST_CHECKED;
    EndDialog(dlg, kDone);
    return;
  }
  // Looked up before the combos are read, so that Done with no assembly selected adds no new names
  // to the estimate.
  const uint8_t* assembly = nullptr;
  if (Mode(f) == kDbListModeAssembly) {
    assembly =
        DbListEntry(f.lists[0], static_cast<int32_t>(SendDlgItemMessage(dlg, kDbListLevelFirst, LB_GETCURSEL, 0, 0)));
    if (!assembly) {
      EndDialog(dlg, kCancelled);
      return;
    }
  }
  if (!CombosRead(dlg)) return;
  f.block->unitSystem = IsDlgButtonChecked(dlg, kDbListMetric) == BST_CHECKED ? 1 : 0;
  if (assembly) {
    // The selected assembly alone, whatever the takeoff list holds.
    f.batch->kind = kListAssembly;
    f.batch->unitSystem = f.block->unitSystem;
    std::copy(std::begin(f.block->wbs), std::end(f.block->wbs), std::begin(f.batch->wbs));
    // Takes just the leading bytes of the entry, as many as the batch field holds.
    std::memcpy(f.batch->assembly, assembly, sizeof f.batch->assembly);
    f.batch->items.clear();
    EndDialog(dlg, kDone);
    return;
  }
  // By now the combos and the unit system are in the block, so they are remembered although the
  // result is kCancelled and the batch is untouched.
  if (f.takeoff.empty()) {
    EndDialog(dlg, kCancelled);
    return;
  }
  // Assembly mode has returned above, so the last column holds a real kind: 3 By CSI or 7 By Name.
  f.batch->kind = kModeKinds[Mode(f)][kLevels - 1];
  f.batch->unitSystem = f.block->unitSystem;
  std::copy(std::begin(f.block->wbs), std::end(f.block->wbs), std::begin(f.batch->wbs));
  f.batch->items = std::move(f.takeoff);
  EndDialog(dlg, kDone);
}

void ItemDraw(HWND dlg, const DRAWITEMSTRUCT& d) {
  Form& f = *FormOf(dlg);
  // Gives the level from the control id: 1402 is level 2, while the takeoff box, 1410, gives 10
  // and is ignored.
  int level = static_cast<int>(d.CtlID) - kDbListLevelFirst;
  if (level < 0 || level >= kLevels) return;
  DbListItemDraw(d, &f.lists[level]);
}

// ---- Opening on a passed item --------------------------------------------------------------------------------------

// The heading codes above the item on the mode's path, top level first, and
// the item's minor section (By CSI) as the third. False when one cannot be read.
bool PathCodes(const Form& f, const DbItemKey& key, int32_t (&codes)[kLevels - 1]) {
  static constexpr int16_t kCsiPath[] = {MINOR_TO_ITEM, MAJOR_TO_MINOR, DIVISION_TO_MAJOR};
  static constexpr int16_t kNamePath[] = {SPEC3_TO_ITEM, SPEC2_TO_SPEC3, SPEC1_TO_SPEC2};
  // The sets run from the item upwards while `codes` runs from the top down, hence the reversed
  // step count. By CSI, level 1 takes two steps, MINOR_TO_ITEM then MAJOR_TO_MINOR.
  const int16_t* path = Mode(f) == kDbListModeName ? kNamePath : kCsiPath;
  for (int level = 0; level < kLevels - 1; ++level) {
    DbHeading h{};
    // Level 0 is reached through all three sets, level 2 through the first.
    if (ItemDbItemHeading(key, path, kLevels - 1 - level, &h, sizeof h) != kDone) return false;
    codes[level] = h.code;
  }
  return true;
}

// Selects in each box the heading above the item, loading the box below from
// it, and the item in the last box.
void PositionOnItem(HWND dlg, const DbItemKey& key) {
  Form& f = *FormOf(dlg);
  if (Mode(f) == kDbListModeAssembly) return;
  int32_t codes[kLevels - 1];
  // All codes are read before any box is touched, so a failure leaves the selections as ModeShow
  // made them.
  if (!PathCodes(f, key, codes)) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, kMsgEstItemNotFound);
    return;
  }
  DbListModeState& m = f.block->modes[Mode(f)];
  for (int l = 0; l < kLevels; ++l) {
    const DbList& list = f.lists[l];
    int32_t found = -1;
    for (int32_t i = 0, n = DbListShownCount(list); i < n && found < 0; ++i) {
      const uint8_t* e = DbListEntry(list, i);
      // A heading matches on the code at the start of its entry. An item must match on both its
      // section and the up to six characters of item code at offset 4, since the code alone need
      // not be unique across sections.
      bool same = l < kLevels - 1 ? std::memcmp(e, &codes[l], sizeof codes[l]) == 0
                                  : std::memcmp(e, &key, sizeof key.minSec) == 0 &&
                                        std::strncmp(reinterpret_cast<const char*>(e) + 4, key.itemCode, 6) == 0;
      if (same) found = i;
    }
    // Levels above keep the headings already found; this one and those below keep what LevelsLoad
    // selected.
    if (found < 0) return;
    m.sel[l] = found;
    SendDlgItemMessage(dlg, kDbListLevelFirst + l, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    SendDlgItemMessage(dlg, kDbListLevelFirst + l, LB_SETTOPINDEX, static_cast<WPARAM>(found), 0);
    if (l < kLevels - 1) {
      // Positions remembered under the former heading mean nothing under the new one. The load
      // must follow LB_SETCURSEL, which gives it the parent, and come before the next turn, which
      // searches the reloaded list.
      for (int below = l + 1; below < kLevels; ++below) m.sel[below] = 0;
      LevelsLoad(dlg, l + 1);
    }
  }
}

// ---- The dialog procedure -----------------------------------------------------------------------------------------

void Init(HWND dlg, Form* f) {
  // Must come first: ModeShow, CombosBuild and the rest reach the Form through the window.
  SetWindowLongPtr(dlg, DWL_USER, reinterpret_cast<LPARAM>(f));
  for (int l = 0; l < kLevels; ++l) {
    HWND box = GetDlgItem(dlg, kDbListLevelFirst + l);
    GetWindowRect(box, &f->boxes[l]);
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates, so both corners are converted.
    POINT a{f->boxes[l].left, f->boxes[l].top}, b{f->boxes[l].right, f->boxes[l].bottom};
    ScreenToClient(dlg, &a);
    ScreenToClient(dlg, &b);
    f->boxes[l] = RECT{a.x, a.y, b.x, b.y};
  }
  // The area runs from the top left of box 0 to the bottom of box 3 and the further right edge of
  // boxes 2 and 3. Splitter positions are measured from its corner.
  f->split.area =
      RECT{f->boxes[0].left, f->boxes[0].top, std::max(f->boxes[2].right, f->boxes[3].right), f->boxes[3].bottom};
  f->split.itemHeight = static_cast<int>(SendDlgItemMessage(dlg, kDbListLevelFirst, LB_GETITEMHEIGHT, 0, 0));
  if (f->split.itemHeight <= 0) f->split.itemHeight = static_cast<int>(DbListItemHeight());
  // A mode the caller does not allow loses its button, and a block that remembers it falls back to
  // By CSI. This has to happen before ModeShow reads the mode.
  if (!(f->block->flags & kDbListFlagName)) {
    DestroyWindow(GetDlgItem(dlg, kDbListByName));
    if (f->block->mode == kDbListModeName) f->block->mode = kDbListModeCsi;
  }
  if (!(f->block->flags & kDbListFlagAssembly)) {
    DestroyWindow(GetDlgItem(dlg, kDbListByAssembly));
    if (f->block->mode == kDbListModeAssembly) f->block->mode = kDbListModeCsi;
  }
  if (f->addForm) {
    CheckRadioButton(dlg, kDbListEnglish, kDbListMetric, f->block->unitSystem ? kDbListMetric : kDbListEnglish);
    CombosBuild(dlg);
    // The breakdown lists belong to the estimate: without one there are none to edit.
    EnableWindow(GetDlgItem(dlg, kDbListWbs), f->estimate != nullptr);
  } else {
    ShowWindow(GetDlgItem(dlg, kDbListChooseAtTakeoff), (f->block->flags & kDbListFlagAtTakeoff) ? SW_SHOW : SW_HIDE);
    CheckDlgButton(dlg, kDbListChooseAtTakeoff, f->block->atTakeoff ? BST_CHECKED : BST_UNCHECKED);
    const char* title = f->title;
    DbItem passed{};
    char described[sizeof passed.descrip + 1];
    if ((f->block->flags & kDbListFlagItemTitle) && f->at && ItemDbItemRead(*f->at, &passed) == kDone) {
      TextCopyN(described, sizeof described, passed.descrip, sizeof passed.descrip);
      title = described;
    }
    if (title && title[0]) SetWindowText(dlg, title);
  }
  ModeShow(dlg);
  // After ModeShow, because the search needs the top level's list loaded.
  if (!f->addForm && (f->block->flags & kDbListFlagPosition) && f->at) PositionOnItem(dlg, *f->at);
}

LRESULT FormProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dlg, reinterpret_cast<Form*>(lp));
      return TRUE;
    // Can arrive before WM_INITDIALOG for owner-drawn boxes, so it must not use the Form.
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      m->itemHeight = DbListItemHeight();
      return TRUE;
    }
    case WM_DRAWITEM:
      if (FormOf(dlg)) ItemDraw(dlg, *reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_SETCURSOR:
      if (!FormOf(dlg) || static_cast<HWND>(wp) != dlg || !SplitCursor(dlg)) return FALSE;
      // A dialog procedure's return value only says that the message was handled; the message's
      // own result goes through DWL_MSGRESULT. TRUE there keeps the cursor just set from being
      // replaced.
      SetWindowLongPtr(dlg, DWL_MSGRESULT, TRUE);
      return TRUE;
    case WM_LBUTTONDOWN:
      if (FormOf(dlg)) SplitDown(dlg, PointOf(lp));
      return TRUE;
    case WM_MOUSEMOVE:
      if (FormOf(dlg) && FormOf(dlg)->split.drag >= 0) SplitTrack(dlg, PointOf(lp));
      return TRUE;
    case WM_LBUTTONUP:
      if (FormOf(dlg)) SplitEnd(dlg, true);
      return TRUE;
    // Something else took over the mouse: the drag is dropped and the splitter stays where it was.
    case WM_CANCELMODE:
      if (FormOf(dlg)) SplitEnd(dlg, false);
      return FALSE;
    case WM_COMMAND: {
      Form* f = FormOf(dlg);
      if (!f) return FALSE;
      int id = LOWORD(wp);
      UINT code = HIWORD(lp);
      if (id >= kDbListLevelFirst && id < kDbListLevelFirst + kLevels) {
        int level = id - kDbListLevelFirst;
        if (code == LBN_SELCHANGE) {
          // Saved at once, so the position is remembered even when the dialog ends with Cancel.
          f->block->modes[Mode(*f)].sel[level] = static_cast<int32_t>(SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0));
          // The levels below start from their first entries.
          for (int l = level + 1; l < kLevels; ++l) f->block->modes[Mode(*f)].sel[l] = 0;
          if (level < LastLevel(*f)) LevelsLoad(dlg, level + 1);
        } else if (code == LBN_DBLCLK && level == LastLevel(*f)) {
          // Double-clicking in the last box adds the item on the adding form and keeps it open;
          // for an assembly, or on the choosing form, it acts as Done.
          if (f->addForm && Mode(*f) != kDbListModeAssembly)
            TakeoffAdd(dlg);
          else
            Done(dlg);
        }
        return TRUE;
      }
      switch (id) {
        case kDbListByCsi:
        case kDbListByName:
        case kDbListByAssembly:
          // Clicking the mode already shown does nothing, which spares reloading the lists.
          if (code == BN_CLICKED && f->block->mode != id - kDbListByCsi) {
            f->block->mode = static_cast<int16_t>(id - kDbListByCsi);
            ModeShow(dlg);
          }
          return TRUE;
        case kDbListAdd:
          TakeoffAdd(dlg);
          return TRUE;
        case kDbListRemove:
          TakeoffRemove(dlg);
          return TRUE;
        case kDbListWbs:
          if (f->estimate) {
            (void)WbsDialogRun(dlg, f->estimate);
            // The breakdown dialog may have changed tables or entries, so names, visibility and
            // lists are all built again.
            CombosBuild(dlg);
          }
          return TRUE;
        case IDOK:
          Done(dlg);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, kCancelled);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

// The batch is written only when the result is kDone. Any other dialog result, including a failure
// to open it, comes back as kCancelled.
Code DbListAddRun(HWND owner, AddItemsBlock* block, EstFileHandle* estimate, AddItemsBatch* batch) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  Form f{};
  f.block = block;
  f.estimate = estimate;
  f.batch = batch;
  f.addForm = true;
  block->flags |= kDbListFlagTakeoff;
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(kDbListAddForm), owner, &FormProc, reinterpret_cast<LPARAM>(&f));
  return r == kDone ? kDone : kCancelled;
}

// *item is written only with kDone. When `at` is null, the flags for positioning and for the
// item's title have no effect.
Code DbListChooseRun(HWND owner, AddItemsBlock* block, const char* title, DbItem* item, const DbItemKey* at) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  Form f{};
  f.block = block;
  f.chosen = item;
  f.title = title;
  f.at = at;
  block->flags |= kDbListFlagChoose;
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(kDbListChooseForm), owner, &FormProc, reinterpret_cast<LPARAM>(&f));
  return r == kDone ? kDone : kCancelled;
}
