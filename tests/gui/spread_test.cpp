// The grid's layout, its messages and what it paints, driven through its
// messages over the test provider.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <cstring>
#include <string>

#include "gui/spread_fixture.h"
#include "platform/os/mem.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/window_image.h"

namespace {

// ---- layout arithmetic

struct WidthCase {
  const char* name;
  // A negative spec is thousandths of the width right of the labels; a positive one is eighths of
  // a character width.
  std::vector<int16_t> specs;
  // The label width comes off the client width first: 448 - 48 leaves 400, so a spec of -500 gives
  // 200. With 30 against 48 the space counts as 0, not as -18.
  int client, label, cw;
  std::vector<int16_t> pixels;
};

// Columns are resolved left to right, each share taken from the whole space and then cut to what
// is left. In the -750, -500 case the first takes 300 of 400; the second would be 200 but gets the
// remaining 100. A fixed 160 likewise leaves 240 for a column that asks for all 400.
TEST(SpreadLayout, WidthSpecsResolveToPixels) {
  const WidthCase cases[] = {
      {"half of the space right of the labels", {-500}, 448, 48, 8, {200}},
      {"all of it", {-1000}, 448, 48, 8, {400}},
      {"a later column gets no more than is left", {-750, -500}, 448, 48, 8, {300, 100}},
      {"eighths of a 7-pixel character", {80}, 448, 48, 7, {70}},
      {"rounded to nearest", {3}, 448, 48, 7, {3}},
      {"fixed columns use up the space", {160, -1000}, 448, 48, 8, {160, 240}},
      {"no space at all", {-500}, 30, 48, 8, {0}},
  };
  for (const WidthCase& c : cases) {
    std::vector<SpreadColumn> cols;
    for (int16_t s : c.specs) cols.push_back(SpreadColumn{s, 0, 0, 0});
    SpreadResolveWidths(cols.data(), static_cast<int>(cols.size()), c.client, c.label, c.cw);
    for (size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i].pixelWidth, c.pixels[i]) << c.name << " #" << i;
  }
}

TEST(SpreadLayout, ProductsRoundToNearestAndLabelWidthFollowsTheLargestRow) {
  EXPECT_EQ(SpreadMulDiv(7, 3, 2), 11);    // 10.5
  EXPECT_EQ(SpreadMulDiv(-7, 3, 2), -11);  // halves away from zero
  // Both negatives cancel, leaving 200.5, which rounds up. A half share of a 401-pixel space takes
  // this form.
  EXPECT_EQ(SpreadMulDiv(-500, 401, -1000), 201);
  EXPECT_EQ(SpreadMulDiv(100000, 100000, 100000), 100000);  // the product needs more than 32 bits
  // Labels count from 1, so the width follows largest + 1: 8 shows as "9" and needs one digit, 9
  // shows as "10" and needs two. One more character is added, and the result stops at 6.
  const std::pair<uint16_t, int> chars[] = {{0, 2}, {8, 2}, {9, 3}, {99, 4}, {999, 5}, {9999, 6}, {10000, 6}};
  for (auto [largest, n] : chars) EXPECT_EQ(SpreadLabelChars(largest), n) << largest;
}

// ---- the grid window

