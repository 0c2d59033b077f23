// LISTBOX and COMBOBOX driven through their messages and through clicks and
// keys fed to their widgets: items and values, sorting, searching,
// selections of every kind, the notifications the parent hears, owner-drawn
// items measured and drawn by the parent, and combo boxes whose edit field
// neither adds nor completes.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <cstring>

#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_block.h"
#include "platform/ui/listbox.h"
#include "support/window_fixture.h"

namespace {

// Three clearly different colours, so that one pixel read back from a grabbed image tells which
// state the parent saw when it painted the item.
constexpr COLORREF kPlain = RGB(0, 160, 0), kChosen = RGB(200, 0, 0), kFace = RGB(0, 0, 200);

class ListTest : public WindowTest {
 public:
  // Copies of the structures in the order they were drawn, kept for their plain fields. The hDC
  // inside is only good while its WM_DRAWITEM is being handled.
  static inline std::vector<DRAWITEMSTRUCT> drawn;
  // Read at the moment WM_MEASUREITEM arrives. A test sets it before creating a fixed-height
  // control, or before adding items to a variable-height one.
  static inline int measureHeight = 20;

 protected:
  void SetUp() override {
    WindowTest::SetUp();
    drawn.clear();
    measureHeight = 20;
    UiControlsRegister();
    // The parent measures, draws (value 7 in blue, else green, red when
    // selected) and orders items without strings by their values.
    hook = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mi->itemHeight = static_cast<UINT>(measureHeight + (mi->itemData == 99 ? 10 : 0));
        *r = TRUE;
        return true;
      }
      if (m == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        drawn.push_back(*d);
        COLORREF c = (d->itemState & ODS_COMBOBOXEDIT) ? kFace : (d->itemState & ODS_SELECTED) ? kChosen : kPlain;
        HBRUSH b = CreateSolidBrush(c);
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        *r = TRUE;
        return true;
      }
      if (m == WM_COMPAREITEM) {
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
        EXPECT_EQ(c->itemID1, static_cast<UINT>(-1));  // the item being added comes first
        *r = c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
        return true;
      }
      return false;
    };
    top_ = Top();
  }
  HWND Make(const char* cls, DWORD style, int cy = 120) {
    return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 160, cy, top_, static_cast<HMENU>(50), 0,
                        nullptr);
  }
  static LRESULT Add(HWND h, const char* text, UINT msg = LB_ADDSTRING) {
    return SendMessage(h, msg, 0, reinterpret_cast<LPARAM>(text));
  }
  static std::string ItemText(HWND h, int i, UINT msg = LB_GETTEXT) {
    char buf[64] = {};
    SendMessage(h, msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  static std::vector<UINT> Codes() {
    std::vector<UINT> out;
    for (const Logged& l : Only(WM_COMMAND)) out.push_back(CommandCode(l.lParam));
    return out;
  }
  static QListView* View(HWND h) { return dynamic_cast<QListView*>(WndGet(h)->native); }
  // A click at an item's centre, as the display delivers it.
  static void ClickItem(HWND h, int i, bool twice = false) {
    RECT r;
    ASSERT_EQ(SendMessage(h, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)), 1);
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    QWidget* vp = View(h)->viewport();
    Mouse(h, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, vp);
    Mouse(h, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, vp);
    if (twice) {
      Mouse(h, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton, vp);
      Mouse(h, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, vp);
    }
    Drain();
  }
  static void KeyTo(QWidget* target, int key, const QString& text = QString()) {
    KeyTap(target, key, Qt::NoModifier, text);
    Drain();
  }
  static QRgb Pixel(const QImage& img, const RECT& r) {
    return img.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0xFFFFFF;
  }
  static QRgb Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

  HWND top_ = 0;
};

