#include "itemdb/item_db_open.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "formula/formula_loader.h"
#include "itemdb/formula_records.h"
#include "itemdb/item_db_hooks.h"
#include "itemdb/item_db_password.h"
#include "itemdb/item_db_signature.h"
#include "itemdb/item_db_status.h"
#include "itemdb/records.h"
#include "platform/os/file.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/os/sample_db_install.h"
#include "platform/os/settings_dir.h"
#include "platform/os/temp_name.h"
#include "platform/os/text.h"

namespace {

constexpr size_t kPathBytes = 1024;
constexpr size_t kUserIdBytes = 64;
constexpr size_t kUserIdMaxChars = 15;  // the engine's limit
constexpr int kLockWaitSeconds = 1;

// The order in which the database's record types and sets are locked; every
// user locks in this order. Do not reorder.
constexpr int16_t kLockOrder[kItemDbLockCount] = {
    SYSTEM_TO_DIVISION,      R_DIVISION,    DIVISION_TO_MAJOR, R_MAJOR_SECTION, MAJOR_TO_MINOR,    R_MINOR_SECTION,
    MINOR_TO_ITEM,           R_ITEM,        R_TAKEFORM,        R_TAKEFORM0,     SYSTEM_TO_MAT1,    R_MAT_SPEC1,
    SPEC1_TO_SPEC2,          R_MAT_SPEC2,   SPEC2_TO_SPEC3,    R_MAT_SPEC3,     SPEC3_TO_ITEM,     R_MAT_CLASS,
    CLASS_TO_ITEM,           R_JOB_COST,    JOB_COST_TO_ITEM,  R_TARVIK_200,    MINOR_TO_ASSEMBLY, R_ASSEMBLY,
    ASSEMBLY_TO_ASSY_MEMBER, R_ASSY_MEMBER,
};

struct ItemDbState {
  bool started;  // the engine is set up (the first open of the run is done)
  bool open;
  char mode;
  char name[kPathBytes];  // as given to ItemDbOpen
  DbStatus lastError;
};
ItemDbState g_db;

bool IsSet(int16_t number) { return number >= SetNumber(0); }

void RecordError(void*, DbStatus status) { g_db.lastError = status; }

bool Alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A user id of our own, as the temporary file name with prefix "usr" gives it.
void UserIdGenerate(char* out, size_t size) {
  char temp[kPathBytes];
  if (TempFileName("usr", temp, sizeof temp)) {
    // Only the name is wanted; the reserved empty file would be litter.
    (void)FileDelete(temp);
    const char* base = temp + PathNameOffset(temp);
    size_t n = PathExtensionOffset(base);
    TextCopyN(out, size, base, n);
  } else {
    std::snprintf(out, size, "usr%04x", static_cast<unsigned>(getpid()) & 0xFFFF);
  }
}

// The engine takes 1..15 letters and digits: every other character becomes
// 'x' and the rest is cut, for ids found in the profiles as for made ones.
void UserIdClean(char* id) {
  size_t n = 0;
  for (; id[n] && n < kUserIdMaxChars; ++n)
    if (!Alnum(id[n])) id[n] = 'x';
  id[n] = '\0';
}

// The first open of the run: engine task, user id, lock manager, error
// callback. Returns 0 or the engine message; *oneUser when the lock manager
// could not be had.
[[nodiscard]] Code EngineSetUp(bool* oneUser) {
  *oneUser = false;
  if (g_db.started) return kDone;
  if (DbStatus s = DbStart(); s != kDbOkay) return ItemDbStatusMessage(s);
  char id[kUserIdBytes];
  ItemDbUserId(id, sizeof id);
  if (DbStatus s = DbSetUserId(id); s != kDbOkay) return ItemDbStatusMessage(s);
  *oneUser = DbSetLockManagerMode(4) != kDbOkay;
  DbSetErrorCallback(RecordError, nullptr);
  g_db.started = true;
  return kDone;
}

// Reads the head of NAME.dbd. Returns 0 (signature found), 550, 551, 571
// (another handle locks it), or kNotFound when it cannot be opened or read
// as a file at all (missing, a directory, unreadable).
[[nodiscard]] Code DictionaryCheck(const char* path) {
  char dict[kPathBytes + 8];
  if (std::snprintf(dict, sizeof dict, "%s.dbd", path) >= static_cast<int>(sizeof dict)) return kNotFound;
  OsFile* f = nullptr;
  FileStatus fs = FileOpen(dict, OF_READ, &f);
  if (fs == kFileLocked) return kMsgDictionaryLocked;
  if (fs != kFileOk) return kNotFound;
  static char head[kDictionaryCheckBytes];
  size_t got = 0;
  fs = FileReadAt(f, 0, head, sizeof head, &got);
  FileClose(f);
  if (fs == kFileLocked) return kMsgDictionaryLocked;
  if (fs != kFileOk && fs != kFileShortRead) return kNotFound;
  return ItemDbDictionaryCheck(head, got);
}

// The same check of the dictionary a server database keeps inside: 0, 550,
// 551, kNotFound when the server holds no database of this engine there, or
// the engine's message when the server cannot be reached or refuses (or the
// name cannot be used).
[[nodiscard]] Code ServerDictionaryCheck(const char* name) {
  static char head[kDictionaryCheckBytes];
  size_t got = 0;
  DbStatus s = DbDictionaryFetch(name, head, sizeof head, &got);
  if (s == kDbInvalidDatabase) return kNotFound;
  if (s != kDbOkay) return ItemDbStatusMessage(s);
  return ItemDbDictionaryCheck(head, got);
}

void ListenersDropped() {
  g_hookItemDbFormulaListDrop();
  g_hookItemDbTakeoffRefresh();
}

// Closes whatever the engine holds of a failed open.
void OpenUndo() {
  ItemDbLockTableFree();
  DbRelease();
  DbClose();
}

}  // namespace

