// tarvik-db: the item database companion for the command line.
//
//   tarvik-db create PATH                    an empty item database PATH.db with its dictionary PATH.dbd
//   tarvik-db import [--dry-run] PATH DIR    the CSV files of DIR into the database, all or nothing
//   tarvik-db export PATH DIR                the database as CSV files into DIR
//   tarvik-db check PATH                     the database's invariants; one line per problem
//   tarvik-db dump PATH                      the database as JSON on standard output
//   tarvik-db update-prices PATH FILE --column N [--log]   material prices from a price update file
//   tarvik-db merge SOURCE DEST              the database SOURCE merged into DEST
//
// PATH names the database without extension (".db" or ".dbd" is dropped), or
// is a connection string of a database on a server
// ("postgresql://estimator@dbhost/costs"; no password in it: the client's
// password file or a service file holds that). Messages never repeat a
// connection string: they name the database as "costs on dbhost".
// Exit status: 0 done, 1 failed or problems found, 2 bad command line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db_tool_commands.h"
#include "itemdb/db_check.h"
#include "itemdb/db_dump.h"
#include "itemdb/db_export.h"
#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_password.h"
#include "itemdb/item_db_schema.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tarvik-db create PATH\n"
               "       tarvik-db import [--dry-run] PATH DIR\n"
               "       tarvik-db export PATH DIR\n"
               "       tarvik-db check PATH\n"
               "       tarvik-db dump PATH\n"
               "       tarvik-db update-prices PATH FILE --column N [--log]\n"
               "       tarvik-db merge SOURCE DEST\n");
  return 2;
}

std::string DatabaseName(const char* arg) {
  std::string name = arg;
  if (DbNameIsServer(arg)) return name;
  for (const char* ext : {".dbd", ".db"}) {
    size_t n = std::strlen(ext);
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  return name;
}

// The message text of `code` as UTF-8 (engine messages end in a detail slot,
// left empty here).
std::string MessageUtf8(Code code) {
  char text[1024], utf8[3072];
  MessageFormat(text, sizeof text, code, "");
  TextToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::string s = utf8;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

int Failed(const std::string& what, Code code, const std::string& reason) {
  std::fprintf(stderr, "tarvik-db: %s: %s", ItemDbShownName(what.c_str()).c_str(), reason.c_str());
  if (code >= kFirstMessage && code != kOutOfMemory) std::fprintf(stderr, " (%s)", MessageUtf8(code).c_str());
  std::fprintf(stderr, "\n");
  return 1;
}

// File names are bytes of the file system, printed as they are (UTF-8 on
// this system), never converted as Windows-1252 text. A part of a path
// longer than the file system takes is refused here with a message that
// says so, before anything is opened or made. `ext` is the longest
// extension the command adds.
constexpr size_t kNameMaxBytes = 255;
bool NameFits(const std::string& path, const char* ext) {
  if (DbNameIsServer(path.c_str())) return true;  // no file is made under it
  std::string full = path + ext;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    if (end - start > kNameMaxBytes) {
      std::fprintf(stderr, "tarvik-db: %s: a file name longer than %zu bytes%s\n", path.c_str(), kNameMaxBytes,
                   ext[0] == '.' ? " with its extension" : "");
      return false;
    }
    start = end + 1;
  }
  return true;
}

int Open(const std::string& name, bool write) {
  std::string reason;
  if (Code c = ItemDbToolOpen(name.c_str(), write, &reason); c != kDone) return Failed(name, c, reason);
  return 0;
}

int CommandCreate(const std::string& name) {
  if (Code c = ItemDbCreate(name.c_str()); c != kDone)
    return Failed(name, c,
                  DbNameIsServer(name.c_str()) ? "cannot create the database (the schema may hold one already, or "
                                                 "the server cannot be reached)"
                                               : "cannot create the database (it may exist already)");
  if (PasswordMasterIsDefault()) std::printf("%s\n", kMasterPasswordNotice);
  return 0;
}

int CommandImport(const std::string& name, const char* dir, bool commit) {
  DbImportSource source;
  DbImportResult result;
  if (DbImportSourceRead(dir, &source, &result) != kDone)
    return Failed(result.file.empty() ? std::string(dir) : std::string(dir) + "/" + result.file, kDone, result.reason);
  if (int rc = Open(name, true)) return rc;
  Code c = DbImport(source, commit, &result);
  ItemDbToolClose();
  if (c != kDone) {
    std::string where = result.file.empty() ? ItemDbShownName(name.c_str()) : result.file;
    if (result.line > 0) where += ":" + std::to_string(result.line);
    std::fprintf(stderr, "tarvik-db: %s: %s\n", where.c_str(), result.reason.c_str());
    std::fprintf(stderr, "tarvik-db: nothing was imported\n");
    return 1;
  }
  for (int k = 0; k < kCsvFileCount; ++k)
    if (source.present[k]) std::printf("%-20s %ld\n", kCsvFiles[k], result.rows[k]);
  if (!commit) std::printf("trial run: nothing was imported\n");
  return 0;
}

int CommandExport(const std::string& name, const char* dir) {
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) return Failed(dir, kDone, std::strerror(errno));
  if (int rc = Open(name, false)) return rc;
  DbExportFiles files;
  std::string reason;
  Code c = DbExport(&files, &reason);
  ItemDbToolClose();
  if (c != kDone) return Failed(name, c, reason);
  if (DbExportWrite(files, dir, &reason) != kDone) return Failed(dir, kDone, reason);
  for (int k = 0; k < kCsvFileCount; ++k) std::printf("%-20s %ld\n", kCsvFiles[k], files.rows[k]);
  return 0;
}

int CommandCheck(const std::string& name) {
  if (int rc = Open(name, false)) return rc;
  std::vector<std::string> problems;
  Code c = DbCheckRun(&problems);
  ItemDbToolClose();
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (c != kDone) return Failed(name, c, "the check could not finish");
  if (!problems.empty()) {
    std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
  }
  std::printf("no problems\n");
  return 0;
}

int CommandDump(const std::string& name) {
  if (int rc = Open(name, false)) return rc;
  std::string json, reason;
  Code c = DbDump(&json, &reason);
  ItemDbToolClose();
  if (c != kDone) return Failed(name, c, reason);
  std::fwrite(json.data(), 1, json.size(), stdout);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "update-prices") return ToolUpdatePrices(argc, argv);
  if (command == "merge") return ToolMerge(argc, argv);
  if (command == "import") {
    bool commit = true;
    int i = 2;
    if (std::strcmp(argv[i], "--dry-run") == 0) {
      commit = false;
      ++i;
    }
    if (argc != i + 2) return Usage();
    if (!NameFits(DatabaseName(argv[i]), ".db-journal") || !NameFits(argv[i + 1], "/assembly_members.csv")) return 1;
    return CommandImport(DatabaseName(argv[i]), argv[i + 1], commit);
  }
  if (command == "export" && argc == 4) {
    if (!NameFits(DatabaseName(argv[2]), ".db-journal") || !NameFits(argv[3], "/assembly_members.csv")) return 1;
    return CommandExport(DatabaseName(argv[2]), argv[3]);
  }
  if (argc != 3) return Usage();
  if (!NameFits(DatabaseName(argv[2]), ".db-journal")) return 1;
  if (command == "create") return CommandCreate(DatabaseName(argv[2]));
  if (command == "check") return CommandCheck(DatabaseName(argv[2]));
  if (command == "dump") return CommandDump(DatabaseName(argv[2]));
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  CoreInit();
  int rc = 1;
  try {
    rc = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tarvik-db: out of memory\n", stderr);
  }
  DbStop();
  return rc;
}