TEST_F(SpreadTest, DefaultsShowFourEmptyColumnsAndNumberedRows) {
  Make(kSheetStyle, 520, 300, false);
  SpreadState* s = S();
  EXPECT_EQ(s->colCount, 4);
  EXPECT_EQ(s->rowCount, 0);
  EXPECT_EQ(s->labelWidth, s->draw.cw * 6);
  EXPECT_EQ(s->rowHeight, s->draw.ch + 6);
  EXPECT_EQ(s->headerHeight, s->draw.ch + 4);
  // 80 eighths make ten characters.
  EXPECT_EQ(s->columns[0].pixelWidth, SpreadMulDiv(80, s->draw.cw, 8));
  EXPECT_EQ(Send(SPM_GETLABEL, 0), 0);  // no label buffer
  // The default block keeps the row count it was told about.
  SpreadProvider p{};
  EXPECT_EQ(Send(SPM_GETPROVIDER, 0, reinterpret_cast<LPARAM>(&p)), static_cast<LRESULT>(sizeof p));
  EXPECT_EQ(p.grid, grid);
  EXPECT_EQ(p.editBufferSize, kSpreadEditBufferSize);
  EXPECT_NE(p.editBuffer, nullptr);
  // The block is read, changed and handed back whole, so members that are not touched here keep
  // the grid's own values.
  p.rowCount = 5;
  p.GetRowCount = nullptr;  // the default answers the stored count
  p.GetLabel = nullptr;
  Send(SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&p));
  EXPECT_EQ(Send(SPM_GETROWCOUNT), 5);
  // Column 0xFFFF asks for the row's label. Rows count from 0 and labels from 1, so row 4 reads
  // "5"; row 5 equals the count and gets an empty label. The call also shows that the null
  // GetLabel was replaced by a default.
  const SpreadCell* label = S()->provider.GetLabel(&S()->provider, 4, 0xFFFF);
  EXPECT_EQ(std::string(label->text, label->length), "5");
  label = S()->provider.GetLabel(&S()->provider, 5, 0xFFFF);
  EXPECT_EQ(label->length, 0);
}

TEST_F(SpreadTest, LabelsSetTheColumnsAndTheHeaderHeight) {
  Make();
  SpreadState* s = S();
  EXPECT_EQ(s->headerHeight, 2 * s->draw.ch + 4);  // "Labor\nTotal"
  // A label list is a run of zero-terminated strings closed by an empty one; the literal's own
  // final zero supplies that end. This one holds two labels, the second with three lines, and the
  // tallest label sets the header height.
  static char three[] = "A\0B\nC\nD\0";
  EXPECT_EQ(Send(SPM_SETLABELS, 0xFFFF, reinterpret_cast<LPARAM>(three)), reinterpret_cast<LRESULT>(prov.labels));
  EXPECT_EQ(S()->colCount, 2);
  EXPECT_EQ(S()->headerHeight, 3 * S()->draw.ch + 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(Send(SPM_GETLABEL, 1)), "B\nC\nD");
  // Seventy labels give 64 columns.
  static char many[70 * 4 + 1];
  size_t at = 0;
  // Each label is three characters and a zero, so the offset moves on by 4 and the text ends at
  // 280, where the closing zero goes. The limit of 5 stays inside the 281 bytes even for the last
  // label at 276.
  for (int i = 0; i < 70; ++i) at += static_cast<size_t>(snprintf(many + at, 5, "c%02d", i)) + 1;
  many[at] = 0;
  prov.Layout();
  Send(SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&prov.layout));
  SpreadLayout l{};
  Send(SPM_GETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
  l.columns = S()->defaultColumns;  // room for 66
  // With room for 66 columns, the 64 expected below is the grid's own limit and not a full array.
  l.capacity = 66;
  Send(SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(&l));
  Send(SPM_SETLABELS, 0xFFFF, reinterpret_cast<LPARAM>(many));
  EXPECT_EQ(S()->colCount, 64);
  // One column's label: the grid keeps the caller's text.
  static const char one[] = "Mat\nTotal";
  Send(SPM_SETCURRENT, 2, MAKELPARAM(5, 0));
  Send(SPM_SETLABELS, 3, reinterpret_cast<LPARAM>(one));
  // The same pointer comes back, so the text must outlive the grid's use of it; that is why it is
  // static.
  EXPECT_EQ(reinterpret_cast<const char*>(Send(SPM_GETLABEL, 3)), one);
  EXPECT_EQ(Col(), 0);  // a column below the previous count: back to column 0
}