TEST_F(ListTest, ItemsValuesSortingAndSearching) {
  // LBS_NOTIFY is set so that the check for no notifications at the end of the test means
  // something; the log is not cleared on the way.
  HWND lb = Make("LISTBOX", LBS_SORT | LBS_NOTIFY | WS_VSCROLL);
  ASSERT_NE(lb, 0);
  for (const char* t : {"pear", "Apple", "fig", "apple", "Banana"}) ASSERT_GE(Add(lb, t), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 5);
  // Sorted without regard to case; equal texts keep the order they came in.
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) order.push_back(ItemText(lb, i));
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "apple", "Banana", "fig", "pear"}));
  // LB_INSERTSTRING puts an item where it is told, sorted or not.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz")), 0);
  // Unlike a search start, an insert position past the end is refused, and the list stays at six
  // items.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("zz")), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), 6);  // "Banana"

  // The value needs more than 32 bits, so storing it in an int anywhere on the way would show.
  SendMessage(lb, LB_SETITEMDATA, 3, static_cast<LPARAM>(0x123456789AB));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), static_cast<LRESULT>(0x123456789AB));  // pointer-sized
  // Values travel with their items when others are inserted before them.
  Add(lb, "aardvark");
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 4, 0), static_cast<LRESULT>(0x123456789AB));

  // One search: the message, the item to start after, the text and the expected index. The search
  // begins at start + 1 and wraps round. From 0, "A" skips zz and finds Apple at 2; from 3 it
  // passes Banana, fig and pear and comes back to aardvark at 0.
  struct Case {
    UINT msg;
    int start;
    const char* text;
    LRESULT want;
  };
  // Items now: aardvark, zz, Apple, apple, Banana, fig, pear
  const Case cases[] = {
      {LB_FINDSTRING, -1, "a", 0},
      {LB_FINDSTRING, 0, "A", 2},
      {LB_FINDSTRING, 3, "a", 0},  // wraps
      {LB_FINDSTRING, -1, "BAN", 4},
      {LB_FINDSTRING, -1, "x", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, "APPLE", 2},
      {LB_FINDSTRINGEXACT, 2, "apple", 3},
      {LB_FINDSTRINGEXACT, -1, "app", LB_ERR},
      {LB_FINDSTRING, 99, "p", 6},  // a start out of range searches from the beginning
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(lb, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.want)
        << c.text << " from " << c.start;

  EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")), 5);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 5);
  // Removing aardvark leaves six of seven items and moves fig from 5 to 4, which the next check
  // relies on.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 6);  // the count left
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);     // the selection follows its item
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 6, 0), LB_ERR);
  // With six items left, 6 is one past the end. The null buffer requires the index to be refused
  // before any text is copied.
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 6, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, static_cast<WPARAM>(-1), 0), LB_ERR);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // The program's own calls notified nothing.
  EXPECT_TRUE(Codes().empty());
}

// Items the program appends may reach the view later, in one step; nothing
// that looks at the view may see it short.
TEST_F(ListTest, AppendedItemsReachTheViewBeforeAnythingLooksAtIt) {
  HWND lb = Make("LISTBOX", WS_VSCROLL);
  QAbstractItemModel* shown = View(lb)->model();
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i) Add(lb, ("item " + std::to_string(shown->rowCount() + i)).c_str());
  };
  add(30);
  Drain();  // the toolkit's own loop
  EXPECT_EQ(shown->rowCount(), 30);
  add(5);
  View(lb)->repaint();  // a paint straight from the toolkit
  EXPECT_EQ(shown->rowCount(), 35);
  add(5);
  RECT r{};  // any message that uses the view
  EXPECT_EQ(SendMessage(lb, LB_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_GT(r.bottom, r.top);
  EXPECT_EQ(shown->rowCount(), 40);
  add(3);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 42, 0), 42);
  EXPECT_EQ(View(lb)->currentIndex().row(), 42);
  // An insertion before pending items keeps every row in its place.
  add(2);
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
  ASSERT_EQ(shown->rowCount(), 46);
  EXPECT_EQ(shown->index(0, 0).data().toString(), "first");
  EXPECT_EQ(shown->index(45, 0).data().toString(), "item 44");
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 43);  // the selection moved with its item
  add(2);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 47, 0), 47);
  EXPECT_EQ(shown->rowCount(), 47);
  EXPECT_EQ(ItemText(lb, 46), "item 46");
}

