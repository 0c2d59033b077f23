// Owner-drawn rows of the item database lists.
#include "itemdb/db_list_draw.h"

#include <cstring>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace {

// The cost mark: five cells, one per cost kind the item has.
constexpr COLORREF kMarkColors[5] = {RGB(200, 40, 40), RGB(40, 120, 200), RGB(230, 160, 20), RGB(40, 160, 60),
                                     RGB(130, 60, 170)};
constexpr int kMarkCell = 5;

void CostMarkDraw(HDC dc, int x, const RECT& r, uint8_t mark) {
  int top = r.top + 2, bottom = r.bottom - 2;
  for (int i = 0; i < 5; ++i) {
    if (!(mark & (1 << i))) continue;
    RECT cell{x + i * kMarkCell, top, x + i * kMarkCell + kMarkCell - 1, bottom};
    HBRUSH b = CreateSolidBrush(kMarkColors[i]);
    FillRect(dc, &cell, b);
    DeleteObject(b);
  }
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
