// Saving and deleting assemblies, and the member grid's cells.
#include "itemdb/assembly_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formula/formula_compiler.h"
#include "formula/formula_image.h"
#include "formula/formula_printer.h"
#include "formula/formula_view.h"
#include "itemdb/item_db_open.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

// Writes a buffered assembly to the database, deletes one, and turns member fields into grid text
// and back. Saving and deleting do their checks first and then run a body function inside one
// engine batch; the body passes each engine status through Batch::Write and stops at the first
// false, and the batch is ended according to that outcome. The buffer's remembered code, dirty
// flag and count change only after a save has succeeded. Cell edits touch the buffer alone and
// mark it dirty, and an expression goes through the current formula image on its way into the
// member.
bool AskNo(void*, const char*) { return false; }
DbStatus NoFault(void*, int) { return kDbOkay; }

// The writes of one batch: the first failure is kept, the rest skipped.
struct Batch {
  int step = 0;
  Code failure = kDone;
  bool Write(DbStatus s, Code message) {
    // The engine call has already run when its status arrives here, so this test only protects the
    // first failure. The bodies must return on false to keep later calls from running.
    if (failure != kDone) return false;
    // The hook is asked only about a step that succeeded, while the number advances for failed
    // ones too. Saving over a stored assembly numbers the key find 0, the record write 1 and the
    // owner step 2.
    if (s == kDbOkay) s = g_hookAssemblyEditorFault(step);
    ++step;
    if (s != kDbOkay) failure = message;
    return s == kDbOkay;
  }
};

[[nodiscard]] Code BatchRun(Batch* b, bool (*body)(Batch*, void*), void* ctx) {
  if (DbBatchBegin(kDbFirst) != kDbOkay) return kMsgDatabaseWriteFailed;
  (void)body(b, ctx);
  const bool ok = b->failure == kDone;
  // An error while ending the batch is reported only if the body succeeded; otherwise the body's
  // own message is the one to keep.
  if (DbBatchEnd(kDbFirst, ok) != kDbOkay && ok) b->failure = kMsgDatabaseWriteFailed;
  return b->failure;
}

// The code as the key holds it: up to its NUL, zero after.
void CodeKey(const char* code, char (&out)[6]) {
  // Keys are compared over all six bytes, so the tail must be zero. "AB" becomes two letters and
  // four zeros, and a sixth character is dropped.
  std::memset(out, 0, sizeof out);
  for (size_t i = 0; i < 5 && code[i]; ++i) out[i] = code[i];
}

struct SaveWork {
  AssemblyBuffer* buffer;
  // Found by the lookup made before the batch; chooses between overwriting the record and creating
  // it.
  bool found;
};

bool SaveBody(Batch* b, void* ctx) {
  auto& w = *static_cast<SaveWork*>(ctx);
  AssemblyBuffer* buf = w.buffer;
  char key[6];
  CodeKey(buf->record.code, key);
  if (w.found) {
    // DbRecordWrite takes no key and works on the current record, so the assembly is made current
    // first.
    if (!b->Write(DbKeyFind(kDbFirst, A_CODE, key), kMsgRecordNotFound)) return false;
    if (!b->Write(DbRecordWrite(kDbFirst, &buf->record, sizeof buf->record), kMsgDatabaseWriteFailed)) return false;
  } else if (!b->Write(DbRecordCreate(kDbFirst, R_ASSEMBLY, &buf->record, sizeof buf->record),
                       kMsgDatabaseWriteFailed)) {
    return false;
  }
  if (!b->Write(DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER), kMsgSetOwnerFailed)) return false;
  // The stored members in set order: the first ones overwritten, the rest deleted.
  const int32_t count = AssemblyMemberCount(*buf);
  int32_t n = 0;
  // With four stored members and two in the buffer, 1 and 2 are overwritten and 3 and 4 deleted.
  // With one stored and three in the buffer, 1 is overwritten and the loop after this one creates
  // 2 and 3.
  for (DbStatus s = DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER); s != kDbEnd;
       s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
    if (!b->Write(s, kMsgDatabaseReadFailed)) return false;
    ++n;
    if (n <= count) {
      const DbAssyMember* m = AssemblyMember(*buf, n);
      if (!b->Write(DbRecordWrite(kDbFirst, m, sizeof *m), kMsgDatabaseWriteFailed)) return false;
    } else if (!b->Write(DbRecordDelete(kDbFirst), kMsgRecordDeleteFailed)) {
      return false;
    }
  }
  const int16_t sets[1] = {ASSEMBLY_TO_ASSY_MEMBER};
  for (int32_t i = n + 1; i <= count; ++i) {
    const DbAssyMember* m = AssemblyMember(*buf, i);
    DbStatus s = DbRecordCreateConnected(kDbFirst, R_ASSY_MEMBER, m, sizeof *m, 1, sets);
    // The message depends on how the call failed: a duplicate or a write error means the record
    // was not created, any other status is reported as a failed connection.
    if (!b->Write(s, s == kDbDuplicate || s == kDbWriteError ? kMsgRecordCreateFailed : kMsgRecordConnectFailed))
      return false;
  }
  return true;
}

