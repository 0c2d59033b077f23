// Assembly buffers from arbitrary record bytes: the first 776 bytes are the
// assembly record, every further 192 bytes a member, the first byte a member
// count stored over the real one (the head's count may be anything an
// extension module left there). Making each member current and printing it,
// storing the image back and removing a member must stay within the block and
// answer only the buffer's codes; names in the image are always terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "itemdb/assembly_buffer.h"
#include "platform/os/code.h"
#include "platform/os/message_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + sizeof(DbAssembly)) return 0;
  AssemblyBuffer* buf = nullptr;
  if (AssemblyBufferCreate(&buf) != kDone) return 0;
  int8_t storedCount = static_cast<int8_t>(data[0]);
  std::memcpy(&buf->record, data + 1, sizeof(DbAssembly));
  const uint8_t* p = data + 1 + sizeof(DbAssembly);
  size_t left = size - 1 - sizeof(DbAssembly);
  for (; left >= sizeof(DbAssyMember); p += sizeof(DbAssyMember), left -= sizeof(DbAssyMember)) {
    DbAssyMember m;
    std::memcpy(&m, p, sizeof m);
    if (AssemblyMemberAppend(&buf, m) != kDone) std::abort();
  }
  int32_t real = AssemblyMemberCount(*buf);
  if (storedCount & 1) buf->memberCount = storedCount;
  int32_t count = AssemblyMemberCount(*buf);
  if (count < 0 || count > buf->capacity || count > real + 128) std::abort();
  for (int32_t n = -1; n <= count + 1; ++n) {
    Code c = AssemblyMemberMakeCurrent(buf, n);
    if (c != kDone) {
      if (c != kNotFound || (n >= 0 && n <= count)) std::abort();
      continue;
    }
    if (buf->image.code != n) std::abort();
    if (::strnlen(buf->image.name, sizeof buf->image.name) >= sizeof buf->image.name) std::abort();
    FormulaView v = FormulaViewOfAssembly(&buf->image);
    char text[512];
    (void)FormulaPrint(v, text, sizeof text, 40);
    if (::strnlen(text, sizeof text) >= sizeof text) std::abort();
    c = AssemblyCurrentStore(buf);
    if (c != kDone && c != kMsgCalledNamesFull && c != kMsgFormulaTooComplex) std::abort();
  }
  if (count > 0 && AssemblyMemberRemove(buf, 1) != kDone) std::abort();
  AssemblyBufferFree(buf);
  return 0;
}
