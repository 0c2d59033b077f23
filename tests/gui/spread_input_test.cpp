// The grid's interaction through the queue: keys, clicks and drags, column
// resizing, in-cell editing and the edit commands with the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "gui/spread_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_block.h"
#include "platform/ui/gdi_object.h"

namespace {

// Plays keys, mouse events and clipboard commands into a grid and checks the current cell, the
// selection's end, the notifications and what the provider was asked to do. All tests but the last
// build the grid with Make. Press and Click drain the queue before they return, so the state can
// be read at once, while MouseAt does not, so a drag needs its own Drain. The notification log and
// the provider's setCells and ops keep growing, so a test clears the one it is about to compare.
// The last test puts the grid in a dialog and runs its own message loop, because dialog keys are
// handled there.
struct KeyCase {
  const char* name;
  int startRow, startCol;
  int key;
  Qt::KeyboardModifiers mods;
  int row, col;  // the current cell afterwards (-1 whole)
  int selRow;    // the selection end's row afterwards
};

TEST_F(SpreadTest, KeysMoveTheCurrentCellOrExtendTheSelection) {
  Make();
  // The number of rows on a page depends on the window and the font, so it is taken from the grid
  // and the expected rows are worked out from it.
  int page = S()->vs.page;
  // Row -1 is the column label row, which stands for a whole column, and column -1 stands for a
  // whole row. The data has rows 0 to 31999 and columns 0 to 4; row 32000 is the append row, which
  // Page Down can reach but End does not.
  const KeyCase cases[] = {
      {"down", 3, 1, Qt::Key_Down, {}, 4, 1, 4},
      {"up in row 0 selects the whole column", 0, 1, Qt::Key_Up, {}, -1, 1, -1},
      {"down from the column label row", -1, 1, Qt::Key_Down, {}, 0, 1, 0},
      {"left in column 0 selects the whole row", 3, 0, Qt::Key_Left, {}, 3, -1, 3},
      {"right from the whole row", 3, -1, Qt::Key_Right, {}, 3, 0, 3},
      {"right stops at the last column", 3, 4, Qt::Key_Right, {}, 3, 4, 3},
      {"tab wraps to the next row", 3, 4, Qt::Key_Tab, {}, 4, 0, 4},
      {"shift+tab stops at column 0", 3, 0, Qt::Key_Backtab, Qt::ShiftModifier, 3, 0, 3},
      {"page down", 10, 2, Qt::Key_PageDown, {}, 10 + page, 2, 10 + page},
      {"page up near the top goes to the label row", 3, 2, Qt::Key_PageUp, {}, -1, 2, -1},
      {"page down reaches the append row at most", 31999, 2, Qt::Key_PageDown, {}, 32000, 2, 32000},
      {"home", 40, 3, Qt::Key_Home, {}, 0, 0, 0},
      {"end", 40, 3, Qt::Key_End, {}, 31999, 4, 31999},
      {"shift+down extends over rows", 3, 1, Qt::Key_Down, Qt::ShiftModifier, 3, 1, 4},
      {"shift+right does not extend over columns", 3, 1, Qt::Key_Right, Qt::ShiftModifier, 3, 1, 3},
  };
  for (const KeyCase& c : cases) {
    // Each case is placed afresh, since the one before it leaves another current cell and, after
    // shift+down, a selection reaching to row 4.
    Send(SPM_SETCURRENT, 0, 0);
    SpreadSetCurrent(grid, S(), c.startRow, c.startCol);
    Press(c.key, c.mods);
    EXPECT_EQ(Row(), c.row) << c.name;
    EXPECT_EQ(Col(), c.col) << c.name;
    EXPECT_EQ(SelRow(), c.selRow) << c.name;
  }
  EXPECT_TRUE(prov.setCells.empty()) << "no key of these edits";
}

TEST_F(SpreadTest, NotificationsComeInOrder) {
  Make();
  Press(Qt::Key_Down);
  Press(Qt::Key_Down, Qt::ShiftModifier);
  Press(Qt::Key_Down);  // removes the selection, then moves
  // Three presses give three codes: dropping the selection in the third one sends no
  // SPN_SELCHANGED of its own.
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_CURRENTCHANGED, SPN_SELCHANGED, SPN_CURRENTCHANGED}));
  log.clear();
  SetFocus(top);
  SetFocus(grid);
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_KILLFOCUS, SPN_SETFOCUS}));
  // Leaving the grid while a cell is edited stores the edit.
  Send(SPM_SETCURRENT, 4, MAKELPARAM(TestProvider::kQty, 0));
  Press(Qt::Key_3, {}, "3");
  // Cleared after the edit has begun, so that only the effects of leaving are compared: the cell
  // is stored first, and the loss of focus is reported after it.
  log.clear();
  SetFocus(top);
  // An entry reads row, column, then the text: kQty is column 1.
  EXPECT_EQ(prov.setCells, (std::vector<std::string>{"4,1=3"}));
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_CELLEDITED, SPN_KILLFOCUS}));
  SetFocus(grid);
  log.clear();
  // Losing the focus with no successor counts as losing it to another window.
  ShowWindow(grid, SW_HIDE);
  Drain();
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_KILLFOCUS}));
}

