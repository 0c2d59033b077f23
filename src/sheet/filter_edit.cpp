/*
 * Edits a filter record in place, and a separate copy of its sort section. Columns, bindings and
 * label slots are three parallel arrays with one shared index, so an insert or a removal shifts
 * all three alike, then sets the counts and points the label offsets at their slots again. Single
 * columns and bindings are copied out, changed and copied back. For sorting, SortEditFrom takes
 * the copy, SortEditKeySet changes its keys, and the record sees nothing until SortEditStore.
 */
#include "sheet/filter_edit.h"

#include <cstring>

#include "estimate/sort_definition.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

int Count(const Filter* f) { return f->header->columnCount; }

FilterColumn ColumnAt(const Filter* f, int i) {
  FilterColumn c;
  std::memcpy(&c, &f->columns[i], sizeof c);
  return c;
}

FilterBinding BindingAt(const Filter* f, int i) {
  FilterBinding b;
  std::memcpy(&b, &f->bindings[i], sizeof b);
  return b;
}

// Finds the slot by index, not by the column's labelOffset, so it holds only for a record in the
// fixed-capacity form.
char* Slot(Filter* f, int i) { return f->labels + static_cast<size_t>(i) * kFilterLabelSlot; }

// Keeps the two counts equal and the fixed columns within 0..n: with 5 of 5 columns fixed,
// removing one leaves 4 fixed.
void CountsSet(Filter* f, int n) {
  f->header->columnCount = static_cast<int16_t>(n);
  f->header->bindingCount = static_cast<int16_t>(n);
  if (f->header->fixedColumns > n) f->header->fixedColumns = static_cast<int16_t>(n);
  if (f->header->fixedColumns < 0) f->header->fixedColumns = 0;
}

}  // namespace

// Needed after every shift, because a moved column brings its old offset along: one moved from 2
// to 3 still says 72 while its heading now lies at 108.
void FilterLabelsRepoint(Filter* f) {
  for (int i = 0; i < Count(f) && i < kFilterColumnsMax; ++i) {
    FilterColumn c = ColumnAt(f, i);
    c.labelOffset = static_cast<uint16_t>(static_cast<size_t>(i) * kFilterLabelSlot);
    std::memcpy(&f->columns[i], &c, sizeof c);
  }
}

Code FilterColumnInsert(Filter* f, int at, const Filter* catalogue, int entry) {
  int n = Count(f);
  // Tested before anything moves: with at most 63 columns the last entry lands at index 63 at the
  // furthest, still inside the arrays.
  if (n >= kFilterColumnsMax || f->header->bindingCount >= kFilterColumnsMax) return kMsgFilterFull;
  if (!catalogue || entry < 0 || entry >= catalogue->header->columnCount) return kMsgFilterNotFound;
  if (at < 0) at = 0;
  if (at > n) at = n;
  const int after = n - at;
  // The ranges overlap, hence memmove. With 5 columns and `at` 2, entries 2..4 go to 3..5; when
  // appending, `after` is 0 and nothing moves.
  std::memmove(&f->columns[at + 1], &f->columns[at], sizeof(FilterColumn) * static_cast<size_t>(after));
  std::memmove(&f->bindings[at + 1], &f->bindings[at], sizeof(FilterBinding) * static_cast<size_t>(after));
  std::memmove(Slot(f, at + 1), Slot(f, at), kFilterLabelSlot * static_cast<size_t>(after));
  FilterColumn c = ColumnAt(catalogue, entry);
  c.pixelWidth = 0;
  std::memcpy(&f->columns[at], &c, sizeof c);
  FilterBinding b = BindingAt(catalogue, entry);
  std::memcpy(&f->bindings[at], &b, sizeof b);
  // The slot still holds the heading of the column that moved right, so it is cleared; the
  // catalogue's own label is not taken over.
  std::memset(Slot(f, at), 0, kFilterLabelSlot);
  CountsSet(f, n + 1);
  FilterLabelsRepoint(f);
  return kDone;
}

