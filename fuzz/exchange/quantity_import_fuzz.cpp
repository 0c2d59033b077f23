// Importing quantities from arbitrary CSV bytes into a small estimate: a
// refused input gives a line and a reason and leaves every byte of the file
// as it was; an accepted one changes only quantities and what they derive,
// and says how many items it changed. Nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "estimate/est_list.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "estimate/sort_table.h"
#include "exchange/quantity_import.h"
#include "platform/os/core_init.h"
#include "platform/os/temp_name.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "store/table.h"

namespace {

std::string g_path;
// Stays open from one input to the next. Null makes the next input run Setup; an import that
// changed items is undone by closing without commit and opening again.
EstFileHandle* g_h = nullptr;
constexpr int kItems = 6;

// Reads through a stream of its own, so the comparison sees the bytes on disk and not what the
// open handle holds in memory.
std::string FileBytes() {
  std::ifstream in(g_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void OpenWithBackup() {
  if (EstFileOpen(g_path.c_str(), kEstOpenKeepBackup, OF_READWRITE, &g_h) != kDone) std::abort();
}

// Closes before unlinking. The backup's name is the path with its last four characters replaced,
// so g_path must keep a four-character ending such as ".est".
void RemoveFiles() {
  if (g_h) (void)EstFileClose(g_h, false);
  unlink(g_path.c_str());
  unlink((g_path.substr(0, g_path.size() - 4) + ".ebk").c_str());
}

// The labor rate is set before ItemSetField puts in productivity and quantity, so figures derived
// there can use it. The flags are cleared last, so nothing the setters leave in them is stored.
EstItem Item(int32_t section, const char* code, const char* unit, int16_t location) {
  EstItem it;
  std::memset(&it, 0, sizeof it);
  it.size = kItemRecordSize;
  it.recordType = kItemRecordType;
  it.recordClass = kItemRecordClass;
  it.minorSection = section;
  std::strncpy(it.itemCode, code, sizeof it.itemCode - 1);
  (void)UnitFieldSetFromName(&it.takeoffUnit, kUnitHowOwn, unit);
  it.laborRate = 10;
  ItemSetField(&it, kOffLaborProd, 1);
  ItemSetField(&it, kOffQuantity, 1);
  it.wbs[8] = location;
  it.flags = 0;
  return it;
}

// The six items are committed before the file is opened with a backup, so going back restores
// these items and not an empty estimate.
void Setup() {
  CoreInit();
  SortHooksInstall();
  g_path = std::string(TempFileDir()) + "/tarvik-qty-fuzz-" + std::to_string(getpid()) + ".est";
  EstFileHandle* h = nullptr;
  if (EstFileOpen(g_path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone) std::abort();
  if (EstimateInitialize(h) != kDone) std::abort();
  int16_t roof = 0, attic = 0;
  if (EstimateListFindOrAdd(h, kLocationListType, "Roof", &roof) != kDone ||
      EstimateListFindOrAdd(h, kLocationListType, "Attic", &attic) != kDone)
    std::abort();
  // The first two items differ only in location, and section 3300 repeats the code 100 of section
  // 6100, so neither code nor section alone identifies an item.
  const EstItem items[kItems] = {Item(6100, "100", "sqft", roof), Item(6100, "100", "sqft", attic),
                                 Item(3300, "100", "ft", 0),      Item(3300, "200", "each", 0),
                                 Item(3300, "300", "bag", 0),     Item(6100, "400", "", 0)};
  int32_t first = 0;
  if (RecordsAppend(h, 0, kTypeItem, kItems, items, sizeof(EstItem), &first) != kDone) std::abort();
  if (EstFileClose(h, true) != kDone) std::abort();
  OpenWithBackup();
  std::atexit(RemoveFiles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_h) Setup();
  const std::string before = FileBytes();
  EstItem was[kItems];
  // Kept in memory to compare record by record after an accepted import.
  for (int i = 0; i < kItems; ++i)
    if (RecordRead(g_h, kTableLists, kTypeItem, i, &was[i], sizeof was[i]) != kDone) std::abort();
  QuantityImportResult result;
  QuantityImportError error;
  Code c = QuantityImport(g_h, reinterpret_cast<const char*>(data), size, &result, &error);
  if (c == kNotDone) {
    // A length equal to the buffer size means the reason has no terminator.
    if (error.reason[0] == '\0' || strnlen(error.reason, sizeof error.reason) == sizeof error.reason) std::abort();
    if (result.changed != 0 || FileBytes() != before) std::abort();
    return 0;
  }
  if (c == kOutOfMemory) return 0;
  if (c != kDone || result.changed > result.rows || result.rows > kItems) std::abort();
  long changed = 0;
  for (int i = 0; i < kItems; ++i) {
    EstItem now;
    if (RecordRead(g_h, kTableLists, kTypeItem, i, &now, sizeof now) != kDone) std::abort();
    // Only the quantity and what it derives may differ.
    if (std::memcmp(&now, &was[i], offsetof(EstItem, quantity)) != 0 ||
        std::memcmp(now.itemCode, was[i].itemCode, sizeof now.itemCode) != 0 || now.laborRate != was[i].laborRate ||
        now.laborProd != was[i].laborProd || std::memcmp(now.wbs, was[i].wbs, sizeof now.wbs) != 0)
      std::abort();
    // Counts records whose bytes differ. Every item starts with quantity 1, so importing 1 again
    // should leave the record equal, and result.changed must not count it.
    if (std::memcmp(&now, &was[i], sizeof now) != 0) ++changed;
  }
  if (changed != result.changed) std::abort();
  // With no change the handle still shows the starting estimate and is kept for the next input.
  if (changed > 0) {  // back to the estimate as it was
    if (EstFileClose(g_h, false) != kDone) std::abort();
    g_h = nullptr;
    OpenWithBackup();
  }
  return 0;
}
