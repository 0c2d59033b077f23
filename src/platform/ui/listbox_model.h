// The item store behind LISTBOX and COMBOBOX: a toolkit list model over our
// items, the drawing of owner-drawn items through WM_DRAWITEM, and the
// searches and sorted insertion both controls share.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "platform/ui/listbox.h"

// An item; its text lives in the model's text store.
struct ListItem {
  uint32_t textAt = 0;   // where its NUL-terminated text starts in the store
  uint32_t textLen = 0;  // bytes before the NUL; 0 in a list without strings
  uintptr_t data = 0;
  int height = 0;  // a variable owner-drawn list's own height, else 0
};

class ListModel : public QAbstractListModel {
 public:
  ListModel(HWND control, UINT ctlType, bool hasStrings, bool ownerDraw)
      : hwnd_(control), ctlType_(ctlType), hasStrings_(hasStrings), ownerDraw_(ownerDraw) {}

  // The rows the views know of (see SetDeferAppends).
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : announced_; }
  QVariant data(const QModelIndex& index, int role) const override;

  // Items appended at the end may reach the views later, all in one step:
  // a toolkit view handles one insertion of many rows far faster than many
  // of one row. Until Announce() the views see the rows they knew of
  // (rowCount()); every other change, and a zero-time callback, announces
  // first. Off by default; whoever turns it on must announce before handing
  // indexes to a view.
  void SetDeferAppends(bool on) { deferAppends_ = on; }
  void Announce();

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  ListItem& At(int i) { return items_[static_cast<size_t>(i)]; }
  const ListItem& At(int i) const { return items_[static_cast<size_t>(i)]; }
  // Inserts an item of `text` (Windows-1252, ignored without strings) and
  // `value` at `at` (clamped); returns the index, LB_ERRSPACE past the limit
  // or without memory.
  int Insert(int at, const char* text, uintptr_t value);
  // The add and insert messages: an item of the text at `lp` (its value in a
  // list without strings) inserted at `at`, or where it sorts when `sorted`.
  // Returns the index, LB_ERRSPACE when there is no room.
  int InsertFromMessage(int at, LPARAM lp, bool sorted);
  // Asks the parent for item i's height (a variable owner-drawn list).
  void Measure(int i);
  // Removes item `i` (WM_DELETEITEM to the parent of an owner-drawn list).
  void Remove(int i);
  void Clear();
  // The index a new item takes in a sorted list: after every item that
  // sorts before or with it (text without regard to case, else WM_COMPAREITEM).
  int SortedPosition(const char* text, uintptr_t value) const;
  // The first item after `start` (-1: from the beginning), wrapping around,
  // whose text begins with `text` (or equals it, `exact`) without regard to
  // case; in a list without strings the item whose value is `value`. -1 if none.
  int Find(int start, const char* text, uintptr_t value, bool exact) const;
  // Item i's Windows-1252 text ("" without strings), valid until the next
  // change of the list, and its length.
  const char* Text(int i) const { return texts_.data() + At(i).textAt; }
  size_t TextLength(int i) const { return At(i).textLen; }
  // Text of an item as the toolkit shows it.
  QString Shown(int i) const;
  // The get-text messages of lists and combo boxes: the length of item i's
  // text, copied with its NUL to `out` when not null; in a list without
  // strings its pointer-sized value and that size. -1 for a bad index.
  LRESULT TextGet(int i, void* out) const;
  // The item-data messages: item i's value, or -1 for a bad index; a set
  // answers TRUE and redraws an owner-drawn item.
  LRESULT DataGet(int i) const { return Valid(i) ? static_cast<LRESULT>(At(i).data) : -1; }
  LRESULT DataSet(int i, uintptr_t value) {
    if (!Valid(i)) return -1;
    At(i).data = value;
    if (ownerDraw_) Changed(i);
    return TRUE;
  }
  void Changed(int i) {
    Announce();
    QModelIndex ix = index(i);
    emit dataChanged(ix, ix);
  }
  void SetUniformHeight(int h);
  // Item i's height: its own in a `variable` list once measured, else the
  // list's.
  int ItemHeight(int i, bool variable) const {
    return variable && Valid(i) && At(i).height > 0 ? At(i).height : height_;
  }
  int UniformHeight() const { return height_; }
  bool HasStrings() const { return hasStrings_; }
  bool OwnerDraw() const { return ownerDraw_; }
  UINT CtlType() const { return ctlType_; }
  HWND Control() const { return hwnd_; }

 private:
  HWND hwnd_;
  UINT ctlType_;
  bool hasStrings_, ownerDraw_;
  int height_ = 16;
  std::vector<ListItem> items_;
  // The items' texts one after another, each with its NUL; offset 0 holds
  // the empty text. Removed items leave their bytes behind (`garbage_`)
  // until the store is compacted.
  std::vector<char> texts_ = std::vector<char>(1, '\0');
  size_t garbage_ = 0;
  void CompactTexts();
  int announced_ = 0;  // the rows the views know of: items_[0..announced_)
  bool deferAppends_ = false;
  bool announcePosted_ = false;
};

// The messages lists and combo boxes answer alike from their items, by the
// list box's numbers: LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN,
// LB_GETITEMDATA, LB_SETITEMDATA, LB_FINDSTRING and LB_FINDSTRINGEXACT
// (a combo box passes the number of its own message's twin).
LRESULT ListOnItemMessage(ListModel* model, UINT lbMsg, WPARAM wp, LPARAM lp);

// Draws owner-drawn items by WM_DRAWITEM to the control's parent; a plain
// item is drawn as the toolkit does, at the list's item height.
class ListDelegate : public QStyledItemDelegate {
 public:
  explicit ListDelegate(ListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

 private:
  ListModel* model_;
};

// Sends WM_DRAWITEM for item `item` (-1 none) of `control` and paints what
// the parent drew at `rect` (widget coordinates of `p`).
void ListOwnerDraw(HWND control, UINT ctlType, int item, uintptr_t data, UINT action, UINT state, QPainter* p,
                   const QRect& rect);
// Asks the parent for an item's height (WM_MEASUREITEM); `fallback` if it
// answers nothing.
int ListMeasure(HWND control, UINT ctlType, UINT itemId, uintptr_t data, int fallback);
// The height of a line of the control's font.
int ListFontHeight(HWND control);
