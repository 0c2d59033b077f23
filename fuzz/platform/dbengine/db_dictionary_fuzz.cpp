// The dictionary reader (which reads the schema stored in every database too)
// on arbitrary bytes: no overrun, a schema it accepts is consistent, writing
// it gives a text that reads back to the same schema, and the engine can
// build a database on it and walk every key and set.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbengine/db_engine.h"
#include "platform/dbengine/db_schema.h"
#include "platform/os/core_init.h"

namespace {

std::string g_dir;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dictionary invariant broken: %s\n", what);
    abort();
  }
}

void RemoveDir() {
  // Files go first because rmdir removes only an empty directory. Failures are ignored, so this
  // also works before any database exists.
  for (const char* ext : {".db", ".dbd", ".db-journal"}) unlink((g_dir + "/f" + ext).c_str());
  rmdir(g_dir.c_str());
}

void Setup() {
  CoreInit();
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-dict-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  atexit(RemoveDir);
}

// Later code uses the schema's counts and indexes directly, so this must pass before Exercise
// runs.
void CheckSchema(const DbSchema& s) {
  Check(s.typeCount > 0 && s.typeCount <= kDbMaxRecordTypes && s.setCount <= kDbMaxSets, "counts");
  int systems = 0;
  for (int t = 0; t < s.typeCount; ++t) {
    const DbRecordType& type = s.types[t];
    systems += type.system;
    Check(type.size <= kDbMaxRecordBytes && type.fieldCount <= kDbMaxFields, "record bounds");
    // Running end of the plain fields. Sizes 4, 2 and 8 must sit at offsets 0, 4 and 6 and give a
    // record of 14 bytes. Compound keys take no room in the buffer and leave it alone.
    unsigned end = 0;
    for (int k = 0; k < type.fieldCount; ++k) {
      const DbField& f = type.fields[k];
      Check(std::memchr(f.name, 0, sizeof f.name) != nullptr, "field name terminated");
      if (f.kind == kDbCompound) {
        Check(f.key != kDbKeyNone && f.partCount >= 1 && f.partCount <= kDbMaxKeyParts, "compound parts");
        // A part must have a lower index than its key, so a compound key can't contain itself,
        // directly or through another.
        for (int p = 0; p < f.partCount; ++p) Check(f.parts[p] < k, "parts come earlier");
      } else {
        Check(f.offset == end, "fields packed in order");
        end += f.size;
      }
      if (f.key != kDbKeyNone) Check(f.size <= kDbMaxKeyBytes, "key width");
    }
    Check(end == type.size, "buffer is the fields");
  }
  Check(systems <= 1, "one system record");
  for (int i = 0; i < s.setCount; ++i) {
    const DbSet& set = s.sets[i];
    // Both indexes are proved in range here, before the member's type is looked up for the order
    // field.
    Check(set.owner < s.typeCount && set.member < s.typeCount && set.owner != set.member, "set types");
    if (set.order == kDbOrderAscending) Check(set.orderField < s.types[set.member].fieldCount, "order field");
  }
}

// Builds a database on the schema and runs every walk once.
void Exercise(const char* text, size_t size, const DbSchema& s) {
  std::string name = g_dir + "/f";
  // The directory is emptied and made again, so nothing from the previous input's database is left
  // for DbCreate to meet.
  RemoveDir();
  mkdir(g_dir.c_str(), 0700);
  Check(DbCreate(name.c_str(), text, size) == kDbOkay, "a database on an accepted schema");
  Check(DbOpen(name.c_str(), "x") == kDbOkay, "open");
  DbLockRequest all{kDbFirstRecordType, 'x'};
  Check(DbLockGroup(0, 1, &all) == kDbOkay, "lock");
  static uint8_t buf[kDbMaxRecordBytes];
  for (int t = 0; t < s.typeCount; ++t) {
    if (s.types[t].system) continue;
    // Every byte is the type's index, so both creates below send the same record. The second may
    // therefore be refused as a duplicate, but no other failure is accepted.
    std::memset(buf, t, sizeof buf);
    DbStatus c = DbRecordCreate(0, static_cast<int16_t>(kDbFirstRecordType + t), buf, s.types[t].size);
    Check(c == kDbOkay, "create");
    c = DbRecordCreate(0, static_cast<int16_t>(kDbFirstRecordType + t), buf, s.types[t].size);
    Check(c == kDbOkay || c == kDbDuplicate, "a second equal record: created, or refused by a unique key");
  }
  for (int t = 0; t < s.typeCount; ++t)
    for (int k = 0; k < s.types[t].fieldCount; ++k) {
      if (s.types[t].fields[k].key == kDbKeyNone) continue;
      // Field numbers combine type and field index: field 3 of type 2 is 2003.
      int32_t field = 1000 * t + k;
      int n = 0;
      for (DbStatus st = DbKeyFirst(0, field); st == kDbOkay; st = DbKeyNext(0, field)) ++n;
      // The walk should meet the record created above, and a second one if the equal record was
      // accepted too.
      Check(n >= 1, "every record in key order");
      // Stepping back from the last record may find another or run out, since there may be just
      // one.
      Check(DbKeyLast(0, field) == kDbOkay && DbKeyPrevious(0, field) <= kDbEnd, "walk back");
    }
  for (int i = 0; i < s.setCount; ++i) {
    const DbSet& set = s.sets[i];
    int16_t number = static_cast<int16_t>(kDbFirstSet + i);
    // A set whose owner type has no record to start from is skipped.
    if (DbRecordFirst(0, static_cast<int16_t>(kDbFirstRecordType + set.owner)) != kDbOkay) continue;
    // The order matters: the owner is chosen first, then a member record is found, and only then
    // are the two connected.
    Check(DbOwnerMake(0, number) == kDbOkay, "owner");
    Check(DbRecordFirst(0, static_cast<int16_t>(kDbFirstRecordType + set.member)) == kDbOkay, "member");
    Check(DbMemberConnect(0, number) == kDbOkay, "connect");
    // Just one member was connected, so the first step must succeed and the next must not.
    Check(DbMemberFirst(0, number) == kDbOkay && DbMemberNext(0, number) != kDbOkay, "walk the set");
  }
  // Closing here lets the next input delete the files and build its own database.
  Check(DbClose() == kDbOkay, "close");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The initializer runs once per process, with the directory set up before the engine starts.
  static bool ready = (Setup(), DbStart(), true);
  (void)ready;
  // An exact-size copy, so reading one byte too far is caught.
  std::vector<char> text(data, data + size);
  static DbSchema s, again;
  // Refusing the text is a valid outcome, and nothing further is checked for it.
  if (DbDictionaryRead(text.data(), size, &s) != kDbOkay) return 0;
  CheckSchema(s);
  static char out[kDbMaxDictionaryBytes + 1];
  size_t n = DbDictionaryWrite(&s, out, sizeof out);
  Check(n > 0 && n <= kDbMaxDictionaryBytes, "an accepted schema can be written");
  Check(DbDictionaryRead(out, n, &again) == kDbOkay, "the written text reads");
  static char out2[kDbMaxDictionaryBytes + 1];
  // The input may be laid out differently from the written text, so the two are not compared.
  // Writing the reread schema must instead repeat the first writing byte for byte.
  Check(DbDictionaryWrite(&again, out2, sizeof out2) == n && std::memcmp(out, out2, n) == 0, "canonical text");
  // The database is built from the input's own text, not the rewritten one, so the engine has to
  // accept whatever the reader accepted.
  Exercise(text.data(), size, s);
  return 0;
}
