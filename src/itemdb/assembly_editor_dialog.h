// Edit Assemblies: the chooser "Tarvik - Choose Assembly to Edit" and dialog
// 32 over the assembly buffer, with the members in a Spread grid.
#pragma once

#include <cstdint>

#include "itemdb/assembly_buffer.h"
#include "itemdb/db_list_dialog.h"
#include "platform/os/code.h"
#include "platform/ui/win_types.h"

inline constexpr int kAssemblyDialog = 32;
inline constexpr char kAssemblyCaption[] = "Tarvik - Edit Assemblies";
inline constexpr char kAssemblyChooserTitle[] = "Tarvik - Choose Assembly to Edit";

inline constexpr int kAssyCtlName = 1640, kAssyCtlFormula = 1642, kAssyCtlCode = 1644;
inline constexpr int kAssyCtlFormulaEdit = 9682, kAssyCtlGrid = 9683;
inline constexpr int kAssyCtlAddItem = 9684, kAssyCtlRemoveItem = 9685, kAssyCtlItemFormula = 9686;
inline constexpr int kAssyCtlNext = 9687, kAssyCtlPrev = 9688, kAssyCtlNew = 9689;
inline constexpr int kAssyCtlDone = 9691, kAssyCtlDelete = 9692, kAssyCtlCount = 9694;

// The assembly formula editor, opened on the buffer's current image (member
// n made current); it answers 1 when the formula was changed and stored.
// Null until the formula editor is there: its buttons stay disabled.
using AssemblyFormulaEditFn = int (*)(HWND owner, AssemblyBuffer** buffer, int32_t n);
extern AssemblyFormulaEditFn g_assemblyFormulaEdit;

// Runs dialog 32 on *buffer (read with move 0 when it has a code, empty
// otherwise). `list` is the block of the Add Item choosing form. 0 after
// Done, 2 after Cancel, 562 with no database open.
[[nodiscard]] Code AssemblyDialogRun(HWND owner, AssemblyBuffer** buffer, AddItemsBlock* list);

// The Edit Assemblies command: the chooser over the assemblies (Edit, New,
// Cancel), then dialog 32 on the chosen assembly or a new one.
[[nodiscard]] Code AssemblyEditRun(HWND owner, AddItemsBlock* list);
