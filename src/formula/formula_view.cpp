/*
 * Builds the offset tables through which the same accessors reach either image layout, and handles
 * the text fields that need a bounded scan. The two builders only record where each field lies, so
 * later reads and writes go straight to the caller's image. Fixed name fields are measured before
 * copying because their NUL may be missing. The called list is packed names, each with its NUL,
 * closed by an empty name.
 */
#include "formula/formula_view.h"

#include "platform/os/text.h"

FormulaView FormulaViewOfRecord(FormulaRecord* record) {
  FormulaView v;
  v.base = reinterpret_cast<uint8_t*>(record);
  v.codeAt = offsetof(FormulaRecord, code);
  v.flagsAt = offsetof(FormulaRecord, flags);
  v.nameAt = offsetof(FormulaRecord, name);
  v.nameSize = kFormulaNameSize;
  v.unitAt = offsetof(FormulaRecord, unit);
  v.nVarsAt = offsetof(FormulaRecord, nVars);
  v.varsAt = offsetof(FormulaRecord, vars);
  v.calledAt = offsetof(FormulaRecord, called);
  v.calledSize = kFormulaCalledSize;
  v.lengthAt = offsetof(FormulaRecord, streamLength);
  v.streamAt = offsetof(FormulaRecord, stream);
  v.streamSize = kFormulaStreamSize;
  return v;
}

FormulaView FormulaViewOfAssembly(AssemblyFormulaImage* image) {
  FormulaView v;
  v.base = reinterpret_cast<uint8_t*>(image);
  v.codeAt = offsetof(AssemblyFormulaImage, code);
  v.flagsAt = offsetof(AssemblyFormulaImage, flags);
  v.nameAt = offsetof(AssemblyFormulaImage, name);
  v.nameSize = kAssemblyNameSize;
  v.unitAt = offsetof(AssemblyFormulaImage, unit);
  v.nVarsAt = offsetof(AssemblyFormulaImage, nVars);
  v.varsAt = offsetof(AssemblyFormulaImage, varData);
  v.calledAt = offsetof(AssemblyFormulaImage, called);
  v.calledSize = kAssemblyCalledSize;
  v.lengthAt = offsetof(AssemblyFormulaImage, streamLength);
  v.streamAt = offsetof(AssemblyFormulaImage, stream);
  v.streamSize = kAssemblyStreamSize;
  return v;
}

void FormulaViewName(const FormulaView& v, char* out, size_t size) {
  const char* field = reinterpret_cast<const char*>(v.base + v.nameAt);
  TextCopyN(out, size, field, TextFieldLength(field, v.nameSize));
}

void FormulaViewVarName(const FormulaView& v, int n, char (&out)[kFormulaNameSize]) {
  const char* field = FormulaViewVarField(v, n);
  TextCopyN(out, sizeof out, field, TextFieldLength(field, kFormulaMaxNameLength));
}

// The zeroed buffer is copied whole, so no bytes of a longer old name survive behind the new one.
void FormulaViewSetVarName(const FormulaView& v, int n, const char* name) {
  char field[kFormulaNameSize] = {};
  TextCopy(field, sizeof field, name);
  std::memcpy(FormulaViewVarField(v, n), field, sizeof field);
}

bool FormulaViewCalledName(const FormulaView& v, int position, char (&out)[kFormulaNameSize]) {
  out[0] = '\0';
  const char* list = FormulaViewCalled(v);
  int at = 0;
  // A position below 1 never enters the loop and gives false with `out` empty. In "A\0BC\0\0"
  // position 2 steps from byte 0 to byte 2 and copies "BC".
  for (int i = 1; position >= 1; ++i) {
    if (at >= v.calledSize || list[at] == '\0') return false;
    size_t len = TextFieldLength(list + at, v.calledSize - at);
    if (at + static_cast<int>(len) >= v.calledSize) return false;  // unterminated
    if (i == position) {
      TextCopyN(out, sizeof out, list + at, len);
      return true;
    }
    at += static_cast<int>(len) + 1;
  }
  return false;
}

int FormulaViewCalledUsed(const FormulaView& v) {
  const char* list = FormulaViewCalled(v);
  int at = 0;
  while (at < v.calledSize && list[at] != '\0') {
    at += static_cast<int>(TextFieldLength(list + at, v.calledSize - at)) + 1;
  }
  // An empty list gives 1; "A\0BC\0\0" stops at byte 5 and gives 6. A last name whose NUL fills
  // the final byte also gives capacity + 1, as no room is left for the closing empty name.
  return at < v.calledSize ? at + 1 : v.calledSize + 1;
}
