// A small estimate and item database for the sheet's tests: the sorted-view
// fixture with a database of two divisions, and the cell text of a column of
// a built-in filter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "estimate/sort_fixture.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/item_lookup.h"
#include "platform/dbengine/db_engine.h"
#include "sheet/cell_text.h"
#include "sheet/filter.h"
#include "sheet/filter_cfg.h"

// Tests derive from this to get the sorted-view estimate in h_ together with an open item
// database, both made anew for every test.
class SheetEstimate : public SortEstimate {
 protected:
  void SetUp() override {
    SortEstimate::SetUp();
    // Facts cached for an earlier test's database must not answer for the one created here.
    ItemFactCacheDrop();
    db_ = dir_.File("DB");
    ASSERT_EQ(ItemDbCreate(db_.c_str()), kDone);
    std::string why;
    ASSERT_EQ(ItemDbToolOpen(db_.c_str(), true, &why), kDone) << why;
    // The rows refer to each other by code: item 3310/0010 needs minor 3310, which needs major
    // 3300, which needs division 3, and by_name 10101 leads through 101 to 1. A changed code has
    // to change in every text that uses it.
    DbImportSource s;
    auto set = [&s](CsvFileKind k, const char* text) {
      s.present[k] = true;
      s.text[k] = text;
    };
    set(kCsvDivisions, "code,name\n3,Concrete\n6,Wood and Plastics\n");
    set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place Concrete\n6100,6,Rough Carpentry\n");
    set(kCsvMinors, "code,major,name\n3310,3300,Structural Concrete\n6110,6100,Framing\n");
    set(kCsvNames1, "code,name\n1,Concrete\n2,Lumber\n");
    set(kCsvNames2, "code,parent,name\n101,1,Ready-Mix\n201,2,Studs\n");
    set(kCsvNames3, "code,parent,name\n10101,101,3000 psi\n20101,201,2 x 4\n");
    set(kCsvClasses, "name\nReady-Mix Concrete\nLumber\n");
    set(kCsvJobCosts, "name\n300 Concrete\n600 Wood\n");
    set(kCsvFormulas,
        "code,name,unit,options,text,var1,unit1\n"
        "7,Slab Volume,cuyd,,Length * 1,Length,ft\n");
    set(kCsvItems,
        "minor,code,description,takeoff_unit,formula,price_code,by_name,class,job_cost\n"
        "3310,0010,Slab,cuyd,7,3310/10,10101,Ready-Mix Concrete,300 Concrete\n"
        "6110,0010,Stud,each,,100/2,20101,Lumber,600 Wood\n");
    DbImportResult result;
    // On failure the message gives the file, line and reason, which leads to the faulty row above.
    ASSERT_EQ(DbImport(s, true, &result), kDone) << result.file << ":" << result.line << ": " << result.reason;
  }
  void TearDown() override {
    // The database is closed before the base class takes down the estimate and folder beneath it.
    ItemDbToolClose();
    DbStop();
    ItemFactCacheDrop();
    FilterCfgClose();
    SortEstimate::TearDown();
  }

  // An item of the database's (minor, code) with costs.
  static EstItem Keyed(int32_t minor, const char* code, const char* description, double quantity) {
    EstItem it = SortItem(description, quantity);
    it.minorSection = minor;
    // Copies at most one byte less than the field, so the last byte stays as SortItem left it.
    std::strncpy(it.itemCode, code, sizeof it.itemCode - 1);
    return it;
  }

  // The text is returned; a caller that also wants the value behind it passes v.
  std::string Cell(const FilterBinding& b, const EstItem& r, const SortKey* firstKey = nullptr,
                   CellValue* v = nullptr) {
    char out[kCellTextSize];
    CellContext ctx{h_, firstKey};
    CellText(ctx, b, reinterpret_cast<const uint8_t*>(&r), out, sizeof out, v);
    return out;
  }

  std::string db_;
};
