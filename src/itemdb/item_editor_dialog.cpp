// The Database Item Record dialog.
#include "itemdb/item_editor_dialog.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "estimate/item_old.h"
#include "itemdb/db_list.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_editor_fields.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "shell/date_time_text.h"

// Null until another module sets it. While it is null, Init disables the formula edit button and
// FormulaEdit returns at once.
ItemFormulaEditFn g_itemFormulaEdit = nullptr;

namespace {

// Boxes 0 to 2 are a chain of headings in which the entry of one decides the contents of the next;
// box 3 stands alone. Box and label controls are addressed as first id + box number, so their ids
// must stay consecutive and in this order.
constexpr int kBoxes = 4;
// The list kind of each category box, per category mode.
constexpr int16_t kBoxKinds[2][kBoxes] = {
    {kListDivision, kListMajor, kListMinor, kListJobCost},
    {kListSpec1, kListSpec2, kListSpec3, kListClass},
};
constexpr const char* kBoxLabels[2][kBoxes] = {
    {"Division", "Major Section", "Minor Section", "Job Cost Phase"},
    {"Material Spec 1", "Material Spec 2", "Material Spec 3", "Material Class"},
};
// Boxes 2 and 3 begin with an empty entry: no heading chosen.
constexpr bool BoxHasNone(int box) { return box >= 2; }

// State of one run of the dialog. It lives on the stack of ItemEditorDialogRun, which is enough
// because the dialog is modal; `ed`, `list` and `uniqueItem` belong to the caller and outlive it.
struct Form {
  ItemEditor* ed;
  AddItemsBlock* list;
  DbItem* uniqueItem;
  bool writable;
  bool accepted;  // Accept or Done saved (or handed over) at least once
  // The records behind the combo entries. BoxChosen turns a combo position into an entry of these
  // lists, so a list and its combo have to be refilled together, as BoxLoad does.
  DbList boxes[kBoxes];
};

// Null until Init has stored the pointer, which is why FormProc tests it before handling a
// command.
Form* FormOf(HWND dlg) { return reinterpret_cast<Form*>(GetWindowLongPtr(dlg, DWL_USER)); }

// Without `arg` the message number is the format argument, so a number with no text, say 552,
// shows as "Error 552".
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

// The save's questions and its warning, asked over the dialog.
HWND g_askOwner = 0;
// ItemEditorSave calls this while it is still planning, so a Cancel here leaves the database
// untouched. Replacing another item has Cancel as its default button, so that Enter alone does not
// destroy a record. In the copy question, No means rename and must stay distinct from Cancel.
Code Ask(void*, Code message, const char* arg) {
  if (message == kMsgItemCodeUsed) {
    return Message(g_askOwner, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, message, arg) == IDOK ? kAnswerYes
                                                                                                    : kAnswerCancel;
  }
  int a = Message(g_askOwner, MB_YESNOCANCEL | MB_ICONQUESTION, message, arg);
  return a == IDYES ? kAnswerYes : a == IDNO ? kAnswerNo : kAnswerCancel;
}
// There is no answer to give: the save goes on to its writes once the box is closed.
void Warn(void*, const char* text) {
  MessageBeep(0);
  MessageBox(g_askOwner, text, "Tarvik", MB_OK | MB_ICONEXCLAMATION);
}

// Anything but kItemEditByName counts as By CSI, so the result is 0 or 1 and can index kBoxKinds
// and kBoxLabels directly.
int16_t CategoryMode(const Form& f) { return f.ed->categoryMode == kItemEditByName ? kItemEditByName : kItemEditByCsi; }

// ---- The category boxes -------------------------------------------------------------------------------------------

int32_t EntryCode(const uint8_t* e) {
  // Entries are plain bytes with no promised alignment, so the code is copied out rather than read
  // through a cast pointer.
  int32_t v;
  std::memcpy(&v, e, sizeof v);
  return v;
}

// The entry chosen in box `box` (null for none).
const uint8_t* BoxChosen(HWND dlg, int box) {
  Form& f = *FormOf(dlg);
  auto sel = static_cast<int32_t>(SendDlgItemMessage(dlg, kItemCtlBoxFirst + box, CB_GETCURSEL, 0, 0));
  // Position 0 of boxes 2 and 3 is the empty entry: position 4 is list entry 3, and position 0
  // becomes -1, which means no choice. CB_ERR is negative too and ends up as null the same way.
  if (BoxHasNone(box)) --sel;
  return sel >= 0 ? DbListEntry(f.boxes[box], sel) : nullptr;
}

// Loads box `box` (the members of `parent`, or every record for the top box
// and the fourth) and selects the entry `match` says (null: the first).
void BoxLoad(HWND dlg, int box, const void* parent, bool (*match)(const Form&, const uint8_t*)) {
  Form& f = *FormOf(dlg);
  const int16_t kind = kBoxKinds[CategoryMode(f)][box];
  DbList& list = f.boxes[box];
  // Emptied first, so a box with no parent, or whose load fails early, does not keep entries of
  // the former parent.
  list = DbList{};
  const bool top = box == 0 || box == 3;
  if (top || parent) {
    if (Code c = DbListLoad(&list, kind, top ? nullptr : parent); CodeIsFailure(c))
      Message(dlg, MB_OK | MB_ICONINFORMATION, c);
    DbListSort(&list, 0);
  }
  HWND combo = GetDlgItem(dlg, kItemCtlBoxFirst + box);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  if (BoxHasNone(box)) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  // The starting value doubles as "no match yet": 0, the empty entry, for boxes 2 and 3, and -1
  // for boxes 0 and 1.
  int32_t selected = BoxHasNone(box) ? 0 : -1;
  for (int32_t i = 0; i < DbListShownCount(list); ++i) {
    const uint8_t* e = DbListEntry(list, i);
    char first[16], name[80], text[100];
    DbListEntryTexts(list, e, first, sizeof first, name, sizeof name);
    if (first[0])
      Format(text, sizeof text, "%s %s", static_cast<const char*>(first), static_cast<const char*>(name));
    else
      TextCopy(text, sizeof text, name);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The first match wins, since a match moves `selected` off its starting value. In box 2 a
    // match at i = 3 selects position 4, because the empty entry takes position 0.
    if (match && match(f, e) && (selected < 0 || (BoxHasNone(box) && selected == 0)))
      selected = i + (BoxHasNone(box) ? 1 : 0);
  }
  // Reached with -1 only by boxes 0 and 1, which fall back to their first entry. Boxes 2 and 3
  // stay on the empty one, so a heading is not chosen by accident.
  if (selected < 0 && DbListShownCount(list) > 0) selected = 0;
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The codes boxes 0 and 1 should select. They are kept here because a match function receives just
// the form and an entry; BoxesShow fills them before it loads the boxes.
int32_t g_parents[2];
bool MatchParent0(const Form&, const uint8_t* e) { return EntryCode(e) == g_parents[0]; }
bool MatchParent1(const Form&, const uint8_t* e) { return EntryCode(e) == g_parents[1]; }
bool MatchThird(const Form& f, const uint8_t* e) {
  return EntryCode(e) == (CategoryMode(f) == kItemEditByCsi ? f.ed->minor.code : f.ed->spec3.code);
}
bool MatchFourth(const Form& f, const uint8_t* e) {
  const DbNamed& n = CategoryMode(f) == kItemEditByCsi ? f.ed->jobCost : f.ed->matClass;
  // An empty name means no choice and must not match, which leaves the box on its empty entry.
  return n.name[0] && std::strncmp(reinterpret_cast<const char*>(e), n.name, sizeof n.name) == 0;
}

// Reads boxes 2 and 3 back into the block's chosen headings of the mode.
void BoxesRead(HWND dlg) {
  Form& f = *FormOf(dlg);
  const bool csi = CategoryMode(f) == kItemEditByCsi;
  const uint8_t* third = BoxChosen(dlg, 2);
  DbHeading& h = csi ? f.ed->minor : f.ed->spec3;
  // Stays zero when the empty entry is selected, and a zero code is how the block says that
  // nothing is chosen.
  DbHeading nowThird{};
  if (third) std::memcpy(&nowThird, third, sizeof nowThird);
  const uint8_t* fourth = BoxChosen(dlg, 3);
  DbNamed& n = csi ? f.ed->jobCost : f.ed->matClass;
  DbNamed nowFourth{};
  if (fourth) std::memcpy(&nowFourth, fourth, sizeof nowFourth);
  // The comparison has to come before the two assignments below. The flag makes ItemEditorSave
  // reconnect the item to its owners. The headings of the other category mode are not touched.
  if (nowThird.code != h.code || std::memcmp(&nowFourth, &n, sizeof n) != 0) f.ed->changed |= kItemEditHeadings;
  h = nowThird;
  n = nowFourth;
}

// Below box `from` the boxes follow the entry chosen above them.
void BoxesCascade(HWND dlg, int from) {
  // With no match function, a new entry in box 0 puts box 1 on its first entry and box 2 on its
  // empty one. The user must then pick a third-level heading again; By CSI, a save without one is
  // refused with 561.
  for (int box = from + 1; box <= 2; ++box) {
    const uint8_t* parent = BoxChosen(dlg, box - 1);
    int32_t code = parent ? EntryCode(parent) : 0;
    BoxLoad(dlg, box, parent ? &code : nullptr, nullptr);
  }
  BoxesRead(dlg);
}

// Labels and fills the four boxes from the block's chosen headings.
void BoxesShow(HWND dlg) {
  Form& f = *FormOf(dlg);
  const int16_t mode = CategoryMode(f);
  CheckRadioButton(dlg, kItemCtlByCsi, kItemCtlByName, mode == kItemEditByCsi ? kItemCtlByCsi : kItemCtlByName);
  for (int box = 0; box < kBoxes; ++box) SetDlgItemText(dlg, kItemCtlLabelFirst + box, kBoxLabels[mode][box]);
  (void)ItemEditorHeadingParents(*f.ed, mode, g_parents);
  // Loaded from the top down, because boxes 1 and 2 take their parent from the selection just made
  // above them. When the parents were not found both codes are 0, and a box without a matching
  // entry shows its first.
  BoxLoad(dlg, 0, nullptr, &MatchParent0);
  for (int box = 1; box <= 2; ++box) {
    const uint8_t* parent = BoxChosen(dlg, box - 1);
    int32_t code = parent ? EntryCode(parent) : 0;
    BoxLoad(dlg, box, parent ? &code : nullptr, box == 1 ? &MatchParent1 : &MatchThird);
  }
  BoxLoad(dlg, 3, nullptr, &MatchFourth);
}

// ---- The fields ---------------------------------------------------------------------------------------------------

void FormulaFill(HWND dlg, int32_t code) {
  HWND combo = GetDlgItem(dlg, kItemCtlFormula);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFormulaNone));
  // The formula code travels as item data, so reading the choice back does not depend on the
  // entry's position or text. 0 stands for no formula.
  SendMessage(combo, CB_SETITEMDATA, 0, 0);
  int32_t selected = 0;
  if (const DbList* list = DbFormulaList()) {
    for (int32_t i = 0; i < DbListShownCount(*list); ++i) {
      char first[16], name[80];
      DbListEntryTexts(*list, DbListEntry(*list, i), first, sizeof first, name, sizeof name);
      auto at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      const int32_t c = DbFormulaCodeAt(i);
      SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(c));
      if (c == code) selected = static_cast<int32_t>(at);
    }
  }
  // Without this entry the box would show no formula, and the next FieldsRead would take that for
  // an edit and clear the item's code. For code 12 the entry reads "Formula 12".
  if (code != 0 && selected == 0) {
    // A formula the chooser does not list (hidden, or gone) stays the item's.
    char text[40];
    Format(text, sizeof text, "Formula %ld", static_cast<long>(code));
    auto at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(code));
    selected = static_cast<int32_t>(at);
  }
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int32_t FormulaChosen(HWND dlg) {
  auto sel = SendDlgItemMessage(dlg, kItemCtlFormula, CB_GETCURSEL, 0, 0);
  if (sel < 0) return 0;
  return static_cast<int32_t>(SendDlgItemMessage(dlg, kItemCtlFormula, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// Fills the controls from the block and leaves the change flags alone. Text typed since the last
// FieldsRead is overwritten.
void Show(HWND dlg) {
  Form& f = *FormOf(dlg);
  for (const ItemEditorField& field : kItemEditorFields) {
    char text[96];
    ItemEditorFieldText(f.ed->item, field.control, text, sizeof text);
    SetDlgItemText(dlg, field.control, text);
  }
  char date[40];
  DateTimeText(static_cast<uint32_t>(f.ed->item.priceUpdateTime), date, sizeof date);
  SetDlgItemText(dlg, kItemCtlUpdateDate, date);
  FormulaFill(dlg, f.ed->item.takeoffCode);
  BoxesShow(dlg);
}

// Reads the fields into the block: the change flags say what changed.
void FieldsRead(HWND dlg) {
  Form& f = *FormOf(dlg);
  for (const ItemEditorField& field : kItemEditorFields) {
    char text[96];
    GetDlgItemText(dlg, field.control, text, sizeof text);
    // Flags are added and never cleared here, so edits found by an earlier call still count. A
    // changed item code sets both bits, 0x01 and 0x10.
    if (ItemEditorFieldRead(&f.ed->item, field.control, text))
      f.ed->changed |= field.control == kItemCtlCode ? kItemEditFields | kItemEditCode : kItemEditFields;
  }
  const int32_t formula = FormulaChosen(dlg);
  if (formula != f.ed->item.takeoffCode) {
    f.ed->item.takeoffCode = formula;
    f.ed->changed |= kItemEditFields;
  }
  BoxesRead(dlg);
}

// ---- Commands -----------------------------------------------------------------------------------------------------

// Saves the item when it changed: 0 saved or nothing to save; 2 refused or
// declined (the dialog stays as it is); a failure, shown, after which the
// item is read again.
Code Save(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  // A new item has all its flags set by ItemEditorNew, so it is saved even if nothing was typed.
  if (!f.ed->changed) return kDone;
  // The question hooks are given no window, so the owner is set just before the save that may ask.
  g_askOwner = dlg;
  Code c = ItemEditorSave(f.ed, true);
  // Returned as a cancel and without Show, so the typed text stays on screen to be corrected.
  if (c == kMsgInvalidCode) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, c, "Item");
    SetFocus(GetDlgItem(dlg, kItemCtlCode));
    return kCancelled;
  }
  if (c == kCancelled) return c;
  if (CodeIsFailure(c)) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, c);
    // Returns the block to what the database holds and drops the edits. A new item has no key to
    // read again, so its typed fields and flags survive the failure.
    if (f.ed->hasKey) (void)ItemEditorRead(f.ed, 0);
  }
  Show(dlg);
  return c;
}