bool DeleteBody(Batch* b, void* ctx) {
  const char* key = static_cast<const char*>(ctx);
  if (!b->Write(DbKeyFind(kDbFirst, A_CODE, key), kMsgRecordNotFound)) return false;
  // The members go while their owner still exists to reach them through the set.
  if (!b->Write(DbOwnerMake(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER), kMsgSetOwnerFailed)) return false;
  for (DbStatus s = DbMemberFirst(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER); s != kDbEnd;
       s = DbMemberNext(kDbFirst, ASSEMBLY_TO_ASSY_MEMBER)) {
    if (!b->Write(s, kMsgDatabaseReadFailed)) return false;
    if (!b->Write(DbRecordDelete(kDbFirst), kMsgRecordDeleteFailed)) return false;
  }
  // The walk has left the assembly as the current record, and the delete below takes no key, so it
  // is found again.
  if (!b->Write(DbKeyFind(kDbFirst, A_CODE, key), kMsgRecordNotFound)) return false;
  return b->Write(DbRecordDelete(kDbFirst), kMsgRecordDeleteFailed);
}

// The bytes a called-formula list uses: its names up to and with the empty
// one that ends it.
size_t CalledUsed(const char* list, size_t size) {
  // For the names "AB" and "C" the position goes 3, 5, then 6 with the empty name, and 6 is
  // returned. A list without an end gives size + 1, which is over any limit up to size.
  size_t at = 0;
  while (at < size) {
    size_t n = strnlen(list + at, size - at);
    at += n + 1;
    if (n == 0) return at;
  }
  return size + 1;  // no end within the list
}

}  // namespace

Hook<bool(const char* code)> g_hookAssemblyReplaceAsk("AssemblyReplaceAsk", AskNo);
Hook<DbStatus(int step)> g_hookAssemblyEditorFault("AssemblyEditorFault", NoFault);

Code AssemblyEditorSave(AssemblyBuffer* buffer, bool ask) {
  if (Code c = ItemDbEditCheck(); c != kDone) return c;
  // Taken as unsigned, so that characters from 0x80 up are not mistaken for control characters.
  const auto first = static_cast<unsigned char>(buffer->record.code[0]);
  if (first <= ' ' || first == 0x7F) return kMsgInvalidCode;
  char key[6], remembered[6];
  CodeKey(buffer->record.code, key);
  CodeKey(buffer->lastCode, remembered);
  std::memcpy(buffer->record.code, key, sizeof key);
  DbStatus s = DbKeyFind(kDbFirst, A_CODE, key);
  if (s != kDbOkay && s != kDbNotFound) return kMsgDatabaseReadFailed;
  const bool found = s == kDbOkay;
  // Saving under the remembered code needs no question. With "AB" remembered and "CD" in the
  // record, it is asked only if "CD" is stored already.
  if (found && std::memcmp(key, remembered, sizeof key) != 0 && ask) {
    char shown[7];
    TextCopyN(shown, sizeof shown, key, sizeof key);
    if (!g_hookAssemblyReplaceAsk(shown)) return kCancelled;
  }
  SaveWork w{buffer, found};
  Batch b;
  if (Code c = BatchRun(&b, &SaveBody, &w); c != kDone) return c;
  std::memcpy(buffer->lastCode, key, sizeof key);
  buffer->dirty = 0;
  if (!found) buffer->assemblyCount = buffer->assemblyCount + 1;
  return kDone;
}

Code AssemblyEditorDelete(AssemblyBuffer** buffer) {
  if (Code c = ItemDbEditCheck(); c != kDone) return c;
  char key[6];
  // The remembered code counts here, not the record's, which may hold an unsaved edit. It is
  // copied because the read below replaces it.
  CodeKey((*buffer)->lastCode, key);
  if (key[0] == '\0' || DbKeyFind(kDbFirst, A_CODE, key) != kDbOkay) return kNotDone;

  // What is shown afterwards: the previous assembly, else the first one
  // left, else nothing.
  Code moved = AssemblyRead(buffer, kAssemblyPrevious);
  // The previous assembly had to be read while the key was still there to start from. The first
  // one is read only after the batch, when a deleted assembly can no longer be it.
  bool again = moved != kDone;
  Batch b;
  Code c = BatchRun(&b, &DeleteBody, key);
  if (c == kMsgRecordNotFound) c = kNotDone;
  if (c == kDone) {
    int32_t count = 0;
    if (AssemblyCount(&count) == kDone) (*buffer)->assemblyCount = count;
  }
  if (again) {
    (*buffer)->lastCode[0] = '\0';
    if (AssemblyRead(buffer, kAssemblyFirst) != kDone) AssemblyBufferClear(*buffer);
  }
  return c;
}

