// A provider for grid tests, the end-to-end grid program and the benchmark:
// 32,000 rows of five columns (a text, an editable quantity, a unit the
// provider refuses to edit, a coloured total, a two-line note), copy and
// paste with a private clipboard format, and a log of what the grid asked.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/global_memory.h"
#include "sheet/spread.h"

// Answers the grid's callbacks from computed text, so the rows cost no storage; only edited cells
// are kept, in a map that Text consults first. The constructor fills a block of captureless
// callbacks and stores this object's address in it, from which the callbacks that need state
// recover the object. Layout fills the column table and must run before the grid can use that
// table. Cell and Row answer with pointers to members that their next call overwrites. Set, paste,
// clear and undo change the edit map, while setCells, ops and the counters record the calls for a
// test to check.
struct TestProvider {
  enum Column { kItem, kQty, kUnit, kTotal, kNote, kColumns };
  static constexpr COLORREF kRed = RGB(200, 0, 0);
  static constexpr uint16_t kColoredRow = 2;  // its total is red
  static constexpr uint16_t kTwoLineRow = 3;  // its note has two lines

  uint16_t rows = 32000;
  int columns = kColumns;  // more for the benchmark: cells repeat the quantity
  std::map<std::pair<int, int>, std::string> edits;
  std::vector<std::string> setCells;  // "row,col=text" for each SetCell
  std::vector<std::string> ops;       // "copy 0,1 -> fmt" ...
  int getRows = 0, getCells = 0;
  UINT privateFormat = 0;
  uint32_t setFlags = 1;  // repaint flags SetCell answers
  std::string lastCleared;
  // A row of -1 means nothing can be undone; Query offers undo, and Do restores a cell, only from
  // row 0 up.
  std::pair<int, int> lastClearedAt{-1, -1};

  SpreadProvider block{};
  // Layout writes one entry per column here, so its count must not exceed 16, and the packed names
  // must fit in labels.
  SpreadColumn layoutColumns[16]{};
  char labels[256]{};
  SpreadLayout layout{};

  TestProvider() {
    privateFormat = RegisterClipboardFormat("TarvikTestCell");
    TestProvider* self = this;
    // The block holds this object's address, so the object must stay where it was built: a copy's
    // callbacks would still reach the first one.
    memcpy(block.owner0, &self, sizeof self);
    block.GetRowCount = [](SpreadProvider* p) { return Of(p)->rows; };
    block.GetCell = [](SpreadProvider* p, uint16_t r, uint16_t c) { return Of(p)->Cell(r, c); };
    block.CanEdit = [](SpreadProvider*, uint16_t, uint16_t c) -> uint16_t { return c == kUnit ? 0 : 1; };
    block.SetCell = [](SpreadProvider* p, uint16_t r, uint16_t c, const char* t) { return Of(p)->Set(r, c, t); };
    block.GetRow = [](SpreadProvider* p, uint16_t r) { return Of(p)->Row(r); };
    block.QueryFormats = [](SpreadProvider* p, const SpreadCellAt* at, UINT* f, uint16_t n, UINT op) {
      return Of(p)->Query(at, f, n, op);
    };
    block.DoOperation = [](SpreadProvider* p, const SpreadCellAt* at, UINT* slot, const SpreadData* d, UINT op) {
      return Of(p)->Do(at, slot, d, op);
    };
  }

  // The layout: widths in eighths of a character, the quantity editable,
  // the unit asking CanEdit, a label with a line feed.
  SpreadLayout* Layout(int count = kColumns) {
    columns = count;
    static const char* const names[] = {"Item", "Qty", "Unit", "Labor\nTotal", "Note"};
    // Offset of the next label. Names are packed with their terminators: Item at 0, Qty at 5, Unit
    // at 9, Labor at 14.
    size_t at = 0;
    for (int c = 0; c < count; ++c) {
      const char* n = c < kColumns ? names[c] : "Extra";
      uint16_t flags = c == kItem || c == kNote ? SPC_LEFT : 0;
      if (c == kQty || c == kNote || c >= kColumns) flags |= SPC_EDITABLE;
      if (c == kUnit) flags |= SPC_ASKEDIT | SPC_CENTER;
      layoutColumns[c] = SpreadColumn{static_cast<int16_t>(c == kItem ? 160 : 80), 0, flags, static_cast<uint16_t>(at)};
      memcpy(labels + at, n, strlen(n) + 1);
      at += strlen(n) + 1;
    }
    layout = SpreadLayout{static_cast<uint16_t>(count), 16, 0, layoutColumns, labels};
    return &layout;
  }

