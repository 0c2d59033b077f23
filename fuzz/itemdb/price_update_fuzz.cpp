// The price update on arbitrary bytes as the price file, run against a
// scratch database of a few items whose price codes the corpus lines use.
// The first byte chooses the price column. Every outcome is one of the
// answers the update gives for a file (0, 563, 566); a refused file leaves
// every item as it was; an accepted one changes only material prices and
// update times, and only of items whose code a line of the file names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/price_update.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"

namespace {

std::string g_dir;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "price update invariant broken: %s\n", what);
    abort();
  }
}

void RemoveDir() {
  ItemDbToolClose();
  DbStop();
  for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((g_dir + "/p" + ext).c_str());
  unlink((g_dir + "/prices.txt").c_str());
  rmdir(g_dir.c_str());
}

std::vector<DbItem> Items() {
  std::vector<DbItem> out;
  for (DbStatus s = DbKeyFirst(kDbFirst, CODE); s == kDbOkay; s = DbKeyNext(kDbFirst, CODE)) {
    DbItem it;
    Require(DbRecordRead(kDbFirst, &it, sizeof it) == kDbOkay, "an item reads");
    out.push_back(it);
  }
  return out;
}

std::vector<DbItem> g_base;

void Setup() {
  CoreInit();
  // The system's temporary directory (TMPDIR when set).
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-price-fuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  atexit(RemoveDir);
  std::string name = g_dir + "/p", why;
  Require(ItemDbCreate(name.c_str()) == kDone && ItemDbToolOpen(name.c_str(), true, &why) == kDone, "a database");
  Require(DbBatchBegin(kDbFirst) == kDbOkay, "a batch");
  for (int i = 0; i < 12; ++i) {
    DbItem it{};
    it.minSec = 1000 + i;
    std::memcpy(it.itemCode, "0010", 4);
    it.priceCode1[0] = i % 4;
    it.priceCode1[1] = i / 4;
    it.matPrice = i + 0.5;
    Require(DbRecordCreate(kDbFirst, R_ITEM, &it, sizeof it) == kDbOkay, "an item");
  }
  Require(DbBatchEnd(kDbFirst, true) == kDbOkay, "the items");
  g_base = Items();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  if (size == 0) return 0;
  std::string path = g_dir + "/prices.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr, "the price file");
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  PriceUpdateRequest r;
  r.file = path.c_str();
  r.column = data[0] % kPriceColumnCount;
  PriceUpdateResult result;
  Code c = PriceUpdateRun(r, &result);
  Require(c == kDone || c == kMsgPriceFileInvalid || c == kMsgPriceFileCorrupt, "only the file's answers");
  std::vector<DbItem> now = Items();
  Require(now.size() == g_base.size(), "no item gained or lost");
  PriceIndex index;
  Code parsed = PriceIndexParse(reinterpret_cast<const char*>(data + 1), size - 1, r.column, &index);
  Require(parsed == c, "the run answers as its reader");
  for (size_t i = 0; i < now.size(); ++i) {
    DbItem a = g_base[i], b = now[i];
    const PriceEntry* e = PriceIndexFind(index, a.priceCode1[0], a.priceCode1[1]);
    bool named = c == kDone && e != nullptr && e->cents != 0 && (a.priceCode1[0] != 0 || a.priceCode1[1] != 0);
    if (named) {
      Require(b.matPrice == e->cents * 0.01, "the price of the first line with the item's code");
      b.matPrice = a.matPrice;
      b.priceUpdateTime = a.priceUpdateTime;
    }
    Require(std::memcmp(&a, &b, sizeof a) == 0, "nothing else changes");
  }
  // Back to the base prices for the next input.
  if (result.updated > 0) {
    Require(DbBatchBegin(kDbFirst) == kDbOkay, "a batch");
    for (const DbItem& it : g_base) {
      Require(DbKeyFind(kDbFirst, CODE, &it) == kDbOkay && DbRecordWrite(kDbFirst, &it, sizeof it) == kDbOkay,
              "the base again");
    }
    Require(DbBatchEnd(kDbFirst, true) == kDbOkay, "the base again");
  }
  return 0;
}
