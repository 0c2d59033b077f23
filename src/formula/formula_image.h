// The storage variants of a formula image: the compact record R_TAKEFORM0 and
// the full record R_TAKEFORM for takeoff formulas, A_BYTES/AM_BYTES with
// A_VARDATA for assemblies. The item database reads and writes the records;
// these functions turn them into images and back.
#pragma once

#include "formula/formula_format.h"
#include "itemdb/records.h"
#include "platform/os/code.h"

// True when the image fits the compact record: at most 3 variables, a
// called-formula list of at most 35 bytes including its final empty name, and
// a stream of at most 36 bytes.
bool FormulaRecordFitsCompact(const FormulaRecord& image);

// Prepares an image for saving: code 0 gives 629 and changes nothing; an empty
// name becomes "Formula <code>"; bit 24 is set when the image fits the
// compact record and cleared otherwise; bit 31 is cleared. Returns 0 or 629.
[[nodiscard]] Code FormulaRecordPrepareSave(FormulaRecord* image);

// The compact record of an image that fits (FormulaRecordFitsCompact): the
// first 56 bytes as they are (with bit 24 set in the flags), then the three
// variable entries, the list, the length and the stream.
void FormulaRecordToCompact(const FormulaRecord& image, DbTakeForm0* out);

// Widens a compact record into a full image: list, length and stream moved
// to their places, the rest of the variable and list areas zero-filled, bits
// 24 and 31 cleared. A stored length beyond 36 is cut to 36.
void FormulaRecordFromCompact(const DbTakeForm0& record, FormulaRecord* out);

// A full record as read: the same bytes, bits 24 and 31 cleared.
void FormulaRecordFromFull(const DbTakeForm& record, FormulaRecord* out);

// The image of an assembly's own formula (member null, n 0) or of member n's
// expression: variables and their count from the assembly, flags, list and
// stream from A_BYTES or the member's AM_BYTES, name and unit from A_NAME and
// A_UNIT or AM_DESCRIP and AM_UNIT. Flags: kFormulaVarsFixed and
// kFormulaAssembly set, kFormulaAssemblyOwn set for n 0 only, bit 31 clear.
// A stored stream length beyond 60 is cut to 60.
void AssemblyImageMake(const DbAssembly& assembly, const DbAssyMember* member, int n, AssemblyFormulaImage* out);

// Writes the image back: variable area and count to the assembly always;
// flags, list, length and stream to A_BYTES (member null) or the member's
// AM_BYTES, with name and unit to A_NAME/A_UNIT or AM_DESCRIP/AM_UNIT.
// Returns 0; 614 when the list does not fit 36 bytes; 616 when the stream is
// longer than 60 bytes (nothing is written then).
[[nodiscard]] Code AssemblyImageStore(const AssemblyFormulaImage& image, DbAssembly* assembly, DbAssyMember* member);