TEST_F(SpreadTest, TypingEditsInPlaceAndEnterAccepts) {
  Make();
  // The grid uses one editor window for its edits and hides it in between, so this handle stays
  // good for the whole test.
  HWND editor = static_cast<HWND>(Send(SPM_GETEDITOR));
  Send(SPM_SETCURRENT, 6, MAKELPARAM(TestProvider::kQty, 0));
  log.clear();
  Press(Qt::Key_5, {}, "5");
  ASSERT_EQ(S()->editMode, SPEDIT_EDITING);
  EXPECT_TRUE(IsWindowVisible(editor));
  EXPECT_EQ(GetFocus(), editor);
  char text[32];
  GetWindowText(editor, text, sizeof text);
  EXPECT_STREQ(text, "5") << "the typed digit replaced the selected text";
  Press(Qt::Key_5, Qt::ShiftModifier, "%");  // a shifted character types, never navigates
  Press(Qt::Key_Return, {}, "\r");
  ASSERT_EQ(prov.setCells, (std::vector<std::string>{"6,1=5%"}));
  EXPECT_EQ(S()->editMode, SPEDIT_NONE);
  EXPECT_FALSE(IsWindowVisible(editor));
  EXPECT_EQ(GetFocus(), grid);
  EXPECT_EQ(Row(), 6) << "the main Enter stays";
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_CELLEDITED}));
  // Enter on the keypad accepts and moves down.
  log.clear();
  // Row 6 is still current and now holds "5%"; typing a digit starts a new edit that replaces the
  // whole text.
  Press(Qt::Key_7, {}, "7");
  Key(top, QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r");
  Key(top, QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, "\r");
  Drain();
  EXPECT_EQ(prov.setCells.back(), "6,1=7");
  EXPECT_EQ(Row(), 7);
  // The store is reported before the move. With the opposite order the owner would hear of the
  // edit when another cell is already current.
  EXPECT_EQ(Notes(), (std::vector<UINT>{SPN_CELLEDITED, SPN_CURRENTCHANGED}));
  // Escape leaves the cell unchanged; Enter starts editing the text as it is.
  Press(Qt::Key_Return, {}, "\r");
  ASSERT_EQ(S()->editMode, SPEDIT_EDITING);
  GetWindowText(editor, text, sizeof text);
  // Row 7 has not been edited, so this is the provider's own quantity: the row number plus one.
  EXPECT_STREQ(text, "8");
  Press(Qt::Key_9, {}, "9");
  Press(Qt::Key_Escape, {}, "\x1b");
  EXPECT_EQ(S()->editMode, SPEDIT_NONE);
  // Still the two stores from before, "5%" and "7"; the 9 was dropped by Escape.
  EXPECT_EQ(prov.setCells.size(), 2u);
  // Moving while editing accepts the edit first.
  Press(Qt::Key_4, {}, "4");
  Press(Qt::Key_Down);
  EXPECT_EQ(prov.setCells.back(), "7,1=4");
  EXPECT_EQ(Row(), 8);
}

TEST_F(SpreadTest, OnlyEditableCellsStartEditing) {
  Make();
  // An edit needs both the column's flag and the provider's consent, and a row that holds data.
  // Each refusal is tried in a column or row where the other conditions do not hide it.
  struct Case {
    const char* name;
    int row, col;
    bool edits;
  } cases[] = {
      {"an editable column", 2, TestProvider::kQty, true},
      {"a column whose provider refuses", 2, TestProvider::kUnit, false},
      {"a column without the editable flag", 2, TestProvider::kTotal, false},
      {"the append row", 32000, TestProvider::kQty, false},
  };
  for (const Case& c : cases) {
    Send(SPM_SETCURRENT, static_cast<WPARAM>(c.row), MAKELPARAM(c.col, 0));
    Press(Qt::Key_1, {}, "1");
    EXPECT_EQ(S()->editMode == SPEDIT_EDITING, c.edits) << c.name;
    // Closes the edit if one was started, so the next case begins without an open editor.
    Press(Qt::Key_Escape, {}, "\x1b");
  }
}

