#include "takeoff/takeoff_assembly.h"

#include <cstring>

#include "platform/os/message_ids.h"

Code TakeoffAssemblyLoad(EstFileHandle*, int16_t, uint8_t*, size_t, int16_t* members) {
  *members = 0;
  return kMsgItemAssemblyNotFound;
}

void TakeoffAssemblyText(const uint8_t*, size_t, int, char* out, size_t outSize) {
  if (outSize) out[0] = '\0';
}

Code TakeoffAssemblyMember(const uint8_t*, size_t, int, AssemblyFormulaImage* out) {
  std::memset(out, 0, sizeof *out);
  return kNotFound;
}
