// Save As of a full estimate (15,872 items, with work-breakdown lists,
// assemblies and markups) against copying the same file with `cp`, the
// floor of any copy, in the same run. Save As creates the new file, copies
// every part through the store (list maps, items appended in batches, one
// flush at the end), commits it, puts the old file back from its backup and
// saves the new one. `cp` copies the bytes and does not sync them; the
// sync_ counters add one fsync of the copy, the floor of a durable copy.
// Files go to $TMPDIR (default /tmp).
// Run: build/bench/bench/estimate/estimate_file_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "estimate/estimate_file.h"
#include "estimate/estimate_file_hooks.h"
#include "estimate/estimate_init.h"
#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "platform/os/core_init.h"
#include "platform/os/text.h"
#include "store/est_file.h"
#include "store/est_format.h"
#include "store/record.h"
#include "support/paired_ratio.h"

extern char** environ;

namespace {

constexpr int kItems = 15872;

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid()) + ".est";
}

// The source estimate: lists 45, 47, 48..51 with 40 entries each, 30
// assemblies, a few markups and 15,872 items referring to random entries.
void SourceBuild(const std::string& path) {
  EstFileHandle* h = nullptr;
  if (EstFileOpen(path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone || EstimateInitialize(h) != kDone)
    std::abort();
  std::mt19937 rng(5);
  const int16_t lists[] = {45, 47, 48, 49, 50, 51};
  for (int16_t list : lists) {
    if (EstimateListCreate(h, list, nullptr) > kAlreadyDone) std::abort();
    std::vector<ListEntry> entries;
    for (int i = 1; i < 40; ++i) entries.push_back(ListEntryMake(list, ("Entry " + std::to_string(i)).c_str()));
    int32_t at = 0;
    if (RecordsAppend(h, kTableLists, list, static_cast<int32_t>(entries.size()), entries.data(), sizeof(ListEntry),
                      &at) != kDone)
      std::abort();
  }
  std::vector<EstItem> assemblies(30);
  for (size_t i = 0; i < assemblies.size(); ++i) {
    std::memset(&assemblies[i], 0, sizeof(EstItem));
    ItemClearSums(&assemblies[i], kAssemblyRecordType);
    assemblies[i].minorSection = static_cast<int32_t>(1000 + i);
    std::snprintf(assemblies[i].description, sizeof assemblies[i].description, "Assembly %zu", i);
  }
  int32_t at = 0;
  if (RecordsAppend(h, kTableLists, kAssemblyListType, 30, assemblies.data(), sizeof(EstItem), &at) != kDone)
    std::abort();
  std::vector<EstItem> items(kItems);
  for (int i = 0; i < kItems; ++i) {
    EstItem& it = items[static_cast<size_t>(i)];
    std::memset(&it, 0, sizeof it);
    ItemClearSums(&it, kItemRecordType);
    std::snprintf(it.description, sizeof it.description, "Item %d", i);
    ItemSetField(&it, kOffLaborProd, 0.5);
    ItemSetField(&it, kOffLaborRate, 30);
    ItemSetField(&it, kOffMatPrice, 2.5);
    ItemSetField(&it, kOffQuantity, 1 + i % 100);
    it.flags = 0;
    int16_t wbs[kWbsCodes] = {};
    for (int16_t list : lists) wbs[list - kFirstListType] = static_cast<int16_t>(rng() % 40);
    wbs[kAssemblyListType - kFirstListType] = static_cast<int16_t>(rng() % 31);
    std::memcpy(it.wbs, wbs, sizeof wbs);
  }
  if (RecordsAppend(h, 0, kTypeItem, kItems, items.data(), sizeof(EstItem), &at) != kDone) std::abort();
  uint8_t markup[88] = {};
  for (int i = 0; i < 5; ++i)
    if (RecordsAppend(h, kTableLists, kTypeMarkup, 1, markup, sizeof markup, &at) != kDone) std::abort();
  if (EstFileClose(h, true) != kDone) std::abort();
}

std::string g_saveName;

bool DialogGivesName(void*, uintptr_t, bool, char* name, size_t size, int, const char*) {
  TextCopy(name, size, g_saveName.c_str());
  return true;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void Cp(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

// Each iteration times one Save As and one `cp` of the same file (then its
// fsync), alternately in one loop; the reported time is the Save As. The
// paired ratios (support/paired_ratio.h) are Save As / cp (ratio, cp_ms)
// and Save As / (cp + fsync) (sync_ratio, sync_peer_ms).
void BM_SaveAsAgainstCp(benchmark::State& state) {
  CoreInit();
  std::string src = TempPath("tarvik-bench-saveas-src-");
  std::string dst = TempPath("tarvik-bench-saveas-dst-");
  std::string cp = TempPath("tarvik-bench-saveas-cp-");
  SourceBuild(src);
  g_saveName = dst;
  g_hookFileDialog.Set(DialogGivesName);
  PairedRatio plain, synced;
  for (auto _ : state) {
    unlink(dst.c_str());
    unlink(cp.c_str());
    EstimateDoc doc{};
    if (EstimateOpen(&doc, src.c_str()) != kDone) std::abort();
    auto t0 = std::chrono::steady_clock::now();
    if (EstimateSave(&doc, true) != kDone) std::abort();
    auto t1 = std::chrono::steady_clock::now();
    Cp(src, cp);
    auto t2 = std::chrono::steady_clock::now();
    int fd = open(cp.c_str(), O_RDWR);
    if (fd < 0 || fsync(fd) != 0) std::abort();
    close(fd);
    auto t3 = std::chrono::steady_clock::now();
    if (EstimateClose(&doc) != kDone) std::abort();
    state.SetIterationTime(Seconds(t0, t1));
    plain.Add(1000 * Seconds(t0, t1), 1000 * Seconds(t1, t2));
    synced.Add(1000 * Seconds(t0, t1), 1000 * Seconds(t1, t3));
  }
  plain.Report(state);
  synced.Report(state, "sync_");
  state.SetItemsProcessed(state.iterations() * kItems);
  g_hookFileDialog.Reset();
  unlink(src.c_str());
  unlink(dst.c_str());
  unlink(cp.c_str());
}
BENCHMARK(BM_SaveAsAgainstCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