TEST_F(SpreadTest, EditStateWhileEditingAsksWithoutChanging) {
  Make();
  UiControlsRegister();
  // The provider's own answers outside an edit: undo needs something cleared.
  EXPECT_EQ(Send(SPM_GETEDITSTATE), static_cast<LRESULT>(SPE_DELETE | SPE_COPY));
  OpenClipboard(top);
  EmptyClipboard();
  // Four bytes hold "abc" and its null. The memory must be movable for SetClipboardData, which
  // takes it over; it is therefore not freed here.
  HGLOBAL h = GlobalAlloc(GHND, 4);
  memcpy(GlobalLock(h), "abc", 4);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  Send(SPM_SETCURRENT, 3, MAKELPARAM(TestProvider::kQty, 0));
  Press(Qt::Key_Return, {}, "\r");
  HWND editor = static_cast<HWND>(Send(SPM_GETEDITOR));
  SendMessage(editor, EM_SETSEL, 1, 1);  // nothing selected
  LRESULT state = Send(SPM_GETEDITSTATE);
  // With a bare caret there is nothing to copy or delete, and the text on the clipboard allows a
  // paste. Undo is masked out because it follows the edit control's own answer, which the next
  // line compares.
  EXPECT_EQ(state & ~SPE_UNDO, static_cast<LRESULT>(SPE_PASTE));
  EXPECT_EQ((state & SPE_UNDO) != 0, SendMessage(editor, EM_CANUNDO, 0, 0) != 0);
  char text[16];
  GetWindowText(editor, text, sizeof text);
  // Asking for the state must not try out a command on the text: row 3 still shows its quantity,
  // 4.
  EXPECT_STREQ(text, "4");
  // The range 0 to -1 selects the whole text, which makes delete and copy possible.
  SendMessage(editor, EM_SETSEL, 0, -1);
  EXPECT_EQ(Send(SPM_GETEDITSTATE) & (SPE_DELETE | SPE_COPY), static_cast<LRESULT>(SPE_DELETE | SPE_COPY));
  // While editing, paste goes into the editor's text.
  Send(WM_PASTE);
  GetWindowText(editor, text, sizeof text);
  // The whole text was still selected, so the paste replaces the 4 instead of being inserted
  // beside it.
  EXPECT_STREQ(text, "abc");
  Press(Qt::Key_Escape, {}, "\x1b");
}

TEST_F(SpreadTest, CopyPlacesEveryFormatAndPasteTakesTheFirstPresent) {
  Make();
  Send(SPM_SETCURRENT, 9, MAKELPARAM(TestProvider::kItem, 0));
  Press(Qt::Key_C, Qt::ControlModifier, "\x03");
  // The private format and the plain text are both put on the clipboard by one copy, and the
  // provider is called once for each.
  EXPECT_EQ(prov.ops, (std::vector<std::string>{"copy 9,0 private", "copy 9,0 text"})) << "slots from last to first";
  EXPECT_TRUE(IsClipboardFormatAvailable(prov.privateFormat));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(Send(SPM_GETEDITSTATE) & SPE_PASTE, static_cast<LRESULT>(SPE_PASTE));
  prov.ops.clear();
  Send(SPM_SETCURRENT, 11, MAKELPARAM(TestProvider::kItem, 0));
  Press(Qt::Key_Insert, Qt::ShiftModifier);
  // Both formats are available now, but only the private one is handed to the provider; the text
  // is not tried after it.
  EXPECT_EQ(prov.ops, (std::vector<std::string>{"paste 11,0 private cell:Item 9"}));
  EXPECT_EQ(prov.Text(11, 0), "Item 9");
  // Delete clears through the provider, Ctrl+Z undoes, Ctrl+Delete does nothing.
  prov.ops.clear();
  Press(Qt::Key_Delete);
  Press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Send(SPM_CANUNDO), 1);
  Press(Qt::Key_Z, Qt::ControlModifier, "\x1a");
  // Ctrl+Delete sits between the two and must leave no entry, so the undo comes straight after the
  // clear.
  EXPECT_EQ(prov.ops, (std::vector<std::string>{"clear 11,0", "undo 11,0"}));
  EXPECT_EQ(prov.Text(11, 0), "Item 9");
  // Cut copies, then clears the source.
  prov.ops.clear();
  Press(Qt::Key_X, Qt::ControlModifier, "\x18");
  // Both copies must come before the clear, while the cell still has its contents.
  EXPECT_EQ(prov.ops, (std::vector<std::string>{"copy 11,0 private", "copy 11,0 text", "clear 11,0"}));
  // A whole row passes column -1.
  prov.ops.clear();
  Press(Qt::Key_Home);
  // Home goes to cell 0,0, and Left from column 0 selects the whole row, so the column is -1 for
  // the copy below.
  Press(Qt::Key_Left);
  Send(WM_COPY);
  // The column arrives as an unsigned 16-bit word, in which -1 reads as 65535.
  EXPECT_EQ(prov.ops.front(), "copy 0,65535 private");
}

