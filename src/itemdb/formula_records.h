// Takeoff formulas in the item database: the compact records R_TAKEFORM0 and
// the full records R_TAKEFORM, which share one code space, exchanged as the
// 768-byte formula image (formula/formula_format.h). The image's choice of
// record type is the compact flag that FormulaRecordPrepareSave sets.
//
// Every change tells the formula loader's watchers (formula caches), so that
// changed formulas are read again.
#pragma once

#include <cstdint>

#include "formula/formula_format.h"
#include "platform/os/code.h"

// Reads formula `code` into *out: the compact type first, then the full one;
// a compact record is widened. 0; 562 when no database is open; 521 when
// neither type holds the code or the read fails.
[[nodiscard]] Code FormulaDbRead(int32_t code, FormulaRecord* out);

// Saves *image under its code, prepared as FormulaRecordPrepareSave does (an
// empty name becomes "Formula <code>", the compact flag is set by fit), and
// leaves *image as saved. Afterwards exactly one record, of the image's type,
// holds the code: a record of the other type with it is deleted, one of the
// same type replaced. All of it or nothing is written. 0; 629 for code 0
// (nothing written); 661 for any failure (its argument is the name).
[[nodiscard]] Code FormulaDbSave(FormulaRecord* image);

// Deletes formula `code` (compact type first, else the full one). 0; 665 when
// neither holds it or the delete fails.
[[nodiscard]] Code FormulaDbDelete(int32_t code);

// True when either type holds `code`.
bool FormulaDbCodeInUse(int32_t code);

// The formula named `name` (without regard to case): when several share the
// name, the lowest code. 0 with *code set; kNotFound; 562 when no database is
// open; 521 when a read fails.
[[nodiscard]] Code FormulaDbFindByName(const char* name, int32_t* code);

// Installs the formula loader over this database (find by name, read by
// code). Opening the database does it; closing removes it.
void FormulaRecordsInstallLoader();
