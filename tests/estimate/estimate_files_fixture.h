// Small estimates for the file command tests: building them (by hand or at
// random), and reading back what an item means by name.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "platform/os/mem.h"
#include "platform/os/text.h"
#include "store/est_check.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileThere(const std::string& path) { return std::ifstream(path).good(); }

// A new, initialised estimate file, open.
inline EstFileHandle* EstimateCreate(const std::string& path) {
  EstFileHandle* h = nullptr;
  EXPECT_EQ(EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h), kDone);
  if (h) EXPECT_EQ(EstimateInitialize(h), kDone);
  return h;
}

inline EstFileHandle* EstimateOpenPlain(const std::string& path) {
  EstFileHandle* h = nullptr;
  EXPECT_EQ(EstFileOpen(path.c_str(), 0, OF_READWRITE, &h), kDone);
  return h;
}

// Appends entry `name` to list `list` (created with `listName` when missing)
// and gives its index.
inline int16_t EntryAdd(EstFileHandle* h, int16_t list, const char* name, const char* listName = nullptr) {
  Code made = EstimateListCreate(h, list, listName);
  EXPECT_TRUE(made == kDone || made == kAlreadyDone);
  ListEntry e = ListEntryMake(list, name);
  int32_t at = -1;
  EXPECT_EQ(RecordsAppend(h, kTableLists, list, 1, &e, sizeof e, &at), kDone);
  return static_cast<int16_t>(at);
}

// Appends an assembly record (key and name) to list 43.
inline int16_t AssemblyAdd(EstFileHandle* h, int32_t minorSection, const char* name) {
  EXPECT_LE(EstimateListCreate(h, kAssemblyListType, nullptr), kAlreadyDone);
  EstItem a;
  std::memset(&a, 0, sizeof a);
  ItemClearSums(&a, kAssemblyRecordType);
  a.minorSection = minorSection;
  TextCopy(a.description, sizeof a.description, name);
  int32_t at = -1;
  EXPECT_EQ(RecordsAppend(h, kTableLists, kAssemblyListType, 1, &a, sizeof a, &at), kDone);
  return static_cast<int16_t>(at);
}

inline EstItem ItemMake(const char* description, double quantity, double laborRate) {
  EstItem it;
  std::memset(&it, 0, sizeof it);
  ItemClearSums(&it, kItemRecordType);
  TextCopy(it.description, sizeof it.description, description);
  ItemSetField(&it, kOffLaborProd, 0.5);
  ItemSetField(&it, kOffLaborRate, laborRate);
  ItemSetField(&it, kOffSubUnitPrice, 3.25);
  ItemSetField(&it, kOffQuantity, quantity);
  it.flags = 0;
  return it;
}

inline void ItemAppend(EstFileHandle* h, const EstItem& item) {
  int32_t at = 0;
  EXPECT_EQ(RecordsAppend(h, 0, kTypeItem, 1, &item, sizeof item, &at), kDone);
}

inline std::vector<EstItem> ItemsRead(EstFileHandle* h) {
  std::vector<EstItem> out(static_cast<size_t>(TableCount(h, kTableLists, kTypeItem)));
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(RecordRead(h, kTableLists, kTypeItem, static_cast<int32_t>(i), &out[i], sizeof out[i]), kDone);
  return out;
}

// The display name of list `list` ("" when it has none).
inline std::string ListNameRead(EstFileHandle* h, int16_t list) {
  char name[64] = "";
  if (!TableExists(h, kTableInfo, kTypeTableInfo) || TableNameGet(h, list, name, sizeof name) != kDone) return "";
  return name;
}

// What entry `index` of list `list` is called: the entry's name, or for an
// assembly its minor section and name; "?" when there is no such entry.
inline std::string EntryNameRead(EstFileHandle* h, int16_t list, int32_t index) {
  void* rec = nullptr;
  size_t size = 0;
  if (index < 0 || !TableExists(h, kTableLists, list) || RecordLoad(h, kTableLists, list, index, &rec, &size) != kDone)
    return "?";
  std::string name;
  if (list == kAssemblyListType) {
    EstItem a;
    std::memcpy(&a, rec, sizeof a);
    name = std::to_string(a.minorSection) + ":" + a.description;
  } else {
    name = std::string(static_cast<char*>(rec) + 16, strnlen(static_cast<char*>(rec) + 16, 36));
  }
  MemFree(rec);
  return name;
}

// The lists 40..55 of an estimate, the list number of each display name.
inline int16_t ListByName(EstFileHandle* h, const std::string& name) {
  for (int16_t t = kFirstListType; t <= kLastListType; ++t) {
    if (!TableExists(h, kTableLists, t)) continue;
    std::string n = ListNameRead(h, t);
    if (n.empty()) {
      char d[36];
      ListDefaultName(t, d, sizeof d);
      n = d;
    }
    if (TextCompareNoCase(n.c_str(), name.c_str()) == 0) return t;
  }
  return 0;
}

inline void ExpectFileSound(const std::string& path) {
  char detail[256] = "";
  EXPECT_EQ(EstFileCheck(path.c_str(), detail, sizeof detail), kDone) << path << ": " << detail;
}