TEST_F(SpreadTest, MessagesAnswerAsDocumented) {
  Make();
  EXPECT_EQ(Send(SPM_GETROWCOUNT), 32000);
  EXPECT_EQ(Send(SPM_SETCURRENT, 0xFFF0, MAKELPARAM(0xFF00, 0)), MAKELONG(0, 0)) << "-1, then 0";
  // Row 32000 and column 5 are each one past the last, since rows end at 31999 and columns at 4.
  // The answer is the position reached, with the row in the low word and the column in the high
  // word.
  EXPECT_EQ(Send(SPM_SETCURRENT, 32100, MAKELPARAM(99, 0)), MAKELONG(32000, 5)) << "clamped to the counts";
  EXPECT_EQ(Send(SPM_SETCURRENT, 7, MAKELPARAM(1, 0)), MAKELONG(7, 1));
  EXPECT_EQ(Send(SPM_GETCURRENT), MAKELONG(7, 1));
  EXPECT_EQ(Send(SPM_SUSPENDREDRAW, 1), 0);
  EXPECT_EQ(Send(SPM_SUSPENDREDRAW, 0), 1);
  // Coming back up from row 32000 made row 7 the top row. The answer is the top row being
  // replaced, which is why the next change returns 100.
  EXPECT_EQ(Send(SPM_SETTOPROW, 100), 7);
  EXPECT_EQ(Send(SPM_GETTOPROW), 100);
  EXPECT_EQ(Send(SPM_SETTOPROW, 0xFFFF), 100);  // -1 clamps to the top
  EXPECT_EQ(Send(SPM_GETTOPROW), 0);
  EXPECT_EQ(Send(SPM_SETFROZEN, 1), 0);
  EXPECT_EQ(Send(SPM_GETFROZEN), 1);
  EXPECT_EQ(S()->hs.pos, 1);  // the first scrolled column followed the old count
  EXPECT_EQ(Send(SPM_SETOWNER, 0x7777), top) << "not a window: kept";
  EXPECT_EQ(Send(SPM_GETOWNER), top);
  EXPECT_EQ(Send(1036), 0);
  EXPECT_EQ(Send(1500), 0);
  EXPECT_NE(Send(SPM_GETEDITOR), 0);

  int16_t widths[8] = {};
  // 0xFFFF addresses all columns at once, so the array needs an entry for each of the five. The
  // answer is the column count whichever column is asked for, and the values are specs, not
  // pixels.
  EXPECT_EQ(Send(SPM_GETWIDTHS, 0xFFFF, reinterpret_cast<LPARAM>(widths)), 5);
  EXPECT_EQ(widths[0], 160);
  EXPECT_EQ(Send(SPM_GETWIDTHS, 9, reinterpret_cast<LPARAM>(widths)), 5);
  EXPECT_EQ(widths[0], 0) << "a column past the count";
  int16_t wide = -500;
  EXPECT_EQ(Send(SPM_SETWIDTHS, 0, reinterpret_cast<LPARAM>(&wide)), 5);
  // The grid works on the provider's own column array, so a new width shows up there, together
  // with the pixel width worked out from it.
  EXPECT_EQ(prov.layoutColumns[0].widthSpec, -500);
  RECT cr;
  GetClientRect(grid, &cr);
  EXPECT_EQ(prov.layoutColumns[0].pixelWidth, SpreadMulDiv(cr.right - S()->labelWidth, 1, 2));
  EXPECT_EQ(Send(SPM_GETWIDTHS, 0, 0), 5) << "a null array still counts";
  uint16_t flags = SPC_EDITABLE;
  Send(SPM_SETCOLFLAGS, 0, reinterpret_cast<LPARAM>(&flags));
  uint16_t got[8] = {};
  Send(SPM_GETCOLFLAGS, 0xFFFF, reinterpret_cast<LPARAM>(got));
  EXPECT_EQ(got[0], SPC_EDITABLE);
  EXPECT_EQ(got[2], SPC_ASKEDIT | SPC_CENTER);

  char small[5];
  Send(SPM_SETCURRENT, 12, MAKELPARAM(0, 0));
  // The answer is the full length of the text, even when the buffer is too small. Five bytes take
  // "Item" and its terminator.
  EXPECT_EQ(Send(SPM_GETCELLTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 7);  // "Item 12"
  EXPECT_STREQ(small, "Item");
  Send(SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>("Footing"));
  ASSERT_EQ(prov.setCells.size(), 1u);
  EXPECT_EQ(prov.setCells[0], "12,0=Footing");
  // Row 32000 is the append row: a row structure still comes back, but with no data behind it.
  auto* past = reinterpret_cast<const SpreadRow*>(Send(SPM_GETROW, 32000));
  EXPECT_EQ(past->data, nullptr);
  auto* row = reinterpret_cast<const SpreadRow*>(Send(SPM_GETROW, 0xFFFF));
  EXPECT_EQ(row->words[0], 12) << "-1 is the current row";

  SpreadCellRequest req{3, 4};
  Send(SPM_GETCELLINFO, 0, reinterpret_cast<LPARAM>(&req));
  EXPECT_EQ(req.valid, 1);
  EXPECT_EQ(std::string(req.text, req.length), "top\nbottom");
  EXPECT_NE(req.rowData, nullptr);
  req.text = "put";
  Send(SPM_PUTCELL, 0, reinterpret_cast<LPARAM>(&req));
  // The request still holds the length 10 from the read, yet "put" arrives whole, so the write
  // goes by the text's terminator and not by that length.
  EXPECT_EQ(prov.setCells.back(), "3,4=put");
  EXPECT_EQ(Send(SPM_GETCELLINFO, 0, 0), 0) << "null does nothing";

  SpreadPosition pos{};
  Send(SPM_SETPOSITION, sizeof pos, reinterpret_cast<LPARAM>(&(pos = SpreadPosition{20, 2, 25, 2, 15, 1})));
  uint8_t out[16];
  // The fill makes the zeroes past the 12 bytes of a position visible; in a cleared buffer they
  // would prove nothing.
  memset(out, 0xAA, sizeof out);
  EXPECT_EQ(Send(SPM_GETPOSITION, sizeof out, reinterpret_cast<LPARAM>(out)), 12);
  SpreadPosition back;
  memcpy(&back, out, sizeof back);
  EXPECT_EQ(back.row, 20);
  EXPECT_EQ(back.selRow, 25) << "the sheet extends over rows";
  EXPECT_EQ(back.selColumn, 2);
  EXPECT_EQ(back.topRow, 15);
  EXPECT_EQ(out[12], 0) << "the rest is zero-filled";

  SpreadMetrics m{0, -1, -1, -1};
  Send(SPM_GETMETRICS, 0, reinterpret_cast<LPARAM>(&m));
  EXPECT_EQ(m.largestRow, 10000);
  EXPECT_EQ(m.labelWidth, S()->labelWidth);
  // Here -1 leaves the label width to the grid, which writes its result back into v. A largest row
  // of 99 shows as "100", so three digits and one more character give 4.
  SpreadMetrics v{SPMF_NOAPPENDROW, 99, -1, -1};
  Send(SPM_SETVISIBLEROWS, 5, reinterpret_cast<LPARAM>(&v));
  EXPECT_EQ(v.labelWidth, S()->draw.cw * 4);
  GetClientRect(grid, &cr);
  EXPECT_EQ(cr.bottom, 5 * S()->rowHeight + S()->headerHeight + 1);
  EXPECT_FALSE(S()->flagsB & SPB_APPENDROW);

  // Layout() has to run before the copy: column 0 was set to -500 above, and the check below
  // counts on 160 again. The separate array keeps the computed widths out of the one the grid is
  // using.
  SpreadLayout other = *prov.Layout();
  SpreadColumn cols[5];
  memcpy(cols, prov.layoutColumns, sizeof cols);
  other.columns = cols;
  Send(SPM_COMPUTEWIDTHS, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(cols[0].pixelWidth, SpreadMulDiv(160, S()->draw.cw, 8));
  // Returning false lets a message go its normal way; returning true makes *r its answer.
  // SPM_NOTIFY must pass that answer back to its sender.
  hook = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_COMMAND || CommandCode(l) != SPN_CODE8) return false;
    *r = 42;
    return true;
  };
  EXPECT_EQ(Send(SPM_NOTIFY, SPN_CODE8), 42);
}

