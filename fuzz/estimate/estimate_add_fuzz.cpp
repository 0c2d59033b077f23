// Adding items from arbitrary CSV bytes to an estimate: a refused input gives
// a line and a reason and leaves every byte of the file as it was; an accepted
// one lists exactly its items. Nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "estimate/estimate_add_csv.h"
#include "estimate/estimate_init.h"
#include "platform/os/core_init.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/table.h"

namespace {

std::string g_path;
EstFileHandle* g_h = nullptr;

std::string FileBytes() {
  std::ifstream in(g_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps a backup so that closing without commit puts the file back as it was.
void OpenWithBackup() {
  if (EstFileOpen(g_path.c_str(), kEstOpenKeepBackup, OF_READWRITE, &g_h) != kDone) std::abort();
}

void RemoveFiles() {
  if (g_h) (void)EstFileClose(g_h, false);
  unlink(g_path.c_str());
  unlink((g_path.substr(0, g_path.size() - 4) + ".ebk").c_str());
}

void Setup() {
  CoreInit();
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvik-add-fuzz-" + std::to_string(getpid()) + ".est";
  EstFileHandle* h = nullptr;
  if (EstFileOpen(g_path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone) std::abort();
  if (EstimateInitialize(h) != kDone || EstFileClose(h, true) != kDone) std::abort();
  OpenWithBackup();
  std::atexit(RemoveFiles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_h) Setup();
  std::string before = FileBytes();
  long added = -1;
  ItemCsvError error;
  std::memset(&error, 0x55, sizeof error);
  Code c = EstimateAddCsv(g_h, reinterpret_cast<const char*>(data), size, 7, &added, &error);
  int32_t count = TableCount(g_h, kTableLists, kTypeItem);
  if (c == kNotDone) {
    if (added != 0 || error.line < 1 || error.reason[0] == '\0') std::abort();
    if (strnlen(error.reason, sizeof error.reason) == sizeof error.reason) std::abort();
    if (count != 0 || FileBytes() != before) std::abort();
  } else if (c == kDone) {
    if (added < 0 || count != added) std::abort();
    if (added > 0) {  // back to the empty estimate
      if (EstFileClose(g_h, false) != kDone) std::abort();
      g_h = nullptr;
      OpenWithBackup();
    }
  } else if (c != kOutOfMemory) {
    std::abort();
  }
  return 0;
}