// Items' texts share one store; removing most of them and adding more
// leaves every remaining text as it was, in lists and combo boxes alike.
TEST_F(ListTest, TextsSurviveRemovalsAndAdditions) {
  struct Kind {
    const char* cls;
    DWORD style;
    UINT add, del, get, count, find;
  };
  const Kind kinds[] = {
      {"LISTBOX", 0, LB_ADDSTRING, LB_DELETESTRING, LB_GETTEXT, LB_GETCOUNT, LB_FINDSTRING},
      {"COMBOBOX", CBS_DROPDOWNLIST, CB_ADDSTRING, CB_DELETESTRING, CB_GETLBTEXT, CB_GETCOUNT, CB_FINDSTRING},
  };
  auto text = [](int k) { return "line " + std::to_string(k) + std::string(40, static_cast<char>('a' + k % 26)); };
  for (const Kind& kind : kinds) {
    HWND h = Make(kind.cls, kind.style);
    for (int k = 0; k < 400; ++k) ASSERT_EQ(Add(h, text(k).c_str(), kind.add), k) << kind.cls;
    std::vector<int> kept;
    for (int k = 399; k >= 0; --k)  // every tenth stays
      if (k % 10) SendMessage(h, kind.del, static_cast<WPARAM>(k), 0);
    for (int k = 0; k < 400; k += 10) kept.push_back(k);
    for (int k = 400; k < 420; ++k) {
      Add(h, text(k).c_str(), kind.add);
      kept.push_back(k);
    }
    Add(h, "", kind.add);  // an empty text among them
    ASSERT_EQ(SendMessage(h, kind.count, 0, 0), 61) << kind.cls;
    for (size_t i = 0; i < kept.size(); ++i) {
      char buf[64] = {};
      SendMessage(h, kind.get, i, reinterpret_cast<LPARAM>(buf));
      EXPECT_EQ(buf, text(kept[i])) << kind.cls << " item " << i;
    }
    EXPECT_EQ(ItemText(h, 60, kind.get), "") << kind.cls;
    EXPECT_EQ(Add(h, "LINE 41", kind.find), 50) << kind.cls;  // "line 410..."
    DestroyWindow(h);
  }
}

TEST_F(ListTest, SingleSelectionNotifiesOnlyTheUser) {
  HWND lb = Make("LISTBOX", LBS_NOTIFY | WS_VSCROLL);
  // A second list box with its own id and no LBS_NOTIFY, placed beside the first so that clicks
  // can move the focus between them.
  HWND quiet =
      CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE, 180, 10, 100, 120, top_, static_cast<HMENU>(51), 0, nullptr);
  // Forty items are far more than 120 pixels can show, so the list can really scroll to item 10
  // later on.
  for (int i = 0; i < 40; ++i) {
    std::string t = "item " + std::to_string(i);
    Add(lb, t.c_str());
    Add(quiet, t.c_str());
  }
  Drain();
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);  // -1 clears and says so
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 1), LB_ERR);  // only for multiple selection
  EXPECT_TRUE(Codes().empty());

  ClickItem(lb, 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), lb);
  std::vector<UINT> codes = Codes();
  // The press moves the focus before it changes the selection, hence this order.
  EXPECT_EQ(codes, (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
  log.clear();
  // The list already has the focus, so no focus code comes. The second press lands on the item
  // that is already selected, so LBN_SELCHANGE comes once.
  ClickItem(lb, 3, true);
  EXPECT_EQ(Codes(), (std::vector<UINT>{LBN_SELCHANGE, LBN_DBLCLK}));
  // Keys move the selection and notify too.
  log.clear();
  KeyTo(View(lb), Qt::Key_Down);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(Codes(), (std::vector<UINT>{LBN_SELCHANGE}));

  // Without LBS_NOTIFY a click selects but tells only the focus change.
  log.clear();
  ClickItem(quiet, 2);
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 2);
  // The first code is from lb losing the focus and the second from quiet gaining it; no
  // LBN_SELCHANGE follows.
  EXPECT_EQ(Codes(), (std::vector<UINT>{LBN_KILLFOCUS, LBN_SETFOCUS}));

  // Top index and item rectangles.
  EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 10, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10);
  RECT r10, r11;
  SendMessage(lb, LB_GETITEMRECT, 10, reinterpret_cast<LPARAM>(&r10));
  SendMessage(lb, LB_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&r11));
  LRESULT height = SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
  EXPECT_GT(height, 8);
  EXPECT_EQ(r11.top - r10.top, height);
  EXPECT_LE(r10.top, 2);  // the top item starts at the top, inside the border
}

