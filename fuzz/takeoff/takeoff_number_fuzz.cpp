// The variable boxes' number reading on arbitrary text: never a crash, never
// a read past the 39 characters or the NUL, and the same value for the same
// text with characters after the 39th changed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "takeoff/takeoff_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double v = TakeoffNumberRead(text.c_str());
  if (std::isnan(v)) abort();
  if (text.size() > kTakeoffNumberRead && std::strlen(text.c_str()) > kTakeoffNumberRead) {
    std::string other = text.substr(0, kTakeoffNumberRead) + "9e9";
    if (TakeoffNumberRead(other.c_str()) != v) abort();
  }
  return 0;
}
