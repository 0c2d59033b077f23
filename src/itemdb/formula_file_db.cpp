#include "itemdb/formula_file_db.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formula/formula_file.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "itemdb/db_list.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"

namespace {

// Formula files larger than this are not formula libraries.
constexpr size_t kFormulaFileMaxBytes = 256u << 20;

// Saves into the database; `ctx`, when given, is a std::vector<int32_t> that
// collects the codes saved.
Code Save(void* ctx, FormulaRecord* record) {
  Code c = FormulaDbSave(record);
  if (c == kDone && ctx) static_cast<std::vector<int32_t>*>(ctx)->push_back(record->code);
  return c;
}
Code Read(void*, int32_t code, FormulaRecord* out) { return FormulaDbRead(code, out); }
constexpr FormulaFileDb kDatabase = {nullptr, &Save, &Read};

// Calls name their callee by position and carry its code: once every formula
// of the file is in, the calls of each are resolved (a formula may call one
// further down the file). A call whose callee is not there keeps code 0 and
// is resolved when the formula is used.
void CallsResolve(const std::vector<int32_t>& codes) {
  for (int32_t code : codes) {
    FormulaRecord r{};
    if (FormulaDbRead(code, &r) != kDone) continue;
    FormulaRecord before = r;
    if (FormulaCheckCalls(FormulaViewOfRecord(&r), kCheckResolveAll) != kDone) continue;
    if (std::memcmp(&r, &before, sizeof r) != 0) (void)FormulaDbSave(&r);
  }
}

// Creates the empty log; false when it cannot be written.
bool LogStart(const char* path, FormulaFileReport* report) {
  report->logPath = FormulaFileLogPath(path);
  if (FileWriteWhole(report->logPath.c_str(), "", 0) == kFileOk) return true;
  report->failure = kFormulaFileNoLog;
  return false;
}

void LogFinish(FormulaFileReport* report) {
  if (!report->log.empty()) (void)FileWriteWhole(report->logPath.c_str(), report->log.data(), report->log.size());
}

// Every formula code of the database, both record types, in the formula
// list's order by name (hidden formulas included). The list is made from the
// records' leading bytes here, since a companion's open keeps no lists.
Code FormulaCodesSorted(std::vector<int32_t>* codes) {
  const size_t kept = kDbListKinds[kListFormula].keptSize;
  std::vector<uint8_t> entries;
  for (int32_t key : {TF_CODE, TF0_CODE}) {
    for (DbStatus s = DbKeyFirst(kDbFirst, key);; s = DbKeyNext(kDbFirst, key)) {
      if (s == kDbEnd) break;
      DbTakeForm full{};
      if (s == kDbOkay) s = DbRecordRead(kDbFirst, &full, sizeof full);
      if (s != kDbOkay) return ItemDbStatusMessage(s);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&full);
      entries.insert(entries.end(), bytes, bytes + std::min(kept, sizeof full));
      entries.resize(entries.size() + (kept > sizeof full ? kept - sizeof full : 0));
    }
  }
  DbList list;
  DbListFromBytes(&list, kListFormula, entries.data(), entries.size());
  DbListSort(&list, kListSortByName);
  for (int32_t pos = 0; pos < DbListShownCount(list); ++pos) {
    int32_t code;
    std::memcpy(&code, DbListEntry(list, pos), sizeof code);
    codes->push_back(code);
  }
  return kDone;
}

}  // namespace

std::string FormulaFileLogPath(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::string dir = slash ? std::string(path, slash - path + 1) : std::string();
  return dir + kFormulaFileLogName;
}

Code FormulaFileDbRead(const char* path, FormulaFileReport* report) {
  *report = FormulaFileReport{};
  char* data = nullptr;
  size_t size = 0;
  if (FileReadWhole(path, kFormulaFileMaxBytes, &data, &size) != kFileOk) {
    report->failure = kFormulaFileNoInput;
    return kNotDone;
  }
  MemHeld held(data);
  if (!LogStart(path, report)) return kNotDone;
  DbStatus s = DbBatchBegin(kDbFirst);
  bool ours = s == kDbOkay;
  if (!ours && s != kDbBatchActive) return ItemDbStatusMessage(s);
  std::vector<int32_t> saved;
  FormulaFileDb db = kDatabase;
  db.ctx = &saved;
  FormulaFileRead(data, size, db, &report->log, &report->formulas);
  CallsResolve(saved);
  Code code = kDone;
  if (ours && (s = DbBatchEnd(kDbFirst, true)) != kDbOkay) {
    code = ItemDbStatusMessage(s);
    report->formulas = 0;
  }
  LogFinish(report);
  g_hookItemDbFormulaListDrop();
  return code;
}

Code FormulaFileDbWrite(const char* path, FormulaFileReport* report) {
  *report = FormulaFileReport{};
  if (!LogStart(path, report)) return kNotDone;
  std::vector<int32_t> codes;
  if (Code c = FormulaCodesSorted(&codes); c != kDone) return c;
  std::string text;
  FormulaFileWrite(codes.data(), codes.size(), kDatabase, &text, &report->log);
  if (FileWriteWhole(path, text.data(), text.size()) != kFileOk) {
    report->failure = kFormulaFileNoOutput;
    return kNotDone;
  }
  report->formulas = static_cast<int>(codes.size());
  LogFinish(report);
  return kDone;
}
