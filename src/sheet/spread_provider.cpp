// The provider block: installing one, the defaults of null operations, and
// asking for the row count again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

// Copies a provider block into the grid's state and keeps the row count in step with it.
// Operations left null get defaults, so callers of those pointers need no null test. A refresh
// asks the provider for its count, stores it, then adjusts scroll ranges and the current cell.
constexpr uint16_t kMaxRows = 0x7FFF;  // rows are 16-bit; 0xFF00 and up mean -1

uint16_t DefaultRowCount(SpreadProvider* p) { return p->rowCount; }

const SpreadCell* DefaultCell(SpreadProvider*, uint16_t, uint16_t) {
  static const SpreadCell empty{"", 0, 0, 0, 0, 0};
  return &empty;
}

uint16_t DefaultCanEdit(SpreadProvider*, uint16_t, uint16_t) { return 0; }
uint32_t DefaultSetCell(SpreadProvider*, uint16_t, uint16_t, const char*) { return 0; }

const SpreadRow* DefaultRow(SpreadProvider*, uint16_t) {
  static const SpreadRow none{};
  return &none;
}

uint16_t DefaultQueryFormats(SpreadProvider*, const SpreadCellAt*, UINT*, uint16_t, UINT) { return 0; }
uint32_t DefaultDoOperation(SpreadProvider*, const SpreadCellAt*, UINT*, const SpreadData*, UINT) { return 0; }

// The row number counted from 1, for rows below the count.
const SpreadCell* DefaultLabel(SpreadProvider* p, uint16_t row, uint16_t) {
  static char text[8];
  static SpreadCell cell;
  // Text and cell are static, so the next call overwrites the label returned before.
  cell = SpreadCell{text, 0, 0, 0, 0, 0};
  text[0] = 0;
  // Row 0 reads "1"; the largest possible number, 65535, fits the eight bytes with its terminator.
  if (row < p->rowCount) cell.length = static_cast<uint16_t>(snprintf(text, sizeof text, "%u", row + 1u));
  return &cell;
}

}  // namespace

void SpreadProviderInstall(HWND hwnd, SpreadState* s, const SpreadProvider* p) {
  if (p)
    memcpy(&s->provider, p, sizeof s->provider);
  else
    s->provider = SpreadProvider{};  // no rows, every operation the default
  SpreadProvider& b = s->provider;
  // Set after the copy, so the grid's own window and edit buffer replace whatever the caller's
  // block held.
  b.grid = hwnd;
  b.editBufferNear = 0;
  b.editBuffer = SpreadEditBuffer();
  b.editBufferSize = kSpreadEditBufferSize;
  if (!b.GetRowCount) b.GetRowCount = DefaultRowCount;
  if (!b.GetCell) b.GetCell = DefaultCell;
  if (!b.CanEdit) b.CanEdit = DefaultCanEdit;
  if (!b.SetCell) b.SetCell = DefaultSetCell;
  if (!b.GetRow) b.GetRow = DefaultRow;
  if (!b.QueryFormats) b.QueryFormats = DefaultQueryFormats;
  if (!b.DoOperation) b.DoOperation = DefaultDoOperation;
  if (!b.GetLabel) b.GetLabel = DefaultLabel;
}

uint16_t SpreadRefreshRows(HWND hwnd, SpreadState* s) {
  uint16_t old = s->rowCount;
  uint16_t n = std::min(s->provider.GetRowCount(&s->provider), kMaxRows);
  // The provider's callback may have destroyed the window, so the state is looked up again before
  // use.
  s = SpreadStateOf(hwnd);
  if (!s) return old;
  s->provider.rowCount = n;
  RECT area = s->cellArea;
  area.left = 0;
  InvalidateRect(hwnd, &area, TRUE);
  // An equal count still repaints the cells and row labels, but leaves ranges and current cell
  // alone.
  if (n == old) return old;
  s->rowCount = n;
  SpreadLayoutRanges(hwnd, s);
  // With n = 10, current row 12 moves to 10, while row 10 itself stays. kSpreadWhole is 65535 and
  // would compare as beyond any count, hence the separate test.
  if (s->curRow != kSpreadWhole && s->curRow > n) SpreadSetCurrent(hwnd, s, n, SpreadSigned(s->curCol));
  if ((s = SpreadStateOf(hwnd)) == nullptr) return old;
  SpreadScrollIntoView(hwnd, s, SpreadSigned(s->curRow), SpreadSigned(s->curCol));
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}
