// Out of memory in the item-database companion's work: every allocation of an
// import, an export, a dump and a check fails in turn, `new` included. Each
// answers 65280 (or finishes, once the budget is large enough), keeps the
// database as it was and leaks nothing.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "itemdb/db_export.h"
#include "itemdb/db_import.h"
#include "itemdb/db_small_set.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/mem.h"
#include "support/alloc_hook.h"
#include "support/temp_dir.h"

namespace {

constexpr long kMaxSteps = 200000;

class DbMemoryTest : public testing::Test {
 protected:
  void TearDown() override {
    MemFailOff();
    ItemDbToolClose();
    DbStop();
  }

  // A new database opened for writing, with `fill` imported when given.
  void Open(const DbImportSource* fill) {
    ItemDbToolClose();
    std::string name = dir_.File("DB" + std::to_string(++count_));
    ASSERT_EQ(ItemDbCreate(name.c_str()), kDone);
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(name.c_str(), true, &why), kDone) << why;
    if (fill) {
      DbImportResult r;
      ASSERT_EQ(DbImport(*fill, true, &r), kDone) << r.reason;
    }
  }

  // Runs `step` with the n-th allocation failing, for n = 0, 1, ... until it
  // succeeds. `step` gives its code; each failure must be 65280 and leak no
  // block of MemAlloc or `new` (a finished step may keep its caches). Returns how many failures were seen.
  template <typename Step>
  long EveryFailure(const char* what, Step step) {
    SCOPED_TRACE(what);
    long failures = 0;
    for (long n = 0; n < kMaxSteps; ++n) {
      long base = AllLiveBlocks();
      MemFailAfter(n);
      Code c = kDone;
      try {
        c = step();
      } catch (const std::bad_alloc&) {
        MemFailOff();
        ADD_FAILURE() << "out of memory escaped at failing allocation " << n;
        return failures;
      }
      MemFailOff();
      // A finished step may keep what it cached; a failed one keeps nothing.
      if (c == kDone) return failures;
      EXPECT_EQ(AllLiveBlocks(), base) << "failing allocation " << n;
      EXPECT_EQ(c, kOutOfMemory) << "failing allocation " << n;
      if (c != kOutOfMemory) return failures;
      ++failures;
    }
    ADD_FAILURE() << "never finished";
    return failures;
  }

  TempDir dir_;
  int count_ = 0;
};

TEST_F(DbMemoryTest, AnImportAnswers65280AndKeepsNothing) {
  const DbImportSource set = SmallSet();
  // One import in full first: what is made once per process (tables of
  // units, messages) is then there before the counting starts.
  Open(&set);
  long failures = 0;
  for (long n = 0; n < kMaxSteps; ++n) {
    ItemDbToolClose();
    long base = AllLiveBlocks();
    Open(nullptr);
    Code c;
    {
      DbImportResult r;
      MemFailAfter(n);
      c = DbImport(set, true, &r);
      MemFailOff();
      if (c != kDone) {
        EXPECT_EQ(c, kOutOfMemory) << n << ": " << r.reason;
        for (long rows : r.rows) EXPECT_EQ(rows, 0);
      }
    }
    if (c != kDone) {
      EXPECT_EQ(DbKeyFirst(kDbFirst, CODE), kDbEnd) << "an item stayed after failing allocation " << n;
      ItemDbToolClose();
      EXPECT_EQ(AllLiveBlocks(), base) << "failing allocation " << n;
      if (c != kOutOfMemory) break;
      ++failures;
      continue;
    }
    break;
  }
  EXPECT_GT(failures, 0);
}

TEST_F(DbMemoryTest, AnExportADumpAndACheckAnswer65280) {
  const DbImportSource set = SmallSet();
  Open(&set);
  EXPECT_GT(EveryFailure("export",
                         [] {
                           DbExportFiles files;
                           std::string why;
                           return DbExport(&files, &why);
                         }),
            0);
  EXPECT_GT(EveryFailure("dump",
                         [] {
                           std::string json, why;
                           return DbDump(&json, &why);
                         }),
            0);
  EXPECT_GT(EveryFailure("check",
                         [] {
                           std::vector<std::string> problems;
                           Code c = DbCheckRun(&problems);
                           if (c == kDone) EXPECT_TRUE(problems.empty());
                           return c;
                         }),
            0);
}

}  // namespace