size_t ItemDbUserId(char* out, size_t size) {
  if (!out || size == 0) return 0;
  char id[kUserIdBytes];
  const bool inTarvikIni = ProgramComputerNameRead(id, sizeof id, kProgramProfile);
  if (!inTarvikIni && !ProgramComputerNameRead(id, sizeof id, "system.ini")) UserIdGenerate(id, sizeof id);
  char clean[kUserIdBytes];
  TextCopy(clean, sizeof clean, id);
  UserIdClean(clean);
  // Kept in Tarvik.ini as the engine takes it, so later runs read the same id.
  if (!inTarvikIni || std::strcmp(clean, id) != 0)
    WritePrivateProfileString("network", "ComputerName", clean, kProgramProfile);
  return TextCopy(out, size, clean);
}

DbStatus ItemDbLockTable(char mode) {
  DbLockRequest table[kItemDbLockCount];
  for (int i = 0; i < kItemDbLockCount; ++i) table[i] = {kLockOrder[i], mode};
  if (DbStatus s = DbSetLockWait(kDbFirst, kLockWaitSeconds); s != kDbOkay) return s;
  return DbLockGroup(kDbFirst, kItemDbLockCount, table);
}

void ItemDbLockTableFree() {
  for (int16_t number : kLockOrder) {
    if (IsSet(number))
      DbFreeSetLock(kDbFirst, number);
    else
      DbFreeRecordLock(kDbFirst, number);
  }
}

Code ItemDbOpen(const char* name, char mode) {
  if (mode != kItemDbShared && mode != kItemDbExclusive && mode != kItemDbOneUser) mode = kItemDbShared;
  if (!name) name = "";
  // A connection string names a server database: it is used as it is, never
  // through the path rules (no separators rewritten, nothing resolved
  // against the settings directory).
  const bool server = DbNameIsServer(name);
  char path[kPathBytes];
  if (server ? TextCopy(path, sizeof path, name) != std::strlen(name)
             : !PathFromOld(name, nullptr, path, sizeof path)) {
    (void)ItemDbClose();  // closed whatever the engine says; the path is the failure
    return kMsgDbPathTooLong;
  }

  // Whatever comes of it, the database open so far is closed, and with it
  // the takeoff formula list dropped and the takeoff view told. A failing
  // close still closes; the open below is what is answered.
  (void)ItemDbClose();

  // The dictionary tells an item database of this schema from anything else.
  Code check = server ? ServerDictionaryCheck(path) : DictionaryCheck(path);
  if (check == kNotFound) {
    if (mode != kItemDbShared) return kMsgDatabaseLockedExclusive;
  } else if (check != kDone) {
    return check;
  }

  bool oneUser = false;
  if (Code c = EngineSetUp(&oneUser); c != kDone) return c;
  if (oneUser) mode = kItemDbOneUser;

  // A server keeps its own journal: no transaction file beside it.
  char taf[kPathBytes + 8];
  std::snprintf(taf, sizeof taf, "%s.taf", path);
  DbStatus s = server ? kDbOkay : DbSetTransactionFile(taf);
  const char type[2] = {mode, '\0'};
  if (s == kDbOkay) s = DbOpen(path, type);
  if (s != kDbOkay) {
    DbClose();
    return ItemDbStatusMessage(s);
  }

  s = ItemDbLockTable(mode == kItemDbShared ? 'r' : 'x');
  if (s != kDbOkay) {
    OpenUndo();
    return ItemDbLockFailure(s, mode);
  }

  g_db.open = true;
  g_db.mode = mode;
  TextCopy(g_db.name, sizeof g_db.name, name);
  FormulaRecordsInstallLoader();
  g_hookItemDbFormulaListLoad();
  g_hookItemDbTakeoffRefresh();
  return kDone;
}

