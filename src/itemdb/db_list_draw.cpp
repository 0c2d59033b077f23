// Owner-drawn rows of the item database lists.
#include "itemdb/db_list_draw.h"

#include <cstring>

#include "controls/cost_mark_bitmap.h"
#include "platform/os/resource.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace {

// The cost mark: the cells of bitmap 99 for the cost kinds the item has
// (bit i for cell i), each laid over the row through its mask so that the
// row's background, selected or not, shows around the letters.
constexpr int kMarkCell = kCostMarkCellWidth;

void CostMarkDraw(HDC dc, int x, const RECT& r, uint8_t mark) {
  if (!(mark & 0x1F)) return;
  HBITMAP bitmap = CostMarkBitmapCreate(MAKEINTRESOURCE(kCostMarkBitmap));
  HDC mem = bitmap ? CreateCompatibleDC(dc) : 0;
  if (!mem) {
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(mem, bitmap);
  int y = r.top + (r.bottom - r.top - kCostMarkCellHeight) / 2;
  if (y < r.top) y = r.top;
  int cy = r.bottom - y < kCostMarkCellHeight ? r.bottom - y : kCostMarkCellHeight;
  for (int i = 0; i < kCostMarkCells; ++i) {
    if (!(mark & (1 << i))) continue;
    int sx = i * kCostMarkCellWidth;
    BitBlt(dc, x + sx, y, kCostMarkCellWidth, cy, mem, sx, 0, SRCAND);
    BitBlt(dc, x + sx, y, kCostMarkCellWidth, cy, mem, sx, kCostMarkCellHeight, SRCPAINT);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

}  // namespace

void DbListItemDraw(const DRAWITEMSTRUCT& d, const DbList* list, const char* text) {
  bool selected = (d.itemState & ODS_SELECTED) != 0;
  FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  bool none = d.itemID == static_cast<UINT>(-1);
  const uint8_t* e = list && !none ? DbListEntry(*list, static_cast<int32_t>(d.itemID)) : nullptr;
  if (e || (!list && !none && text)) {
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int x = d.rcItem.left + 2;
    char first[16] = "", name[80] = "";
    if (e) {
      DbListEntryTexts(*list, e, first, sizeof first, name, sizeof name);
      const DbListKind& k = kDbListKinds[list->kind];
      if (k.firstKind == kColumnCostMark) {
        CostMarkDraw(d.hDC, x, d.rcItem, DbListCostMark(*list, e));
        x += 5 * kMarkCell + 4;
      } else if (k.firstKind != kColumnNone) {
        TextOut(d.hDC, x, d.rcItem.top, first, static_cast<int>(std::strlen(first)));
        // Room for the widest code: six digits, or five capitals (assembly codes).
        const char* widest = k.firstKind == kColumnText ? "MMMMM" : "000000";
        x += LOWORD(GetTextExtent(d.hDC, widest, static_cast<int>(std::strlen(widest)))) + 4;
      }
      text = name;
    }
    TextOut(d.hDC, x, d.rcItem.top, text, static_cast<int>(std::strlen(text)));
  }
  if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
}

UINT DbListItemHeight() { return static_cast<UINT>(HIWORD(GetDialogBaseUnits())) + 2; }
