// Estimate record requests of a module with arbitrary blocks: any request
// type, table, record type, index and size, a buffer of exactly the block's
// size (so a byte read or written outside it is caught), a foreign estimate
// handle now and then. Nothing crashes; the block's handle and index change
// only as the requests say; after each input the estimate is put back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/estimate_init.h"
#include "platform/os/core_init.h"
#include "shell/extension_request.h"
#include "store/est_file.h"

namespace {

std::string g_path;
EstFileHandle* g_h = nullptr;

void RemoveFiles() {
  if (g_h) (void)EstFileClose(g_h, false);
  unlink(g_path.c_str());
  unlink((g_path.substr(0, g_path.size() - 4) + ".ebk").c_str());
}

void Open() {
  if (EstFileOpen(g_path.c_str(), kEstOpenKeepBackup, OF_READWRITE, &g_h) != kDone) std::abort();
}

void Setup() {
  CoreInit();
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp && *tmp ? tmp : P_tmpdir) + "/tarvik-request-fuzz-" + std::to_string(getpid()) + ".est";
  EstFileHandle* h = nullptr;
  if (EstFileOpen(g_path.c_str(), 0, OF_CREATE | OF_READWRITE, &h) != kDone) std::abort();
  if (EstimateInitialize(h) != kDone || EstFileClose(h, true) != kDone) std::abort();
  Open();
  std::atexit(RemoveFiles);
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
  template <typename T>
  T Take() {
    T v{};
    size_t have = at < size ? size - at : 0;
    size_t n = sizeof v < have ? sizeof v : have;
    if (n) std::memcpy(&v, data + at, n);
    at += sizeof v;
    return v;
  }
  bool More() const { return at < size; }
};

int32_t Combo(void*, uint16_t, const char* text, int32_t data) {
  if (!text || strnlen(text, 64) >= 64 || data < 1) std::abort();
  return data > 20 ? -1 : data - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_h) Setup();
  Input in{data, size, 0};
  int foreign = 0;
  for (int n = 0; n < 12 && in.More(); ++n) {
    uint8_t type = in.Take<uint8_t>() % 7;
    uint8_t flags = in.Take<uint8_t>();
    TarvikRequest r{};
    // Mostly the lists and the takeoff data; any table and type sometimes.
    r.table = (flags & 1) ? in.Take<int16_t>() : 2;
    r.type = (flags & 2) ? in.Take<int16_t>() : static_cast<int16_t>(40 + in.Take<uint8_t>() % 30);
    r.index = (flags & 4) ? in.Take<int32_t>() : in.Take<uint8_t>() % 8;
    uint16_t bytes = in.Take<uint16_t>() % 600;
    r.size = bytes;
    r.estimate = (flags & 8) ? static_cast<void*>(&foreign) : nullptr;
    std::vector<uint8_t> buffer(bytes);
    for (uint8_t& b : buffer) b = in.Take<uint8_t>();
    r.buffer = (flags & 16) || bytes == 0 ? nullptr : buffer.data();
    int32_t index = r.index;
    int32_t result = ExtensionRequestServe(g_h, type, &r, &Combo, nullptr);
    if (flags & 8) {
      if (result != 8 || r.estimate != &foreign) std::abort();
    } else if (r.estimate != g_h) {
      std::abort();
    }
    if (r.index != index && type != TARVIK_REQUEST_WRITE) std::abort();
    if (result < -1) std::abort();
  }
  // Back to the empty estimate.
  if (EstFileClose(g_h, false) != kDone) std::abort();
  g_h = nullptr;
  Open();
  return 0;
}