// Before the item is left: 552 when it changed. False when the user stays.
bool Leave(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  // A unique item is never saved to the database, and without write access there is nothing to
  // offer, so both leave without a question.
  if (!f.ed->changed || !f.writable || f.ed->unique) return true;
  int a = Message(dlg, MB_YESNOCANCEL | MB_ICONQUESTION, kMsgItemUnsaved);
  if (a == IDCANCEL) return false;
  // Only a refused or cancelled save holds the user here; after any other failure, already shown
  // by Save, the move goes on.
  if (a == IDYES) return Save(dlg) != kCancelled;
  return true;
}

void Step(HWND dlg, int move) {
  Form& f = *FormOf(dlg);
  if (!Leave(dlg)) return;
  Code c = ItemEditorRead(f.ed, move);
  // Doubling the move turns "next" (1) into "last" (2) and "previous" (-1) into "first" (-2), so
  // stepping past an end stays on the end item instead of reporting an error. In an empty database
  // the second read fails as well and its message is shown.
  if (c == kMsgNoNextRecord || c == kMsgNoPreviousRecord) c = ItemEditorRead(f.ed, move * 2);
  if (CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  Show(dlg);
}

void Browse(HWND dlg) {
  Form& f = *FormOf(dlg);
  if (!Leave(dlg)) return;
  // The form opens on the current item when there is one.
  f.list->flags = kDbListFlagChoose | kDbListFlagName | (f.ed->hasKey ? kDbListFlagPosition : 0);
  f.list->mode = CategoryMode(f);
  DbItem chosen{};
  const DbItemKey at = f.ed->key;
  if (DbListChooseRun(dlg, f.list, nullptr, &chosen, f.ed->hasKey ? &at : nullptr) != kDone) return;
  // The read works on a copy, so the block still holds the former item if the chosen one cannot be
  // read.
  ItemEditor next = *f.ed;
  next.hasKey = 1;
  // Relies on DbItem beginning with the same bytes as DbItemKey, the section code followed by the
  // item code.
  std::memcpy(&next.key, &chosen, sizeof next.key);
  if (Code c = ItemEditorRead(&next, 0); CodeIsFailure(c)) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, c);
    return;
  }
  *f.ed = next;
  Show(dlg);
}

