/*
 * Converts formula images to and from their stored database records by copying blocks of bytes
 * between packed layouts. For takeoff formulas, preparing a save marks whether the compact record
 * is big enough; narrowing and widening then move the parts behind the common head to their new
 * offsets. For assemblies, an image joins the assembly's variables with one expression, its own or
 * a member's, and storing splits them again. No state is kept between calls.
 */
#include "formula/formula_image.h"

#include <cstring>

#include "formula/formula_view.h"
#include "platform/os/format.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// The first 56 bytes (code to variable count) are common to both records
// and the image.
constexpr size_t kHeadSize = offsetof(FormulaRecord, vars);
// The head is moved with a single memcpy, so both records must begin their byte area at the same
// offset as the image's variable table.
static_assert(kHeadSize == offsetof(DbTakeForm0, bytes) && kHeadSize == offsetof(DbTakeForm, bytes));

// Neither bit describes the formula itself: one names the storage form, the other is an in-memory
// edit mark, so an image just read starts without them.
constexpr uint32_t kReadClears = kFormulaStoredCompact | kFormulaModified;

}  // namespace

bool FormulaRecordFitsCompact(const FormulaRecord& image) {
  // The view is made from a pointer to a modifiable record, so the const image is copied first.
  FormulaRecord copy = image;
  FormulaView v = FormulaViewOfRecord(&copy);
  // The list may use 35 of the 36 bytes because FormulaRecordToCompact forces the last one to NUL;
  // a list using all 36 would go to the full record.
  return image.nVars <= kCompactVarEntries && FormulaViewCalledUsed(v) <= kCompactCalledSize - 1 &&
         image.streamLength <= kCompactStreamSize;
}

Code FormulaRecordPrepareSave(FormulaRecord* image) {
  if (image->code == 0) return kMsgFormulaCodeZero;
  if (image->name[0] == '\0') {
    char name[kFormulaNameSize];
    // The longest signed 32-bit code takes 11 characters, so the name is at most 19 characters and
    // fits the 36-byte field.
    Format(name, sizeof name, "Formula %ld", static_cast<long>(image->code));
    std::memcpy(image->name, name, sizeof name);
  }
  // Bit 24 is dropped before the test, so an image that has outgrown the compact record since an
  // earlier save does not keep it.
  uint32_t flags = image->flags & ~(kFormulaStoredCompact | kFormulaModified);
  if (FormulaRecordFitsCompact(*image)) flags |= kFormulaStoredCompact;
  image->flags = flags;
  return kDone;
}

void FormulaRecordToCompact(const FormulaRecord& image, DbTakeForm0* out) {
  std::memset(out, 0, sizeof *out);
  std::memcpy(out, &image, kHeadSize);
  out->flags = image.flags | kFormulaStoredCompact;
  CompactFormulaBytes bytes = {};
  std::memcpy(bytes.vars, image.vars, sizeof bytes.vars);
  std::memcpy(bytes.called, image.called, sizeof bytes.called);
  bytes.called[kCompactCalledSize - 1] = '\0';
  uint16_t length = image.streamLength;
  // The length must not reach past the 36 stored bytes: 40 would be written as 36.
  bytes.streamLength = length > kCompactStreamSize ? kCompactStreamSize : length;
  std::memcpy(bytes.stream, image.stream, sizeof bytes.stream);
  std::memcpy(out->bytes, &bytes, sizeof bytes);
}

void FormulaRecordFromCompact(const DbTakeForm0& record, FormulaRecord* out) {
  // Clearing first leaves variable entries 4 to 9 empty and zeros behind the 36 copied list bytes,
  // so the wider areas hold no leftovers.
  std::memset(out, 0, sizeof *out);
  std::memcpy(out, &record, kHeadSize);
  out->flags = record.flags & ~kReadClears;
  CompactFormulaBytes bytes;
  std::memcpy(&bytes, record.bytes, sizeof bytes);
  std::memcpy(out->vars, bytes.vars, sizeof bytes.vars);
  std::memcpy(out->called, bytes.called, sizeof bytes.called);
  uint16_t length = bytes.streamLength;
  out->streamLength = length > kCompactStreamSize ? kCompactStreamSize : length;
  std::memcpy(out->stream, bytes.stream, sizeof bytes.stream);
}

