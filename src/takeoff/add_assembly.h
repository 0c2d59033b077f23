// Adding an assembly of the item database to the open estimate: its row in
// the estimate's assembly list, then one item per member, each carrying the
// assembly's index and its member number as its takeoff formula.
#pragma once

#include <cstdint>

#include "itemdb/records.h"
#include "platform/os/code.h"
#include "takeoff/add_items.h"

struct EstFileHandle;

// How the adding asks the user, from a layer that shows nothing.
struct AddAssemblyAsk {
  // A member marked "Pick": the user chooses its item, starting from the
  // member's own (its description is the title). kDone with *item filled,
  // kCancelled to skip the member.
  Code (*pick)(void* ctx, const DbAssyMember& member, DbItem* item);
  // Member `n`'s item is no longer in the database: the member is skipped
  // after the user was told (message 69).
  void (*deleted)(void* ctx, int32_t n, const DbAssyMember& member);
  void* ctx;
};

// Reads assembly batch.assembly with its members and adds it: the assembly
// row (type 43, class 16, the assembly's name, code and unit in the batch's
// unit system, no formula, the batch's work breakdown values and creation
// time `created`) appended to list 43, its index there written into its own
// assembly index; then the members' items (ItemFromDatabase, the member's
// description unless picked, takeoff formula = member number, the assembly
// index), appended as AddItemsAppend does. result->firstIndex is the first
// member's index in the item list, result->added the members added.
// 0; the read's code with nothing added; the store's code or 65280 when an
// append fails (what was appended stays).
[[nodiscard]] Code AddAssemblyAppend(EstFileHandle* h, const AddItemsBatch& batch, int32_t created,
                                     const AddAssemblyAsk& ask, AddItemsResult* result);