  std::string Text(int r, int c) const {
    // An edit wins even when it is empty, so a cleared cell stays blank instead of showing its
    // computed text.
    auto it = edits.find({r, c});
    if (it != edits.end()) return it->second;
    char buf[64];
    switch (c) {
      case kItem:
        snprintf(buf, sizeof buf, "Item %d", r);
        break;
      case kUnit:
        snprintf(buf, sizeof buf, "%s", r % 2 ? "LF" : "EA");
        break;
      case kTotal:
        snprintf(buf, sizeof buf, "%d.00", r * 3);
        break;
      case kNote:
        snprintf(buf, sizeof buf, "%s", r == kTwoLineRow ? "top\nbottom" : "");
        break;
      default:
        // Quantity and extra columns: in row 10, column 1 shows 11 and column 5 shows 15.
        snprintf(buf, sizeof buf, "%d", r + c);
        break;
    }
    return buf;
  }

 private:
  static TestProvider* Of(SpreadProvider* p) {
    TestProvider* t;
    memcpy(&t, p->owner0, sizeof t);
    return t;
  }
  const SpreadCell* Cell(uint16_t r, uint16_t c) {
    ++getCells;
    // The cell points into text_, so the text must be used before the next Cell call.
    text_ = Text(r, c);
    cell_ = SpreadCell{text_.c_str(), static_cast<uint16_t>(text_.size()), 0, 0, 0, 0};
    if (r == kColoredRow && c == kTotal) {
      cell_.flags = SPF_COLOR | SPF_ALIGN;
      cell_.color = kRed;
      cell_.align = SPC_LEFT;
    }
    return &cell_;
  }
  const SpreadRow* Row(uint16_t r) {
    ++getRows;
    // A row past the end gets a null data pointer inside a valid row structure, not a null answer.
    row_ = SpreadRow{r < rows ? &rowData_ : nullptr, 4, {r, 0, 0, 0}};
    return &row_;
  }
  uint32_t Set(uint16_t r, uint16_t c, const char* t) {
    setCells.push_back(std::to_string(r) + "," + std::to_string(c) + "=" + t);
    edits[{r, c}] = t;
    return setFlags;
  }
  uint16_t Query(const SpreadCellAt*, UINT* f, uint16_t n, UINT op) {
    // Copy, cut and paste write two formats, so a shorter array is refused before anything is
    // written.
    if (n < 2) return 0;
    switch (op) {
      case WM_COPY:
      case WM_CUT:
        f[0] = CF_TEXT;
        f[1] = privateFormat;
        return 2;
      case WM_PASTE:
        f[0] = privateFormat;
        f[1] = CF_TEXT;
        return 2;
      case WM_CLEAR:
        f[0] = privateFormat;
        return 1;
      case WM_UNDO:
        // Undo writes no format; the count alone tells whether a cleared cell can come back.
        return lastClearedAt.first >= 0 ? 1 : 0;
      default:
        return 0;
    }
  }
  uint32_t Do(const SpreadCellAt* at, UINT* slot, const SpreadData* d, UINT op) {
    std::string where = std::to_string(at->row) + "," + std::to_string(at->column);
    switch (op) {
      case WM_COPY: {
        UINT fmt = *slot;
        std::string t = Text(at->row, at->column);
        // The prefix shows which format was taken: cell 4,1 copies as "cell:5", and paste strips
        // it to "5" again.
        if (fmt == privateFormat) t = "cell:" + t;
        // The extra byte holds the terminator. The handle is returned unfreed, so it passes to the
        // caller.
        HGLOBAL h = GlobalAlloc(GHND, t.size() + 1);
        memcpy(GlobalLock(h), t.c_str(), t.size() + 1);
        GlobalUnlock(h);
        ops.push_back("copy " + where + (fmt == privateFormat ? " private" : " text"));
        return h;
      }
      case WM_PASTE: {
        // The block can be larger than its text, so the copy ends at the first null or at the
        // given size.
        std::string t(static_cast<const char*>(d->data), strnlen(static_cast<const char*>(d->data), d->size));
        ops.push_back("paste " + where + (*slot == privateFormat ? " private " : " text ") + t);
        if (t.rfind("cell:", 0) == 0) t = t.substr(5);
        edits[{at->row, at->column}] = t;
        return SPR_CELL;
      }
      case WM_CLEAR:
        ops.push_back("clear " + where);
        // Read before the edit below blanks the cell, or undo would restore an empty text. A
        // second clear replaces the first.
        lastCleared = Text(at->row, at->column);
        lastClearedAt = {at->row, at->column};
        edits[{at->row, at->column}] = "";
        return SPR_ROW;
      case WM_UNDO:
        ops.push_back("undo " + where);
        // Undo restores the cell that was cleared, which need not be the cell named in the log
        // entry.
        if (lastClearedAt.first >= 0) edits[lastClearedAt] = lastCleared;
        lastClearedAt = {-1, -1};
        return SPR_ROW;
      default:
        return 0;
    }
  }

  std::string text_;
  SpreadCell cell_{};
  SpreadRow row_{};
  int rowData_ = 0;
};
