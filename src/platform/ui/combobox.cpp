// The COMBOBOX class over the toolkit's combo box (drop-down kinds) or an
// edit field over a list view (the simple kind), with the list store the
// LISTBOX class uses.
#include "platform/ui/combobox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QValidator>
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

// Keeps a combo box window and its toolkit widgets in step. ComboProc looks up the window's
// CbState and hands the message to a handler, which works on the widgets and the shared ListModel.
// Either combo or list is set, and Current, SetCurrent and Text hide that difference from the
// handlers. Widget signals travel the other way and become CBN_ notifications. The quiet flag
// tells the program's changes from the user's: it is on from WM_NCCREATE until WM_CREATE has
// finished, and again inside a Quiet scope.
constexpr int kLargestLimit = 32767;

// Refuses what the user types beyond the limit or without a Windows-1252
// form. A text the program sets is never refused: the toolkit only undoes
// refused typing.
class Cp1252Validator : public QValidator {
 public:
  using QValidator::QValidator;
  // The answer is either Invalid or Acceptable, with no state between, so a refused key leaves no
  // trace. A code of 0 counts as having no form, which keeps NUL out of the text.
  State validate(QString& text, int&) const override {
    if (text.size() > limit) return Invalid;
    for (QChar c : text)
      if (TextCharFromUnicode(c.unicode()) <= 0) return Invalid;
    return Acceptable;
  }
  // Kept here and not in the field's maximum length, because lowering that would cut off text
  // already present.
  int limit = kLargestLimit;
};