TEST_F(ListTest, MultipleAndExtendedSelections) {
  // Both styles must answer the selection messages alike; only the click near the end tells them
  // apart.
  for (DWORD kind : {LBS_MULTIPLESEL, LBS_EXTENDEDSEL}) {
    HWND lb = Make("LISTBOX", kind | LBS_NOTIFY);
    for (int i = 0; i < 10; ++i) Add(lb, ("n" + std::to_string(i)).c_str());
    EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 7), 0);
    // The range includes both ends, so this selects 2, 3 and 4.
    EXPECT_EQ(SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 4)), 0);
    EXPECT_EQ(SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(9, 8)), 0);  // either order
    EXPECT_EQ(SendMessage(lb, LB_SETSEL, FALSE, 3), 0);
    EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 10), LB_ERR);
    // 7, then 2 to 4, then 8 and 9 make six; taking 3 away leaves five.
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 5);
    int got[8] = {};
    ASSERT_EQ(SendMessage(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(got)), 5);
    EXPECT_EQ(std::vector<int>(got, got + 5), (std::vector<int>{2, 4, 7, 8, 9}));
    int two[2] = {};
    EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(two)), 2);  // no more than the room
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 4, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 3, 0), 0);
    // LB_SETCURSEL belongs to single selection, just as LB_SETSEL is refused there.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
    // An index of -1 applies the flag to every item.
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
    SendMessage(lb, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 10);
    EXPECT_TRUE(Codes().empty());
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    // A click adds to a multiple selection; in an extended one it replaces it.
    SendMessage(lb, LB_SETSEL, TRUE, 0);
    ClickItem(lb, 5);
    // Item 0 was selected before the click on 5, so a multiple selection holds 0 and 5 and an
    // extended one only 5.
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), kind == LBS_MULTIPLESEL ? 2 : 1) << kind;
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 5);
    bool notified = false;
    // Searches instead of comparing the whole list, because the click may bring focus codes as
    // well.
    for (UINT c : Codes()) notified |= c == LBN_SELCHANGE;
    EXPECT_TRUE(notified);
    // Destroy first and clear afterwards, so that nothing logged while the window goes away
    // reaches the second pass, which expects an empty log.
    DestroyWindow(lb);
    log.clear();
  }
}