TEST_F(SpreadTest, RefreshRowsFollowsTheProvidersCount) {
  Make();
  Send(SPM_SETCURRENT, 500, MAKELPARAM(1, 0));
  // The move to row 500 may have logged notes of its own, which must not count below.
  log.clear();
  prov.rows = 120;
  EXPECT_EQ(Send(SPM_REFRESHROWS), 32000);
  // The new count itself is a valid position, because row 120 is now the append row.
  EXPECT_EQ(Row(), 120) << "pulled back to the count";
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_CURRENTCHANGED}));
  prov.rows = 0;
  Send(SPM_REFRESHROWS);
  EXPECT_EQ(Row(), 0) << "the append row stays reachable";
  EXPECT_EQ(S()->vs.max, 0);
  // A SetCell that asks for a refresh posts exactly one.
  prov.rows = 50;
  prov.setFlags = SPR_REFRESHROWS;
  Send(SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>("a"));
  Send(SPM_SETCELLTEXT, 0, reinterpret_cast<LPARAM>("b"));
  int posted = 0;
  MSG m;
  // Both SetCell calls ran before any message was taken out, so the second request must have found
  // the first still waiting. Dispatching it is what brings the count to 50.
  while (PeekMessage(&m, grid, SPM_REFRESHROWS, SPM_REFRESHROWS, PM_REMOVE)) {
    ++posted;
    DispatchMessage(&m);
  }
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(Send(SPM_GETROWCOUNT), 50);
}

