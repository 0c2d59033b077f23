#include "itemdb/formula_records.h"

#include <cstring>

#include "formula/formula_image.h"
#include "formula/formula_loader.h"
#include "itemdb/records.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// 0 when the code is found in the type (it is then the current record),
// kNotFound when not, else the engine's failure.
DbStatus FindIn(int32_t keyField, int32_t code) { return DbKeyFind(kDbFirst, keyField, &code); }

// Reads `code` as a full image: 0, kNotFound, 562 or 521.
[[nodiscard]] Code ReadImage(int32_t code, FormulaRecord* out) {
  DbStatus s = FindIn(TF0_CODE, code);
  if (s == kDbOkay) {
    DbTakeForm0 compact;
    if (DbRecordRead(kDbFirst, &compact, sizeof compact) != kDbOkay) return kMsgDatabaseReadFailed;
    FormulaRecordFromCompact(compact, out);
    return kDone;
  }
  if (s == kDbNotOpen) return kMsgNoDatabase;
  if (s != kDbNotFound) return kMsgDatabaseReadFailed;
  s = FindIn(TF_CODE, code);
  if (s == kDbOkay) {
    DbTakeForm full;
    if (DbRecordRead(kDbFirst, &full, sizeof full) != kDbOkay) return kMsgDatabaseReadFailed;
    FormulaRecordFromFull(full, out);
    return kDone;
  }
  if (s == kDbNotOpen) return kMsgNoDatabase;
  return s == kDbNotFound ? kNotFound : kMsgDatabaseReadFailed;
}

// Deletes the record of `code` in the type when there is one.
DbStatus DeleteIn(int32_t keyField, int32_t code) {
  DbStatus s = FindIn(keyField, code);
  if (s == kDbNotFound) return kDbOkay;
  if (s != kDbOkay) return s;
  return DbRecordDelete(kDbFirst);
}

// The lowest code in one type whose name matches: 0, kNotFound or 521.
[[nodiscard]] Code FindNameIn(int32_t keyField, const char* name, int32_t* code) {
  // Both records begin with code, flags, spare and the 36-byte name; the
  // buffer holds the larger of the two.
  static_assert(offsetof(DbTakeForm0, name) == offsetof(DbTakeForm, name));
  DbTakeForm record;
  for (DbStatus s = DbKeyFirst(kDbFirst, keyField);; s = DbKeyNext(kDbFirst, keyField)) {
    if (s == kDbEnd) return kNotFound;
    if (s == kDbNotOpen) return kMsgNoDatabase;
    if (s != kDbOkay || DbRecordRead(kDbFirst, &record, sizeof record) != kDbOkay) return kMsgDatabaseReadFailed;
    char stored[sizeof record.name + 1];
    TextCopyN(stored, sizeof stored, record.name, sizeof record.name);
    if (TextCompareNoCase(stored, name) == 0) {
      *code = record.code;
      return kDone;
    }
  }
}

[[nodiscard]] Code LoaderFind(void*, const char* name, int32_t* code) { return FormulaDbFindByName(name, code); }
[[nodiscard]] Code LoaderRead(void*, int32_t code, FormulaRecord* out) { return ReadImage(code, out); }

}  // namespace

Code FormulaDbRead(int32_t code, FormulaRecord* out) {
  Code c = ReadImage(code, out);
  return c == kNotFound ? kMsgDatabaseReadFailed : c;
}

Code FormulaDbSave(FormulaRecord* image) {
  if (Code c = FormulaRecordPrepareSave(image); c != kDone) return c;
  const bool compact = (image->flags & kFormulaCompactFlag) != 0;
  const int32_t own = compact ? TF0_CODE : TF_CODE;
  const int32_t other = compact ? TF_CODE : TF0_CODE;
  const int32_t code = image->code;

  // One transaction, so that a failure leaves the old formula in place. A
  // caller already inside a batch (an import) keeps its own.
  DbStatus batch = DbBatchBegin(kDbFirst);
  const bool ours = batch == kDbOkay;
  DbStatus s = ours || batch == kDbBatchActive ? kDbOkay : batch;
  if (s == kDbOkay) s = DeleteIn(other, code);
  if (s == kDbOkay) s = DeleteIn(own, code);
  if (s == kDbOkay) {
    if (compact) {
      DbTakeForm0 record;
      FormulaRecordToCompact(*image, &record);
      s = DbRecordCreate(kDbFirst, R_TAKEFORM0, &record, sizeof record);
    } else {
      DbTakeForm record;
      std::memcpy(&record, image, sizeof record);
      s = DbRecordCreate(kDbFirst, R_TAKEFORM, &record, sizeof record);
    }
  }
  if (ours && DbBatchEnd(kDbFirst, s == kDbOkay) != kDbOkay) s = kDbWriteError;
  FormulaLoaderChanged();
  return s == kDbOkay ? kDone : kMsgFormulaWriteFailed;
}

Code FormulaDbDelete(int32_t code) {
  DbStatus s = FindIn(TF0_CODE, code);
  if (s == kDbNotFound) s = FindIn(TF_CODE, code);
  if (s == kDbOkay) s = DbRecordDelete(kDbFirst);
  if (s == kDbOkay) FormulaLoaderChanged();
  return s == kDbOkay ? kDone : kMsgFormulaDeleteFailed;
}

bool FormulaDbCodeInUse(int32_t code) { return FindIn(TF0_CODE, code) == kDbOkay || FindIn(TF_CODE, code) == kDbOkay; }

Code FormulaDbFindByName(const char* name, int32_t* code) {
  *code = 0;
  if (!name) name = "";
  int32_t compact = 0, full = 0;
  Code a = FindNameIn(TF0_CODE, name, &compact);
  if (a != kDone && a != kNotFound) return a;
  Code b = FindNameIn(TF_CODE, name, &full);
  if (b != kDone && b != kNotFound) return b;
  if (a == kNotFound && b == kNotFound) return kNotFound;
  *code = a == kNotFound ? full : b == kNotFound ? compact : (compact < full ? compact : full);
  return kDone;
}

void FormulaRecordsInstallLoader() {
  FormulaLoader loader = {nullptr, LoaderFind, LoaderRead};
  FormulaLoaderSet(&loader);
}
