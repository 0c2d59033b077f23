// The Spread window class: registration, the per-window state, and one
// switch that hands each message to a small handler.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread_state.h"

namespace {

// Drives a grid window: SpreadProc finds the window's state, sends the grid's own message numbers
// to OnGridMessage and handles the system's messages itself or through helpers. WM_CREATE builds
// the state and WM_NCDESTROY frees it. Handlers that change columns, fonts or metrics store the
// new values first and then redo the layout the change calls for. Moving the current cell or the
// selection end, or storing a cell, can leave the window gone, so handlers fetch the state again
// with SpreadStateOf before they use it further.
constexpr int kStateSlot = 0;  // window extra word holding the state's handle
constexpr int16_t kDefaultWidthSpec = 80;
constexpr uint16_t kDefaultLargestRow = 10000;
constexpr DWORD kDefaultDlgCode = 0x0081;  // arrows and characters

// The snapshot behind both SPM_GETPOSITION and SPM_SETPOSITION: current cell, selection end, and
// the vertical and horizontal scroll positions.
SpreadPosition PositionOf(const SpreadState* s) {
  return SpreadPosition{
      s->curRow, s->curCol, s->selRow, s->selCol, static_cast<uint16_t>(s->vs.pos), static_cast<uint16_t>(s->hs.pos)};
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCT* cs) {
  HLOCAL mem = LocalAlloc(LHND, sizeof(SpreadState));
  if (!mem) return -1;
  auto* s = static_cast<SpreadState*>(LocalLock(mem));
  if (!s) {
    LocalFree(mem);
    return -1;
  }
  // From here SpreadStateOf finds the state, which is still zero-filled apart from what the lines
  // below set.
  SetWindowWord(hwnd, kStateSlot, mem);
  // The low 16 bits of a window style belong to the window class; here they carry the SPS_ flags.
  s->style = static_cast<uint16_t>(cs->style & 0xFFFFu);
  s->largestRow = kDefaultLargestRow;
  s->capacity = kSpreadDefaultCapacity;
  s->labelWidth = 48;
  s->headerHeight = 36;
  s->rowHeight = 18;
  s->dlgCode = kDefaultDlgCode;
  s->owner = GetParent(hwnd);
  s->flagsA = (s->style & SPS_FOCUSFRAMEONLY) ? 0 : SPA_FRAMEALWAYS;
  if (s->style & (SPS_HLINES | SPS_VLINES)) s->flagsA |= SPA_LINES;
  if (cs->style & WS_BORDER) s->flagsA |= SPA_BORDER;
  s->flagsB = SPB_APPENDROW;
  for (SpreadColumn& c : s->defaultColumns) c = SpreadColumn{kDefaultWidthSpec, 0, 0, 0};
  // The columns live inside the state until SPM_SETLAYOUT points to an array of the caller's.
  s->columns = s->defaultColumns;
  s->colCount = 4;
  SpreadProviderInstall(hwnd, s, nullptr);
  SpreadCursorsAcquire();
  SpreadLayoutAll(hwnd, s);
  // Creation fails without the off-screen drawing surface. The block is not freed here: destroying
  // the window brings WM_NCDESTROY, and OnNcDestroy frees it.
  if (!s->draw.memDc || !s->draw.bitmap) return -1;
  // Without SPS_EDITABLE the editor stays 0, so code that uses it tests for that first.
  if (s->style & SPS_EDITABLE) s->editor = SpreadEditCreate(hwnd, s);
  SpreadLayoutWidths(hwnd, s);
  SpreadLayoutRanges(hwnd, s);
  return 0;
}

// Runs on the last message a window gets, so the state stays usable through WM_DESTROY. No handle
// means OnCreate failed before storing one, and there is nothing to free.
void OnNcDestroy(HWND hwnd) {
  HLOCAL mem = GetWindowWord(hwnd, kStateSlot);
  if (!mem) return;
  if (auto* s = static_cast<SpreadState*>(LocalLock(mem))) {
    SpreadDrawRelease(s);
    SpreadCursorsRelease();
  }
  // The slot is emptied before the block is freed, so no later lookup can return a freed address.
  SetWindowWord(hwnd, kStateSlot, 0);
  LocalFree(mem);
}

void OnSize(HWND hwnd, SpreadState* s) {
  // With SPS_SIZECOLUMNS a change of the window's size leaves the column widths alone.
  if (!(s->style & SPS_SIZECOLUMNS)) SpreadLayoutWidths(hwnd, s);
  SpreadLayoutRanges(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnFocus(HWND hwnd, SpreadState* s, bool gained, HWND other) {
  // The editor is part of the grid: focus moving between them is no change.
  bool editor = other && other == s->editor;
  if (gained) {
    // Invalidated on both sides of the flag change, so the marks are repainted for the state they
    // leave and the one they enter.
    SpreadMarksInvalidate(hwnd, s);
    s->flagsA |= SPA_FOCUS;
    SpreadMarksInvalidate(hwnd, s);
    if (!editor) SpreadNotify(hwnd, s, SPN_SETFOCUS);
    return;
  }
  // SPA_FOCUS stays set while the editor has the focus, and the owner hears nothing.
  if (editor) return;
  // During an edit SpreadEditFocusLost takes over; this handler then neither clears SPA_FOCUS nor
  // sends SPN_KILLFOCUS.
  if (s->editMode == SPEDIT_EDITING) {
    SpreadEditFocusLost(hwnd, s, other);
    return;
  }
  // No successor (hidden, disabled, destroyed) counts as another window.
  SpreadMarksInvalidate(hwnd, s);
  s->flagsA &= static_cast<uint16_t>(~SPA_FOCUS);
  SpreadMarksInvalidate(hwnd, s);
  SpreadNotify(hwnd, s, SPN_KILLFOCUS);
}

// Re-lays out after the columns changed; a smaller column count first puts
// the view back to the first column and the current cell into column 0.
void ColumnsChanged(HWND hwnd, SpreadState* s, int oldCount) {
  if (s->colCount < oldCount) {
    SpreadScrollTo(hwnd, s, s->vs.pos, s->hs.min);
    SpreadSetCurrent(hwnd, s, SpreadSigned(s->curRow), 0);
    // The move of the current cell may have ended the window; a null state means there is nothing
    // left to lay out.
    if (!(s = SpreadStateOf(hwnd))) return;
  }
  SpreadLayoutAll(hwnd, s);
  SpreadLayoutAreas(hwnd, s);
  SpreadRelayout(hwnd, s);
}

// For kSpreadWhole, `lp` is a list of strings closed by an empty one, and it also sets the column
// count; otherwise it is the label of one column. Only the pointer is kept, so the caller must
// keep the text alive. Gives the previous pointer, or 0 without a change for a null text.
LRESULT OnSetLabels(HWND hwnd, SpreadState* s, WPARAM wp, LPARAM lp) {
  char* text = reinterpret_cast<char*>(lp);
  if (!text) return 0;
  int old = s->colCount;
  uint16_t column = SpreadIndex(wp);
  LRESULT result;
  if (column == kSpreadWhole) {
    result = reinterpret_cast<LRESULT>(s->labels);
    s->labels = text;
    // A capacity of 0 sets no limit of its own; kSpreadMaxLabels bounds the count either way.
    int limit = std::min<int>(kSpreadMaxLabels, s->capacity ? s->capacity : kSpreadMaxLabels);
    int n = 0;
    // The list "Name", "City", "" gives offsets 0 and 5 and a count of 2; the empty string at
    // offset 10 ends the loop.
    for (size_t at = 0; n < limit && text[at]; ++n) {
      s->columns[n].labelOffset = static_cast<uint16_t>(at);
      s->labelRefs[n] = nullptr;
      at += strlen(text + at) + 1;
    }
    s->colCount = static_cast<uint16_t>(n);
    // Labels set singly would otherwise go on hiding those of the new list, so all of them are
    // dropped, also beyond the new count.
    for (const char*& ref : s->labelRefs) ref = nullptr;
    ColumnsChanged(hwnd, s, old);
  } else {
    if (column >= kSpreadMaxLabels) return 0;
    // Read before the new pointer is stored, since SpreadLabel would then find the new label.
    result = reinterpret_cast<LRESULT>(SpreadLabel(s, column));
    s->labelRefs[column] = text;
    if (column < old) {
      // "Below the previous count": the view goes back to the first column.
      SpreadScrollTo(hwnd, s, s->vs.pos, s->hs.min);
      SpreadSetCurrent(hwnd, s, SpreadSigned(s->curRow), 0);
      if (!(s = SpreadStateOf(hwnd))) return result;
    }
    // The header grows with the tallest label: 2 lines of 16 pixels give 2 * 16 + 4 = 36.
    s->headerHeight = static_cast<int16_t>(SpreadHeaderLines(s) * s->draw.ch + 4);
    SpreadDrawPrepare(hwnd, s);
    SpreadLayoutAreas(hwnd, s);
    SpreadLayoutRanges(hwnd, s);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return result;
}

// SPM_GETWIDTHS, SPM_GETCOLFLAGS: the specs or flags out.
LRESULT GetColumnWords(SpreadState* s, WPARAM wp, LPARAM lp, bool flags) {
  auto* out = reinterpret_cast<uint16_t*>(lp);
  uint16_t column = SpreadIndex(wp);
  // A null buffer asks for the count alone, so a caller can size its array first; for kSpreadWhole
  // the array needs that many entries.
  if (!out) return s->colCount;
  auto value = [&](int c) -> uint16_t {
    // A single column beyond the count reads as 0 instead of reaching past the array.
    if (c >= s->colCount) return 0;
    return flags ? s->columns[c].flags : static_cast<uint16_t>(s->columns[c].widthSpec);
  };
  if (column == kSpreadWhole)
    for (int c = 0; c < s->colCount; ++c) out[c] = value(c);
  else
    out[0] = value(column);
  return s->colCount;
}

// Writes through `s->columns`, so after SPM_SETLAYOUT the caller's own array changes. A single
// column beyond the count is ignored; the result is the column count either way.
LRESULT SetColumnWords(HWND hwnd, SpreadState* s, WPARAM wp, LPARAM lp, bool flags) {
  auto* in = reinterpret_cast<const uint16_t*>(lp);
  uint16_t column = SpreadIndex(wp);
  if (!in) return s->colCount;
  auto store = [&](int c, uint16_t v) {
    if (flags)
      s->columns[c].flags = v;
    else
      s->columns[c].widthSpec = static_cast<int16_t>(v);
  };
  if (column == kSpreadWhole) {
    for (int c = 0; c < s->colCount; ++c) store(c, in[c]);
  } else if (column < s->colCount) {
    store(column, in[0]);
  }
  // Flags need just a repaint, while new widths shift the columns and need the layout redone.
  if (flags) {
    InvalidateRect(hwnd, nullptr, TRUE);
  } else {
    SpreadLayoutAreas(hwnd, s);
    SpreadRelayout(hwnd, s);
  }
  return s->colCount;
}

// Takes over the caller's column and label pointers without copying, so both must outlive their
// use by the grid. A null layout, or one without columns, changes no column data and just lays out
// again. Gives the previous column array.
LRESULT OnSetLayout(HWND hwnd, SpreadState* s, const SpreadLayout* l) {
  LRESULT previous = reinterpret_cast<LRESULT>(s->columns);
  int old = s->colCount;
  if (l && l->columns) {
    // The view and the current cell move back while the old columns are still in place, so neither
    // is left on a column that is about to go.
    if (l->count < old) {
      SpreadScrollTo(hwnd, s, s->vs.pos, s->hs.min);
      SpreadSetCurrent(hwnd, s, SpreadSigned(s->curRow), 0);
      if (!(s = SpreadStateOf(hwnd))) return previous;
    }
    s->colCount = l->count;
    s->capacity = l->capacity;
    s->frozen = std::min(l->frozen, l->count);
    s->columns = l->columns;
    s->labels = l->labels;
    for (const char*& ref : s->labelRefs) ref = nullptr;
    // The scrolled part starts after the frozen columns, so its first column may not lie among
    // them.
    if (s->hs.pos < s->frozen) s->hs.pos = static_cast<int16_t>(s->frozen);
  }
  SpreadLayoutAll(hwnd, s);
  SpreadLayoutAreas(hwnd, s);
  SpreadRelayout(hwnd, s);
  if (SpreadSigned(s->curCol) > s->colCount) SpreadSetCurrent(hwnd, s, SpreadSigned(s->curRow), 0);
  return previous;
}

// Row and column clamped as SPM_SETCURRENT takes them: at most the counts,
// negative values 0.
void ClampCell(const SpreadState* s, WPARAM wp, LPARAM lp, int* row, int* column) {
  // The upper bounds are the counts themselves, one past the last index: with 10 rows and 4
  // columns, row 12 and column 7 become 10 and 4.
  int r = SpreadSigned(SpreadIndex(wp)), c = SpreadSigned(SpreadIndex(static_cast<uintptr_t>(lp)));
  *row = std::clamp<int>(r, 0, s->rowCount);
  *column = std::clamp<int>(c, 0, s->colCount);
}

LRESULT OnSetPosition(HWND hwnd, SpreadState* s, WPARAM size, const SpreadPosition* in) {
  if (!in) return sizeof(SpreadPosition);
  // Starts from the present position and lays the caller's bytes over it, so a shorter structure
  // leaves the remaining fields as they are.
  SpreadPosition p = PositionOf(s);
  memcpy(&p, in, std::min<size_t>(size, sizeof p));
  SpreadSetCurrent(hwnd, s, SpreadSigned(SpreadIndex(p.row)), SpreadSigned(SpreadIndex(p.column)));
  if (!(s = SpreadStateOf(hwnd))) return sizeof p;
  if (s->style & (SPS_EXTENDROWS | SPS_EXTENDCOLS)) {
    // In a direction whose style does not allow extending, the selection end stays with the
    // current cell.
    int row = (s->style & SPS_EXTENDROWS) ? SpreadSigned(SpreadIndex(p.selRow)) : SpreadSigned(s->curRow);
    int col = (s->style & SPS_EXTENDCOLS) ? SpreadSigned(SpreadIndex(p.selColumn)) : SpreadSigned(s->curCol);
    SpreadSetSelEnd(hwnd, s, row, col);
    if (!(s = SpreadStateOf(hwnd))) return sizeof p;
  }
  // Scrolling comes last, so the requested top row and first column hold whatever the moves above
  // did to the view.
  SpreadScrollTo(hwnd, s, p.topRow, p.firstColumn);
  return sizeof p;
}

LRESULT OnSetVisibleRows(HWND hwnd, SpreadState* s, WPARAM rows, SpreadMetrics* m) {
  if (rows) {
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    // Borders and scroll bars: the window's height less the client's. With a frame of 2, 10 rows
    // of 18 and a header of 36 need 180 + 36 + 1 + 2 = 219.
    int frame = (wr.bottom - wr.top) - cr.bottom;
    int cy = static_cast<int>(rows) * s->rowHeight + s->headerHeight + 1 + frame;
    SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m) {
    SpreadMetrics in;
    memcpy(&in, m, sizeof in);
    // In these three fields -1 means "leave as it is".
    if (in.labelWidth != -1) s->labelWidth = in.labelWidth;
    if (in.headerHeight != -1) s->headerHeight = in.headerHeight;
    if (in.largestRow != -1) {
      s->largestRow = static_cast<uint16_t>(in.largestRow);
      SpreadLayoutAll(hwnd, s);
    }
    if (in.flags & SPMF_NOAPPENDROW) s->flagsB &= static_cast<uint16_t>(~SPB_APPENDROW);
    // Tested last, so SPMF_APPENDROW wins when both flags are given.
    if (in.flags & SPMF_APPENDROW) s->flagsB |= SPB_APPENDROW;
  }
  SpreadDrawPrepare(hwnd, s);
  SpreadLayoutAreas(hwnd, s);
  SpreadRelayout(hwnd, s);
  if (m) {
    // Hands back the values now in force; starting from the caller's copy keeps its other fields
    // unchanged.
    SpreadMetrics out;
    memcpy(&out, m, sizeof out);
    out.largestRow = static_cast<int16_t>(s->largestRow);
    out.labelWidth = s->labelWidth;
    out.headerHeight = s->headerHeight;
    memcpy(m, &out, sizeof out);
  }
  return 0;
}

// `s` is valid on entry. A case that calls the provider's SetCell or moves the cell must fetch it
// again before touching it.
LRESULT OnGridMessage(HWND hwnd, SpreadState* s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case SPM_UPDATE:
      // Suspension holds back the immediate paint alone; SPN_UPDATED is sent either way.
      if (!(s->flagsB & SPB_SUSPENDED)) UpdateWindow(hwnd);
      SpreadNotify(hwnd, s, SPN_UPDATED);
      return 0;
    case SPM_SUSPENDREDRAW: {
      bool was = (s->flagsB & SPB_SUSPENDED) != 0;
      if (wp)
        s->flagsB |= SPB_SUSPENDED;
      else
        s->flagsB &= static_cast<uint16_t>(~SPB_SUSPENDED);
      // The former setting lets a caller restore it, so nested suspensions do not end early.
      return was ? 1 : 0;
    }
    case SPM_GETLABEL: {
      uint16_t c = SpreadIndex(wp);
      if (c > kSpreadMaxLabels) return 0;
      return reinterpret_cast<LRESULT>(SpreadLabel(s, c));
    }
    case SPM_SETLABELS:
      return OnSetLabels(hwnd, s, wp, lp);
    case SPM_GETWIDTHS:
      return GetColumnWords(s, wp, lp, false);
    case SPM_SETWIDTHS:
      return SetColumnWords(hwnd, s, wp, lp, false);
    case SPM_GETCOLFLAGS:
      return GetColumnWords(s, wp, lp, true);
    case SPM_SETCOLFLAGS:
      return SetColumnWords(hwnd, s, wp, lp, true);
    case SPM_GETLAYOUT:
      // The pointers given out are the live arrays, not copies.
      if (auto* l = reinterpret_cast<SpreadLayout*>(lp))
        *l = SpreadLayout{s->colCount, s->capacity, s->frozen, s->columns, s->labels};
      return reinterpret_cast<LRESULT>(s->columns);
    case SPM_SETLAYOUT:
      return OnSetLayout(hwnd, s, reinterpret_cast<const SpreadLayout*>(lp));
    case SPM_GETCURRENT:
      return static_cast<LRESULT>(MAKELONG(s->curRow, s->curCol));
    case SPM_SETCURRENT: {
      int row, col;
      ClampCell(s, wp, lp, &row, &col);
      SpreadSetCurrent(hwnd, s, row, col);
      if (!(s = SpreadStateOf(hwnd))) return 0;
      return static_cast<LRESULT>(MAKELONG(s->curRow, s->curCol));
    }
    case SPM_GETCELLTEXT: {
      auto* out = reinterpret_cast<char*>(lp);
      s->provider.GetRow(&s->provider, s->curRow);
      const SpreadCell* c = s->provider.GetCell(&s->provider, s->curRow, s->curCol);
      // The result is the full length even when the text is cut: 10 characters with a size of 5
      // copy 4 plus the terminator and give 10.
      size_t len = c && c->text ? c->length : 0;
      if (out && wp > 0) {
        size_t n = std::min<size_t>(len, wp - 1);
        if (n) memcpy(out, c->text, n);
        out[n] = 0;
      }
      return static_cast<LRESULT>(len);
    }
    case SPM_SETCELLTEXT: {
      const char* text = reinterpret_cast<const char*>(lp);
      if (!text) return 0;
      // Noted before SetCell, which may move the current cell; the repaint must concern the cell
      // that was written.
      int row = SpreadSigned(s->curRow), col = SpreadSigned(s->curCol);
      uint32_t flags = s->provider.SetCell(&s->provider, s->curRow, s->curCol, text);
      if ((s = SpreadStateOf(hwnd))) SpreadRepaintByFlags(hwnd, s, row, col, flags);
      return 0;
    }
    case SPM_GETROW: {
      static const SpreadRow zero{};
      uint16_t row = SpreadIndex(wp);
      // kSpreadWhole stands for the current row. A row outside the data gets the shared empty row,
      // so the answer for it is never null.
      if (row == kSpreadWhole) row = s->curRow;
      if (row == kSpreadWhole || row >= s->rowCount) return reinterpret_cast<LRESULT>(&zero);
      return reinterpret_cast<LRESULT>(s->provider.GetRow(&s->provider, row));
    }
    case SPM_GETEDITSTATE:
      return static_cast<LRESULT>(SpreadEditState(hwnd, s));
    case SPM_GETMETRICS:
      if (auto* m = reinterpret_cast<SpreadMetrics*>(lp)) {
        SpreadMetrics out;
        memcpy(&out, m, sizeof out);
        out.largestRow = static_cast<int16_t>(s->largestRow);
        out.labelWidth = s->labelWidth;
        out.headerHeight = s->headerHeight;
        memcpy(m, &out, sizeof out);
      }
      return 0;
    case SPM_NOTIFY:
      return SpreadNotifyAnswer(hwnd, s, static_cast<UINT>(wp & 0xFFFFu));
    case SPM_GETPROVIDER:
      if (lp) memcpy(reinterpret_cast<void*>(lp), &s->provider, sizeof s->provider);
      return sizeof(SpreadProvider);
    case SPM_SETPROVIDER:
      SpreadProviderInstall(hwnd, s, reinterpret_cast<const SpreadProvider*>(lp));
      SpreadRefreshRows(hwnd, s);
      if ((s = SpreadStateOf(hwnd))) InvalidateRect(hwnd, nullptr, TRUE);
      return sizeof(SpreadProvider);
    case SPM_REFRESHROWS:
      // Cleared before the refresh and not after, so a mark set while it runs is not lost.
      s->refreshQueued = 0;
      return SpreadRefreshRows(hwnd, s);
    case SPM_GETROWCOUNT:
      return s->rowCount;
    case SPM_GETTOPROW:
      return s->vs.pos;
    case SPM_SETTOPROW: {
      int old = s->vs.pos;
      SpreadScrollTo(hwnd, s, SpreadSigned(SpreadIndex(wp)), s->hs.pos);
      return old;
    }
    case SPM_CANUNDO:
      return SpreadCanUndo(hwnd, s);
    case SPM_UNDO:
      return SpreadEditCommand(hwnd, s, WM_UNDO);
    case SPM_GETFROZEN:
      return s->frozen;
    case SPM_SETFROZEN: {
      uint16_t old = s->frozen;
      uint16_t n = static_cast<uint16_t>(std::min<WPARAM>(wp & 0xFFFFu, s->colCount));
      // A view standing at the first scrollable column stays there: going from 1 frozen column to
      // 3 moves position 1 to 3, while position 5 stays.
      if (s->hs.pos == old || s->hs.pos < n) s->hs.pos = static_cast<int16_t>(n);
      s->frozen = n;
      SpreadLayoutAreas(hwnd, s);
      SpreadLayoutRanges(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SPM_INVALIDATE:
      SpreadInvalidate(hwnd, s, SpreadSigned(SpreadIndex(wp)), SpreadSigned(SpreadIndex(LOWORD(lp))),
                       HIWORD(static_cast<uintptr_t>(lp)) != 0);
      return 0;
    case SPM_GETEDITOR:
      return s->editor;
    case SPM_GETOWNER:
      return s->owner;
    case SPM_SETOWNER: {
      HWND old = s->owner;
      HWND w = static_cast<HWND>(wp & 0xFFFFu);
      // A handle that is no window leaves the owner unchanged; the previous owner is the answer in
      // both cases.
      if (IsWindow(w)) s->owner = w;
      return old;
    }
    case SPM_GETPOSITION: {
      auto* out = reinterpret_cast<uint8_t*>(lp);
      if (out && wp) {
        SpreadPosition p = PositionOf(s);
        // The whole buffer is cleared first, so bytes beyond the structure read as zero for a
        // caller with a larger one.
        memset(out, 0, wp);
        memcpy(out, &p, std::min<size_t>(wp, sizeof p));
      }
      return sizeof(SpreadPosition);
    }
    case SPM_SETPOSITION:
      return OnSetPosition(hwnd, s, wp, reinterpret_cast<const SpreadPosition*>(lp));
    case SPM_GETSELEND:
      return static_cast<LRESULT>(MAKELONG(s->selRow, s->selCol));
    case SPM_SETSELEND: {
      int row, col;
      ClampCell(s, wp, lp, &row, &col);
      SpreadSetSelEnd(hwnd, s, row, col);
      if (!(s = SpreadStateOf(hwnd))) return 0;
      return static_cast<LRESULT>(MAKELONG(s->selRow, s->selCol));
    }
    case SPM_GETCELLINFO:
      if (auto* r = reinterpret_cast<SpreadCellRequest*>(lp)) {
        const SpreadRow* row = s->provider.GetRow(&s->provider, r->row);
        const SpreadCell* c = s->provider.GetCell(&s->provider, r->row, r->column);
        r->text = c ? c->text : nullptr;
        r->length = c ? c->length : 0;
        r->rowData = row ? row->data : nullptr;
        r->rowSize = row ? row->size : 0;
        // Set once the request was answered, also when the cell was not found and the text is
        // null.
        r->valid = 1;
      }
      return 0;
    case SPM_PUTCELL:
      if (auto* r = reinterpret_cast<const SpreadCellRequest*>(lp); r && r->text) {
        // Copied out first, so the request is not read again after SetCell has run.
        int row = SpreadSigned(r->row), col = SpreadSigned(r->column);
        uint32_t flags = s->provider.SetCell(&s->provider, r->row, r->column, r->text);
        if ((s = SpreadStateOf(hwnd))) SpreadRepaintByFlags(hwnd, s, row, col, flags);
      }
      return 0;
    case SPM_COMPUTEWIDTHS:
      if (auto* l = reinterpret_cast<SpreadLayout*>(lp); l && l->columns) {
        RECT r;
        GetClientRect(hwnd, &r);
        // Works on the columns passed in, using this grid's client width, label width and
        // character width.
        SpreadResolveWidths(l->columns, l->count, r.right, s->labelWidth, s->draw.cw);
      }
      return 0;
    case SPM_SETVISIBLEROWS:
      return OnSetVisibleRows(hwnd, s, wp, reinterpret_cast<SpreadMetrics*>(lp));
    case SPM_SETDLGCODE:
      s->dlgCode = static_cast<DWORD>(lp);
      return 0;
    case SPM_ENABLESCROLLBAR:
      return EnableScrollBar(hwnd, static_cast<int>(wp), LOWORD(lp));
    default:
      return 0;  // every other number up to 2024 is ignored
  }
}

LRESULT SpreadProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Creation and WM_NCDESTROY come before the lookup: the first has no state yet, and the second
  // takes it away.
  if (msg == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lp));
  if (msg == WM_NCDESTROY) {
    OnNcDestroy(hwnd);
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  SpreadState* s = SpreadStateOf(hwnd);
  // Messages such as WM_NCCREATE arrive before WM_CREATE, when there is no state.
  if (!s) return DefWindowProc(hwnd, msg, wp, lp);
  if (msg >= WM_USER && msg <= SPM_ENABLESCROLLBAR) return OnGridMessage(hwnd, s, msg, wp, lp);
  switch (msg) {
    case WM_SIZE:
      OnSize(hwnd, s);
      return 0;
    case WM_SETFOCUS:
      OnFocus(hwnd, s, true, static_cast<HWND>(wp));
      return 0;
    case WM_KILLFOCUS:
      OnFocus(hwnd, s, false, static_cast<HWND>(wp));
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      return lp ? DefWindowProc(hwnd, msg, wp, lp) : 0;
    case WM_PAINT:
      SpreadPaint(hwnd, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills everything it draws
    case WM_SHOWWINDOW:
      if (wp) SpreadScrollIntoView(hwnd, s, SpreadSigned(s->curRow), SpreadSigned(s->curCol));
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_NCCALCSIZE: {
      LRESULT r = DefWindowProc(hwnd, msg, wp, lp);
      // A bordered grid's last lines lie on its lower and right border.
      auto* rect = reinterpret_cast<RECT*>(lp);
      // For both forms of the message `lp` starts with the window's rectangle, by now reduced to
      // the client area. Each side without a scroll bar gains one pixel: a right edge of 200
      // becomes 201.
      auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
      if (rect && (style & WS_BORDER)) {
        if (!(style & WS_VSCROLL)) rect->right += 1;
        if (!(style & WS_HSCROLL)) rect->bottom += 1;
      }
      return r;
    }
    case WM_SETCURSOR:
      return SpreadOnSetCursor(hwnd, s, wp, lp);
    case WM_NCHITTEST:
      return SpreadOnHitTest(hwnd, s, lp);
    case WM_MOUSEACTIVATE: {
      HWND top = WindowTopLevel(hwnd);
      // A click that merely activates the window is swallowed, so it does not also act on a cell.
      if (top != GetActiveWindow()) return MA_ACTIVATEANDEAT;
      return MA_ACTIVATE;
    }
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wp);
      SpreadLayoutAll(hwnd, s);
      SpreadLayoutAreas(hwnd, s);
      SpreadRelayout(hwnd, s);
      // The editor is a window of its own and has to be given the font separately.
      if (s->editor) SendMessage(s->editor, WM_SETFONT, wp, 0);
      if (lp) UpdateWindow(hwnd);
      return 0;
    case WM_GETFONT:
      return s->font;
    case WM_GETDLGCODE:
      return static_cast<LRESULT>(s->dlgCode);
    case WM_KEYDOWN:
      return SpreadOnKeyDown(hwnd, s, wp, lp);
    case WM_CHAR:
      return SpreadOnChar(hwnd, s, wp, lp);
    case WM_HSCROLL:
    case WM_VSCROLL:
      return SpreadOnScroll(hwnd, s, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, static_cast<int>(LOWORD(wp)),
                            ScrollPos(lp));
    case WM_MOUSEWHEEL:
      // The wheel is ignored while the grid holds the mouse capture. The high word is signed, so
      // the direction survives the cast.
      if (GetCapture() != hwnd) SpreadOnWheel(hwnd, s, static_cast<int16_t>(HIWORD(wp)));
      return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      return SpreadEditCommand(hwnd, s, msg);
    case WM_COMMAND:
      return 0;  // the editor's notifications
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return SpreadOnMouse(hwnd, s, msg, wp, lp);
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

SpreadState* SpreadStateOf(HWND hwnd) {
  // Makes the lookup usable after calls that may destroy the window: null means that it is gone or
  // has no state.
  if (!IsWindow(hwnd)) return nullptr;
  HLOCAL mem = GetWindowWord(hwnd, kStateSlot);
  if (!mem) return nullptr;
  // The block is never resized, so its address stays valid unlocked.
  void* p = LocalLock(mem);
  LocalUnlock(mem);
  return static_cast<SpreadState*>(p);
}

BOOL SpreadRegister(HINSTANCE instance) {
  static bool done = false;
  if (done) return TRUE;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = SpreadProc;
  // Two bytes, the size of the word that SetWindowWord stores the state's handle in.
  wc.cbWndExtra = 2;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "Spread";
  // A class that is already registered under this name counts as success.
  if (!RegisterClass(&wc) && !GetClassInfo(instance, "Spread", &wc)) return FALSE;
  if (!SpreadEditRegister(instance)) return FALSE;
  // Set only after both classes are in place, so a failed call can be repeated.
  done = true;
  return TRUE;
}
