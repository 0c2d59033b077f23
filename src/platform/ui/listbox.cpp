// The LISTBOX class over the toolkit's list view, with our own item store.
//
// Input reaches the view through our queue (the procedure hands clicks and
// keys back to it), so selection changes the user makes come back from the
// view's signals as notifications; everything the program does through the
// LB_ messages runs quiet.
#include "platform/ui/listbox.h"

#include <QAbstractItemView>
#include <QListView>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/os/text.h"
#include "platform/ui/control_common.h"
#include "platform/ui/listbox_model.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/wnd.h"

namespace {

// The view of a list box. Items the program appends reach the view in one
// step (the model defers them): before the view handles any event of its
// own or of its viewport, and before any message but those that only read
// or add items.
class ListView : public QListView {
 public:
  explicit ListView(ListModel* model) : model_(model) {}
  // Lays the items out now, so positions and the scroll range are current.
  void Relayout() {
    // Both steps are normally put off until the event loop runs; a message that asks for positions
    // needs them at once.
    doItemsLayout();
    updateGeometries();
  }

 protected:
  // The announcement must come before the base class acts, or a paint or key would work on a list
  // without its newest rows.
  bool event(QEvent* e) override {
    model_->Announce();
    return QListView::event(e);
  }
  // Painting and mouse events of the viewport arrive here and not in event(), so both need the
  // call.
  bool viewportEvent(QEvent* e) override {
    model_->Announce();
    return QListView::viewportEvent(e);
  }

 private:
  // MakeWidget makes the model a child of this view, so the view deletes it and it stays valid
  // while events are handled.
  ListModel* model_;
};

// The messages that only read or add items, and so leave appended items
// unannounced.
bool KeepsAppendsPending(UINT msg) {
  // A message may stand here only if its handler leaves the view alone, since the view does not
  // know of pending rows. Whatever is missing from the list is announced first, which is the
  // slower but correct default.
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return true;
    default:
      return false;
  }
}

// One per list box, made in WM_NCCREATE and erased in WM_NCDESTROY.
struct LbState {
  ListModel* model = nullptr;
  ListView* view = nullptr;
  // Starts out true so that signals during creation reach nobody; ListOnCreate turns notifications
  // on.
  bool quiet = true;
  // Only kept for the program to set and read back; the view's own selection does not use it. -1
  // means none was set.
  int anchor = -1;
};
std::unordered_map<HWND, LbState>& States() {
  // Never deleted, so the map is still there for windows destroyed while the program's static
  // objects go away.
  static auto& m = *new std::unordered_map<HWND, LbState>();
  return m;
}
// The list last looked up: a fill sends many messages to one list. (The
// map's elements stay where they are until erased.)
HWND g_lastHwnd = 0;
// Valid only while g_lastHwnd is not 0. Code that erases a state must reset that handle first.
LbState* g_lastState = nullptr;
LbState* State(HWND h) {
  // 0 marks the cache as empty, so it must not match a lookup of handle 0.
  if (h == g_lastHwnd && h) return g_lastState;
  auto it = States().find(h);
  if (it == States().end()) return nullptr;
  g_lastHwnd = h;
  g_lastState = &it->second;
  return g_lastState;
}
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// Goes through the signed type of pointer width so that -1 sent as a WPARAM comes back as -1 and
// not as a huge index.
int IntArg(WPARAM wp) { return static_cast<int>(static_cast<intptr_t>(wp)); }

// The program's own changes notify nothing.
struct Quiet {
  // Remembers the earlier value instead of switching to false at the end, so guards can nest and a
  // list still being created stays quiet.
  explicit Quiet(LbState* s) : s_(s), was_(s->quiet) { s_->quiet = true; }
  ~Quiet() { s_->quiet = was_; }
  LbState* s_;
  bool was_;
};

// For changes the user makes. Focus and out-of-space notices call CtlNotify directly and so depend
// neither on quiet nor on LBS_NOTIFY.
void NotifyUser(HWND h, UINT code) {
  LbState* s = State(h);
  if (s && !s->quiet && (Style(h) & LBS_NOTIFY)) CtlNotify(h, code);
}

