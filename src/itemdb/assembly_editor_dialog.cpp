// Edit Assemblies.
#include "itemdb/assembly_editor_dialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "formula/formula_image.h"
#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "itemdb/assembly_editor.h"
#include "itemdb/db_list.h"
#include "itemdb/item_db_open.h"
#include "itemdb/list_chooser.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "sheet/spread.h"

// Runs the dialog that browses, edits, saves and deletes assemblies. Its state is a Form on the
// caller's stack, reached from the window through DWL_USER and from the member grid through the
// provider's owner bytes. The grid pulls rows and cells from the assembly buffer and hands typed
// cells back to it, while the code and name boxes are copied into the record by FieldsRead before
// an action that depends on them. Show then refills the controls from the buffer. The block may
// move, so it is held through the owner's pointer and fetched anew with Buf.
AssemblyFormulaEditFn g_assemblyFormulaEdit = nullptr;

namespace {

// Posted by the grid's provider: wParam this id, lParam the code to show.
constexpr int kShowCode = 9695;

struct Form {
  // The address of the owner's pointer, so that a block moved by a read or an added member is seen
  // by the owner too.
  AssemblyBuffer** buffer;
  AddItemsBlock* list;
  HWND dlg = 0;
  bool writable = false;
  bool showing = false;  // the fields are being filled: their changes are not the user's
  // The text, cell and row returned to the grid live here, since the callbacks return pointers.
  // Each callback overwrites the result of its previous call.
  char text[200] = "";
  SpreadCell cell{};
  SpreadRow row{};
};

Form* FormOf(SpreadProvider* p) {
  Form* f;
  // The provider holds the pointer as plain bytes, so it is copied out rather than read in place.
  std::memcpy(&f, p->owner0, sizeof f);
  return f;
}
Form* FormOf(HWND dlg) { return reinterpret_cast<Form*>(GetWindowLongPtr(dlg, DWL_USER)); }
AssemblyBuffer* Buf(const Form& f) { return *f.buffer; }

// The order must follow the kMemberColumn constants, because the grid's column number is passed
// straight to the cell functions.
SpreadColumn g_columns[kMemberColumnCount] = {{72, 0, SPC_EDITABLE, 0},
                                              {56, 0, SPC_EDITABLE | SPC_LEFT, 4},
                                              {-380, 0, SPC_EDITABLE | SPC_LEFT, 9},
                                              {-420, 0, SPC_EDITABLE | SPC_LEFT, 21}};
// One label for each column in the same order, separated by NULs.
char g_labels[] = "CSI\0Code\0Description\0Formula";
SpreadLayout g_layout{kMemberColumnCount, kMemberColumnCount, 0, g_columns, g_labels};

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

// The hook passes on only a code, so Save leaves the window that owns the question here.
HWND g_askOwner = 0;
bool AskReplace(void*, const char* code) {
  return Message(g_askOwner, MB_YESNO | MB_ICONQUESTION, kMsgAssemblyCodeUsed, code) == IDYES;
}

// ---- The member grid ----------------------------------------------------------------------------------------------

uint16_t Rows(SpreadProvider* p) { return static_cast<uint16_t>(AssemblyMemberCount(*Buf(*FormOf(p)))); }

const SpreadRow* Row(SpreadProvider* p, uint16_t row) {
  Form& f = *FormOf(p);
  f.row = SpreadRow{};
  // Grid rows count from 0 and members from 1. A row past the end returns the empty SpreadRow set
  // above.
  if (const DbAssyMember* m = AssemblyMember(*Buf(f), row + 1)) {
    f.row.data = m;
    f.row.size = sizeof *m;
  }
  return &f.row;
}

const SpreadCell* Cell(SpreadProvider* p, uint16_t row, uint16_t column) {
  Form& f = *FormOf(p);
  AssemblyMemberCellText(*Buf(f), row + 1, column, f.text, sizeof f.text);
  f.cell = SpreadCell{f.text,    static_cast<uint16_t>(std::strlen(f.text)),
                      0,         static_cast<uint16_t>(column == kMemberColumnCsi ? 0 : SPC_LEFT),
                      SPF_ALIGN, 0};
  return &f.cell;
}

uint16_t CanEdit(SpreadProvider* p, uint16_t row, uint16_t column) {
  return row < Rows(p) && column < kMemberColumnCount ? 1 : 0;
}

uint32_t SetCell(SpreadProvider* p, uint16_t row, uint16_t column, const char* text) {
  Form& f = *FormOf(p);
  Code c = AssemblyMemberCellSet(Buf(f), row + 1, column, text);
  // Posted rather than shown here, so that the message box opens after the grid's call has
  // returned. The value travels in lParam to the kShowCode case of FormProc.
  if (CodeIsFailure(c)) PostMessage(f.dlg, WM_COMMAND, kShowCode, c);
  return SPR_ROW;
}

// ---- Showing and reading the fields -------------------------------------------------------------------------------

void NeighboursEnable(HWND dlg) {
  Form& f = *FormOf(dlg);
  char code[6] = {};
  std::memcpy(code, Buf(f)->lastCode, sizeof code);
  bool next = false, prev = false;
  if (code[0] == '\0') {
    // AssemblyRead takes Next on a buffer without a code to the first assembly, so any stored
    // assembly enables Next.
    next = DbKeyFirst(kDbFirst, A_CODE) == kDbOkay;
  } else if (DbKeyFind(kDbFirst, A_CODE, code) == kDbOkay) {
    next = DbKeyNext(kDbFirst, A_CODE) == kDbOkay;
    // The test for a next assembly has moved the key cursor, so the code is found again before
    // looking the other way.
    prev = DbKeyFind(kDbFirst, A_CODE, code) == kDbOkay && DbKeyPrevious(kDbFirst, A_CODE) == kDbOkay;
  }
  EnableWindow(GetDlgItem(dlg, kAssyCtlNext), next);
  EnableWindow(GetDlgItem(dlg, kAssyCtlPrev), prev);
}

void Show(HWND dlg) {
  Form& f = *FormOf(dlg);
  AssemblyBuffer* b = Buf(f);
  f.showing = true;
  char code[8], name[72];
  TextCopyN(code, sizeof code, b->record.code, TextFieldLength(b->record.code, 5));
  TextCopyN(name, sizeof name, b->record.name, TextFieldLength(b->record.name, sizeof b->record.name));
  SetDlgItemText(dlg, kAssyCtlCode, code);
  SetDlgItemText(dlg, kAssyCtlName, name);
  // Built locally, so that refreshing the dialog leaves the buffer's current formula alone.
  AssemblyFormulaImage image;
  AssemblyImageMake(b->record, nullptr, 0, &image);
  char formula[256] = "";
  if (image.streamLength > 0) (void)FormulaPrint(FormulaViewOfAssembly(&image), formula, sizeof formula, 0);
  SetDlgItemText(dlg, kAssyCtlFormula, formula);
  char count[40];
  const int32_t n = b->assemblyCount;
  std::snprintf(count, sizeof count, "%d Assemblies", n);
  SetDlgItemText(dlg, kAssyCtlCount, count);
  HWND grid = GetDlgItem(dlg, kAssyCtlGrid);
  SendMessage(grid, SPM_REFRESHROWS, 0, 0);
  SendMessage(grid, SPM_INVALIDATE, static_cast<WPARAM>(0xFFFF), MAKELPARAM(0xFFFF, 1));
  NeighboursEnable(dlg);
  f.showing = false;
}

// The code and name boxes into the record; a change sets the dirty flag.
void FieldsRead(HWND dlg) {
  Form& f = *FormOf(dlg);
  AssemblyBuffer* b = Buf(f);
  // Sent before the dirty flag is looked at: a cell edit the grid commits on losing the focus goes
  // through SetCell and marks the buffer in time.
  SendMessage(GetDlgItem(dlg, kAssyCtlGrid), WM_KILLFOCUS, 0, 0);
  char code[8] = "", name[80] = "";
  GetDlgItemText(dlg, kAssyCtlCode, code, sizeof code);
  GetDlgItemText(dlg, kAssyCtlName, name, sizeof name);
  // Zero-filled to the full field size, because the compare and the copies below cover every byte
  // of the fields.
  char c6[6] = {}, n70[70] = {};
  std::memcpy(c6, code, strnlen(code, 5));
  std::memcpy(n70, name, strnlen(name, sizeof n70 - 1));
  if (std::memcmp(c6, b->record.code, sizeof c6) != 0 || std::memcmp(n70, b->record.name, sizeof n70) != 0) {
    // Only the record's code changes; lastCode keeps the stored one. That difference makes a later
    // save under a new code a copy, and lets it ask before replacing another assembly.
    std::memcpy(b->record.code, c6, sizeof c6);
    std::memcpy(b->record.name, n70, sizeof n70);
    b->dirty = 1;
  }
}

void Reread(HWND dlg) {
  Form& f = *FormOf(dlg);
  // A new assembly has no remembered code and keeps what was typed. A stored one that can no
  // longer be read leaves an empty buffer.
  if (Buf(f)->lastCode[0] && AssemblyRead(f.buffer, kAssemblyReread) != kDone) AssemblyBufferClear(Buf(f));
}

// Saves when dirty: 0 saved or nothing to save; 2 refused or declined; a
// failure, shown, after which the assembly is read again.
Code Save(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  if (!Buf(f)->dirty) return kDone;
  g_askOwner = dlg;
  Code c = AssemblyEditorSave(Buf(f), true);
  // Reported as cancelled, so that Leave and Done stay on the assembly with the typed text intact
  // and the focus on the code.
  if (c == kMsgInvalidCode) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, c, "Assembly");
    SetFocus(GetDlgItem(dlg, kAssyCtlCode));
    return kCancelled;
  }
  if (c == kCancelled) return c;
  if (CodeIsFailure(c)) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, c);
    // The failed edits are dropped in favour of the stored assembly, and Show brings the controls
    // in line.
    Reread(dlg);
  }
  Show(dlg);
  return c;
}

