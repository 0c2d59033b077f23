// The cost mark: bitmap 99's mask and picture halves, and an item row drawn
// with it, where the letters of the item's cost kinds lie over the row's
// background and the cells of the kinds it lacks show the background alone.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "controls/cost_mark_bitmap.h"
#include "itemdb/db_list.h"
#include "itemdb/db_list_draw.h"
#include "itemdb/records.h"
#include "platform/os/resource.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Tests the cost mark in two stages: the bitmap on its own, pixel by pixel, and then list rows
// drawn with it. The cells lie side by side, one for a cost kind, with the mask half above the
// picture half. Bits holds the bitmap in a memory context and reads either half by cell. The row
// test builds its expected pixels from the same two halves, so it relies on the layout that the
// first test checks.
constexpr int kWidth = kCostMarkCells * kCostMarkCellWidth;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// The bitmap selected into a memory context for reading its pixels.
struct Bits {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  // Takes the bitmap over: the destructor deletes it, so the caller must not, and a Bits must not
  // be copied.
  explicit Bits(HBITMAP b) : bitmap(b) {
    dc = CreateCompatibleDC(0);
    old = SelectObject(dc, bitmap);
  }
  ~Bits() {
    // The old object goes back first, since GDI does not delete a bitmap that is still selected
    // into a context.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF Mask(int cell, int x, int y) const { return GetPixel(dc, cell * kCostMarkCellWidth + x, y); }
  COLORREF Picture(int cell, int x, int y) const {
    return GetPixel(dc, cell * kCostMarkCellWidth + x, kCostMarkCellHeight + y);
  }
};

TEST(CostMarkBitmap, MaskAboveAndOneLetterACellBelow) {
  UiStart();
  EXPECT_EQ(CostMarkBitmapCreate(MAKEINTRESOURCE(98)), 0u);
  EXPECT_EQ(CostMarkBitmapCreate("VIEWS"), 0u);
  EXPECT_EQ(CostMarkBitmapCreate(nullptr), 0u);
  Bits b(CostMarkBitmapCreate(MAKEINTRESOURCE(kCostMarkBitmap)));
  ASSERT_TRUE(b.bitmap);
  BITMAP info{};
  ASSERT_EQ(GetObject(b.bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, kWidth);
  EXPECT_EQ(info.bmHeight, 2 * kCostMarkCellHeight);
  // Gathered over all cells: a letter drawn in a second shade would add to the count compared at
  // the end.
  std::set<COLORREF> colors;
  for (int cell = 0; cell < kCostMarkCells; ++cell) {
    int inked = 0;
    for (int y = 0; y < kCostMarkCellHeight; ++y)
      for (int x = 0; x < kCostMarkCellWidth; ++x) {
        COLORREF m = b.Mask(cell, x, y), p = b.Picture(cell, x, y);
        SCOPED_TRACE(testing::Message() << "cell " << cell << " at " << x << "," << y);
        // Fatal, because the branch below takes whatever is not white for the letter.
        ASSERT_TRUE(m == kBlack || m == kWhite);
        // Where the background shows the picture adds nothing; under the letter it has colour.
        if (m == kWhite) {
          EXPECT_EQ(p, kBlack);
        } else {
          EXPECT_NE(p, kBlack);
          colors.insert(p);
          ++inked;
        }
      }
    EXPECT_GE(inked, 10) << "cell " << cell;
    // The last column keeps neighbouring letters apart; the first and last rows keep them off the row's edges.
    for (int y = 0; y < kCostMarkCellHeight; ++y) EXPECT_EQ(b.Mask(cell, kCostMarkCellWidth - 1, y), kWhite);
    for (int x = 0; x < kCostMarkCellWidth; ++x) {
      EXPECT_EQ(b.Mask(cell, x, 0), kWhite);
      EXPECT_EQ(b.Mask(cell, x, kCostMarkCellHeight - 1), kWhite);
    }
  }
  EXPECT_EQ(colors.size(), static_cast<size_t>(kCostMarkCells)) << "one colour per cost kind";
}

TEST(CostMarkBitmap, ARowShowsTheCellsOfItsCostKindsOverItsBackground) {
  UiStart();
  Bits b(CostMarkBitmapCreate(MAKEINTRESOURCE(kCostMarkBitmap)));
  ASSERT_TRUE(b.bitmap);
  const int rowHeight = static_cast<int>(DbListItemHeight());
  // A shorter row could make the top offset computed below negative.
  ASSERT_GE(rowHeight, kCostMarkCellHeight);
  // mark has one bit for each cost that is not zero: labor 1, mat 2, equip 4, sub 8, other 16.
  // Labor 1 with sub 2.5 gives 1 + 8 = 9; mat, equip and other together give 2 + 4 + 16 = 22.
  struct Case {
    double labor, mat, equip, sub, other;
    bool selected;
    uint8_t mark;
  } cases[] = {
      {1, 0, 0, 2.5, 0, false, 9}, {0, 3, 4, 0, 5, false, 22}, {1, 1, 1, 1, 1, true, 31},
      {0, 0, 0, 0, 0, false, 0},   {0, 0, 7, 0, 0, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mark " << int(c.mark) << (c.selected ? " selected" : ""));
    DbItem item{};
    std::memcpy(item.descrip, "Door frame", 10);
    item.laborProd = c.labor;
    item.matPrice = c.mat;
    item.equipProd = c.equip;
    item.subconPrice = c.sub;
    item.otherPrice = c.other;
    DbList list;
    DbListFromBytes(&list, kListItemCsi, &item, sizeof item);
    ASSERT_EQ(DbListCostMark(list, DbListEntry(list, 0)), c.mark);

    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP row = CreateCompatibleBitmap(screen, 200, rowHeight);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, row);
    DRAWITEMSTRUCT d{};
    d.hDC = dc;
    d.itemID = 0;
    d.itemState = c.selected ? static_cast<UINT>(ODS_SELECTED) : 0u;
    d.rcItem = RECT{0, 0, 200, rowHeight};
    DbListItemDraw(d, &list, nullptr);

    const COLORREF back = GetSysColor(c.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // These repeat the drawing code's placement, 2 pixels in and centred in height, and have to
    // change with it.
    const int left = 2, top = (rowHeight - kCostMarkCellHeight) / 2;
    for (int cell = 0; cell < kCostMarkCells; ++cell) {
      bool has = (c.mark & (1 << cell)) != 0;
      // Counting the mismatches gives one failure for a cell instead of one for each pixel.
      int wrong = 0;
      for (int y = 0; y < kCostMarkCellHeight; ++y)
        for (int x = 0; x < kCostMarkCellWidth; ++x) {
          COLORREF want = has && b.Mask(cell, x, y) == kBlack ? b.Picture(cell, x, y) : back;
          if (GetPixel(dc, left + cell * kCostMarkCellWidth + x, top + y) != want) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "cell " << cell << (has ? " (kind present)" : " (kind absent)");
    }
    // Nothing of the mark above or below its cells.
    for (int x = left; x < left + kWidth; ++x) {
      for (int y = 0; y < top; ++y) EXPECT_EQ(GetPixel(dc, x, y), back);
      // When the spare height is odd, the division leaves the extra line here: 3 spare lines give
      // 1 above and 2 below.
      for (int y = top + kCostMarkCellHeight; y < rowHeight; ++y) EXPECT_EQ(GetPixel(dc, x, y), back);
    }
    SelectObject(dc, old);
    DeleteObject(row);
    DeleteDC(dc);
  }
}

}  // namespace
