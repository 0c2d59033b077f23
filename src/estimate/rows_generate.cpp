// Generating the rows of a sorted view.
#include "estimate/rows_generate.h"

#include <cstring>

#include "estimate/item.h"
#include "estimate/list_entry.h"
#include "estimate/rows_list.h"
#include "estimate/sort_compare.h"
#include "estimate/sort_definition.h"
#include "store/record.h"
#include "store/store_hooks.h"

namespace {

constexpr int32_t kNoteRows = 50;  // more items than this show "Calculating Totals..."

// Copies the bytes into a local record, so changes made to the result never reach the caller's
// item.
EstItem ItemOf(const uint8_t* bytes) {
  EstItem item;
  std::memcpy(&item, bytes, sizeof item);
  return item;
}

// Adds an item to a sums record, in gross costs for a gross view.
void AddItem(EstFileHandle* h, EstItem* total, const uint8_t* bytes, bool gross) {
  EstItem item = ItemOf(bytes);
  // The gross conversion works on the local copy, so the loaded item keeps its own costs and a
  // later pass over it starts from the same figures.
  if (gross) g_hookGrossView(h, -1, reinterpret_cast<uint8_t*>(&item));
  ItemAddSums(total, item);
}

// Unit prices follow from the totals and the quantity.
void RederivePrices(EstItem* record) {
  ItemSetField(record, -1, 0.0);
  record->flags = 0;
}

// A sums record made from an item: a copy with its sums cleared.
EstItem SumsFrom(const uint8_t* bytes, int16_t type) {
  EstItem r = ItemOf(bytes);
  ItemClearSums(&r, type);
  return r;
}

// Finds the assembly record through the index stored in the item and hands back its file offset
// too, because Close writes the record to that same place. The sums are cleared in memory only;
// the file keeps its old ones until then. An entry with offset 0 is reported as kEstNotFound.
[[nodiscard]] Code AssemblyRead(EstFileHandle* h, const uint8_t* item, EstItem* out, int32_t* offset) {
  int16_t index;
  std::memcpy(&index, item + kOffAssemblyIndex, sizeof index);
  if (Code c = TableOffsetGet(h, kTableLists, kAssemblyListType, index, offset); c != kDone) return c;
  if (*offset == 0) return kEstNotFound;
  if (Code c = RecordReadAt(h, *offset, out, sizeof *out); c != kDone) return c;
  ItemClearSums(out, 0);
  return kDone;
}

// Builds the listing group by group. Open writes or reads the group's generated records and so
// learns their offsets, the caller's loop adds each item to `sums` or `assembly`, and Close writes
// the finished records back at those offsets. Open and Close must therefore alternate, since one
// set of fields serves every group in turn.
struct Generator {
  EstFileHandle* h;
  bool headings, totals, separators, assemblies, headingTotals, hideDetails, gross;
  RowList rows;
  EstItem sums;  // subtotal or heading-total record of the current group
  int32_t sumsAt = 0;
  EstItem assembly;  // the current group's assembly record
  int32_t assemblyAt = 0;
  // Offset of the one blank record that every separator row of this listing shares; 0 until the
  // first separator is needed.
  int32_t placeholder = 0;

  [[nodiscard]] Code Write(const EstItem& r, int32_t* at) { return ScratchRecordWrite(h, &r, at); }

  // The rows that open a group whose first item is `first`.
  [[nodiscard]] Code Open(const uint8_t* first) {
    // The record is written here with empty sums only to obtain its offset. A heading total is
    // listed at once, above its items, while a subtotal is listed by Close, below them.
    if (totals || headingTotals) {
      sums = SumsFrom(first, totals ? kTypeScratch33 : kTypeScratch34);
      if (Code c = Write(sums, &sumsAt); c != kDone) return c;
      if (headingTotals)
        if (Code c = rows.Push(sumsAt); c != kDone) return c;
    }
    if (headings) {
      // A heading is a copy of the group's first item under another type, so it carries the value
      // the group is sorted by.
      EstItem heading = ItemOf(first);
      heading.recordType = kTypeScratch32;
      heading.flags = 0;
      int32_t at = 0;
      if (Code c = Write(heading, &at); c != kDone) return c;
      if (Code c = rows.Push(at); c != kDone) return c;
    }
    if (assemblies) {
      if (Code c = AssemblyRead(h, first, &assembly, &assemblyAt); c != kDone) return c;
      // The row listed is the assembly's own record from the list, not a scratch copy.
      if (Code c = rows.Push(assemblyAt); c != kDone) return c;
    }
    return kDone;
  }