TEST_F(SpreadTest, ScrollRangesAndScrollingIntoView) {
  Make();
  SpreadState* s = S();
  // The added 1 lets a row count as fitting when only its last pixel is cut off: 199 pixels hold
  // ten rows of 20.
  int fit = (s->cellArea.bottom - s->cellArea.top + 1) / s->rowHeight;
  EXPECT_EQ(s->vs.page, fit - 1);
  // With ten rows fitting, the page is 9 and the last top row is 31991, so rows 31991 to 32000
  // fill the window and end with the append row.
  EXPECT_EQ(s->vs.max, 32000 - s->vs.page) << "the append row is reachable";
  Send(SPM_SETCURRENT, 1000, MAKELPARAM(0, 0));
  EXPECT_EQ(Send(SPM_GETTOPROW), 1000 - s->vs.page) << "it became the bottom row";
  // The bar's thumb follows when it moves by a pixel or more; single rows
  // of 32,000 leave it where it is.
  QScrollBar* bar = WndGet(grid)->sb[SB_VERT].bar;
  EXPECT_EQ(bar->value(), 1000 - s->vs.page);
  EXPECT_EQ(GetScrollPos(grid, SB_VERT), 1000 - s->vs.page);
  SendMessage(grid, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(grid, SB_VERT), 1001 - s->vs.page);
  EXPECT_EQ(bar->value(), 1000 - s->vs.page);
  Send(SPM_SETCURRENT, 10, MAKELPARAM(0, 0));
  EXPECT_EQ(Send(SPM_GETTOPROW), 10) << "it became the top row";
  // Columns that do not all fit scroll far enough to show the last one whole.
  int16_t wide[5] = {400, 400, 400, 400, 400};
  // 400 eighths are 50 characters a column, 250 in all, more than the window can show.
  Send(SPM_SETWIDTHS, 0xFFFF, reinterpret_cast<LPARAM>(wide));
  s = S();
  EXPECT_GT(s->hs.max, 0);
  Send(SPM_SETCURRENT, 10, MAKELPARAM(4, 0));
  RECT r;
  ASSERT_TRUE(SpreadCellRect(S(), 10, 4, &r));
  EXPECT_LE(r.right, S()->scrollArea.right);
}

// ---- pixels

