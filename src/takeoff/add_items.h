// Adding items of the item database to the open estimate: the batch the Add
// Items form hands over, and the appending of its items.
#pragma once

#include <cstdint>
#include <vector>

#include "itemdb/records.h"
#include "platform/os/code.h"

struct EstFileHandle;

// Items appended in one call at most.
inline constexpr int32_t kAddItemsChunk = 163;
// Work breakdown values a batch carries: tables 48 to 54 in order.
inline constexpr int kAddItemsWbsCount = 7;
inline constexpr int16_t kAddItemsWbsFirst = 48;

// What the Add Items form hands to the main window, which then owns it.
struct AddItemsBatch {
  int16_t kind;                    // the list kind the items came from (3 or 7; 10 one assembly)
  uint16_t unitSystem;             // 0 English, 1 metric
  int16_t wbs[kAddItemsWbsCount];  // entry numbers of tables 48..54; 0 none
  std::vector<DbItem> items;       // the chosen database items, in order
  char assembly[6];                // kind 10: the assembly's code (A_CODE)
};

struct AddItemsResult {
  int32_t added;       // items appended
  int32_t firstIndex;  // the first one's index in the item list
  int32_t appends;     // append calls made
};

// Builds an estimate item for each of the batch's items (the database's
// values, converted to the batch's unit system, with creation time `created`
// and the batch's work breakdown values) and appends them to the item list
// and every sort table, at most kAddItemsChunk in one call (one at a time when
// memory for a chunk cannot be had). 0; the store's code when an append fails,
// 65280 when memory runs out: what was appended before stays (*result says how much).
[[nodiscard]] Code AddItemsAppend(EstFileHandle* h, const AddItemsBatch& batch, int32_t created,
                                  AddItemsResult* result);

// The estimate item built from database item `db` as a batch adds it.
void AddItemsBuild(const AddItemsBatch& batch, const DbItem& db, int32_t created, void* item400);
