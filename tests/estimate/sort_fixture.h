// A small estimate for the sorted-view tests: items with a description, a
// location, an assembly and costs, appended to the main table and every sort
// table; the listing of a table as a string of row kinds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/item_fields.h"
#include "estimate/list_entry.h"
#include "estimate/sort_definition.h"
#include "estimate/sort_table.h"
#include "platform/os/core_init.h"
#include "platform/os/mem.h"
#include "store/est_file.h"
#include "store/item_cache.h"
#include "store/record.h"
#include "store/table.h"
#include "support/temp_dir.h"

// An item with a description, costs derived from a quantity and a labor
// productivity at rate 10, and work-breakdown values.
inline EstItem SortItem(const char* description, double quantity = 1.0, int16_t location = 0, int16_t assembly = 0) {
  EstItem it;
  std::memset(&it, 0, sizeof it);
  it.size = kItemRecordSize;
  it.recordType = kItemRecordType;
  it.recordClass = kItemRecordClass;
  std::strncpy(it.description, description, sizeof it.description - 1);
  it.laborRate = 10.0;
  ItemSetField(&it, kOffLaborProd, 1.0);
  ItemSetField(&it, kOffQuantity, quantity);
  it.wbs[8] = location;
  it.wbs[3] = assembly;
  it.flags = 0;
  return it;
}

class SortEstimate : public testing::Test {
 protected:
  void SetUp() override {
    CoreInit();
    StoreOpenSlotsSet(extraSlots_);
    SortTableIdsExtraSet(0);
    SortHooksInstall();
    path_ = dir_.File("job.est");
    blocks_ = MemLiveBlocks();
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_CREATE | OF_READWRITE, &h_), kDone);
    ASSERT_EQ(EstimateInitialize(h_), kDone);
  }
  void TearDown() override {
    if (h_) {
      EXPECT_EQ(EstFileClose(h_, true), kDone);
    }
    h_ = nullptr;
    StoreOpenSlotsSet(-1);
    EXPECT_EQ(MemLiveBlocks(), blocks_) << "blocks leaked";
    CoreInit();
  }
  void Reopen() {
    ASSERT_EQ(EstFileClose(h_, true), kDone);
    h_ = nullptr;
    ASSERT_EQ(EstFileOpen(path_.c_str(), 0, OF_READWRITE, &h_), kDone);
  }

  // Appends to the main table and every sort table.
  void Add(const std::vector<EstItem>& items) {
    int32_t first = 0;
    ASSERT_EQ(
        RecordsAppend(h_, 0, kTypeItem, static_cast<int32_t>(items.size()), items.data(), sizeof(EstItem), &first),
        kDone);
  }
  int16_t Location(const char* name) {
    int16_t n = 0;
    EXPECT_EQ(EstimateListFindOrAdd(h_, kLocationListType, name, &n), kDone);
    return n;
  }
  int16_t Assembly(const char* name) {
    EstItem a = SortItem(name);
    ItemClearSums(&a, kAssemblyRecordType);
    int32_t first = 0;
    EXPECT_EQ(RecordsAppend(h_, kTableLists, kAssemblyListType, 1, &a, sizeof a, &first), kDone);
    return static_cast<int16_t>(first);
  }

  int16_t Table(std::vector<SortKey> keys, int32_t options) {
    int16_t t = 0;
    EXPECT_EQ(SortTableFor(h_, kTypeItem, static_cast<int>(keys.size()), keys.data(), options, &t), kDone);
    return t;
  }
  EstItem Row(int16_t table, int32_t i) {
    EstItem r;
    int32_t offset = 0;
    EXPECT_EQ(TableOffsetGet(h_, table, kTypeItem, i, &offset), kDone);
    EXPECT_EQ(RecordReadAt(h_, offset, &r, sizeof r), kDone);
    return r;
  }
  std::vector<int32_t> Offsets(int16_t table) {
    std::vector<int32_t> v(static_cast<size_t>(TableCount(h_, table, kTypeItem)));
    for (size_t i = 0; i < v.size(); ++i)
      EXPECT_EQ(TableOffsetGet(h_, table, kTypeItem, static_cast<int32_t>(i), &v[i]), kDone);
    return v;
  }
  // One letter a row: I item, H heading, S subtotal, T heading total, _ separator, A assembly.
  std::string Kinds(int16_t table) {
    std::string s;
    for (int32_t i = 0; i < TableCount(h_, table, kTypeItem); ++i) {
      switch (Row(table, i).recordType) {
        case kTypeItem:
          s += 'I';
          break;
        case kTypeScratch32:
          s += 'H';
          break;
        case kTypeScratch33:
          s += 'S';
          break;
        case kTypeScratch34:
          s += 'T';
          break;
        case kTypeFreePlaceholder:
          s += '_';
          break;
        case kTypeAssembly:
          s += 'A';
          break;
        default:
          s += '?';
          break;
      }
    }
    return s;
  }
  // The descriptions of the item rows, joined by commas.
  std::string Items(int16_t table) {
    std::string s;
    bool first = true;
    for (int32_t i = 0; i < TableCount(h_, table, kTypeItem); ++i) {
      EstItem r = Row(table, i);
      if (r.recordType != kTypeItem) continue;
      if (!first) s += ',';
      first = false;
      s += r.description;
    }
    return s;
  }

  int extraSlots_ = 0;
  TempDir dir_;
  std::string path_;
  EstFileHandle* h_ = nullptr;
  long blocks_ = 0;
};

inline SortKey Key(int field, bool descending = false, uint8_t blanks = kBlanksAfter) {
  return SortKeyForField(field, descending, blanks);
}