void AssemblyMemberCellText(const AssemblyBuffer& buffer, int32_t n, int column, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  const DbAssyMember* m = AssemblyMember(buffer, n);
  if (!m) return;
  switch (column) {
    case kMemberColumnCsi: {
      const int32_t minor = m->minSec;
      std::snprintf(out, size, "%d", minor);
      return;
    }
    case kMemberColumnCode:
      // The mark hides the item code but does not erase it.
      if (m->group == -1)
        TextCopy(out, size, kMemberPicked);
      else
        TextCopyN(out, size, m->itemCode, TextFieldLength(m->itemCode, 5));
      return;
    case kMemberColumnDescription:
      TextCopyN(out, size, m->descrip, TextFieldLength(m->descrip, sizeof m->descrip));
      return;
    case kMemberColumnFormula: {
      // A local image, so that drawing a cell does not disturb the buffer's current formula.
      AssemblyFormulaImage image;
      AssemblyImageMake(buffer.record, m, n, &image);
      if (image.streamLength == 0) return;
      size_t length = 0;
      if (FormulaPrint(FormulaViewOfAssembly(&image), out, size, 0, &length) == kMsgFormulaEmpty) out[0] = '\0';
      return;
    }
    default:
      return;
  }
}

Code AssemblyMemberCellSet(AssemblyBuffer* buffer, int32_t n, int column, const char* text) {
  DbAssyMember* m = AssemblyMember(buffer, n);
  if (!m) return kNotFound;
  switch (column) {
    case kMemberColumnCsi:
      // Reading stops at the first character that is not a digit: "12a" gives 12, and text without
      // a number gives 0.
      m->minSec = static_cast<int32_t>(std::strtol(text, nullptr, 10));
      break;
    case kMemberColumnCode: {
      while (*text == ' ' || *text == '\t') ++text;
      // Only a lone "*" sets the mark, and the stored item code is then kept.
      if (std::strcmp(text, "*") == 0) {
        m->group = -1;
      } else {
        char code[6] = {};
        std::memcpy(code, text, std::min<size_t>(std::strlen(text), 5));
        std::memcpy(m->itemCode, code, sizeof code);
        m->group = 0;
      }
      break;
    }
    case kMemberColumnDescription: {
      char d[sizeof m->descrip] = {};
      std::memcpy(d, text, std::min<size_t>(std::strlen(text), sizeof d - 1));
      std::memcpy(m->descrip, d, sizeof d);
      break;
    }
    case kMemberColumnFormula: {
      // Compiled in a full-size scratch image over the assembly's variables,
      // so that an expression too long for the member is refused with the
      // member's old expression kept.
      if (Code c = AssemblyMemberMakeCurrent(buffer, n); c != kDone) return c;
      const AssemblyFormulaImage& current = buffer->image;
      FormulaRecord scratch{};
      scratch.code = n;
      scratch.flags = current.flags;
      scratch.nVars = current.nVars;
      static_assert(sizeof scratch.vars <= sizeof current.varData);
      std::memcpy(scratch.vars, current.varData, sizeof scratch.vars);
      std::memcpy(scratch.name, current.name, sizeof scratch.name - 1);
      scratch.unit = current.unit;
      Code compiled = FormulaCompile(FormulaViewOfRecord(&scratch), text, nullptr);
      // Clearing the cell is a legitimate edit, so the empty result is stored like any other.
      if (compiled == kMsgFormulaEmpty) compiled = kDone;
      // A text that does not compile, and whose error form does not fit
      // either, leaves the member as it was with the compiler's word.
      if (compiled != kDone && scratch.streamLength > kAssemblyStreamSize) return compiled;
      // The list must end within the member's smaller field, or the copy below would cut it. Both
      // sizes are checked before the image is changed.
      if (CalledUsed(scratch.called, sizeof scratch.called) > kAssemblyCalledSize) return kMsgCalledNamesFull;
      if (scratch.streamLength > kAssemblyStreamSize) return kMsgFormulaTooComplex;
      AssemblyFormulaImage& image = buffer->image;
      std::memset(image.called, 0, sizeof image.called);
      std::memcpy(image.called, scratch.called, kAssemblyCalledSize);
      image.streamLength = scratch.streamLength;
      std::memset(image.stream, 0, sizeof image.stream);
      std::memcpy(image.stream, scratch.stream, scratch.streamLength);
      if (Code c = AssemblyCurrentStore(buffer); c != kDone) return c;
      // A text with an error can still have been stored by now, so a failure code here does not
      // mean that the member is unchanged.
      return compiled;
    }
    default:
      return kNotFound;
  }
  buffer->dirty = 1;
  return kDone;
}

void AssemblyMemberTogglePicked(AssemblyBuffer* buffer, int32_t n) {
  DbAssyMember* m = AssemblyMember(buffer, n);
  if (!m) return;
  m->group = m->group == -1 ? 0 : -1;
  buffer->dirty = 1;
}

Code AssemblyMemberAddItem(AssemblyBuffer** buffer, const DbItem& item, bool picked) {
  // Zero-filled, which leaves the new member without an expression.
  DbAssyMember m{};
  m.minSec = item.minSec;
  std::memcpy(m.itemCode, item.itemCode, sizeof m.itemCode);
  m.group = picked ? -1 : 0;
  std::memcpy(m.descrip, item.descrip, sizeof m.descrip);
  m.unit = item.takeoffUnit;
  if (Code c = AssemblyMemberAppend(buffer, m); c != kDone) return c;
  (*buffer)->dirty = 1;
  return kDone;
}