TEST_F(SpreadTest, PaintsLinesAlignmentColourAndTwoLineCells) {
  Make();
  QImage img = Image();
  WindowSaveImage(top, TARVIK_SHOTS "/spread-cells.png");
  SpreadState* s = S();
  RECT qty = Cell(5, TestProvider::kQty);  // away from the frame
  // Horizontal and vertical lines at the last pixel of each row and column.
  EXPECT_EQ(Px(img, qty.left + 5, qty.bottom - 1), 0xC0C0C0u);
  EXPECT_EQ(Px(img, qty.right - 1, qty.top + 5), 0xC0C0C0u);
  // The quantity is right-aligned: ink in its right half only.
  auto ink = [&](const RECT& r, int x0, int x1, QRgb colour, bool any) {
    // The top pixel and the last two are left out to keep clear of the lines between rows.
    for (int y = r.top + 1; y < r.bottom - 2; ++y)
      for (int x = x0; x < x1; ++x) {
        QRgb p = Px(img, x, y);
        // With any set, every pixel that is neither white nor line grey counts as ink; otherwise
        // only the exact colour does.
        if (any ? p != 0xFFFFFFu && p != 0xC0C0C0u : p == colour) return true;
      }
    return false;
  };
  int mid = (qty.left + qty.right) / 2;
  EXPECT_TRUE(ink(qty, mid, qty.right - 1, 0, true));
  // The margin of 8 pixels allows a number to reach slightly past the middle.
  EXPECT_FALSE(ink(qty, qty.left + 1, mid - 8, 0, true));
  // The coloured total is red, and its override aligns it left.
  RECT red = Cell(TestProvider::kColoredRow, TestProvider::kTotal);
  EXPECT_TRUE(ink(red, red.left + 1, (red.left + red.right) / 2, 0xC80000u, false));
  // The two-line note has ink near its bottom line.
  RECT two = Cell(TestProvider::kTwoLineRow, TestProvider::kNote);
  // Only the lowest strip of the cell is searched, half a character height and a little more.
  EXPECT_TRUE(ink(RECT{two.left, two.bottom - 4 - s->draw.ch / 2, two.right, two.bottom}, two.left + 1, two.right - 2,
                  0, true));
  // Label cells: button face with the black edge at their right.
  EXPECT_EQ(Px(img, qty.right - 1, 2), 0u);
}

TEST_F(SpreadTest, TheFrameIsInvertedOnceAndFollowsTheCurrentCell) {
  Make();
  QImage before = Image();
  RECT cur = Cell(0, 0);
  // The three-pixel frame sits around the cell grown by 2.
  EXPECT_EQ(Px(before, cur.left + 20, cur.top), 0u) << "white inverted";
  // Growing by 2 and drawing 3 pixels thick covers top - 2 to top, so top + 1 is the first row
  // inside.
  EXPECT_EQ(Px(before, cur.left + 20, cur.top + 1), 0xFFFFFFu) << "inside the frame";
  // Repainting the current cell draws it and inverts the frame again.
  Send(SPM_INVALIDATE, 0, MAKELPARAM(0, 1));
  QImage again = Image();
  EXPECT_EQ(again, before);
  Send(SPM_INVALIDATE, 0xFFFF, MAKELPARAM(0xFFFF, 1));
  EXPECT_EQ(Image(), before);
  // Moving away restores the old place.
  Send(SPM_SETCURRENT, 5, MAKELPARAM(1, 0));
  QImage moved = Image();
  EXPECT_EQ(Px(moved, cur.left + 20, cur.top), 0xFFFFFFu);
  RECT now = Cell(5, 1);
  EXPECT_EQ(Px(moved, now.left + 20, now.top), 0u);
  EXPECT_EQ(Px(moved, now.left + 20, now.top - 1), 0x3F3F3Fu) << "the line above, inverted";
  EXPECT_EQ(Px(moved, now.left + 20, now.top - 3), 0xFFFFFFu) << "outside the frame";
  // Without the focus-only style the frame stays when the focus goes.
  SetFocus(top);
  EXPECT_EQ(Image(), moved);
}

TEST_F(SpreadTest, AFocusOnlyFrameGoesWithTheFocus) {
  Make(kSheetStyle | SPS_FOCUSFRAMEONLY);
  RECT cur = Cell(0, 0);
  EXPECT_EQ(Px(Image(), cur.left + 20, cur.top), 0u);
  SetFocus(top);
  EXPECT_EQ(Px(Image(), cur.left + 20, cur.top), 0xFFFFFFu);
  SetFocus(grid);
  EXPECT_EQ(Px(Image(), cur.left + 20, cur.top), 0u);
}

