// Formula records as read from a database: any bytes, as a compact or a full
// record or as assembly bytes, widened into an image and then validated,
// checked, listed, printed and queried. Never a crash or a read outside the
// image, and printing never changes the formula.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formula/formula_image.h"
#include "formula/formula_listing.h"
#include "formula/formula_printer.h"
#include "formula/formula_stream.h"
#include "formula/formula_view.h"
#include "platform/os/core_init.h"

namespace {

void Exercise(const FormulaView& v, size_t imageSize) {
  // The result is ignored on purpose of coverage: every later call also runs on a formula that
  // validation turned down.
  FormulaValidate(v);
  int highest = 0;
  FormulaCheckCalls(v, kCheckRecursive, &highest);
  if (highest < 0 || highest > 20) abort();

  static uint8_t before[1024];
  std::memcpy(before, v.base, imageSize);
  char text[1024];
  size_t length = 0;
  FormulaPrint(v, text, sizeof text, 80, &length);
  if (length >= sizeof text || text[length] != '\0') abort();
  // A seven-byte buffer tries the cut case; the reported length must still leave room for the
  // terminator, so 6 is the most it may be.
  FormulaPrint(v, text, 7, 0, &length);
  if (length >= 7) abort();
  // One comparison after both prints covers the roomy and the cut one.
  if (std::memcmp(before, v.base, imageSize) != 0) abort();

  char listing[2048];
  FormulaList(v, listing, sizeof listing);
  for (int n = 1; n <= 6; ++n) FormulaUsesVariable(v, n);
  FormulaHighestVariable(v);
  FormulaVariablesUsed(v);
  char name[kFormulaNameSize];
  // Positions 0 to 39 are asked for whatever the formula holds, so most need not be the start of a
  // call.
  for (int p = 0; p < 40; ++p) FormulaViewCalledName(v, p, name);
  // This comes after the comparison, so a change made by renumbering is not blamed on printing.
  // The saved first byte picks a variable from 1 to 6: 13 gives 1 + 1 = 2.
  FormulaRenumberAfterDelete(v, 1 + before[0] % 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (CoreInit(), true);
  (void)ready;
  if (size < 1) return 0;
  // The first byte picks the form and is then dropped: 7 % 3 is 1, a full record.
  const uint8_t kind = data[0] % 3;
  ++data;
  --size;
  if (kind == 0) {
    DbTakeForm0 record = {};
    // A short input leaves the tail of the record zero, and bytes beyond the record are ignored.
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    FormulaRecord image;
    FormulaRecordFromCompact(record, &image);
    Exercise(FormulaViewOfRecord(&image), sizeof image);
    FormulaRecordFitsCompact(image);
  } else if (kind == 1) {
    DbTakeForm record = {};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    FormulaRecord image;
    FormulaRecordFromFull(record, &image);
    Exercise(FormulaViewOfRecord(&image), sizeof image);
    if (FormulaRecordFitsCompact(image)) {
      DbTakeForm0 compact;
      FormulaRecordToCompact(image, &compact);
    }
  } else {
    DbAssembly assembly = {};
    DbAssyMember member = {};
    std::memcpy(&assembly, data, size < sizeof assembly ? size : sizeof assembly);
    // The member takes only bytes left over after the assembly. Without any, a null pointer is
    // passed in its place, both when making the image and when storing it.
    if (size > sizeof assembly)
      std::memcpy(&member, data + sizeof assembly,
                  size - sizeof assembly < sizeof member ? size - sizeof assembly : sizeof member);
    AssemblyFormulaImage image;
    AssemblyImageMake(assembly, size > sizeof assembly ? &member : nullptr, 1, &image);
    Exercise(FormulaViewOfAssembly(&image), sizeof image);
    AssemblyImageStore(image, &assembly, size > sizeof assembly ? &member : nullptr);
  }
  return 0;
}