  // The rows that close the current group.
  [[nodiscard]] Code Close() {
    if (totals || headingTotals) {
      if (Code c = RecordWriteAt(h, sumsAt, &sums, sizeof sums); c != kDone) return c;
      if (totals)
        if (Code c = rows.Push(sumsAt); c != kDone) return c;
    }
    if (assemblies) {
      // Prices can be derived only now, when the last item of the group has been added.
      RederivePrices(&assembly);
      if (Code c = RecordWriteAt(h, assemblyAt, &assembly, sizeof assembly); c != kDone) return c;
    }
    if (separators) {
      if (placeholder == 0) {
        EstItem blank;
        std::memset(&blank, 0, sizeof blank);
        ItemClearSums(&blank, kTypeFreePlaceholder);
        if (Code c = Write(blank, &placeholder); c != kDone) return c;
      }
      if (Code c = rows.Push(placeholder); c != kDone) return c;
    }
    return kDone;
  }
};

}  // namespace

Code RowsGenerateList(EstFileHandle* h, const TableSort& sort, const uint8_t* const* items, const int32_t* offsets,
                      int32_t n, int32_t** rows, int32_t* count) {
  *rows = nullptr;
  *count = 0;
  int32_t o = sort.options;
  // Plain listing: no items, nothing to group by, or no option that adds rows. Separators count
  // only while details are shown, so separators with hidden details and no other row option also
  // list every item.
  bool nothing = n == 0 || (sort.keyCount == 0 && !(o & kSortAssemblies)) ||
                 (!(o & (kSortHeadings | kSortTotals | kSortAssemblies | kSortHeadingTotals)) &&
                  ((o & kSortHideDetails) || !(o & kSortSeparators)));
  Generator g{};
  g.h = h;
  if (nothing) {
    // With room for all n offsets reserved, the pushes below cannot fail. An empty view still
    // reserves one slot.
    if (Code c = g.rows.Reserve(n > 0 ? n : 1); c != kDone) return c;
    for (int32_t i = 0; i < n; ++i) (void)g.rows.Push(offsets[i]);
    *count = g.rows.n;
    *rows = g.rows.Release();
    return kDone;
  }
  g.assemblies = o & kSortAssemblies;
  g.headingTotals = o & kSortHeadingTotals;
  // Assembly rows and heading totals each displace plain headings and subtotals. Thus `totals` and
  // `headingTotals` are never both set, and the single `sums` record is enough.
  g.headings = (o & kSortHeadings) && !g.assemblies && !g.headingTotals;
  g.totals = (o & kSortTotals) && !g.assemblies && !g.headingTotals;
  g.separators = o & kSortSeparators;
  g.hideDetails = o & kSortHideDetails;
  g.gross = o & kSortGross;
  TableSort groupSort{};
  groupSort.keyCount = 1;
  // Groups depend on the first key alone; further keys only order items inside a group. As just
  // neighbouring items are compared, the input must already be sorted by this key.
  groupSort.keys[0] = g.assemblies ? SortAssemblyKey() : sort.keys[0];
  SortContext group;
  SortContextBegin(&group, h, groupSort, kItemSize);

  bool note = n > kNoteRows;
  if (note) g_hookStoreNoteShow("Calculating Totals...");
  // Rows per item if every item formed its own group. With 100 items, subtotals and separators,
  // `per` is 3 and 20 + 300 + 20 = 340 slots are reserved. Assembly rows are not counted in `per`;
  // Push grows the list if they need more.
  int per = 1 + (g.separators ? 1 : 0) + (g.headingTotals ? 1 : 0) + (g.totals ? 1 : 0) + (g.headings ? 1 : 0);
  Code c = g.rows.Reserve(n / 5 + per * n + 20);
  if (c == kDone) c = g.Open(items[0]);
  for (int32_t i = 0; i < n && c == kDone; ++i) {
    bool last = i == n - 1;
    // Testing `last` first keeps items[i + 1] from being read past the end.
    bool ends = last || SortKeyCompare(&group, groupSort.keys[0], items[i], items[i + 1]) != 0;
    // Items are summed whether or not they are listed, so hidden details still count in the
    // totals.
    if (g.totals || g.headingTotals) AddItem(h, &g.sums, items[i], g.gross);
    if (g.assemblies) AddItem(h, &g.assembly, items[i], g.gross);
    if (!g.hideDetails) c = g.rows.Push(offsets[i]);
    // The last group is closed like every other, separator included.
    if (c == kDone && ends) c = g.Close();
    if (c == kDone && ends && !last) c = g.Open(items[i + 1]);
  }
  // The loop stops on an error instead of returning, so the note is hidden and the sort context
  // ended on failure as well.
  if (note) g_hookStoreNoteHide();
  SortContextEnd(&group);
  if (c != kDone) {
    g.rows.Free();
    return c;
  }
  *count = g.rows.n;
  *rows = g.rows.Release();
  return kDone;
}
