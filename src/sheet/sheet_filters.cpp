// Applying filters to the sheet; the width memory; the Filters menu.
#include "sheet/sheet_filters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "estimate/sort_table.h"
#include "platform/os/format.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "sheet/filter_cfg.h"

namespace {

// Changing the sheet's filter means keeping what the user did to the old one, taking its
// successor, and rebuilding the rows. SheetFilters carries the state between calls, including the
// new filter's own widths as they were before the width memory was added. Those own values are the
// baseline: FilterWidthsWrite stores differences from them and FilterWidthsApply adds the
// differences back. KeepCurrent is the shared saving step of applying, storing and shutting down,
// and it has to run while the current filter still exists.
bool Remembered(const Filter* f) {
  return f && (f->header->origin == kFilterBuiltin || f->header->origin == kFilterDefault);
}

void WidthKey(int key, char (&out)[16]) { Format(out, sizeof out, "Widths%d", key); }

int16_t WidthSpec(const Filter* f, int i) {
  // Copied out bytewise, so the read doesn't depend on how the column array is aligned.
  FilterColumn c;
  std::memcpy(&c, &f->columns[i], sizeof c);
  return c.widthSpec;
}

// Must run before FilterWidthsApply. Taken afterwards, the baseline would already hold the
// remembered differences, and the next write would find none and drop them.
void RememberOwn(SheetFilters* s, const Filter* f) {
  s->ownFixed = f->header->fixedColumns;
  s->ownCount = f->header->columnCount;
  for (int i = 0; i < s->ownCount; ++i) s->ownWidths[i] = WidthSpec(f, i);
}

// Step 2 and 3 for the filter that is going.
Code KeepCurrent(SheetFilters* s, bool saveCfg) {
  if (!s->current) return kDone;
  if (Remembered(s->current)) {
    FilterWidthsWrite(s->widthKey, s->current, s->ownFixed, s->ownWidths, s->ownCount);
    return kDone;
  }
  if (saveCfg && s->current->header->origin == kFilterFromCfg && s->number > 0) {
    // FilterSave takes the number by pointer; the local copy keeps s->number as it is whatever
    // comes back.
    int16_t n = s->number;
    return FilterSave(&n, s->current);
  }
  return kDone;
}

}  // namespace

void FilterWidthsWrite(int key, const Filter* f, int16_t ownFixed, const int16_t* own, int ownCount) {
  if (!Remembered(f) || key < 0) return;
  // Compares only columns present both in the filter and in the baseline.
  const int n = f->header->columnCount < ownCount ? f->header->columnCount : ownCount;
  int last = -1;
  for (int i = 0; i < n; ++i)
    if (WidthSpec(f, i) != own[i]) last = i;
  // A difference of two 16-bit widths takes at most seven characters with its comma, as in
  // ",-65535", so eight per column are enough.
  char value[kFilterColumnsMax * 8 + 16] = "";
  // A changed non-scrolling count alone is kept too, so nothing the user set is lost.
  if (last >= 0 || f->header->fixedColumns != ownFixed) {
    size_t len = Format(value, sizeof value, "%d", f->header->fixedColumns);
    // With own widths 10, 12, 8, current widths 10, 15, 8 and a fixed count of 2, the value is
    // "2,0,3"; the unchanged last column is left out.
    for (int i = 0; i <= last; ++i) len += Format(value + len, sizeof value - len, ",%d", WidthSpec(f, i) - own[i]);
  }
  char name[16];
  WidthKey(key, name);
  // Written even when nothing differs, so an older entry is replaced and not applied again next
  // time.
  WritePrivateProfileString(kIniSectionProgram, name, value, kProgramIni);
}