// The pointers refer to objects of the widget tree and are not freed through this struct. The
// validator is set exactly when edit is.
struct CbState {
  ListModel* model = nullptr;
  QComboBox* combo = nullptr;  // the drop-down kinds
  QListView* list = nullptr;   // the simple kind
  QLineEdit* edit = nullptr;   // null for a drop-down list
  Cp1252Validator* validator = nullptr;
  // True from the start, so that building the widgets sends nothing to the parent.
  bool quiet = true;
  bool extendedUi = false;
  int dropped = 0;  // the height with the list dropped
};
// Adding other windows does not move an entry, so a CbState pointer stays good until its own
// window is erased in WM_NCDESTROY.
std::unordered_map<HWND, CbState>& States() {
  static auto& m = *new std::unordered_map<HWND, CbState>();
  return m;
}
// Looks up without inserting: a window that is not set up yet or is already gone gives null, and
// no empty entry appears.
CbState* State(HWND h) {
  auto it = States().find(h);
  return it == States().end() ? nullptr : &it->second;
}
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
int IntArg(WPARAM wp) { return static_cast<int>(static_cast<intptr_t>(wp)); }
bool OwnerDrawn(HWND h) { return (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

// Puts back the earlier value instead of false, so scopes can nest: SetCurrent inside
// ComboOnSetText leaves the outer scope still quiet. The destructor writes to the state, which
// must therefore outlive the scope.
struct Quiet {
  explicit Quiet(CbState* s) : s_(s), was_(s->quiet) { s_->quiet = true; }
  ~Quiet() { s_->quiet = was_; }
  CbState* s_;
  bool was_;
};

// For signals that also fire on the program's own changes. The state is looked up afresh, so a
// destroyed window sends nothing.
void NotifyUser(HWND h, UINT code) {
  CbState* s = State(h);
  if (s && !s->quiet) CtlNotify(h, code);
}

class ComboWidget : public QComboBox {
 public:
  explicit ComboWidget(HWND h) : hwnd_(h) {}
  void showPopup() override {
    // Sent before the list opens, so the parent can still fill it. It ignores the quiet flag:
    // CB_SHOWDROPDOWN reports it as well.
    if (IsWindow(hwnd_)) CtlNotify(hwnd_, CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    // Read before closing, as afterwards the list is hidden in any case. Closing a list that is
    // not open thus sends no CBN_CLOSEUP, and DropShow may be called freely.
    bool was = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (was && IsWindow(hwnd_)) CtlNotify(hwnd_, CBN_CLOSEUP);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    CbState* s = State(hwnd_);
    // An editable box has its text field over the face, so there is nothing for the parent to
    // draw.
    if (!s || !OwnerDrawn(hwnd_) || isEditable()) {
      QComboBox::paintEvent(e);
      return;
    }
    // The frame and the arrow as usual; the face's contents by the parent.
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    // The part of the face inside the frame and beside the arrow; the parent gets just this area
    // to draw in.
    QRect face = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    int i = currentIndex();
    UINT state = ODS_COMBOBOXEDIT;
    if (GetFocus() == hwnd_) state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled()) state |= ODS_DISABLED | ODS_GRAYED;
    // With nothing selected the parent is still asked to draw, with item -1 and data 0.
    uintptr_t data = s->model->Valid(i) ? s->model->At(i).data : 0;
    ListOwnerDraw(hwnd_, ODT_COMBOBOX, s->model->Valid(i) ? i : -1, data, ODA_DRAWENTIRE, state, &p, face);
  }

 private:
  HWND hwnd_;
};

// Gives -1 when nothing is selected. The list view is asked for its selection, not its current
// row, because a view can have a current row that is not selected.
int Current(const CbState& s) {
  if (s.combo) return s.combo->currentIndex();
  const QModelIndexList sel = s.list->selectionModel()->selectedIndexes();
  return sel.isEmpty() ? -1 : sel.first().row();
}

// Selects item `i` (-1 none) and shows its text in the edit field.
void SetCurrent(CbState* s, int i) {
  // The program's selection changes must not come back to the parent as CBN_SELCHANGE. A caller
  // acting for the user sends that itself.
  Quiet q(s);
  if (!s->model->Valid(i)) i = -1;
  if (s->combo) {
    s->combo->setCurrentIndex(i);
    // Without an item the field is emptied too, even of text the user typed.
    if (s->edit && i < 0) s->edit->clear();
  } else {
    QItemSelectionModel* sm = s->list->selectionModel();
    if (i < 0) {
      sm->clearSelection();
      // Clearing the selection leaves the view's current row behind, so it is reset separately.
      sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
      sm->setCurrentIndex(s->model->index(i), QItemSelectionModel::ClearAndSelect);
      s->list->scrollTo(s->model->index(i));
    }
    if (s->edit) s->edit->setText(i < 0 ? QString() : s->model->Shown(i));
  }
}

// Serves both WM_GETTEXT and WM_GETTEXTLENGTH, so that the two agree. Without an edit field it is
// the selected item's text, or empty when nothing is selected or the items hold no strings.
std::string Text(const CbState& s) {
  if (s.edit) return CtlFromQt(s.edit->text());
  int i = Current(s);
  return s.model->Valid(i) && s.model->HasStrings() ? std::string(s.model->Text(i)) : std::string();
}

// A position of -1 appends. The sort style counts just for CB_ADDSTRING, and the result is the
// place the item really got.
LRESULT AddItem(HWND h, CbState* s, int at, LPARAM lp, bool sortable) {
  Quiet q(s);
  // Selection and text are noted before the insertion, since the insertion itself may change both.
  int before = Current(*s);
  QString edited = s->edit ? s->edit->text() : QString();
  int i = s->model->InsertFromMessage(at, lp, sortable && (Style(h) & CBS_SORT));
  if (i < 0) {
    // Goes straight through CtlNotify: Quiet is in force here, and NotifyUser would drop it.
    CtlNotify(h, CBN_ERRSPACE);
    return CB_ERRSPACE;
  }
  // The toolkit selects the first item put into an empty box; ours stays
  // without a selection, and the edit field keeps its text.
  if (before < 0 && Current(*s) >= 0) {
    if (s->combo) s->combo->setCurrentIndex(-1);
    // Comes after the selection is cleared, because clearing it empties the field.
    if (s->edit) s->edit->setText(edited);
  }
  if (Style(h) & CBS_OWNERDRAWVARIABLE) s->model->Measure(i);
  return i;
}

void RemoveItem(CbState* s, int i) {
  Quiet q(s);
  // Has to be known before the removal. The toolkit would pass the selection on to a neighbour;
  // here deleting the selected item leaves nothing selected, and the text in the field stays.
  bool current = Current(*s) == i;
  QString edited = s->edit ? s->edit->text() : QString();
  s->model->Remove(i);
  if (current) {
    if (s->combo) s->combo->setCurrentIndex(-1);
    if (s->list) s->list->selectionModel()->clearSelection();
    if (s->edit) s->edit->setText(edited);
  }
}

void MakeWidget(HWND h, const CREATESTRUCT* cs) {
  DWORD style = Style(h);
  CbState& s = States()[h];
  bool ownerDraw = OwnerDrawn(h);
  // Items carry strings unless the parent draws them and CBS_HASSTRINGS is not given.
  s.model = new ListModel(h, ODT_COMBOBOX, !ownerDraw || (style & CBS_HASSTRINGS), ownerDraw);
  s.model->SetUniformHeight(ListFontHeight(h));
  // The height given at creation includes the open list; FitClosed shrinks the window later and
  // uses this value for the number of rows.
  s.dropped = cs ? cs->cy : 0;
  QWidget* widget;
  DWORD kind = style & CBS_TYPEMASK;
  if (kind == CBS_SIMPLE || kind == 0) {
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    s.edit = new QLineEdit(box);
    s.list = new QListView(box);
    s.model->setParent(box);
    // Must come before the selection signal is connected below, as setting a model gives the view
    // a new selection model.
    s.list->setModel(s.model);
    s.list->setItemDelegate(new ListDelegate(s.model, s.list));
    // With uniform sizes the view measures one row for the whole list, which would be wrong for
    // rows of different heights.
    s.list->setUniformItemSizes(!(style & CBS_OWNERDRAWVARIABLE));
    s.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    s.list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The keyboard stays with the edit field, and ComboOnKeyDown moves the list's selection from
    // there.
    s.list->setFocusPolicy(Qt::NoFocus);
    s.list->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(s.edit);
    layout->addWidget(s.list, 1);
    box->setFocusProxy(s.edit);
    // Captures the handle, not the state, and looks the state up when the signal comes.
    QObject::connect(s.list->selectionModel(), &QItemSelectionModel::selectionChanged, [h] {
      CbState* st = State(h);
      if (!st || st->quiet) return;
      int i = Current(*st);
      {
        // The scope ends before the notification: the parent's handler may destroy the window, and
        // the destructor must not write to an erased state.
        Quiet q(st);
        st->edit->setText(i >= 0 ? st->model->Shown(i) : QString());
        st->edit->selectAll();
      }
      CtlNotify(h, CBN_SELCHANGE);
    });
    QObject::connect(s.list, &QAbstractItemView::doubleClicked, [h] {
      if (IsWindow(h)) NotifyUser(h, CBN_DBLCLK);
    });
    widget = box;
  } else {
    auto* combo = new ComboWidget(h);
    s.combo = combo;
    combo->setModel(s.model);  // the model stays ours: it is not the box's child
    // As a child of the combo box the model is deleted together with it.
    s.model->setParent(combo);
    combo->setItemDelegate(new ListDelegate(s.model, combo));
    if (kind == CBS_DROPDOWN) {
      // Creates the line edit, so it has to precede the completer call and lineEdit() below.
      combo->setEditable(true);
      // Keeps Enter in the field from adding the typed text to the list.
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setCompleter(nullptr);
      combo->setDuplicatesEnabled(true);
      s.edit = combo->lineEdit();
    }
    combo->setCurrentIndex(-1);
    // Fires for the program's changes too, which the quiet check in NotifyUser holds back.
    QObject::connect(combo, &QComboBox::currentIndexChanged, [h](int) {
      if (IsWindow(h)) NotifyUser(h, CBN_SELCHANGE);
    });
    // Fires for the user's choice, even when the same item is chosen again, so CBN_SELENDOK can
    // come without CBN_SELCHANGE.
    QObject::connect(combo, &QComboBox::activated, [h](int) {
      if (IsWindow(h)) NotifyUser(h, CBN_SELENDOK);
    });
    widget = combo;
  }
  if (s.edit) {
    s.edit->setFrame(kind != CBS_SIMPLE ? s.edit->hasFrame() : true);
    s.validator = new Cp1252Validator(s.edit);
    s.edit->setValidator(s.validator);
    s.edit->setMaxLength(kLargestLimit);
    s.edit->setContextMenuPolicy(Qt::NoContextMenu);
    // This signal reports typing and not setText. The window is checked between the two
    // notifications because the handler of the first may destroy it.
    QObject::connect(s.edit, &QLineEdit::textEdited, [h] {
      CbState* st = State(h);
      if (!st || st->quiet) return;
      CtlNotify(h, CBN_EDITUPDATE);
      if (IsWindow(h)) CtlNotify(h, CBN_EDITCHANGE);
    });
  }
  // The widgets bring their own scroll bars and frame, so the window gives up these styles.
  if (Wnd* w = WndGet(h)) w->style &= ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER);
  CtlAttach(h, widget);
  if (s.edit) {
    s.edit->setText(CtlToQt(cs ? cs->lpszName : nullptr));
    s.edit->setFocusPolicy(Qt::NoFocus);
  }
}

// The closed height of a drop-down kind: its face.
void FitClosed(HWND h, CbState* s) {
  if (!s->combo) return;
  int face = s->combo->sizeHint().height();
  if (OwnerDrawn(h)) face = std::max(face, s->model->UniformHeight() + 6);
  RECT r;
  GetClientRect(h, &r);
  // The window is resized just when the height differs, which spares needless size messages.
  if (r.bottom != face) SetWindowPos(h, 0, 0, 0, r.right, face, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  int rows = s->dropped > face ? (s->dropped - face) / std::max(1, s->model->UniformHeight()) : 8;
  s->combo->setMaxVisibleItems(std::max(1, rows));
}

// A negative start removes the selection. A negative or too large end means the end of the text:
// in "hello", 0 and -1 select all 5 characters, 2 and 4 select "ll".
void SetEditSel(CbState* s, int start, int end) {
  if (!s->edit) return;
  int n = static_cast<int>(s->edit->text().size());
  if (start < 0) {
    s->edit->deselect();
    return;
  }
  if (end < 0 || end > n) end = n;
  start = std::min(start, n);
  s->edit->setSelection(start, end - start);
}

// Whether the list of a drop-down kind is dropped.
bool Dropped(const CbState& s) { return s.combo && s.combo->view()->isVisible(); }

// Drops or closes the list of a drop-down kind; the simple kind's list is
// always there.
void DropShow(CbState* s, bool show) {
  if (!s->combo) return;
  if (show)
    s->combo->showPopup();
  else
    s->combo->hidePopup();
}

// ---------------------------------------------------------------------------
// Handlers, one per message

LRESULT ComboOnNcCreate(HWND h, WPARAM wp, LPARAM lp) {
  LRESULT r = DefWindowProc(h, WM_NCCREATE, wp, lp);
  MakeWidget(h, reinterpret_cast<const CREATESTRUCT*>(lp));
  return r;
}

LRESULT ComboOnCreate(HWND h) {
  // Rows of a fixed height are measured once here; those of variable height are measured as
  // AddItem inserts them.
  if (CbState* s = State(h)) {
    if (Style(h) & CBS_OWNERDRAWFIXED) {
      // The face first (item -1), then the list's items.
      int face = ListMeasure(h, ODT_COMBOBOX, static_cast<UINT>(-1), 0, s->model->UniformHeight());
      s->model->SetUniformHeight(ListMeasure(h, ODT_COMBOBOX, 0, 0, face));
    }
    // Follows the measuring, because the face of an owner-drawn box depends on the row height.
    FitClosed(h, s);
    s->quiet = false;
  }
  return 0;
}

LRESULT ComboOnNcDestroy(HWND h, WPARAM wp, LPARAM lp) {
  if (CbState* s = State(h)) {
    // Set before the clean-up, so that emptying the model does not report selection changes from a
    // window being destroyed. The state is erased last, after its final use.
    s->quiet = true;
    DropShow(s, false);
    s->model->Clear();
  }
  States().erase(h);
  return DefWindowProc(h, WM_NCDESTROY, wp, lp);
}

LRESULT ComboOnSetText(HWND h, CbState* s, WPARAM wp, LPARAM lp) {
  DefWindowProc(h, WM_SETTEXT, wp, lp);
  const char* text = reinterpret_cast<const char*>(lp);
  Quiet q(s);
  if (s->edit) {
    s->edit->setText(CtlToQt(text));
    return TRUE;
  }
  // Without an edit field the text can only be that of an item. When none is found, the selection
  // stays as it was and CB_ERR is returned.
  int i = s->model->Find(-1, text ? text : "", 0, true);
  if (i < 0) return CB_ERR;
  SetCurrent(s, i);
  return TRUE;
}

LRESULT ComboOnGetText(CbState* s, WPARAM wp, LPARAM lp) {
  if (!lp || wp == 0) return 0;
  return static_cast<LRESULT>(TextCopy(reinterpret_cast<char*>(lp), wp, Text(*s).c_str()));
}

LRESULT ComboOnSetFont(HWND h, CbState* s, WPARAM wp, LPARAM lp) {
  // The widget has the new font before FitClosed asks for its preferred height. Owner-drawn boxes
  // keep the row height the parent gave.
  CtlApplyFont(CtlWidget(h), static_cast<HFONT>(wp));
  DefWindowProc(h, WM_SETFONT, wp, lp);
  if (!OwnerDrawn(h)) s->model->SetUniformHeight(ListFontHeight(h));
  FitClosed(h, s);
  return 0;
}

LRESULT ComboOnGetDlgCode(CbState* s) {
  // While the list is dropped Enter and Esc are its own: they choose or close.
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Tells the dialog manager that the text can be selected with EM_SETSEL, which is handled below.
  if (s->edit) code |= DLGC_HASSETSEL;
  if (Dropped(*s)) code |= DLGC_WANTMESSAGE;
  return code;
}

LRESULT ComboOnButtonDown(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (GetFocus() != h) SetFocus(h);
  return DefWindowProc(h, msg, wp, lp);
}

// Alt+Down and Alt+Up drop and close the list.
LRESULT ComboOnSysKeyDown(HWND h, CbState* s, WPARAM wp, LPARAM lp) {
  // Both keys toggle: Alt+Up on a closed list opens it. The simple kind leaves them to the default
  // handling.
  if ((wp == VK_DOWN || wp == VK_UP) && s->combo) {
    DropShow(s, !Dropped(*s));
    return 0;
  }
  return DefWindowProc(h, WM_SYSKEYDOWN, wp, lp);
}

LRESULT ComboOnSysKeyUp(HWND h, WPARAM wp, LPARAM lp) {
  // Uses up the release as well, so that the default handling does not see half of a key stroke.
  if (wp == VK_DOWN || wp == VK_UP) return 0;
  return DefWindowProc(h, WM_SYSKEYUP, wp, lp);
}

LRESULT ComboOnKeyDown(HWND h, CbState* s, WPARAM wp, LPARAM lp) {
  if (Dropped(*s) && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    // Enter chooses the highlighted item and Esc closes the list: the
    // toolkit's popup acts on these only in shortcut handling, which
    // our input does not give it.
    QModelIndex at = s->combo->view()->currentIndex();
    s->combo->hidePopup();
    if (wp == VK_RETURN && at.isValid()) {
      // No Quiet here, as this is the user's choice: the parent gets CBN_CLOSEUP, then
      // CBN_SELCHANGE if the row differs, then CBN_SELENDOK.
      s->combo->setCurrentIndex(at.row());
      NotifyUser(h, CBN_SELENDOK);
    } else {
      NotifyUser(h, CBN_SELENDCANCEL);
    }
    return 0;
  }
  if (wp == VK_F4 && s->combo) {
    DropShow(s, !Dropped(*s));
    return 0;
  }
  if (s->list && (wp == VK_UP || wp == VK_DOWN)) {
    // The simple kind moves its list's selection from the edit field.
    int i = Current(*s) + (wp == VK_UP ? -1 : 1);
    if (s->model->Valid(i)) {
      SetCurrent(s, i);
      s->edit->selectAll();
      // SetCurrent is quiet, so the notification has to be sent by hand.
      NotifyUser(h, CBN_SELCHANGE);
    }
    return 0;
  }
  return DefWindowProc(h, WM_KEYDOWN, wp, lp);
}

LRESULT ComboOnSetFocus(HWND h) {
  DlgControlFocused(h);
  CtlNotify(h, CBN_SETFOCUS);
  // The face of an owner-drawn list shows the focus and must be repainted. The widget is looked up
  // after the notification, whose handler may have destroyed the window.
  if (QWidget* w = CtlWidget(h)) w->update();
  return 0;
}

LRESULT ComboOnKillFocus(HWND h, CbState* s) {
  // Closing first means the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
  DropShow(s, false);
  CtlNotify(h, CBN_KILLFOCUS);
  if (QWidget* w = CtlWidget(h)) w->update();
  return 0;
}

LRESULT ComboOnEmSetSel(CbState* s, WPARAM wp, LPARAM lp) {
  SetEditSel(s, IntArg(wp), static_cast<int>(lp));
  return 0;
}

LRESULT ComboOnAddString(HWND h, CbState* s, LPARAM lp) { return AddItem(h, s, -1, lp, true); }

LRESULT ComboOnInsertString(HWND h, CbState* s, WPARAM wp, LPARAM lp) {
  int at = IntArg(wp);
  // With 3 items, positions 0 to 3 are accepted, 3 being the end, and 4 fails. The position is
  // kept even in a sorted box.
  if (at > s->model->Count()) return CB_ERR;
  return AddItem(h, s, at, lp, false);
}

LRESULT ComboOnDeleteString(CbState* s, WPARAM wp) {
  if (!s->model->Valid(IntArg(wp))) return CB_ERR;
  RemoveItem(s, IntArg(wp));
  return s->model->Count();
}

LRESULT ComboOnResetContent(CbState* s) {
  Quiet q(s);
  // Clearing the selection would empty the field, so its text is saved and put back.
  QString edited = s->edit ? s->edit->text() : QString();
  s->model->Clear();
  if (s->combo) s->combo->setCurrentIndex(-1);
  if (s->edit) s->edit->setText(edited);
  return CB_OKAY;
}

LRESULT ComboOnSelectString(CbState* s, WPARAM wp, LPARAM lp) {
  // lParam is passed both as a string and as a number, since its meaning depends on whether the
  // items hold strings.
  int i = s->model->Find(IntArg(wp), reinterpret_cast<const char*>(lp), static_cast<uintptr_t>(lp), false);
  if (i < 0) return CB_ERR;
  SetCurrent(s, i);
  return i;
}

LRESULT ComboOnSetCurSel(CbState* s, WPARAM wp) {
  SetCurrent(s, IntArg(wp));
  // An index out of range, -1 included, clears the selection and returns CB_ERR, even where
  // clearing was the aim.
  return s->model->Valid(IntArg(wp)) ? LRESULT{IntArg(wp)} : LRESULT{CB_ERR};
}

LRESULT ComboOnGetCurSel(CbState* s) {
  int i = Current(*s);
  return i >= 0 ? LRESULT{i} : LRESULT{CB_ERR};
}

LRESULT ComboOnLimitText(CbState* s, WPARAM wp) {
  if (!s->edit) return CB_ERR;
  // Zero means the largest limit, and 40000 becomes 32767. The minimum is taken before the cast,
  // so a huge value cannot turn negative. Text already in the field is not cut.
  s->validator->limit = wp == 0 ? kLargestLimit : static_cast<int>(std::min<WPARAM>(wp, kLargestLimit));
  return TRUE;
}

LRESULT ComboOnGetEditSel(CbState* s, WPARAM wp, LPARAM lp) {
  if (!s->edit) return CB_ERR;
  // Without a selection both ends are the caret position. Either pointer may be null; the packed
  // result carries the same two numbers.
  int a = s->edit->hasSelectedText() ? s->edit->selectionStart() : s->edit->cursorPosition();
  int b = s->edit->hasSelectedText() ? s->edit->selectionEnd() : a;
  if (auto* pa = reinterpret_cast<DWORD*>(wp)) *pa = static_cast<DWORD>(a);
  if (auto* pb = reinterpret_cast<DWORD*>(lp)) *pb = static_cast<DWORD>(b);
  return static_cast<LRESULT>(MAKELONG(static_cast<unsigned>(a), static_cast<unsigned>(b)));
}

LRESULT ComboOnSetEditSel(CbState* s, LPARAM lp) {
  if (!s->edit) return CB_ERR;
  // The halves are sign-extended, so 0xFFFF arrives as -1: a low word of 0 and a high word of -1
  // select the whole text.
  SetEditSel(s, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp))),
             static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp))));
  return TRUE;
}

