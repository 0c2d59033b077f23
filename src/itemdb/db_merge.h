// Merging one item database (the source, engine database 0) into another
// (the destination, engine database 1): headings, items and their category
// connections, takeoff formulas and assemblies, in seven passes.
//
//   PASS TOP RECORDS (key)     LEVELS BELOW (key, set from the parent)
//    1   R_DIVISION (DIV_CODE)  R_MAJOR_SECTION (MAJ_CODE, DIVISION_TO_MAJOR);
//                               R_MINOR_SECTION (MIN_CODE, MAJOR_TO_MINOR);
//                               R_ITEM (CODE, MINOR_TO_ITEM)
//    2   R_MAT_SPEC1 (MAT1_CODE) R_MAT_SPEC2; R_MAT_SPEC3; R_ITEM (SPEC3_TO_ITEM)
//    3   R_MAT_CLASS (MC_NAME)  R_ITEM (CODE, CLASS_TO_ITEM)
//    4   R_JOB_COST (JC_NAME)   R_ITEM (CODE, JOB_COST_TO_ITEM)
//    5   R_TAKEFORM0 (TF0_CODE)
//    6   R_TAKEFORM (TF_CODE)
//    7   R_ASSEMBLY (A_CODE)    R_ASSY_MEMBER (no key, ASSEMBLY_TO_ASSY_MEMBER)
//
// A source of the earlier schema gets passes 1 to 3 only. A record the
// destination lacks is created and connected. While the replace flag is on
// (from the start until the end of the first pass that finds top records) a
// record below the top that the destination has is overwritten and moved to
// the source's parent; top records are never overwritten. Afterwards an
// existing record is only connected where it is not yet.
//
// One code space: a formula whose code the destination holds in either
// formula type is left out. Members have no key: a source member is appended
// only when the destination's assembly has no equal member left over (equal
// repeats counted), so merging a database into a copy of itself adds nothing.
//
// The destination is written in batches of kMergeBatchWrites records and at
// every stop: a cancel or a failure keeps what was merged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/message_ids.h"

inline constexpr int kMergePassCount = 7;
inline constexpr uint32_t kMergeBatchWrites = 4096;

// What the progress display shows after each record.
struct DbMergeShown {
  const char* status;  // the pass's status text
  int16_t type;        // record type of `record`
  const void* record;  // its buffer, valid during the call
  uint32_t read;       // records read so far
  uint32_t written;    // records written so far
};

struct DbMergeHooks {
  // Called after every record; returns true when the user asked to cancel.
  // The caller paints and handles window messages as often as it likes.
  bool (*step)(void* ctx, const DbMergeShown& shown) = nullptr;
  void* ctx = nullptr;
};

struct DbMergeCounts {
  uint32_t read = 0;
  uint32_t written = 0;
  int passes = 0;  // passes run to their end
};

// The merge of the open databases 0 into 1 (both locked, 1 for writing);
// `earlier` limits it to the first three passes. 0, 2 when cancelled, 546 on
// an engine failure (what was written stays); kOutOfMemory.
[[nodiscard]] Code DbMergePasses(bool earlier, const DbMergeHooks& hooks, DbMergeCounts* counts);

// The whole run: closes the open item database, checks and opens `source`
// and `dest`, runs the passes and closes both; with `reopen` the default
// database is then opened again as Database Open does (the program), without
// it nothing (the command-line companion). Returns 0, 2 when cancelled, or:
//   550 a database not of this schema (*who names it; the caller shows the
//       message and the run counts as refused, 2);
//   9750 a destination of the earlier schema (refused the same way);
//   536 / 537 the source / destination cannot be opened;
//   546 an engine failure during the passes; kOutOfMemory.
[[nodiscard]] Code DbMergeRun(const char* source, const char* dest, bool reopen, const DbMergeHooks& hooks,
                              DbMergeCounts* counts, const char** who);

// The status text of pass 0..6.
const char* DbMergePassText(int pass);

// The "Record Code" and "Record Name" texts of a record of `type`.
void DbMergeShownText(int16_t type, const void* record, char* code, size_t codeSize, char* name, size_t nameSize);