void FilterColumnRemove(Filter* f, int at) {
  int n = Count(f);
  if (at < 0 || at >= n) return;
  const int after = n - at - 1;
  std::memmove(&f->columns[at], &f->columns[at + 1], sizeof(FilterColumn) * static_cast<size_t>(after));
  std::memmove(&f->bindings[at], &f->bindings[at + 1], sizeof(FilterBinding) * static_cast<size_t>(after));
  std::memmove(Slot(f, at), Slot(f, at + 1), kFilterLabelSlot * static_cast<size_t>(after));
  // The shift leaves the old last entry in place twice. With 5 columns and `at` 1, entries 2..4
  // move to 1..3 and index 4 is zeroed here.
  std::memset(&f->columns[n - 1], 0, sizeof(FilterColumn));
  std::memset(&f->bindings[n - 1], 0, sizeof(FilterBinding));
  std::memset(Slot(f, n - 1), 0, kFilterLabelSlot);
  CountsSet(f, n - 1);
  FilterLabelsRepoint(f);
}

void FilterHeadingShow(const char* heading, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = 0;
  for (const char* p = heading ? heading : ""; *p; ++p) {
    char esc = *p == '\t' ? 't' : *p == '\n' ? 'n' : *p == '\r' ? 'r' : *p == '\\' ? '\\' : 0;
    size_t need = esc ? 2 : 1;
    // Keeps room for the NUL and never splits an escape: with size 4, "ab" and a tab give just
    // "ab", as the tab would need two more characters.
    if (n + need >= size) break;
    if (esc) {
      out[n++] = '\\';
      out[n++] = esc;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = '\0';
}

bool FilterHeadingStore(Filter* f, int column, const char* text) {
  if (column < 0 || column >= Count(f) || column >= kFilterColumnsMax) return false;
  // Built apart and zero-filled, so the copy replaces the whole slot and leaves no tail of a
  // longer earlier heading.
  char heading[kFilterLabelSlot] = {};
  size_t n = 0;
  for (const char* p = text ? text : ""; *p && n + 1 < sizeof heading; ++p) {
    char c = *p;
    if (c == '\\') {
      char next = p[1];
      char real = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == '\\' ? '\\' : 0;
      // A backslash before any other character, or at the end of the text, is kept as typed.
      if (real) {
        c = real;
        ++p;
      }
    }
    heading[n++] = c;
  }
  std::memcpy(Slot(f, column), heading, sizeof heading);
  FilterColumn c = ColumnAt(f, column);
  c.labelOffset = static_cast<uint16_t>(static_cast<size_t>(column) * kFilterLabelSlot);
  std::memcpy(&f->columns[column], &c, sizeof c);
  return true;
}

const char* FilterDecimalsText(const Filter* f, int column) {
  if (!f || column < 0 || column >= Count(f)) return "";
  FilterBinding b = BindingAt(f, column);
  if (b.type != kBindNumber) return "";
  static const char* const kShown[] = {"4", "3", "2", "1", "0", "0"};
  return b.format >= 0 && b.format <= 5 ? kShown[b.format] : "";
}

bool FilterDecimalsStore(Filter* f, int column, const char* text) {
  if (!f || column < 0 || column >= Count(f) || !text) return false;
  FilterBinding b = BindingAt(f, column);
  if (b.type != kBindNumber) return false;
  while (*text == ' ') ++text;
  size_t len = std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') --len;
  // Once blanks are trimmed one character must remain: " 2 " is taken, while "", "12" and "5" are
  // refused.
  if (len != 1 || text[0] < '0' || text[0] > '4') return false;
  // Indexed by the digit: 3 gives format 1, which is shown as "3" again. Format 4 also shows "0",
  // but typing 0 stores 5.
  static const int16_t kFormat[] = {5, 3, 2, 1, 0};
  b.format = kFormat[text[0] - '0'];
  std::memcpy(&f->bindings[column], &b, sizeof b);
  return true;
}

// ---- Sorting
// ---------------------------------------------------------------------------------------------------------

bool SortKeyNamesField(const SortKey& k) {
  return k.fieldOffset != 0 || k.fieldWidth != 0 || k.fieldKind != 0 || k.kindArg != 0;
}

SortEdit SortEditFrom(const Filter* f) {
  SortEdit e{};
  e.flags = f->header->viewFlags;
  int n = f->header->sortKeyCount;
  if (n < 0) n = 0;
  if (n > kSortDialogKeys) n = kSortDialogKeys;
  std::memcpy(e.keys, f->sortKeys, sizeof(SortKey) * static_cast<size_t>(n));
  e.keyCount = static_cast<int16_t>(n);
  return e;
}

void SortEditStore(const SortEdit& e, Filter* f) {
  int n = e.keyCount < 0 ? 0 : e.keyCount > kSortDialogKeys ? kSortDialogKeys : e.keyCount;
  // Clears all four keys of the record, though the dialog's copy carries at most three.
  std::memset(f->sortKeys, 0, sizeof(SortKey) * kFilterSortKeysMax);
  std::memcpy(f->sortKeys, e.keys, sizeof(SortKey) * static_cast<size_t>(n));
  f->header->sortKeyCount = static_cast<int16_t>(n);
  f->header->viewFlags = e.flags;
}

void SortEditKeySet(SortEdit* e, int key, const Filter* catalogue, int entry) {
  if (key < 0 || key >= kSortDialogKeys) return;
  // Starts from the present key so that the bytes outside the binding, such as the direction,
  // survive a change of field.
  SortKey k;
  std::memcpy(&k, &e->keys[key], sizeof k);
  if (catalogue && entry >= 0 && entry < catalogue->header->columnCount) {
    FilterBinding b = BindingAt(catalogue, entry);
    k.fieldOffset = b.fieldOffset;
    k.fieldWidth = b.fieldSize;
    k.fieldKind = b.type;
    k.kindArg = b.format;
  } else {
    k = SortKey{};
  }
  std::memcpy(&e->keys[key], &k, sizeof k);
  // Keys must have no gap: clearing the second of three leaves a count of 1 and clears the third
  // too.
  int n = 0;
  while (n < kSortDialogKeys && SortKeyNamesField(e->keys[n])) ++n;
  for (int i = n; i < kSortDialogKeys; ++i) std::memset(&e->keys[i], 0, sizeof(SortKey));
  e->keyCount = static_cast<int16_t>(n);
}

// The order decides conflicts: if Show Headings and Show Heading Totals are both set, the first
// test drops the latter and the second test no longer applies. Hide Details is judged last, on the
// settled flags.
int32_t SortFlagsRule(int32_t flags, int32_t* disabled) {
  int32_t off = 0;
  if (flags & (kSortHeadings | kSortTotals)) {
    flags &= ~kSortHeadingTotals;
    off |= kSortHeadingTotals;
  }
  if (flags & kSortHeadingTotals) {
    flags &= ~(kSortHeadings | kSortTotals);
    off |= kSortHeadings | kSortTotals;
  }
  if (!(flags & (kSortHeadings | kSortTotals | kSortHeadingTotals))) {
    flags &= ~kSortHideDetails;
    off |= kSortHideDetails;
  }
  if (disabled) *disabled = off;
  return flags;
}

// `out` receives catalogue indexes, so a position in the list and its entry number differ once an
// entry has been skipped.
int SortFieldEntries(const Filter* catalogue, int* out, int size) {
  int n = 0;
  if (!catalogue) return 0;
  for (int i = 0; i < catalogue->header->columnCount && n < size; ++i)
    if (FilterLabel(catalogue, i)[0] != '(') out[n++] = i;
  return n;
}