TEST_F(ListTest, OwnerDrawnItemsAreMeasuredBeforeTheDialogStartsAndDrawnWithTheirState) {
  // A dialog whose procedure is the fixture's parent handling.
  static std::vector<UINT> order;
  order.clear();
  DlgBlock b(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 160, 120, "Owner drawn", 8, "MS Sans Serif");
  b.Add("LISTBOX", "", 60, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_TABSTOP, 5, 5, 100, 80);
  b.Add("LISTBOX", "", 61, WS_CHILD | LBS_NOTIFY, 110, 5, 40, 40);  // hidden until shown
  std::vector<uint8_t> block = b.Build();
  auto proc = [](HWND dlg, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_MEASUREITEM || m == WM_INITDIALOG || m == WM_DELETEITEM) order.push_back(m);
    LRESULT r = 0;
    if (hook && hook(dlg, m, w, l, &r)) return TRUE;
    return m == WM_INITDIALOG;
  };
  HWND dlg = CreateDialogIndirectParam(0, block.data(), block.size(), top_, proc, 0);
  ASSERT_NE(dlg, 0);
  EXPECT_EQ(order, (std::vector<UINT>{WM_MEASUREITEM, WM_INITDIALOG}));
  HWND lb = GetDlgItem(dlg, 60);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
  // A control the template leaves hidden stays hidden on the screen too.
  Drain();
  EXPECT_FALSE(WndGet(GetDlgItem(dlg, 61))->widget->isVisible());
  EXPECT_TRUE(WndGet(lb)->widget->isVisible());
  // Without LBS_HASSTRINGS the value given is the item.
  for (uintptr_t v : {11u, 12u, 13u}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(v));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 12);
  uintptr_t got = 0;
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(&got)), static_cast<LRESULT>(sizeof got));
  EXPECT_EQ(got, 13u);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 12), 1);  // by value
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  Drain();
  drawn.clear();
  QImage img = WndGet(lb)->native->grab().toImage();
  RECT r0, r1;
  SendMessage(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(r1.bottom - r1.top, 20);
  EXPECT_EQ(Pixel(img, r0), Rgb(kPlain));
  EXPECT_EQ(Pixel(img, r1), Rgb(kChosen));
  bool sawSelected = false;
  for (const DRAWITEMSTRUCT& d : drawn) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(d.hwndItem, lb);
    EXPECT_EQ(d.itemData, d.itemID + 11);
    if (d.itemID == 1) sawSelected = (d.itemState & ODS_SELECTED) != 0;
    if (d.itemID == 0) {
      EXPECT_EQ(d.itemState & ODS_SELECTED, 0u);
    }
  }
  EXPECT_TRUE(sawSelected);
  // Removing an owner-drawn item tells the parent.
  order.clear();
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(order, (std::vector<UINT>{WM_DELETEITEM}));
}

TEST_F(ListTest, VariableHeightsAndParentSortedItems) {
  HWND lb = Make("LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_SORT);
  // Can follow the creation because items of variable height are measured one by one as they are
  // added.
  measureHeight = 14;
  // 99 is added second but ends up last, so its extra height has to move with it.
  for (uintptr_t v : {30u, 99u, 10u, 20u}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(v));
  std::vector<LRESULT> values, heights;
  for (int i = 0; i < 4; ++i) {
    values.push_back(SendMessage(lb, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    heights.push_back(SendMessage(lb, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  }
  EXPECT_EQ(values, (std::vector<LRESULT>{10, 20, 30, 99}));  // ordered by WM_COMPAREITEM
  EXPECT_EQ(heights, (std::vector<LRESULT>{14, 14, 14, 24}));
  RECT r2, r3;
  SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  SendMessage(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r3));
  EXPECT_EQ(r3.top, r2.bottom);
  EXPECT_EQ(r3.bottom - r3.top, 24);
  EXPECT_EQ(Only(WM_MEASUREITEM).size(), 4u);  // one for each item
}

TEST_F(ListTest, DropDownListSelectsQuietlyAndNotifiesTheUser) {
  HWND cb = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 150);
  ASSERT_NE(cb, 0);
  RECT r;
  GetClientRect(cb, &r);
  EXPECT_LT(r.bottom, 60);  // closed, as high as its face
  // Sorted they read cy, ea, ft, m, which gives the indexes used below: ft is 2 and "E" finds ea
  // at 1.
  for (const char* t : {"ft", "m", "cy", "ea"}) Add(cb, t, CB_ADDSTRING);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);  // adding selects nothing
  EXPECT_EQ(ItemText(cb, 0, CB_GETLBTEXT), "cy");
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 2, 0), 2);
  char text[16];
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "ft");
  EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 5, 0), CB_ERR);  // no edit field
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("E")), 1);
  // An index out of range reports an error and also clears the selection that CB_SELECTSTRING had
  // just made.
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(Codes().empty());

  // Focus is set before the log is cleared, so that its own notification does not come ahead of
  // the one from the key.
  SetFocus(cb);
  log.clear();
  KeyTo(WndGet(cb)->native, Qt::Key_Down);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  std::vector<UINT> codes = Codes();
  ASSERT_FALSE(codes.empty());
  // Only the first code is fixed; others may follow it.
  EXPECT_EQ(codes.front(), static_cast<UINT>(CBN_SELCHANGE));
  // Dropping the list and closing it again.
  log.clear();
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Opening and closing notify even when the program asks for them, unlike CB_SETCURSEL.
  EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