LRESULT ComboOnShowDropDown(CbState* s, WPARAM wp) {
  DropShow(s, wp != 0);
  return TRUE;
}

LRESULT ComboOnGetDroppedControlRect(HWND h, CbState* s, LPARAM lp) {
  auto* out = reinterpret_cast<RECT*>(lp);
  if (!out) return CB_ERR;
  GetWindowRect(h, out);
  // At least the closed height: a window from 100 to 124 with a dropped height of 120 gives a
  // bottom of 220.
  out->bottom = out->top + std::max(static_cast<LONG>(s->dropped), out->bottom - out->top);
  return TRUE;
}

LRESULT ComboOnSetItemHeight(HWND h, CbState* s, WPARAM wp, LPARAM lp) {
  int height = static_cast<int>(LOWORD(static_cast<uintptr_t>(lp)));
  if (height <= 0 || height > 255) return CB_ERR;
  int i = IntArg(wp);
  ListModel* m = s->model;
  // Rows of variable height are set one by one. Otherwise an index from 0 up sets the height of
  // the whole list, as does any index in the simple kind.
  if ((Style(h) & CBS_OWNERDRAWVARIABLE) && i >= 0) {
    if (!m->Valid(i)) return CB_ERR;
    m->At(i).height = height;
    m->Changed(i);
  } else if (i >= 0 || !s->combo) {
    m->SetUniformHeight(height);
  } else {
    FitClosed(h, s);
  }
  return CB_OKAY;
}