// 531 before leaving an assembly with unsaved changes. False: stay.
bool Leave(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  // Without write access the changes could not be saved, so no question is asked.
  if (!Buf(f)->dirty || !f.writable) return true;
  int a = Message(dlg, MB_YESNOCANCEL | MB_ICONQUESTION, kMsgAssemblyUnsaved);
  if (a == IDCANCEL) return false;
  if (a == IDYES) {
    Code c = Save(dlg);
    if (c == kCancelled) return false;
    if (CodeIsFailure(c)) return false;  // shown and read again: stay on it
  }
  // After No the buffer is still dirty. The callers go on to read another assembly or clear the
  // buffer, which discards the changes.
  return true;
}

void Step(HWND dlg, int move) {
  Form& f = *FormOf(dlg);
  if (!Leave(dlg)) return;
  Code c = AssemblyRead(f.buffer, move);
  // Doubling turns Next (1) into Last (2) and Previous (-1) into First (-2). A step off either end
  // thus reads the assembly at that end again instead of showing an error.
  if (c == kMsgNoNextRecord || c == kMsgNoPreviousRecord) c = AssemblyRead(f.buffer, move * 2);
  if (CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  Show(dlg);
}

int32_t CurrentMember(HWND dlg) {
  auto at = static_cast<uintptr_t>(SendDlgItemMessage(dlg, kAssyCtlGrid, SPM_GETCURRENT, 0, 0));
  // Row 0 is member 1. Row values from 0xFF00 up give 0, which the remove and toggle functions do
  // not accept as a member.
  return LOWORD(at) >= 0xFF00 ? 0 : LOWORD(at) + 1;
}

void AddItem(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  f.list->flags = kDbListFlagChoose | kDbListFlagName | kDbListFlagAtTakeoff;
  // The chooser has to return an item here, so a list last used for assemblies is switched to
  // another mode.
  if (f.list->mode == kDbListModeAssembly) f.list->mode = kDbListModeCsi;
  DbItem item{};
  if (DbListChooseRun(dlg, f.list, nullptr, &item) != kDone) return;
  if (Code c = AssemblyMemberAddItem(f.buffer, item, f.list->atTakeoff != 0); CodeIsFailure(c)) {
    Message(dlg, MB_OK | MB_ICONINFORMATION, c);
    return;
  }
  Show(dlg);
  // Counted after the append, so this is the new member; the grid's row is one less.
  const int32_t last = AssemblyMemberCount(*Buf(f));
  SendDlgItemMessage(dlg, kAssyCtlGrid, SPM_SETCURRENT, static_cast<WPARAM>(last - 1), MAKELONG(0, 0));
}

void RemoveItem(HWND dlg) {
  Form& f = *FormOf(dlg);
  FieldsRead(dlg);
  const int32_t n = CurrentMember(dlg);
  // With no current member the removal is refused and the dirty flag stays as it was.
  if (AssemblyMemberRemove(Buf(f), n) == kDone) Buf(f)->dirty = 1;
  Show(dlg);
}

void FormulaEdit(HWND dlg, int32_t n) {
  Form& f = *FormOf(dlg);
  if (!g_assemblyFormulaEdit) return;
  FieldsRead(dlg);
  // The image must be built before the editor opens, as the editor is given only the buffer and
  // the number. 0 selects the assembly formula.
  if (AssemblyMemberMakeCurrent(Buf(f), n) != kDone) return;
  // The editor gets the owner's pointer and may move the block, so Buf is evaluated again after it
  // returns 1 for a change.
  if (g_assemblyFormulaEdit(dlg, f.buffer, n) == 1) Buf(f)->dirty = 1;
  Show(dlg);
}

void Delete(HWND dlg) {
  Form& f = *FormOf(dlg);
  // Unsaved edits are not asked about separately: after a successful deletion the buffer holds
  // another assembly or none.
  if (Message(dlg, MB_OKCANCEL | MB_ICONQUESTION, kMsgAssemblyDeleteConfirm) != IDOK) return;
  Code c = AssemblyEditorDelete(f.buffer);
  if (CodeIsFailure(c)) Message(dlg, MB_OK | MB_ICONINFORMATION, c);
  Show(dlg);
}

void Init(HWND dlg, Form* f) {
  // Has to come first, because Show and the functions it calls find the Form through the window.
  SetWindowLongPtr(dlg, DWL_USER, reinterpret_cast<LPARAM>(f));
  f->dlg = dlg;
  // The limits leave room for the closing zero in the 6-byte code and the 70-byte name.
  SendDlgItemMessage(dlg, kAssyCtlCode, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessage(dlg, kAssyCtlName, EM_LIMITTEXT, 69, 0);
  SpreadProvider p{};
  // Copies the value of the pointer, not the Form, into the owner bytes that FormOf reads back.
  std::memcpy(p.owner0, &f, sizeof f);
  p.GetRowCount = &Rows;
  p.GetCell = &Cell;
  p.CanEdit = &CanEdit;
  p.SetCell = &SetCell;
  p.GetRow = &Row;
  HWND grid = GetDlgItem(dlg, kAssyCtlGrid);
  SendMessage(grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&g_layout));
  SendMessage(grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
  SendMessage(grid, SPM_SETDLGCODE, 0, DLGC_WANTALLKEYS);
  for (int id : {static_cast<int>(IDOK), kAssyCtlDone, kAssyCtlDelete, kAssyCtlNew})
    EnableWindow(GetDlgItem(dlg, id), f->writable);
  for (int id : {kAssyCtlFormulaEdit, kAssyCtlItemFormula})
    EnableWindow(GetDlgItem(dlg, id), g_assemblyFormulaEdit != nullptr);
  // A caller that has set only the code gets the full assembly loaded here. If that fails, the
  // dialog opens on an empty one.
  if ((*f->buffer)->lastCode[0]) {
    if (Code c = AssemblyRead(f->buffer, kAssemblyReread); CodeIsFailure(c)) {
      Message(dlg, MB_OK | MB_ICONINFORMATION, c);
      AssemblyBufferClear(*f->buffer);
    }
  }
  Show(dlg);
}

LRESULT FormProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    Init(dlg, reinterpret_cast<Form*>(lp));
    return TRUE;
  }
  Form* f = FormOf(dlg);
  // Messages that arrive before WM_INITDIALOG has stored the Form find a null pointer and are left
  // to the default handling.
  if (!f || msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp);
  const UINT code = HIWORD(lp);
  switch (id) {
    case kShowCode:
      Message(dlg, MB_OK | MB_ICONINFORMATION, static_cast<Code>(lp));
      return TRUE;
    case kAssyCtlGrid:
      if (code == SPN_DBLCLKCELL) {
        auto at = static_cast<uintptr_t>(SendDlgItemMessage(dlg, kAssyCtlGrid, SPM_GETCURRENT, 0, 0));
        const int32_t n = CurrentMember(dlg);
        // The high word of the grid's position is the column: the code toggles the picked mark,
        // the expression opens the formula editor.
        if (HIWORD(at) == kMemberColumnCode) {
          AssemblyMemberTogglePicked(Buf(*f), n);
          Show(dlg);
        } else if (HIWORD(at) == kMemberColumnFormula) {
          FormulaEdit(dlg, n);
        }
      }
      return TRUE;
    case IDOK:
      if (f->writable) (void)Save(dlg);
      return TRUE;
    case kAssyCtlDone:
      // Only a completed save, or nothing to save, closes the dialog. After a refused code, a
      // declined question or a failure it stays open.
      if (f->writable && Save(dlg) == kDone) EndDialog(dlg, kDone);
      return TRUE;
    case IDCANCEL:
      // Closes without saving or asking; assemblies saved earlier in the dialog stay saved.
      EndDialog(dlg, kCancelled);
      return TRUE;
    case kAssyCtlNext:
      Step(dlg, kAssemblyNext);
      return TRUE;
    case kAssyCtlPrev:
      Step(dlg, kAssemblyPrevious);
      return TRUE;
    case kAssyCtlNew:
      if (f->writable && Leave(dlg)) {
        // The empty remembered code is what marks the assembly as new. The count of assemblies
        // survives the clearing, so Show can still display it.
        AssemblyBufferClear(Buf(*f));
        Show(dlg);
        SetFocus(GetDlgItem(dlg, kAssyCtlCode));
      }
      return TRUE;
    case kAssyCtlDelete:
      if (f->writable) Delete(dlg);
      return TRUE;
    case kAssyCtlAddItem:
      AddItem(dlg);
      return TRUE;
    case kAssyCtlRemoveItem:
      RemoveItem(dlg);
      return TRUE;
    case kAssyCtlFormulaEdit:
      FormulaEdit(dlg, 0);
      return TRUE;
    case kAssyCtlItemFormula:
      FormulaEdit(dlg, CurrentMember(dlg));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Code AssemblyDialogRun(HWND owner, AssemblyBuffer** buffer, AddItemsBlock* list) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  if (!SpreadRegister(0)) return kMsgInternalError;
  Form f{buffer, list};
  f.writable = ItemDbEditCheck() == kDone;
  int32_t count = 0;
  // If the count cannot be taken, the buffer keeps the one it had.
  if (AssemblyCount(&count) == kDone) (*buffer)->assemblyCount = count;
  const HWND outer = g_askOwner;
  // The question is answered by this dialog only while it runs. The previous owner window is put
  // back afterwards, so that nested use does not lose it.
  g_hookAssemblyReplaceAsk.Set(&AskReplace);
  LRESULT r = DialogBoxParam(0, MAKEINTRESOURCE(kAssemblyDialog), owner, &FormProc, reinterpret_cast<LPARAM>(&f));
  g_hookAssemblyReplaceAsk.Reset();
  g_askOwner = outer;
  // Any result other than kDone, including a dialog that could not be opened, counts as cancelled.
  return r == kDone ? kDone : kCancelled;
}

Code AssemblyEditRun(HWND owner, AddItemsBlock* list) {
  if (!ItemDbIsOpen()) return kMsgNoDatabase;
  DbList assemblies;
  ChooserArgs args;
  args.title = kAssemblyChooserTitle;
  args.button = "&Edit";
  args.flags = kChooserLoad | kChooserShowNew;
  args.loadInto = &assemblies;
  args.loadKind = kListAssembly;
  const int chosen = ChooserRun(owner, &args);
  // Tested before the buffer is created, so there is nothing to free on this way out.
  if (chosen != IDOK && chosen != kChooserNew) return kCancelled;
  AssemblyBuffer* buffer = nullptr;
  if (Code c = AssemblyBufferCreate(&buffer); c != kDone) return c;
  if (chosen == IDOK) {
    const uint8_t* e = DbListEntry(assemblies, args.position);
    if (!e) {
      AssemblyBufferFree(buffer);
      return kCancelled;
    }
    DbAssembly record;
    // Only the code is taken from the list entry; the dialog reads the record and its members from
    // the database by that code. After New the code stays empty and the dialog starts blank.
    std::memcpy(&record, e, sizeof record);
    char code[7];
    TextCopyN(code, sizeof code, record.code, TextFieldLength(record.code, 5));
    AssemblyBufferSetCode(buffer, code);
  }
  Code c = AssemblyDialogRun(owner, &buffer, list);
  // The dialog was given the address of `buffer`, so this frees the block where it ended up, even
  // if it moved.
  AssemblyBufferFree(buffer);
  return c;
}