QModelIndex Ix(LbState* s, int i) { return s->model->index(i); }

// With multiple selection the answer is the caret's row, selected or not. With single selection it
// is the selected row, because a caret can exist where nothing is selected.
int CurSel(LbState* s, HWND h) {
  if (Multi(h)) {
    QModelIndex c = s->view->currentIndex();
    return c.isValid() ? c.row() : static_cast<int>(LB_ERR);
  }
  const QModelIndexList sel = s->view->selectionModel()->selectedIndexes();
  return sel.isEmpty() ? static_cast<int>(LB_ERR) : sel.first().row();
}

LRESULT SetCurSel(LbState* s, int i) {
  Quiet q(s);
  QItemSelectionModel* sm = s->view->selectionModel();
  // An index outside the list, -1 included, clears the selection and returns LB_ERR, even though
  // clearing may be just what the caller wanted.
  if (!s->model->Valid(i)) {
    sm->clearSelection();
    // NoUpdate moves the current row without touching the selection; here it leaves the list with
    // no caret at all.
    sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return LB_ERR;
  }
  sm->setCurrentIndex(Ix(s, i), QItemSelectionModel::ClearAndSelect);
  s->view->scrollTo(Ix(s, i));
  return i;
}

// Shared by LB_ADDSTRING and LB_INSERTSTRING. Sorting needs both the caller's permission and
// LBS_SORT, so an insertion at a given place is not sorted even in a sorted list.
LRESULT AddItem(HWND h, LbState* s, int at, LPARAM lp, bool sortable) {
  Quiet q(s);
  DWORD style = Style(h);
  int i = s->model->InsertFromMessage(at, lp, sortable && (style & LBS_SORT));
  if (i < 0) {
    // Sent although the guard is active, since running out of space is news to the parent whoever
    // added the item. The model's negative code is passed on to the sender.
    CtlNotify(h, LBN_ERRSPACE);
    return i;
  }
  // With variable heights each item has a height of its own, so the new row is measured as soon as
  // it is in.
  if (style & LBS_OWNERDRAWVARIABLE) s->model->Measure(i);
  return i;
}