TEST_F(SpreadTest, CreationFailsCleanlyWithoutMemory) {
  top = CreateWindow("TestWnd", "Grid", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, 0, 0, 0, nullptr);
  HWND first =
      CreateWindow("Spread", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, top, static_cast<HMENU>(1), 0, nullptr);
  ASSERT_NE(first, 0);  // the cursors and classes are loaded
  DestroyWindow(first);
  Drain();
  // The baseline is taken after one window has come and gone, so whatever the first creation loads
  // for good is not mistaken for a leak.
  unsigned live = GlobalMemLiveBlocks();
  int failed = 0;
  for (long n = 0; n < 40; ++n) {
    // Each round lets the failure strike at a later allocation, so the sweep passes through the
    // successive steps of creation. Wherever it stops, the count of live blocks must return to the
    // baseline.
    MemFailAfter(n);
    HWND g = CreateWindow("Spread", "", WS_CHILD | WS_VISIBLE | kSheetStyle, 0, 0, 300, 200, top, static_cast<HMENU>(2),
                          0, nullptr);
    // Failures are switched off before the window is destroyed, so that only creation is put to
    // the test.
    MemFailOff();
    if (g)
      DestroyWindow(g);
    else
      ++failed;
    Drain();
    EXPECT_EQ(GlobalMemLiveBlocks(), live) << n;
  }
  // Without this the test would pass even if no allocation had ever failed.
  EXPECT_GT(failed, 0);
}

TEST_F(SpreadTest, SelectionIsInvertedExceptTheCurrentCell) {
  Make();
  QImage plain = Image();
  Send(SPM_SETSELEND, 4, MAKELPARAM(0, 0));
  QImage sel = Image();
  RECT mid = Cell(2, 0), cur = Cell(0, 0);
  QRgb was = Px(plain, mid.left + 3, mid.top + 3);
  EXPECT_EQ(Px(sel, mid.left + 3, mid.top + 3), was ^ 0xFFFFFFu);
  EXPECT_EQ(Px(sel, cur.left + 3, cur.top + 3), Px(plain, cur.left + 3, cur.top + 3));
  EXPECT_EQ(S()->editMode, SPEDIT_SELECTION);
  // Extending and shrinking repaint only the difference, to the same picture
  // a full repaint gives.
  for (int end : {7, 3}) {
    Send(SPM_SETSELEND, static_cast<WPARAM>(end), MAKELPARAM(0, 0));
    // This picture has to be taken before the whole grid is invalidated, or both sides would show
    // the full repaint.
    QImage step = Image();
    InvalidateRect(grid, nullptr, TRUE);
    EXPECT_EQ(step, Image()) << end;
  }
  // A new current cell removes the selection.
  Send(SPM_SETCURRENT, 0, MAKELPARAM(0, 0));
  Send(SPM_SETCURRENT, 0, MAKELPARAM(0, 0));
  EXPECT_EQ(S()->editMode, SPEDIT_NONE);
  EXPECT_EQ(Image(), plain);
}

TEST_F(SpreadTest, ScrollingMovesPixelsAndFetchesOnlyTheUncoveredRow) {
  Make();
  Send(SPM_SETCURRENT, 200, MAKELPARAM(0, 0));
  // Coming up from row 200 puts row 30 at the top, with rows to scroll to on either side.
  Send(SPM_SETCURRENT, 30, MAKELPARAM(0, 0));
  QImage before = Image();
  SpreadState* s = S();
  // From here on top is a row number and hides the fixture's window of that name.
  int top = Send(SPM_GETTOPROW);
  // The counter is cleared after the first picture, so only fetches caused by the scroll are
  // counted.
  prov.getRows = 0;
  SendMessage(grid, WM_VSCROLL, SB_LINEDOWN, 0);
  QImage after = Image();
  EXPECT_EQ(Send(SPM_GETTOPROW), top + 1);
  EXPECT_LE(prov.getRows, 4) << "one uncovered row (and the frame's rows)";
  // Row top+2 of before is now where row top+1 was.
  int y0 = s->cellArea.top + 2 * s->rowHeight, y1 = s->cellArea.top + s->rowHeight;
  for (int dy = 0; dy < s->rowHeight; ++dy)
    EXPECT_EQ(after.copy(0, y1 + dy, after.width(), 1), before.copy(0, y0 + dy, before.width(), 1)) << dy;
  // A full repaint gives the same picture.
  InvalidateRect(grid, nullptr, TRUE);
  // Pixels that were moved and pixels drawn afresh must not differ, the frame's remains included.
  EXPECT_EQ(Image(), after);
}

}  // namespace