TEST_F(SpreadTest, ClicksAndDragsInTheZones) {
  Make();
  POINT c = Centre(4, TestProvider::kUnit);
  Click(c.x, c.y);
  EXPECT_EQ(Row(), 4);
  EXPECT_EQ(Col(), TestProvider::kUnit);
  // A row label selects the whole row; Shift extends over rows.
  POINT label{S()->labelWidth / 2, Centre(2, 0).y};
  Click(label.x, label.y);
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Col(), -1);
  // The click extends from the row selected before: the current row stays 2 and only the
  // selection's end moves to 6.
  Click(label.x, Centre(6, 0).y, Qt::ShiftModifier);
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(SelRow(), 6);
  // A column label selects the whole column.
  POINT head = Centre(0, TestProvider::kQty);
  // The x comes from a cell of the column and the y from the middle of the label row, so the point
  // lies on that column's label.
  Click(head.x, S()->headerHeight / 2);
  EXPECT_EQ(Row(), -1);
  EXPECT_EQ(Col(), TestProvider::kQty);
  // Dragging in the cells extends the selection over rows.
  POINT a = Centre(1, 0), b = Centre(5, 0);
  MouseAt(QEvent::MouseButtonPress, a.x, a.y, Qt::LeftButton);
  // The button is reported as held during the move; the current cell stays where the press was,
  // and the selection's end follows the pointer to row 5.
  MouseAt(QEvent::MouseMove, b.x, b.y, Qt::LeftButton);
  MouseAt(QEvent::MouseButtonRelease, b.x, b.y, Qt::NoButton);
  Drain();
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(SelRow(), 5);
  // A drag holds the mouse capture, and the release has to give it back.
  EXPECT_EQ(GetCapture(), 0);
  // Double clicks notify by zone.
  log.clear();
  // One point in each zone: a cell, a row label and a column label. A double click reaches the
  // widget as press, release, double click, release, so the full sequence is sent.
  for (POINT p : {Centre(3, 1), POINT{label.x, Centre(3, 0).y}, POINT{head.x, S()->headerHeight / 2}}) {
    MouseAt(QEvent::MouseButtonPress, p.x, p.y, Qt::LeftButton);
    MouseAt(QEvent::MouseButtonRelease, p.x, p.y, Qt::NoButton);
    MouseAt(QEvent::MouseButtonDblClick, p.x, p.y, Qt::LeftButton);
    MouseAt(QEvent::MouseButtonRelease, p.x, p.y, Qt::NoButton);
    Drain();
  }
  // The single clicks also move the current cell and report it, so only the double click codes are
  // kept for the comparison.
  std::vector<UINT> dbl;
  for (UINT n : Notes())
    if (n == SPN_DBLCLKCELL || n == SPN_DBLCLKROWLABEL || n == SPN_DBLCLKCOLLABEL) dbl.push_back(n);
  EXPECT_EQ(dbl, (std::vector<UINT>{SPN_DBLCLKCELL, SPN_DBLCLKROWLABEL, SPN_DBLCLKCOLLABEL}));
}

