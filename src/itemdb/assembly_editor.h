// Editing assemblies over the assembly buffer: saving and deleting an
// assembly with its members, and the member grid's cells (the member's
// section, item code or "Pick", description and expression).
//
// A save and a delete are each one engine batch: every check and question
// comes first, and a failure leaves the database as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itemdb/assembly_buffer.h"
#include "platform/dbengine/db_status.h"
#include "platform/os/code.h"
#include "platform/os/hook.h"

// Asks 530 with the code (Yes or No). Default: No.
extern Hook<bool(const char* code)> g_hookAssemblyReplaceAsk;
// Tests: called before each write of a save's or a delete's batch with its
// number (0 first); a non-zero status fails that write. Default: no failure.
extern Hook<DbStatus(int step)> g_hookAssemblyEditorFault;

// Saves the buffer's assembly and members (write access needed). With `ask`,
// a code that is not the remembered one but belongs to another assembly
// asks 530 first. A changed code saves a copy: the assembly under the old
// code stays. The stored members become the buffer's: the first ones are
// overwritten in order, extra stored ones deleted, the rest created.
//   0: saved; the remembered code is the record's, the dirty flag clear, the
//      count of assemblies one up for a new one;
//   2: 530 answered No; nothing written;
//   569 no write access; 535 the code does not begin with a printable
//   character (the dialog shows it with "Assembly"); nothing written;
//   521, 522, 523, 524, 525, 526: an engine step failed; nothing written.
[[nodiscard]] Code AssemblyEditorSave(AssemblyBuffer* buffer, bool ask);

// Deletes the assembly with the buffer's remembered code and its members,
// and moves the buffer to the previous assembly, else the first, else an
// empty buffer (*buffer may move). 0; 569 no write access; 8 the assembly is
// not in the database; 522 or 526 when a step failed (nothing deleted; the
// buffer then holds the assembly it would have shown).
[[nodiscard]] Code AssemblyEditorDelete(AssemblyBuffer** buffer);

// Member grid columns.
inline constexpr int kMemberColumnCsi = 0;
inline constexpr int kMemberColumnCode = 1;
inline constexpr int kMemberColumnDescription = 2;
inline constexpr int kMemberColumnFormula = 3;
inline constexpr int kMemberColumnCount = 4;

inline constexpr char kMemberPicked[] = "Pick";

// The text member n (1-based) shows in a column: the section as a number,
// the item code or "Pick", the description, the printed expression (empty
// when it has none).
void AssemblyMemberCellText(const AssemblyBuffer& buffer, int32_t n, int column, char* out, size_t size);

// Applies a typed cell to member n and sets the dirty flag: the section read
// as a whole number; the code with leading blanks and tabs skipped, "*"
// marking the member as picked at takeoff and any other text (at most 5
// characters) the item code, clearing the mark; the description at most 69
// characters; the expression compiled over the assembly's variables and
// stored. Returns 0; kNotFound for no member n; for the expression, the
// compiler's message (the error form is stored, as the printer shows it), or
// 614 / 616 when the compiled list or stream does not fit the member: the
// member keeps its old expression then.
[[nodiscard]] Code AssemblyMemberCellSet(AssemblyBuffer* buffer, int32_t n, int column, const char* text);

// Toggles the picked mark of member n (a double click on its code).
void AssemblyMemberTogglePicked(AssemblyBuffer* buffer, int32_t n);

// A new last member for the item `item`: its section, code, description and
// takeoff unit, picked when `picked`, an empty expression. *buffer may move.
// 0 or 65288.
[[nodiscard]] Code AssemblyMemberAddItem(AssemblyBuffer** buffer, const DbItem& item, bool picked);