void FormulaRecordFromFull(const DbTakeForm& record, FormulaRecord* out) {
  static_assert(sizeof(DbTakeForm) == sizeof(FormulaRecord));
  std::memcpy(out, &record, sizeof *out);
  out->flags = out->flags & ~kReadClears;
}

void AssemblyImageMake(const DbAssembly& assembly, const DbAssyMember* member, int n, AssemblyFormulaImage* out) {
  std::memset(out, 0, sizeof *out);
  AssemblyFormulaBytes own;
  std::memcpy(&own, assembly.bytes, sizeof own);
  // The assembly's own bytes stay in a separate copy because the variable count is taken from them
  // even when a member supplies the flags, list and stream.
  AssemblyFormulaBytes bytes = own;
  if (member) std::memcpy(&bytes, member->bytes, sizeof bytes);

  out->code = member ? n : 0;
  uint32_t flags = (bytes.flags | kFormulaVarsFixed | kFormulaAssembly) & ~kFormulaModified;
  // The ownership bit is set from the member argument in both directions, whatever the stored
  // flags say.
  if (member) {
    flags &= ~kFormulaAssemblyOwn;
  } else {
    flags |= kFormulaAssemblyOwn;
  }
  out->flags = flags;
  const char* name = member ? member->descrip : assembly.name;
  TextCopyN(out->name, sizeof out->name, name, TextFieldLength(name, kAssemblyNameSize));
  out->unit = member ? member->unit : assembly.unit;
  out->nVars = own.nVars;
  std::memcpy(out->varData, assembly.varData, sizeof out->varData);
  std::memcpy(out->called, bytes.called, sizeof out->called);
  uint16_t length = bytes.streamLength;
  out->streamLength = length > kAssemblyStreamSize ? kAssemblyStreamSize : length;
  std::memcpy(out->stream, bytes.stream, sizeof out->stream);
}

Code AssemblyImageStore(const AssemblyFormulaImage& image, DbAssembly* assembly, DbAssyMember* member) {
  // Both size checks come before the first write, so a refused image leaves the assembly and the
  // member untouched.
  AssemblyFormulaImage copy = image;
  FormulaView v = FormulaViewOfAssembly(&copy);
  if (FormulaViewCalledUsed(v) > kAssemblyCalledSize) return kMsgCalledNamesFull;
  if (image.streamLength > kAssemblyStreamSize) return kMsgFormulaTooComplex;

  AssemblyFormulaBytes own;
  std::memcpy(&own, assembly->bytes, sizeof own);
  own.nVars = image.nVars;
  // The variables are shared, so storing one member's image also changes what the assembly's
  // formula and its other members see.
  std::memcpy(assembly->varData, image.varData, sizeof assembly->varData);

  AssemblyFormulaBytes bytes = own;
  // Starting from the member's stored bytes keeps its unused count field as it was.
  if (member) std::memcpy(&bytes, member->bytes, sizeof bytes);
  bytes.flags = image.flags & ~kFormulaModified;
  std::memcpy(bytes.called, image.called, sizeof bytes.called);
  bytes.streamLength = image.streamLength;
  std::memcpy(bytes.stream, image.stream, sizeof bytes.stream);
  if (member) {
    std::memcpy(member->bytes, &bytes, sizeof bytes);
    std::memcpy(member->descrip, image.name, sizeof member->descrip);
    member->unit = image.unit;
  } else {
    own = bytes;
    own.nVars = image.nVars;
    std::memcpy(assembly->name, image.name, sizeof assembly->name);
    assembly->unit = image.unit;
  }
  // This is needed for a member too: the new variable count lives here, while the assembly's own
  // flags, list and stream go back as read.
  std::memcpy(assembly->bytes, &own, sizeof own);
  return kDone;
}