TEST_F(SpreadTest, DraggingAColumnEdgeResizesIt) {
  Make();
  struct Case {
    const char* name;
    int dx;
    Qt::KeyboardModifiers mods;
    int pixels;  // -1: the old width + dx
  } cases[] = {
      {"wider by 24", 24, {}, -1},
      {"narrower by 10", -10, {}, -1},
      {"past its own left edge keeps 4 pixels", -400, {}, 4},
      {"with Shift down to nothing", -400, Qt::ShiftModifier, 0},
  };
  for (const Case& c : cases) {
    // The drag before has changed the width, so each case starts again from 80 eighths, which is
    // ten characters.
    prov.layoutColumns[TestProvider::kQty].widthSpec = 80;
    Send(SPM_SETLAYOUT, 0, 0);
    RECT r = Cell(0, TestProvider::kQty);
    int old = r.right - r.left;
    int y = S()->headerHeight / 2;
    // The pointer is first moved onto the edge without a button, as it would be by hand, and then
    // pressed there.
    MouseAt(QEvent::MouseMove, static_cast<int>(r.right), y, Qt::NoButton);
    MouseAt(QEvent::MouseButtonPress, static_cast<int>(r.right), y, Qt::LeftButton, c.mods);
    Drain();
    // Held during the drag, so the grid still gets the moves when the pointer goes 400 pixels to
    // the left, past the column's own edge.
    EXPECT_EQ(GetCapture(), grid) << c.name;
    MouseAt(QEvent::MouseMove, static_cast<int>(r.right) + c.dx, y, Qt::LeftButton, c.mods);
    MouseAt(QEvent::MouseButtonRelease, static_cast<int>(r.right) + c.dx, y, Qt::NoButton, c.mods);
    Drain();
    // The first two cases depend on the measured width: with 80 pixels to start with, 24 gives 104
    // and -10 gives 70. The other two end at a fixed limit whatever the start.
    int want = c.pixels < 0 ? old + c.dx : c.pixels;
    EXPECT_EQ(prov.layoutColumns[TestProvider::kQty].pixelWidth, want) << c.name;
    int16_t spec = 0;
    Send(SPM_GETWIDTHS, TestProvider::kQty, reinterpret_cast<LPARAM>(&spec));
    // The pixel width is turned back into the unit of widthSpec: if a character is 8 pixels wide,
    // 4 pixels give 4 * 8 / 8 = 4 eighths.
    EXPECT_EQ(spec, SpreadMulDiv(want, 8, S()->draw.cw)) << c.name << ": back in eighths of a character";
    EXPECT_EQ(GetCapture(), 0) << c.name;
    RECT clip;
    GetClipCursor(&clip);
    // A pointer that is not confined has the whole screen as its clip rectangle, so the right side
    // equals the screen width.
    EXPECT_EQ(clip.right, GetSystemMetrics(SM_CXSCREEN)) << c.name << ": the pointer is free again";
  }
  // A hidden column after the edge is reached only with Shift.
  for (bool shift : {false, true}) {
    prov.layoutColumns[TestProvider::kQty].widthSpec = 80;
    // At width 0 the right edge of kUnit falls on the same pixel as that of kQty, so the position
    // alone cannot tell which is meant. Without Shift the 30 pixels go to kQty; with Shift they
    // open kUnit and kQty keeps its width.
    prov.layoutColumns[TestProvider::kUnit].widthSpec = 0;
    Send(SPM_SETLAYOUT, 0, 0);
    RECT r = Cell(0, TestProvider::kQty);
    int y = S()->headerHeight / 2, x = static_cast<int>(r.right);
    Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::KeyboardModifiers();
    MouseAt(QEvent::MouseMove, x, y, Qt::NoButton);
    MouseAt(QEvent::MouseButtonPress, x, y, Qt::LeftButton, mods);
    MouseAt(QEvent::MouseMove, x + 30, y, Qt::LeftButton, mods);
    MouseAt(QEvent::MouseButtonRelease, x + 30, y, Qt::NoButton, mods);
    Drain();
    EXPECT_EQ(prov.layoutColumns[TestProvider::kUnit].pixelWidth, shift ? 30 : 0) << shift;
    EXPECT_EQ(prov.layoutColumns[TestProvider::kQty].pixelWidth, shift ? r.right - r.left : r.right - r.left + 30)
        << shift;
  }
}

TEST_F(SpreadTest, TheWheelScrollsRowsWithoutMovingTheCurrentCell) {
  Make();
  Send(SPM_SETTOPROW, 100);
  Send(SPM_SETCURRENT, 105, MAKELPARAM(1, 0));
  // The wheel distance is a signed value in the high word, so -240 is passed as 65296. A notch
  // scrolls three rows: two down go from 100 to 106, and one up goes back to 103.
  SendMessage(grid, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(-2 * WHEEL_DELTA)), 0);
  EXPECT_EQ(Send(SPM_GETTOPROW), 106);
  SendMessage(grid, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(Send(SPM_GETTOPROW), 103);
  // With row 106 on top, the current row 105 was out of view, and the scrolling neither moved it
  // nor was held back by it.
  EXPECT_EQ(Row(), 105);
}

