// Arbitrary bytes as the source of an estimate copy (Save As, Merge and the
// conversion of older files all copy): open them, copy the parts the first
// byte names into a new estimate, close both. The copy gives a code, never
// crashes or leaks, and the destination always passes the file check.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "estimate/est_copy.h"
#include "estimate/estimate_init.h"
#include "platform/os/core_init.h"
#include "platform/os/file.h"
#include "platform/os/mem.h"
#include "store/est_check.h"
#include "store/est_file.h"

namespace {

char g_src[512];
char g_dst[512];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoreInit();
  StoreOpenSlotsSet(0);  // no profile read, so nothing cached counts as a leak
  const char* dir = std::getenv("TMPDIR");
  dir = dir && *dir ? dir : "/tmp";
  std::snprintf(g_src, sizeof g_src, "%s/copy-fuzz-src-%d.est", dir, static_cast<int>(getpid()));
  std::snprintf(g_dst, sizeof g_dst, "%s/copy-fuzz-dst-%d.est", dir, static_cast<int>(getpid()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_src, "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  long blocks = MemLiveBlocks();
  EstFileHandle* src = nullptr;
  Code c = EstFileOpen(g_src, 0, OF_READWRITE, &src);
  if (c == kDone || c == kEstOldFile) {
    EstFileHandle* dst = nullptr;
    if (EstFileOpen(g_dst, 0, OF_CREATE | OF_READWRITE, &dst) == kDone) {
      if (EstimateInitialize(dst) == kDone) {
        int parts = size ? data[0] & kCopyAll : kCopyAll;
        (void)EstFileCopy(dst, src, parts);
      }
      if (EstFileClose(dst, true) != kDone) std::abort();
      char detail[256];
      if (EstFileCheck(g_dst, detail, sizeof detail) != kDone) {
        std::fprintf(stderr, "destination fails the check: %s\n", detail);
        std::abort();
      }
    }
    (void)EstFileClose(src, false);
  }
  (void)FileDelete(g_dst);
  (void)FileDelete(g_src);
  if (MemLiveBlocks() != blocks) {
    std::fprintf(stderr, "leak: %ld blocks\n", MemLiveBlocks() - blocks);
    std::abort();
  }
  return 0;
}