Code ItemDbClose() {
  ListenersDropped();
  Code result = kDone;
  if (g_db.open) {
    FormulaLoaderSet(nullptr);
    ItemDbLockTableFree();
    DbRelease();
    if (DbClose() != kDbOkay) result = kMsgDatabaseCloseFailed;
  }
  g_db.open = false;
  g_db.mode = 0;
  g_db.name[0] = '\0';
  return result;
}

void ItemDbShutdown() {
  (void)ItemDbClose();  // at shutdown nobody is left to tell
  DbSetErrorCallback(nullptr, nullptr);
  DbStop();
  g_db = {};
}

bool ItemDbIsOpen() { return g_db.open; }
char ItemDbMode() { return g_db.open ? g_db.mode : '\0'; }
const char* ItemDbName() { return g_db.name; }
DbStatus ItemDbLastEngineError() { return g_db.lastError; }

void ItemDbModeSet(char mode) {
  if (g_db.open) g_db.mode = mode;
}

Code ItemDbWriteAccess() {
  if (!g_db.open) return kMsgNoDatabase;
  return g_db.mode == kItemDbShared ? kMsgNeedExclusive : kDone;
}

Code ItemDbEditCheck() { return ItemDbWriteAccess() == kDone ? kDone : kMsgNeedWriteAccess; }

Code ItemDbStartupOpen() {
  char name[kPathBytes];
  GetPrivateProfileString(kItemDbSettingsSection, kItemDbDefaultKey, kItemDbDefaultName, name, sizeof name,
                          kProgramProfile);
  if (!name[0]) return kMsgNoDefaultDatabase;
  // A first start has no database yet: the installed sample becomes it. When
  // that cannot be, the open tells what is wrong. The first start also says
  // where the built-in master password is changed or switched off.
  const bool firstStart = !DbNameIsServer(name) && SampleDbInstallDefault(name) == kDone;
  Code c = ItemDbOpen(name, kItemDbShared);
  if (firstStart && PasswordMasterIsDefault()) g_hookItemDbNotice(kMasterPasswordNotice, kMasterPasswordNoticeMs);
  return c;
}

Code ItemDbOpenChosen(const char* file, char* nameOut, size_t size) {
  if (!file) file = "";
  char name[kPathBytes];
  TextCopy(name, sizeof name, file);
  ItemDbNameFromFile(name);
  if (nameOut && size) TextCopy(nameOut, size, name);
  (void)ItemDbClose();  // closed whatever the engine says; the open is answered
  Code c = ItemDbOpen(name, kItemDbShared);
  if (c == kDone) WritePrivateProfileValue(kItemDbSettingsSection, kItemDbDefaultKey, name, kProgramProfile);
  return c;
}

void ItemDbNameFromFile(char* name) {
  // Only the last extension is the dictionary's: "costs.2024.dbd" is "costs.2024".
  size_t n = std::strlen(name);
  size_t base = PathNameOffset(name);
  for (const char* ext : {".dbd", ".db"}) {
    size_t e = std::strlen(ext);
    if (n > base + e && TextCompareNoCase(name + n - e, ext) == 0) {
      name[n - e] = '\0';
      return;
    }
  }
}

ItemDbMenuState ItemDbMenu() { return {g_db.open, g_db.open && g_db.mode != kItemDbShared}; }

bool ItemDbBesideFile(const char* file, char* out, size_t size) {
  char name[kPathBytes];
  GetPrivateProfileString(kItemDbSettingsSection, kItemDbDefaultKey, kItemDbDefaultName, name, sizeof name,
                          kProgramProfile);
  if (!name[0]) return false;
  if (DbNameIsServer(name)) return SettingsDirPath(file, out, size);
  char path[kPathBytes];
  if (!PathFromOld(name, nullptr, path, sizeof path)) return false;
  size_t dir = PathNameOffset(path);
  int n = std::snprintf(out, size, "%.*s%s", static_cast<int>(dir), path, file);
  return n >= 0 && static_cast<size_t>(n) < size;
}

Code ItemDbSchemaCheck(const char* name) {
  if (!name) name = "";
  if (DbNameIsServer(name)) return ServerDictionaryCheck(name);
  char path[kPathBytes];
  if (!PathFromOld(name, nullptr, path, sizeof path)) return kMsgDbPathTooLong;
  return DictionaryCheck(path);
}
