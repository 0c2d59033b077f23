// The Database Item Record dialog over the item editor block: the item's
// fields, its takeoff formula, its four headings in the category boxes, and
// the buttons that save, step, browse, create and delete. In unique mode it
// fills one item by hand for the estimate and writes nothing.
#pragma once

#include <cstdint>

#include "itemdb/db_list_dialog.h"
#include "itemdb/item_editor.h"
#include "platform/os/code.h"
#include "platform/ui/window.h"

inline constexpr int kItemEditorDialog = 9650;
inline constexpr char kItemEditorCaption[] = "Tarvik - Database Item Record";
inline constexpr char kUniqueItemCaption[] = "Tarvik - Unique Item Takeoff";

// Buttons and boxes besides the fields of item_editor_fields.h.
inline constexpr int kItemCtlFormula = 1353;
inline constexpr int kItemCtlBoxFirst = 1400;   // four category boxes 1400..1403
inline constexpr int kItemCtlLabelFirst = 190;  // their labels 190..193
inline constexpr int kItemCtlEnglish = 1430, kItemCtlMetric = 1431;
inline constexpr int kItemCtlDone = 9660, kItemCtlNext = 9661, kItemCtlPrevious = 9662;
inline constexpr int kItemCtlBrowse = 9663, kItemCtlNew = 9664, kItemCtlDelete = 9665;
inline constexpr int kItemCtlFormulaEdit = 9666;
inline constexpr int kItemCtlByCsi = 9667, kItemCtlByName = 9668;

inline constexpr char kFormulaNone[] = " (none)";

// The formula editor, opened on formula `code` by "&Edit..." beside the
// formula chooser; it answers the code of the formula to select afterwards
// (0 keeps the selection). Null until the formula editor is there: the
// button stays disabled.
using ItemFormulaEditFn = int32_t (*)(HWND owner, int32_t code);
extern ItemFormulaEditFn g_itemFormulaEdit;

// Runs the dialog over `ed` (kept by the caller for the run). `list` is the
// Database List block of the category mode and of Browse; the caller copies
// it from the Add Items block and back. In unique mode (`ed->unique`) the
// dialog starts on an empty item and Accept or Done hands the item, with
// MIN_SEC the chosen minor section, to *uniqueItem and its unit system to
// ed->unitSystem. Returns 0 after Accept or Done (unique mode: with the
// item), 2 after Cancel, 562 with no database open.
[[nodiscard]] Code ItemEditorDialogRun(HWND owner, ItemEditor* ed, AddItemsBlock* list, DbItem* uniqueItem);