LRESULT ComboOnGetItemHeight(HWND h, CbState* s, WPARAM wp) {
  int i = IntArg(wp);
  // Index -1 asks a drop-down kind for its face, which is the client height that FitClosed set.
  if (i < 0 && s->combo) {
    RECT r;
    GetClientRect(h, &r);
    return r.bottom;
  }
  return s->model->ItemHeight(i, (Style(h) & CBS_OWNERDRAWVARIABLE) != 0);
}

LRESULT ComboOnSetExtendedUi(CbState* s, WPARAM wp) {
  s->extendedUi = wp != 0;
  return CB_OKAY;
}

// ---------------------------------------------------------------------------
// The procedure

LRESULT ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Creation and destruction come first because they make and remove the state that the other
  // messages need.
  switch (msg) {
    case WM_NCCREATE:
      return ComboOnNcCreate(h, wp, lp);
    case WM_CREATE:
      return ComboOnCreate(h);
    case WM_NCDESTROY:
      return ComboOnNcDestroy(h, wp, lp);
    default:
      break;
  }
  CbState* s = State(h);
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get the
  // default handling.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_SETTEXT:
      return ComboOnSetText(h, s, wp, lp);
    case WM_GETTEXT:
      return ComboOnGetText(s, wp, lp);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Text(*s).size());
    case WM_SETFONT:
      return ComboOnSetFont(h, s, wp, lp);
    case WM_GETDLGCODE:
      return ComboOnGetDlgCode(s);
    case WM_ERASEBKGND:
      // Reports the background as erased, since the widget paints the window's area.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return ComboOnButtonDown(h, msg, wp, lp);
    case WM_SYSKEYDOWN:
      return ComboOnSysKeyDown(h, s, wp, lp);
    case WM_SYSKEYUP:
      return ComboOnSysKeyUp(h, wp, lp);
    case WM_KEYDOWN:
      return ComboOnKeyDown(h, s, wp, lp);
    case WM_SETFOCUS:
      return ComboOnSetFocus(h);
    case WM_KILLFOCUS:
      return ComboOnKillFocus(h, s);
    case EM_SETSEL:
      return ComboOnEmSetSel(s, wp, lp);

    case CB_ADDSTRING:
      return ComboOnAddString(h, s, lp);
    case CB_INSERTSTRING:
      return ComboOnInsertString(h, s, wp, lp);
    case CB_DELETESTRING:
      return ComboOnDeleteString(s, wp);
    case CB_RESETCONTENT:
      return ComboOnResetContent(s);
    case CB_GETCOUNT:
      // Messages that mean the same for a list box are passed on under its numbers, so both
      // classes share one implementation over the model.
      return ListOnItemMessage(s->model, LB_GETCOUNT, wp, lp);
    case CB_GETLBTEXT:
      return ListOnItemMessage(s->model, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN:
      return ListOnItemMessage(s->model, LB_GETTEXTLEN, wp, lp);
    case CB_GETITEMDATA:
      return ListOnItemMessage(s->model, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA:
      return ListOnItemMessage(s->model, LB_SETITEMDATA, wp, lp);
    case CB_FINDSTRING:
      return ListOnItemMessage(s->model, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT:
      return ListOnItemMessage(s->model, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING:
      return ComboOnSelectString(s, wp, lp);
    case CB_SETCURSEL:
      return ComboOnSetCurSel(s, wp);
    case CB_GETCURSEL:
      return ComboOnGetCurSel(s);
    case CB_LIMITTEXT:
      return ComboOnLimitText(s, wp);
    case CB_GETEDITSEL:
      return ComboOnGetEditSel(s, wp, lp);
    case CB_SETEDITSEL:
      return ComboOnSetEditSel(s, lp);
    case CB_SHOWDROPDOWN:
      return ComboOnShowDropDown(s, wp);
    case CB_GETDROPPEDSTATE:
      return Dropped(*s) ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      return ComboOnGetDroppedControlRect(h, s, lp);
    case CB_SETITEMHEIGHT:
      return ComboOnSetItemHeight(h, s, wp, lp);
    case CB_GETITEMHEIGHT:
      return ComboOnGetItemHeight(h, s, wp);
    case CB_SETEXTENDEDUI:
      return ComboOnSetExtendedUi(s, wp);
    case CB_GETEXTENDEDUI:
      return s->extendedUi ? TRUE : FALSE;
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

// Gives code outside this unit access to ComboProc, which is local to it.
WNDPROC ComboBoxClassProc() { return &ComboProc; }