void New(HWND dlg) {
  Form& f = *FormOf(dlg);
  if (!Leave(dlg)) return;
  ItemEditorNew(f.ed);
  Show(dlg);
  SetFocus(GetDlgItem(dlg, kItemCtlCode));
}

// Leave is not called: unsaved edits go with the item.
void Delete(HWND dlg) {
  Form& f = *FormOf(dlg);
  if (Message(dlg, MB_OKCANCEL | MB_ICONQUESTION, kMsgItemDeleteConfirm) != IDOK) return;
  // Show follows a failure too, because ItemEditorDelete may already have moved the block to the
  // neighbouring item when the delete itself fails.
  if (Code c = ItemEditorDelete(f.ed); CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  Show(dlg);
}

// Unique mode: the typed item goes to the estimate.
void HandOver(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  DbItem item = f.ed->item;
  // Completed on the copy, so "12" is handed over as "0012" while the block keeps what was typed.
  // The section is the chosen minor section, 0 if there is none.
  ItemCodeComplete(item.itemCode);
  item.minSec = f.ed->minor.code;
  *f.uniqueItem = item;
  f.ed->unitSystem = IsDlgButtonChecked(dlg, kItemCtlMetric) == BST_CHECKED ? 1 : 0;
  f.accepted = true;
  EndDialog(dlg, kDone);
}

void Accept(HWND dlg, bool close) {
  Form& f = *FormOf(dlg);
  if (f.ed->unique) {
    HandOver(dlg);
    return;
  }
  if (!f.writable) return;
  Code c = Save(dlg);
  // kDone also covers an unchanged item, so Accept counts and Done closes even when nothing had to
  // be written.
  if (c == kDone) f.accepted = true;
  if (c == kDone && close) EndDialog(dlg, kDone);
}

void FormulaEdit(HWND dlg) {
  const int32_t code = FormulaChosen(dlg);
  if (!g_itemFormulaEdit || code == 0) return;
  const int32_t chosen = g_itemFormulaEdit(dlg, code);
  // Refilled because the list may differ after editing; a result of 0 keeps the former formula.
  // Only the combo changes here, and the item gets the code at the next FieldsRead.
  FormulaFill(dlg, chosen ? chosen : code);
}

void Init(HWND dlg, Form* f) {
  // Must come first: Show and the box functions find the form through this pointer.
  SetWindowLongPtr(dlg, DWL_USER, reinterpret_cast<LPARAM>(f));
  // Five characters leave room for the NUL in the six bytes of itemCode.
  SendDlgItemMessage(dlg, kItemCtlCode, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessage(dlg, kItemCtlDescrip, EM_LIMITTEXT, sizeof f->ed->item.descrip, 0);
  SendDlgItemMessage(dlg, kItemCtlTakeoffUnit, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessage(dlg, kItemCtlMatUnit, EM_LIMITTEXT, 5, 0);
  const bool unique = f->ed->unique != 0;
  if (unique) {
    SetWindowText(dlg, kUniqueItemCaption);
    for (int id : {kItemCtlNew, kItemCtlDelete, kItemCtlDone}) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
    CheckRadioButton(dlg, kItemCtlEnglish, kItemCtlMetric, f->ed->unitSystem ? kItemCtlMetric : kItemCtlEnglish);
    ItemEditorNew(f->ed);
  } else {
    for (int id : {kItemCtlEnglish, kItemCtlMetric}) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
    // Without write access the dialog is for viewing.
    for (int id : {static_cast<int>(IDOK), kItemCtlDone, kItemCtlNew, kItemCtlDelete})
      EnableWindow(GetDlgItem(dlg, id), f->writable);
    // The block outlives the dialog, so reading it again discards edits left from a run that ended
    // in Cancel. Without a loaded key this reads the first item.
    if (Code c = ItemEditorRead(f->ed, 0); c == kMsgRecordNotFound) {
      // The item the dialog was left on is gone: the first one instead.
      f->ed->hasKey = 0;
      c = ItemEditorRead(f->ed, 0);
    }
    // No item could be loaded, as in an empty database, so the form starts on a blank one.
    if (!f->ed->hasKey) ItemEditorNew(f->ed);
  }
  EnableWindow(GetDlgItem(dlg, kItemCtlFormulaEdit), g_itemFormulaEdit != nullptr);
  Show(dlg);
}

LRESULT FormProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      Init(dlg, reinterpret_cast<Form*>(lp));
      return TRUE;
    case WM_COMMAND: {
      Form* f = FormOf(dlg);
      // Controls can send commands before WM_INITDIALOG has stored the form.
      if (!f) return FALSE;
      const int id = LOWORD(wp);
      const UINT code = HIWORD(lp);
      if (id >= kItemCtlBoxFirst && id < kItemCtlBoxFirst + kBoxes) {
        if (code != CBN_SELCHANGE) return TRUE;
        const int box = id - kItemCtlBoxFirst;
        if (box < 2)
          BoxesCascade(dlg, box);
        else
          BoxesRead(dlg);
        return TRUE;
      }
      // IDOK and IDCANCEL pass whatever the notification code, since Enter and Escape raise them
      // as well as the buttons.
      if (code != BN_CLICKED && id != IDOK && id != IDCANCEL) return FALSE;
      switch (id) {
        case IDOK:
          Accept(dlg, false);
          return TRUE;
        case kItemCtlDone:
          Accept(dlg, true);
          return TRUE;
        case IDCANCEL:
          // Cancel does not undo an earlier Accept, so the caller is still told that something was
          // saved.
          EndDialog(dlg, f->accepted ? kDone : kCancelled);
          return TRUE;
        case kItemCtlNext:
          Step(dlg, 1);
          return TRUE;
        case kItemCtlPrevious:
          Step(dlg, -1);
          return TRUE;
        case kItemCtlBrowse:
          Browse(dlg);
          return TRUE;
        case kItemCtlNew:
          if (!f->ed->unique) New(dlg);
          return TRUE;
        case kItemCtlDelete:
          if (!f->ed->unique && f->writable) Delete(dlg);
          return TRUE;
        case kItemCtlFormulaEdit:
          FormulaEdit(dlg);
          return TRUE;
        case kItemCtlByCsi:
        case kItemCtlByName: {
          const int16_t mode = id == kItemCtlByCsi ? kItemEditByCsi : kItemEditByName;
          if (mode != CategoryMode(*f)) {
            // BoxesRead works on the headings of the current mode, so it must run before the mode
            // changes, and BoxesShow after.
            BoxesRead(dlg);
            f->ed->categoryMode = mode;
            BoxesShow(dlg);
          }
          return TRUE;
        }
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

Code ItemEditorDialogRun(HWND owner, ItemEditor* ed, AddItemsBlock* list, DbItem* uniqueItem) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  Form f{};
  f.ed = ed;
  f.list = list;
  f.uniqueItem = uniqueItem;
  // Settled once for the whole run; Init, Leave and Accept go by it.
  f.writable = ItemDbEditCheck() == kDone;
  ed->categoryMode = list->mode == kDbListModeName ? kItemEditByName : kItemEditByCsi;
  // Kept so that a run started from inside another gives the outer dialog its question owner back.
  const HWND outer = g_askOwner;
  // The default hook answers Cancel, so without Ask a save that has a question would never go
  // through.
  g_hookItemEditorAsk.Set(&Ask);
  g_hookItemEditorWarn.Set(&Warn);
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(kItemEditorDialog), owner, &FormProc, reinterpret_cast<LPARAM>(&f));
  g_hookItemEditorAsk.Reset();
  g_hookItemEditorWarn.Reset();
  g_askOwner = outer;
  // Hands the category mode back, so the item list opens in the mode last used here.
  list->mode = ed->categoryMode;
  // DialogBoxParam gives -1 when the dialog cannot be created, and that is reported as a cancel.
  return r == kDone ? kDone : kCancelled;
}