TEST_F(ListTest, EditableComboInsertsAndCompletesNothing) {
  HWND cb = Make("COMBOBOX", CBS_DROPDOWN | CBS_SORT, 150);
  for (const char* t : {"Alpha", "Beta", "Alder"}) Add(cb, t, CB_ADDSTRING);
  SendMessage(cb, CB_LIMITTEXT, 4, 0);
  SetFocus(cb);
  QLineEdit* edit = dynamic_cast<QComboBox*>(WndGet(cb)->native)->lineEdit();
  ASSERT_NE(edit, nullptr);
  log.clear();
  // The key code comes from the lower-case letter, so 'l' gives Key_A + 11, while the text keeps
  // the case as typed.
  for (char c : std::string("Alphas")) KeyTo(edit, Qt::Key_A + (std::tolower(c) - 'a'), QString(QChar(c)));
  // Return is the key on which an editable QComboBox adds its text as a new item by default, so
  // the count below must stay at three.
  KeyTo(edit, Qt::Key_Return, QStringLiteral("\r"));
  char text[32];
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "Alph");                        // the limit, and no completion to "Alpha"
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 3);  // nothing added
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  std::vector<UINT> codes = Codes();
  // Six letters were typed and four fitted; the refused ones must raise neither code.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITUPDATE), 4);
  // The program sets the text and the selection quietly; a selection shows
  // its item's text.
  log.clear();
  SetWindowText(cb, "ft");
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "ft");
  SendMessage(cb, CB_SETCURSEL, 1, 0);  // Alpha (sorted: Alder, Alpha, Beta)
  GetWindowText(cb, text, sizeof text);
  // Five letters appear despite the limit of 4, which holds for typing and not for text the
  // program puts there.
  EXPECT_STREQ(text, "Alpha");
  EXPECT_EQ(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), TRUE);
  // The start is in the low word and the end in the high one; 1 to 3 covers "lp".
  EXPECT_EQ(SendMessage(cb, CB_GETEDITSEL, 0, 0), static_cast<LRESULT>(MAKELONG(1, 3)));
  SendMessage(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(GetWindowTextLength(cb), 0);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(ListTest, OwnerDrawnDropDownListDrawsItsClosedFace) {
  // Set before Make, because a fixed-height combo box asks for its heights while it is being
  // created.
  measureHeight = 18;
  HWND cb = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 150);
  std::vector<UINT> measured;
  for (const Logged& l : Only(WM_MEASUREITEM)) measured.push_back(l.msg);
  EXPECT_EQ(measured.size(), 2u);  // the face, then the items
  for (uintptr_t v : {1u, 2u}) SendMessage(cb, CB_ADDSTRING, 0, static_cast<LPARAM>(v));
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), 18);
  // Drops earlier drawing, so that the last entry is the closed face painted by grab().
  drawn.clear();
  QImage img = WndGet(cb)->native->grab().toImage();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_TRUE(drawn.back().itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(drawn.back().itemID, 1u);
  EXPECT_EQ(drawn.back().itemData, 2u);
  // A third of the way across stays clear of the drop-down arrow at the right end.
  EXPECT_EQ(img.pixel(img.width() / 3, img.height() / 2) & 0xFFFFFF, Rgb(kFace));
}

TEST_F(ListTest, SimpleComboShowsItsListUnderTheEdit) {
  HWND cb = Make("COMBOBOX", CBS_SIMPLE, 120);
  RECT r;
  GetClientRect(cb, &r);
  EXPECT_EQ(r.bottom, 120);  // the list is always shown
  for (const char* t : {"one", "two", "three"}) Add(cb, t, CB_ADDSTRING);
  SendMessage(cb, CB_SETCURSEL, 2, 0);
  char text[16];
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "three");
  // Removes the selected item itself: the selection goes but the text stays, whereas CB_SETCURSEL
  // with -1 empties the edit field.
  SendMessage(cb, CB_DELETESTRING, 2, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "three");  // the edit field keeps what it shows
  EXPECT_TRUE(Codes().empty());
}

}  // namespace