TEST_F(SpreadTest, CursorsComeFromTheResourcesWithTheirHotspots) {
  Make();
  struct Case {
    SpreadCursor which;
    const char* name;
    QPoint hot;
  } cases[] = {{kCursorSheet, "SHEET", {15, 15}},
               {kCursorColumnEdge, "CEDGE", {15, 15}},
               {kCursorColumnLabels, "RLABEL", {15, 27}},
               {kCursorRowLabels, "CLABEL", {27, 15}}};
  // SpreadCursorGet falls back to the arrow when it has no cursor of its own, so the loop must see
  // a different handle before the hotspots mean anything.
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  for (const Case& c : cases) {
    HCURSOR h = SpreadCursorGet(c.which);
    ASSERT_NE(h, arrow) << c.name;
    EXPECT_EQ(GdiGetCursor(h)->cursor.hotSpot(), c.hot) << c.name;
  }
  HCURSOR splitter = LoadCursor(0, reinterpret_cast<uintptr_t>("REDGE"));
  EXPECT_NE(splitter, 0);
  // This cursor was loaded by the test itself, so the test destroys it; those from SpreadCursorGet
  // are left to the grid.
  DestroyCursor(splitter);
  // The zone under the pointer picks the cursor.
  POINT p = Centre(2, 1);
  MouseAt(QEvent::MouseMove, p.x, p.y, Qt::NoButton);
  Drain();
  EXPECT_EQ(GetCursor(), SpreadCursorGet(kCursorSheet));
  // Three pixels from the left edge lies inside the row labels.
  MouseAt(QEvent::MouseMove, 3, p.y, Qt::NoButton);
  Drain();
  EXPECT_EQ(GetCursor(), SpreadCursorGet(kCursorRowLabels));
  // The last grid gone, the cursors go too.
  DestroyWindow(grid);
  EXPECT_EQ(SpreadCursorGet(kCursorSheet), arrow);
}

// Sets up the grid, control 300, from the provider passed as the creation parameter. Returning
// FALSE from WM_INITDIALOG tells the dialog manager that the focus has been set here; with TRUE it
// would choose the control itself.
LRESULT GridDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto* prov = reinterpret_cast<TestProvider*>(lp);
  HWND g = GetDlgItem(dlg, 300);
  SendMessage(g, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&prov->block));
  SendMessage(g, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(prov->Layout()));
  SendMessage(g, SPM_SETDLGCODE, 0, DLGC_WANTALLKEYS);
  SetFocus(g);
  return FALSE;
}

TEST_F(SpreadTest, ADialogTemplateMakesAGridThatWantsEveryKey) {
  DlgBlock block(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 240, 140, "Steps", 8, "Sans Serif");
  block.Add("Spread", "", 300, WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x5015, 4, 4, 232, 100);
  // The default button is what Enter would press if the grid did not ask for all keys.
  block.Add("BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 110, 50, 14);
  std::vector<uint8_t> bytes = block.Build();
  top = CreateDialogIndirectParam(0, bytes.data(), bytes.size(), 0, &GridDialogProc, reinterpret_cast<LPARAM>(&prov));
  ASSERT_NE(top, 0);
  grid = GetDlgItem(top, 300);
  ASSERT_NE(S(), nullptr);
  SetActiveWindow(top);
  SetFocus(grid);
  // IsDialogMessage gets each message first, since that is where Tab and Enter become dialog
  // navigation. The loop takes the place of Press and its Drain, so that the grid's claim on these
  // keys is really put to the test.
  auto pump = [&] {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      if (!IsDialogMessage(top, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
  };
  pump();
  EXPECT_EQ(SendMessage(grid, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  Key(top, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  Key(top, QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, "\t");
  pump();
  EXPECT_EQ(GetFocus(), grid) << "Tab stays in the grid";
  // Tab was handled by the grid as a move from column 0 to column 1.
  EXPECT_EQ(Col(), 1);
  Key(top, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  Key(top, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
  pump();
  EXPECT_EQ(S()->editMode, SPEDIT_EDITING) << "Enter edits instead of pressing OK";
  DestroyWindow(top);
}

}  // namespace