// Takes the ends in either order and clips them to the list. With 5 items, 7 and 3 become 3 to 7
// and then 3 to 4; 8 and 9 lie wholly outside and change nothing. Rows outside the range keep
// their state.
void SelectRange(LbState* s, int first, int last, bool select) {
  int n = s->model->Count();
  if (n == 0) return;
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, n - 1);
  if (first > last) return;
  QItemSelection range(Ix(s, first), Ix(s, last));
  s->view->selectionModel()->select(range, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// The selection is a set of ranges in no promised order, so the rows are sorted and made unique:
// ranges 5 to 6 and 1 to 2 give 1, 2, 5, 6.
std::vector<int> Selected(LbState* s) {
  std::vector<int> out;
  for (const QItemSelectionRange& r : s->view->selectionModel()->selection())
    for (int i = r.top(); i <= r.bottom(); ++i) out.push_back(i);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void MakeWidget(HWND h) {
  DWORD style = Style(h);
  LbState& s = States()[h];
  bool ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  bool strings = !ownerDraw || (style & LBS_HASSTRINGS);
  s.model = new ListModel(h, ODT_LISTBOX, strings, ownerDraw);
  s.view = new ListView(s.model);
  s.model->setParent(s.view);
  s.model->SetDeferAppends(true);
  s.model->SetUniformHeight(ListFontHeight(h));
  // Must come before the connection to the selection model below, because setModel gives the view
  // a new one.
  s.view->setModel(s.model);
  s.view->setItemDelegate(new ListDelegate(s.model, s.view));
  // Lets the view take one size for all rows, which keeps long lists quick; with variable heights
  // it would place rows wrongly.
  s.view->setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
  // Makes the scroll bar count rows and not pixels. LB_GETTOPINDEX and LB_SETTOPINDEX use its
  // value as an index and depend on this.
  s.view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  s.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // LBS_EXTENDEDSEL is tested first and so wins when both selection styles are set.
  s.view->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
  s.view->setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
  s.view->setFrameShadow(QFrame::Plain);
  s.view->setLineWidth(1);
  s.view->setVerticalScrollBarPolicy((style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn
                                     : (style & WS_VSCROLL)        ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
  s.view->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  s.view->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
  // The toolkit must not move the focus on its own: ListOnButtonDown does it through SetFocus, so
  // our focus messages are sent.
  s.view->viewport()->setFocusPolicy(Qt::NoFocus);
  // The view draws its own border and scroll bars, standing for the window's.
  if (Wnd* w = WndGet(h)) w->style &= ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER);
  // Captures the handle and not the state, which may be gone when a signal arrives; NotifyUser
  // looks it up again. Rows selected by messages also raise this signal, and the quiet flag holds
  // those back.
  QObject::connect(s.view->selectionModel(), &QItemSelectionModel::selectionChanged, [h] {
    if (IsWindow(h)) NotifyUser(h, LBN_SELCHANGE);
  });
  QObject::connect(s.view, &QAbstractItemView::doubleClicked, [h] {
    if (IsWindow(h)) NotifyUser(h, LBN_DBLCLK);
  });
  CtlAttach(h, s.view);
  s.view->setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------------------
// Handlers, one per message

LRESULT ListOnNcCreate(HWND h, WPARAM wp, LPARAM lp) {
  LRESULT r = DefWindowProc(h, WM_NCCREATE, wp, lp);
  MakeWidget(h);
  return r;
}

LRESULT ListOnCreate(HWND h) {
  if (LbState* s = State(h)) {
    // With fixed owner-drawn rows the height is asked for once, here, with the present height as
    // the starting value.
    if (Style(h) & LBS_OWNERDRAWFIXED)
      s->model->SetUniformHeight(ListMeasure(h, ODT_LISTBOX, 0, 0, s->model->UniformHeight()));
    s->quiet = false;
  }
  return 0;
}

LRESULT ListOnNcDestroy(HWND h, WPARAM wp, LPARAM lp) {
  if (LbState* s = State(h)) {
    s->quiet = true;
    // Done while the state and the model still exist, and quiet, so that the selection vanishing
    // with the rows is not reported as the user's doing.
    s->model->Clear();  // the owner hears of every owner-drawn item leaving
  }
  // The lookup above has just cached this window, so the cache must be dropped before the erase or
  // it would point to a freed state.
  if (h == g_lastHwnd) g_lastHwnd = 0;
  States().erase(h);
  return DefWindowProc(h, WM_NCDESTROY, wp, lp);
}

LRESULT ListOnSetFont(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  CtlApplyFont(s->view, static_cast<HFONT>(wp));
  DefWindowProc(h, WM_SETFONT, wp, lp);
  // Owner-drawn rows keep the height they were given; only rows the control draws itself follow
  // the font.
  if (!(Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) s->model->SetUniformHeight(ListFontHeight(h));
  return 0;
}

LRESULT ListOnSetRedraw(LbState* s, WPARAM wp) {
  s->view->setUpdatesEnabled(wp != 0);
  // Repaints the whole list, since rows may have changed while drawing was off.
  if (wp) s->view->viewport()->update();
  return 0;
}

LRESULT ListOnButtonDown(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The focus moves before the click is handled, so the parent hears LBN_SETFOCUS before any
  // LBN_SELCHANGE the click causes.
  if (GetFocus() != h) SetFocus(h);
  return DefWindowProc(h, msg, wp, lp);
}

// WM_KEYDOWN and WM_CHAR: with LBS_WANTKEYBOARDINPUT the parent may choose
// the item (WM_VKEYTOITEM, WM_CHARTOITEM: an index, -1 the default
// handling, -2 nothing more).
LRESULT ListOnKey(HWND h, LbState* s, UINT msg, WPARAM wp, LPARAM lp) {
  if (Style(h) & LBS_WANTKEYBOARDINPUT) {
    QModelIndex c = s->view->currentIndex();
    UINT ask = msg == WM_KEYDOWN ? WM_VKEYTOITEM : WM_CHARTOITEM;
    HWND parent = GetParent(h);
    // The parent gets the list's handle in the low word and the caret's row in the high word, 0
    // when there is no caret.
    LRESULT r = SendMessage(parent, ask, wp, MAKELPARAM(h, c.isValid() ? c.row() : 0));
    // As a result, item 0 can be chosen this way only by a parent that is not a dialog.
    if (r == 0 && DlgIsDialog(parent)) r = -1;  // a dialog procedure's FALSE: the default handling
    if (r == -2) return 0;
    // With several selectable items the answer only moves the caret. Otherwise an answer of 3
    // while row 1 is selected selects row 3, and an answer of 1 changes nothing and notifies
    // nobody.
    if (r >= 0) {
      if (Multi(h))
        SendMessage(h, LB_SETCARETINDEX, static_cast<WPARAM>(r), 0);
      else if (s->model->Valid(static_cast<int>(r)) && CurSel(s, h) != r) {
        SetCurSel(s, static_cast<int>(r));
        // SetCurSel works quietly, but the choice came from the user's key, so the notification is
        // sent by hand.
        NotifyUser(h, LBN_SELCHANGE);
      }
      return 0;
    }
  }
  // Characters end here, as the view takes its navigation from the key press alone.
  return msg == WM_KEYDOWN ? DefWindowProc(h, msg, wp, lp) : 0;
}

LRESULT ListOnSetFocus(HWND h) {
  DlgControlFocused(h);
  CtlNotify(h, LBN_SETFOCUS);
  return 0;
}

LRESULT ListOnKillFocus(HWND h) {
  CtlNotify(h, LBN_KILLFOCUS);
  return 0;
}

LRESULT ListOnAddString(HWND h, LbState* s, LPARAM lp) { return AddItem(h, s, -1, lp, true); }

LRESULT ListOnInsertString(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  int at = IntArg(wp);
  // An index equal to the count is still allowed and appends: with 3 items, 3 is accepted and 4 is
  // refused.
  if (at > s->model->Count()) return LB_ERR;
  return AddItem(h, s, at, lp, false);
}

LRESULT ListOnDeleteString(LbState* s, WPARAM wp) {
  int i = IntArg(wp);
  if (!s->model->Valid(i)) return LB_ERR;
  Quiet q(s);
  s->model->Remove(i);
  // Reports how many items remain, not the index removed.
  return s->model->Count();
}

LRESULT ListOnResetContent(LbState* s) {
  Quiet q(s);
  s->model->Clear();
  s->anchor = -1;
  return TRUE;
}

LRESULT ListOnSelectString(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  // lParam is passed both as a string pointer and as a plain value, since a list without strings
  // has only values to compare.
  int i = s->model->Find(IntArg(wp), reinterpret_cast<const char*>(lp), static_cast<uintptr_t>(lp), false);
  if (i < 0) return LB_ERR;
  // With multiple selection the found item only gets the caret and is scrolled into view; the
  // selection stays as it is.
  if (Multi(h)) {
    Quiet q(s);
    s->view->selectionModel()->setCurrentIndex(Ix(s, i), QItemSelectionModel::NoUpdate);
    s->view->scrollTo(Ix(s, i));
    return i;
  }
  return SetCurSel(s, i);
}

LRESULT ListOnSetCurSel(HWND h, LbState* s, WPARAM wp) {
  if (Multi(h)) return LB_ERR;
  return SetCurSel(s, IntArg(wp));
}

LRESULT ListOnGetSel(LbState* s, WPARAM wp) {
  int i = IntArg(wp);
  if (!s->model->Valid(i)) return LB_ERR;
  return s->view->selectionModel()->isSelected(Ix(s, i)) ? 1 : 0;
}

LRESULT ListOnSetSel(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  if (!Multi(h)) return LB_ERR;
  // The arguments are the other way round from most messages here: the index, or -1 for all items,
  // is in lParam and wParam says select or deselect.
  int i = static_cast<int>(lp);
  if (i != -1 && !s->model->Valid(i)) return LB_ERR;
  Quiet q(s);
  if (i == -1)
    SelectRange(s, 0, s->model->Count() - 1, wp != 0);
  else
    SelectRange(s, i, i, wp != 0);
  return 0;
}

LRESULT ListOnSelItemRange(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  if (!Multi(h)) return LB_ERR;
  Quiet q(s);
  // Both ends are packed into 16 bits each, so a last index of 0xFFFF simply reaches to the end of
  // the list once SelectRange clips it.
  SelectRange(s, LOWORD(static_cast<uintptr_t>(lp)), HIWORD(static_cast<uintptr_t>(lp)), wp != 0);
  return 0;
}

LRESULT ListOnGetSelCount(HWND h, LbState* s) {
  if (!Multi(h)) return LB_ERR;
  return static_cast<LRESULT>(Selected(s).size());
}

LRESULT ListOnGetSelItems(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  if (!Multi(h)) return LB_ERR;
  std::vector<int> sel = Selected(s);
  auto* out = reinterpret_cast<int*>(lp);
  // wParam is the room in the caller's array. With rows 1, 4 and 7 selected and room for 2, it
  // writes 1 and 4 and returns 2; a null array gives 0.
  size_t n = std::min(sel.size(), static_cast<size_t>(wp));
  if (out) std::copy(sel.begin(), sel.begin() + static_cast<long>(n), out);
  return static_cast<LRESULT>(out ? n : 0);
}

LRESULT ListOnSetAnchorIndex(LbState* s, WPARAM wp) {
  if (!s->model->Valid(IntArg(wp))) return LB_ERR;
  s->anchor = IntArg(wp);
  return 0;
}

LRESULT ListOnSetCaretIndex(HWND h, LbState* s, WPARAM wp) {
  int i = IntArg(wp);
  if (!s->model->Valid(i)) return LB_ERR;
  Quiet q(s);
  // In a single-selection list the caret and the selection go together, so moving one selects the
  // row; with multiple selection the selected rows stay.
  s->view->selectionModel()->setCurrentIndex(
      Ix(s, i), Multi(h) ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  s->view->scrollTo(Ix(s, i));
  return 0;
}

LRESULT ListOnGetCaretIndex(LbState* s) {
  QModelIndex c = s->view->currentIndex();
  // A list without a caret answers 0, not LB_ERR, so the result does not tell that case from a
  // caret on the first row.
  return c.isValid() ? c.row() : 0;
}

LRESULT ListOnGetTopIndex(LbState* s) {
  // Items added just before may not be laid out yet, and the scroll bar would still have its old
  // range and value.
  s->view->Relayout();
  return s->model->Count() ? std::max(0, s->view->verticalScrollBar()->value()) : 0;
}

LRESULT ListOnSetTopIndex(LbState* s, WPARAM wp) {
  int i = IntArg(wp);
  // Index 0 is accepted for an empty list too, so a program can reset the top without checking the
  // count.
  if (!s->model->Valid(i) && !(i == 0 && s->model->Count() == 0)) return LB_ERR;
  s->view->Relayout();
  // The scroll bar clips the value to its range: with 10 rows and room for 4 the last possible top
  // is 6, and asking for 8 gives 6.
  s->view->verticalScrollBar()->setValue(i);
  return 0;
}

LRESULT ListOnGetItemRect(LbState* s, WPARAM wp, LPARAM lp) {
  int i = IntArg(wp);
  auto* out = reinterpret_cast<RECT*>(lp);
  if (!s->model->Valid(i) || !out) return LB_ERR;
  s->view->Relayout();
  // visualRect counts from the viewport, which lies inside the border, so its position is added.
  // QRect's right and bottom are the last pixels inside, so 1 is added to each for RECT: left 1
  // and width 100 give a right of 101.
  QRect r = s->view->visualRect(Ix(s, i)).translated(s->view->viewport()->pos());
  *out = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  return 1;
}

LRESULT ListOnSetItemHeight(HWND h, LbState* s, WPARAM wp, LPARAM lp) {
  int height = static_cast<int>(LOWORD(static_cast<uintptr_t>(lp)));
  // A height must be from 1 to 255; 0 would leave rows that cannot be seen or hit.
  if (height <= 0 || height > 255) return LB_ERR;
  ListModel* m = s->model;
  if (Style(h) & LBS_OWNERDRAWVARIABLE) {
    if (!m->Valid(IntArg(wp))) return LB_ERR;
    m->At(IntArg(wp)).height = height;
    m->Changed(IntArg(wp));
    // A changed height moves all rows below it, so the view is told to lay out the whole list
    // again and not just to repaint one row.
    emit m->layoutChanged();
  } else {
    // Without variable heights the index is ignored and the height holds for every row.
    m->SetUniformHeight(height);
  }
  return 0;
}

LRESULT ListOnGetItemHeight(HWND h, LbState* s, WPARAM wp) {
  return s->model->ItemHeight(IntArg(wp), (Style(h) & LBS_OWNERDRAWVARIABLE) != 0);
}

// ---------------------------------------------------------------------------
// The procedure

LRESULT ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // These three run before the state is looked up, because they create it, finish it or remove it.
  switch (msg) {
    case WM_NCCREATE:
      return ListOnNcCreate(h, wp, lp);
    case WM_CREATE:
      return ListOnCreate(h);
    case WM_NCDESTROY:
      return ListOnNcDestroy(h, wp, lp);
    default:
      break;
  }
  LbState* s = State(h);
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY have no state and get the
  // default handling.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  // Done once for all handlers below, which can therefore use the view and its selection model as
  // if every item were known there.
  if (!KeepsAppendsPending(msg)) s->model->Announce();
  switch (msg) {
    case WM_SETFONT:
      return ListOnSetFont(h, s, wp, lp);
    case WM_SETREDRAW:
      return ListOnSetRedraw(s, wp);
    case WM_GETDLGCODE:
      // Asks a dialog to leave arrow keys and characters to the list instead of using them to move
      // between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Claims the background as erased, since the view paints its own area and a separate erase
      // would only flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return ListOnButtonDown(h, msg, wp, lp);
    case WM_KEYDOWN:
    case WM_CHAR:
      return ListOnKey(h, s, msg, wp, lp);
    case WM_SETFOCUS:
      return ListOnSetFocus(h);
    case WM_KILLFOCUS:
      return ListOnKillFocus(h);

    case LB_ADDSTRING:
      return ListOnAddString(h, s, lp);
    case LB_INSERTSTRING:
      return ListOnInsertString(h, s, wp, lp);
    case LB_DELETESTRING:
      return ListOnDeleteString(s, wp);
    case LB_RESETCONTENT:
      return ListOnResetContent(s);
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return ListOnItemMessage(s->model, msg, wp, lp);
    case LB_SELECTSTRING:
      return ListOnSelectString(h, s, wp, lp);
    case LB_SETCURSEL:
      return ListOnSetCurSel(h, s, wp);
    case LB_GETCURSEL:
      return CurSel(s, h);
    case LB_GETSEL:
      return ListOnGetSel(s, wp);
    case LB_SETSEL:
      return ListOnSetSel(h, s, wp, lp);
    case LB_SELITEMRANGE:
      return ListOnSelItemRange(h, s, wp, lp);
    case LB_GETSELCOUNT:
      return ListOnGetSelCount(h, s);
    case LB_GETSELITEMS:
      return ListOnGetSelItems(h, s, wp, lp);
    case LB_SETANCHORINDEX:
      return ListOnSetAnchorIndex(s, wp);
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_SETCARETINDEX:
      return ListOnSetCaretIndex(h, s, wp);
    case LB_GETCARETINDEX:
      return ListOnGetCaretIndex(s);
    case LB_GETTOPINDEX:
      return ListOnGetTopIndex(s);
    case LB_SETTOPINDEX:
      return ListOnSetTopIndex(s, wp);
    case LB_GETITEMRECT:
      return ListOnGetItemRect(s, wp, lp);
    case LB_SETITEMHEIGHT:
      return ListOnSetItemHeight(h, s, wp, lp);
    case LB_GETITEMHEIGHT:
      return ListOnGetItemHeight(h, s, wp);
    case LB_SETTABSTOPS:
      // Accepted so that callers see success, but the tab stops are not stored.
      return TRUE;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

WNDPROC ListBoxClassProc() { return &ListProc; }