void FilterWidthsApply(int key, Filter* f) {
  char name[16];
  WidthKey(key, name);
  char value[kFilterColumnsMax * 12 + 16];
  GetPrivateProfileString(kIniSectionProgram, name, "", value, sizeof value, kProgramIni);
  const char* p = value;
  while (*p == ' ') ++p;
  if (!*p) return;
  const int count = f->header->columnCount;
  // Index -1 stands for the leading fixed count, and columns start at 0. "2,0,3" on widths 10, 12,
  // 8 gives 10, 15, 8. Columns beyond the stored numbers keep their widths, and a malformed number
  // or missing comma ends the reading with the earlier values kept.
  for (int i = -1; *p && i < count; ++i) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    if (i < 0) {
      if (v >= 0 && v <= count) f->header->fixedColumns = static_cast<int16_t>(v);
    } else {
      FilterColumn c;
      std::memcpy(&c, &f->columns[i], sizeof c);
      long w = c.widthSpec + v;
      // A sum outside the 16-bit range is ignored and the column keeps its own width.
      if (w >= -32768 && w <= 32767) c.widthSpec = static_cast<int16_t>(w);
      std::memcpy(&f->columns[i], &c, sizeof c);
    }
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
}

Code SheetFilterRows(const SheetFilters* s, EstFileHandle* h, int16_t* shown) {
  // Without an estimate or a filter this is a success, and *shown is left untouched.
  if (!h || !s->current) return kDone;
  const FilterHeader& hd = *s->current->header;
  SortKey keys[kFilterSortKeysMax] = {};
  std::memcpy(keys, s->current->sortKeys, sizeof(SortKey) * static_cast<size_t>(hd.sortKeyCount));
  return SortTableShow(h, hd.sortKeyCount, keys, hd.viewFlags, shown);
}

Code SheetFilterApply(SheetFilters* s, int number, Filter* ready, EstFileHandle* h, const SheetLayoutSink* sink) {
  // This return also skips the row rebuild. To refresh the rows under the same filter, call
  // SheetFilterRows.
  if (!ready && s->current && s->number == number) return kDone;
  // An edited filter replacing the current one of its number carries its own
  // widths: the one it replaces leaves no width memory behind.
  Code first = ready && s->number == number ? kDone : KeepCurrent(s, !ready);
  Filter* next = ready;
  if (!next) {
    Code c = FilterLoad(number, &next);
    if (!next) return c;
    // The load can fail and still supply a filter. The number then changes to the system
    // default's, so that the state and the width key match what is shown.
    if (c != kDone) {
      number = kFilterSystemDefault;
      if (first == kDone) first = c;
    }
  } else {
    next->header->number = static_cast<int16_t>(number);
  }
  RememberOwn(s, next);
  if (Remembered(next)) FilterWidthsApply(number, next);
  if (sink && sink->install) sink->install(sink->ctx, next);
  Filter* old = s->current;
  s->current = next;
  s->number = static_cast<int16_t>(number);
  s->widthKey = static_cast<int16_t>(number);
  // The caller may hand over the current object itself as ready; releasing it then would free the
  // filter just installed.
  if (old != next) FilterRelease(old);
  // Comes after the swap because SheetFilterRows reads s->current. A failure here is reported, but
  // the new filter stays, and an earlier error takes precedence.
  if (Code c = SheetFilterRows(s, h); CodeIsFailure(c) && first == kDone) first = c;
  return first;
}

Code SheetFiltersStore(SheetFilters* s) { return KeepCurrent(s, true); }

Code SheetFiltersShutdown(SheetFilters* s) {
  // Saving comes first, as it reads the filter released next. A failed save doesn't stop the
  // release or the close; its code is returned at the end.
  Code c = KeepCurrent(s, true);
  FilterRelease(s->current);
  *s = SheetFilters{};
  FilterCfgClose();
  return c;
}

int SheetFilterForCommand(int command) { return command >= 420 && command <= 440 ? command - 420 : -1; }

// Filter 19 gives 439, while filter 20 gives 0 although command 440 chooses it.
int SheetFilterCheckedCommand(int number) { return number >= 0 && number < 20 ? 420 + number : 0; }

int SheetFilterForView(int view, int sheetNumber) {
  if (view == 1) return kFilterTotalsPage;
  if (view == 2) return kFilterTakeoff;
  return sheetNumber;
}
