// The module's reach into the pane state and the measurement conversion
// with arbitrary offsets, lengths, unit fields and measurements: a copy
// happens only for a range wholly inside the module's part of the state,
// touches nothing outside it and never the assembly buffer's handle; the
// conversion never crashes and gives a digitizer mode of 0 to 4.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/core_init.h"
#include "takeoff/takeoff_digitizer_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool init = (CoreInit(), true);
  (void)init;
  if (size < 8 + sizeof(UnitField) + sizeof(double)) return 0;
  uint16_t offset, length;
  std::memcpy(&offset, data, 2);
  std::memcpy(&length, data + 2, 2);
  bool toState = data[4] & 1;
  UnitField unit;
  std::memcpy(&unit, data + 5, sizeof unit);
  double m;
  std::memcpy(&m, data + 5 + sizeof unit, sizeof m);
  const uint8_t* rest = data + 5 + sizeof unit + sizeof m;
  size_t restSize = size - (5 + sizeof unit + sizeof m);

  // The state inside guard bytes, the module's data exactly `length` long.
  std::vector<uint8_t> guarded(sizeof(TakeoffPaneState) + 64, 0xA5);
  auto* state = reinterpret_cast<TakeoffPaneState*>(guarded.data() + 32);
  std::memset(state, 0x3C, sizeof *state);
  state->assemblyBuffer = 0x4242;
  std::vector<uint8_t> before = guarded;
  std::vector<uint8_t> module(size_t{length} + 1);
  for (size_t i = 0; i < length; ++i) module[i] = restSize ? rest[i % restSize] : 0;
  bool copied = TakeoffStateCopy(state, offset, length, module.data(), toState);
  if (copied != (size_t{offset} + length <= kPaneModuleStateSize)) std::abort();
  for (size_t i = 0; i < guarded.size(); ++i) {
    size_t at = i - 32;
    bool inRange = i >= 32 && at >= offset && at < size_t{offset} + length && copied && toState;
    bool handle = i >= 32 && at >= offsetof(TakeoffPaneState, assemblyBuffer) &&
                  at < offsetof(TakeoffPaneState, assemblyBuffer) + 2;
    if ((!inRange || handle) && guarded[i] != before[i]) std::abort();
  }

  int16_t mode = -1;
  (void)TakeoffMeasureFor(m, unit, data[4] >> 1 & 1, &mode);
  if (mode < 0 || mode > 4) std::abort();
  return 0;
}