// A random estimate: lists 45, 47 and some of 48..55 under names from a
// small pool (case varied), assemblies (two share a name), items referring to
// random entries and to takeoff data, markups, bonds and an information block.
inline void EstimateFillRandom(EstFileHandle* h, uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  static const char* kListPool[] = {"Location", "Phase", "Area", "Floor", "Trade", "Zone"};
  static const char* kEntryPool[] = {"North", "South", "East", "West", "Roof", "Basement", "Level 1", "Level 2"};
  // Lists 48..55: a random subset of the pool at random numbers. List 48
  // already exists ("Location"); it may be renamed.
  std::vector<int> names = {0, 1, 2, 3, 4, 5};
  std::shuffle(names.begin(), names.end(), rng);
  int lists = 1 + pick(5);
  for (int i = 0; i < lists; ++i) {
    int16_t list = static_cast<int16_t>(48 + pick(8));
    std::string name = kListPool[names[static_cast<size_t>(i)]];
    if (pick(2)) TextUpper(name.data());
    if (TableExists(h, kTableLists, list)) {
      EXPECT_EQ(TableNameSet(h, list, name.c_str()), kDone);
    } else {
      EXPECT_EQ(EstimateListCreate(h, list, name.c_str()), kDone);
    }
  }
  for (int16_t list : {int16_t{45}, int16_t{47}}) EXPECT_EQ(EstimateListCreate(h, list, nullptr), kDone);
  for (int16_t list = 45; list <= kLastListType; ++list) {
    if (list == kAssemblyListType || !TableExists(h, kTableLists, list)) continue;
    std::vector<int> entries = {0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(entries.begin(), entries.end(), rng);
    int n = pick(5);
    for (int i = 0; i < n; ++i) EntryAdd(h, list, kEntryPool[entries[static_cast<size_t>(i)]]);
  }
  AssemblyAdd(h, 1000 + pick(3), "Wall");
  AssemblyAdd(h, 2000, "Wall");  // same name, another assembly
  if (pick(2)) AssemblyAdd(h, 3000, "Slab");
  int items = 1 + pick(30);
  for (int i = 0; i < items; ++i) {
    EstItem it = ItemMake(("item " + std::to_string(i)).c_str(), 1 + pick(100), 10 + pick(50));
    for (int k = 0; k < kWbsCodes; ++k) {
      int16_t list = static_cast<int16_t>(kFirstListType + k);
      int32_t count = TableCount(h, kTableLists, list);
      if (count > 0) it.wbs[k] = static_cast<int16_t>(pick(count));
    }
    if (pick(3) == 0) {
      uint8_t data[48] = {};
      RecordHeader hd{};
      hd.size = sizeof data;
      hd.recordType = 64;
      std::memcpy(data, &hd, sizeof hd);
      for (size_t b = 16; b < sizeof data; ++b) data[b] = static_cast<uint8_t>(rng());
      EXPECT_LE(EstimateListCreate(h, 64, "Takeoff"), kAlreadyDone);
      int32_t at = 0;
      EXPECT_EQ(RecordsAppend(h, kTableLists, 64, 1, data, sizeof data, &at), kDone);
      it.takeoffData[0] = at;
    }
    ItemAppend(h, it);
  }
  for (int16_t type : {int16_t{20}, int16_t{21}}) {
    size_t size = type == 20 ? 88 : 144;
    int n = pick(4);
    for (int i = 0; i < n; ++i) {
      std::vector<uint8_t> rec(size);
      for (size_t b = 16; b < size; ++b) rec[b] = static_cast<uint8_t>(rng());
      int32_t at = 0;
      EXPECT_EQ(RecordsAppend(h, kTableLists, type, 1, rec.data(), size, &at), kDone);
    }
  }
  uint8_t info[kEstInfoSize];
  std::memcpy(info, EstimateInfoRead(h), sizeof info);
  for (size_t b = 16; b < sizeof info; ++b) info[b] = static_cast<uint8_t>('a' + pick(26));
  EXPECT_EQ(EstimateInfoWrite(h, info), kDone);
}

// The records of table (2, type) as bytes.
inline std::vector<std::string> RecordsBytes(EstFileHandle* h, int16_t type, size_t size) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < TableCount(h, kTableLists, type); ++i) {
    std::string r(size, '\0');
    EXPECT_EQ(RecordRead(h, kTableLists, type, i, r.data(), size), kDone);
    out.push_back(r);
  }
  return out;
}

// What item `it` means in `h`: for each code, the list's name and the entry's name.
inline std::vector<std::string> ItemNames(EstFileHandle* h, const EstItem& it) {
  std::vector<std::string> out;
  for (int k = 0; k < kWbsCodes; ++k) {
    int16_t list = static_cast<int16_t>(kFirstListType + k);
    if (!TableExists(h, kTableLists, list)) continue;
    std::string listName = list < 48 ? std::to_string(list) : ListNameRead(h, list);
    TextUpper(listName.data());
    out.push_back(listName + "=" + EntryNameRead(h, list, it.wbs[k]));
  }
  std::sort(out.begin(), out.end());
  return out;
}
