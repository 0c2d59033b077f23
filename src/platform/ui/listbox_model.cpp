/*
 * Keeps the items of a list as records that point into one shared block of NUL-terminated texts,
 * and presents them to toolkit views. The item vector can run ahead of the views: appended rows
 * may wait until Announce() reports them, so Count() and rowCount() can differ for a while.
 * Inserting in the middle, removing, measuring and changing the uniform height therefore announce
 * first. Owner-drawn painting goes from the delegate to ListOwnerDraw, which has the parent draw
 * into a shared bitmap and copies the result to the painter.
 */
#include "platform/ui/listbox_model.h"

#include <QPainter>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "platform/os/text.h"
#include "platform/ui/control_common.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/wnd.h"

namespace {
// Indexes are results of pointer size, so a list may hold more items than
// the old 16-bit limit (the item database's lists are longer); only range
// messages that pack two indexes into one parameter stay below 65536.
constexpr int kMaxItems = 1 << 24;

// The length check comes first, so text is not read past its end. An empty prefix matches every
// text.
bool PrefixNoCase(const char* text, size_t len, const char* prefix) {
  size_t n = strlen(prefix);
  if (n > len) return false;
  for (size_t i = 0; i < n; ++i)
    if (TextUpperChar(text[i]) != TextUpperChar(prefix[i])) return false;
  return true;
}
}  // namespace

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !Valid(index.row())) return {};
  // An owner-drawn list gives views no text; its pixels come from the parent through the delegate.
  if (role == Qt::DisplayRole || role == Qt::EditRole) return ownerDraw_ ? QVariant() : QVariant(Shown(index.row()));
  if (role == Qt::SizeHintRole) {
    int h = At(index.row()).height;
    // The width of 1 is a placeholder: ListDelegate::sizeHint replaces it for plain items. A
    // height of 0 means the item has none of its own and takes the list's.
    return QSize(1, h > 0 ? h : height_);
  }
  return {};
}

QString ListModel::Shown(int i) const { return hasStrings_ ? CtlToQt(Text(i), TextLength(i)) : QString(); }

LRESULT ListModel::TextGet(int i, void* out) const {
  if (!Valid(i)) return -1;
  if (!hasStrings_) {
    if (out) memcpy(out, &At(i).data, sizeof(uintptr_t));
    return sizeof(uintptr_t);
  }
  // The extra byte is the NUL. An empty text has offset 0, so this copies just the NUL kept there.
  if (out) memcpy(out, Text(i), TextLength(i) + 1);
  return static_cast<LRESULT>(TextLength(i));
}

int ListModel::Insert(int at, const char* text, uintptr_t value) {
  if (Count() >= kMaxItems) return static_cast<int>(LB_ERRSPACE);
  // An index of -1, or one past the end, appends.
  if (at < 0 || at > Count()) at = Count();
  ListItem item;
  item.data = value;
  // An empty text stores nothing: textAt stays 0 and shares the NUL at the start of the store.
  if (hasStrings_ && text && *text) {
    size_t len = strlen(text);
    // Offsets are 32-bit, so the store with this text and its NUL must stay within that range.
    if (len > UINT32_MAX - 1 - texts_.size()) return static_cast<int>(LB_ERRSPACE);
    item.textAt = static_cast<uint32_t>(texts_.size());
    item.textLen = static_cast<uint32_t>(len);
    try {
      // The text may be one of ours, which growing the store would move.
      if (text >= texts_.data() && text < texts_.data() + texts_.size()) {
        std::string copy(text, len);
        texts_.insert(texts_.end(), copy.c_str(), copy.c_str() + len + 1);
      } else {
        texts_.insert(texts_.end(), text, text + len + 1);
      }
    } catch (const std::bad_alloc&) {
      texts_.resize(item.textAt);
      return static_cast<int>(LB_ERRSPACE);
    }
  }
  try {
    // Room is made before any row is announced, so that adding the record below needs no
    // allocation between beginInsertRows and endInsertRows. Capacity grows 0, 16, 48, 112.
    if (items_.size() == items_.capacity()) items_.reserve(items_.size() * 2 + 16);
  } catch (const std::bad_alloc&) {
    // The text is already in the store but no item will own it, so its bytes and NUL count as
    // garbage.
    garbage_ += item.textLen ? item.textLen + 1 : 0;
    return static_cast<int>(LB_ERRSPACE);
  }
  if (deferAppends_ && at == Count()) {
    items_.push_back(std::move(item));
    // One queued call serves a whole run of appends; the flag stops each further append from
    // posting another.
    if (!announcePosted_) {
      announcePosted_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            announcePosted_ = false;
            Announce();
          },
          Qt::QueuedConnection);
    }
    return at;
  }
  // Rows still held back must be reported first, or the views would get an insertion at a position
  // beyond the rows they know.
  Announce();
  beginInsertRows(QModelIndex(), at, at);
  items_.insert(items_.begin() + at, std::move(item));
  ++announced_;
  endInsertRows();
  return at;
}

int ListModel::InsertFromMessage(int at, LPARAM lp, bool sorted) {
  const char* text = hasStrings_ ? reinterpret_cast<const char*>(lp) : nullptr;
  uintptr_t value = hasStrings_ ? 0 : static_cast<uintptr_t>(lp);
  if (!text) text = "";
  // A sorted insertion ignores the index passed in.
  if (sorted) at = SortedPosition(text, value);
  return Insert(at, text, value);
}

void ListModel::Measure(int i) {
  At(i).height = ListMeasure(hwnd_, ctlType_, static_cast<UINT>(i), At(i).data, height_);
  Changed(i);
}

// With 10 rows announced and 25 items held, this reports rows 10 to 24 in one step. The count
// changes between begin and end, so views see the old rowCount() before and the new one after.
void ListModel::Announce() {
  if (announced_ >= Count()) return;
  beginInsertRows(QModelIndex(), announced_, Count() - 1);
  announced_ = Count();
  endInsertRows();
}

void ListModel::Remove(int i) {
  if (!Valid(i)) return;
  // A copy, because the value and text length are still needed once the record is erased.
  ListItem gone = At(i);
  Announce();
  beginRemoveRows(QModelIndex(), i, i);
  items_.erase(items_.begin() + i);
  --announced_;
  if (gone.textLen) garbage_ += gone.textLen + 1;
  CompactTexts();
  endRemoveRows();
  if (ownerDraw_) {
    HWND parent = GetParent(hwnd_);
    // Sent after the removal is complete: the parent finds the list already without the item,
    // while itemID is the index it used to have.
    DELETEITEMSTRUCT d{ctlType_, static_cast<UINT>(GetDlgCtrlID(hwnd_)), static_cast<UINT>(i), hwnd_, gone.data};
    if (parent) SendMessage(parent, WM_DELETEITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
  }
}

void ListModel::Clear() {
  // Each owner-drawn item has to be reported to the parent, so they go one at a time; starting
  // from the end, no remaining item changes its index.
  if (ownerDraw_) {
    while (Count() > 0) Remove(Count() - 1);
    return;
  }
  beginResetModel();
  items_.clear();
  // Byte 0, the shared empty text, must survive, since items without text point at it.
  texts_.resize(1);
  garbage_ = 0;
  announced_ = 0;
  endResetModel();
}

// In a store of 10000 bytes, 4500 of garbage is left alone and 5000 triggers the copy.
void ListModel::CompactTexts() {
  // Once more than half the store is left behind by removed items.
  if (garbage_ < 4096 || garbage_ * 2 < texts_.size()) return;
  std::vector<char> kept;
  try {
    // The exact final size is reserved up front, so running out of memory shows here, before any
    // textAt has been rewritten.
    kept.reserve(texts_.size() - garbage_);
  } catch (const std::bad_alloc&) {
    return;  // the store stays as it is, and still serves
  }
  kept.push_back('\0');
  for (ListItem& it : items_) {
    if (!it.textLen) continue;
    uint32_t from = it.textAt;
    it.textAt = static_cast<uint32_t>(kept.size());
    kept.insert(kept.end(), texts_.begin() + from, texts_.begin() + from + it.textLen + 1);
  }
  texts_.swap(kept);
  garbage_ = 0;
}

int ListModel::SortedPosition(const char* text, uintptr_t value) const {
  // The new item against item i: below 0 when it sorts before it. Without
  // strings the parent is asked, with the new item as item 1 (its id -1).
  HWND parent = GetParent(hwnd_);
  auto compare = [&](int i) -> LRESULT {
    if (hasStrings_) return TextCompareNoCase(text, Text(i));
    COMPAREITEMSTRUCT c{
        ctlType_,  static_cast<UINT>(GetDlgCtrlID(hwnd_)), hwnd_, static_cast<UINT>(-1), value, static_cast<UINT>(i),
        At(i).data};
    // Without a parent every comparison is a tie, which puts the new item at the end.
    return parent ? SendMessage(parent, WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c)) : 0;
  };
  // After every item the new one sorts with or after: equal items keep
  // the order they came in.
  int lo = 0, hi = Count();
  // Items below lo sort before or with the new one, items from hi on sort after it; this relies on
  // the list already being in order. Adding "b" to A, B, C: mid 1 ties, lo becomes 2; mid 2 sorts
  // after, hi becomes 2; the result is 2.
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (compare(mid) >= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int ListModel::Find(int start, const char* text, uintptr_t value, bool exact) const {
  int n = Count();
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    // With 5 items and start 3 the order is 4, 0, 1, 2, 3, so the start item itself is tried last.
    // A start of -1 gives 0 to 4.
    int i = (start + k) % n;
    const ListItem& it = At(i);
    if (!hasStrings_) {
      if (it.data == value) return i;
      continue;
    }
    if (!text) return -1;
    if (exact ? TextCompareNoCase(Text(i), text) == 0 : PrefixNoCase(Text(i), it.textLen, text)) return i;
  }
  return -1;
}

LRESULT ListOnItemMessage(ListModel* m, UINT lbMsg, WPARAM wp, LPARAM lp) {
  int i = static_cast<int>(static_cast<intptr_t>(wp));
  switch (lbMsg) {
    case LB_GETCOUNT:
      return m->Count();
    case LB_GETTEXT:
      return m->TextGet(i, reinterpret_cast<void*>(lp));
    case LB_GETTEXTLEN:
      return m->TextGet(i, nullptr);
    case LB_GETITEMDATA:
      return m->DataGet(i);
    case LB_SETITEMDATA:
      return m->DataSet(i, static_cast<uintptr_t>(lp));
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      // lParam is passed both as text and as value; Find uses the one that suits the list.
      return m->Find(i, reinterpret_cast<const char*>(lp), static_cast<uintptr_t>(lp), lbMsg == LB_FINDSTRINGEXACT);
    default:
      assert(false && "not an item message");
      return LB_ERR;
  }
}

void ListModel::SetUniformHeight(int h) {
  if (h < 1) h = 1;
  if (h == height_) return;
  // The views must know all rows before layoutChanged makes them lay out again with the new
  // height.
  Announce();
  height_ = h;
  emit layoutChanged();
}

int ListFontHeight(HWND control) {
  GdiFont* f = FontResolve(static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)));
  return f ? static_cast<int>(f->tm.tmHeight) : 16;
}

int ListMeasure(HWND control, UINT ctlType, UINT itemId, uintptr_t data, int fallback) {
  HWND parent = GetParent(control);
  RECT r{};
  GetClientRect(control, &r);
  MEASUREITEMSTRUCT m{ctlType,
                      static_cast<UINT>(GetDlgCtrlID(control)),
                      itemId,
                      static_cast<UINT>(r.right),
                      static_cast<UINT>(fallback),
                      data};
  if (parent) SendMessage(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
  // itemHeight was preset to the fallback, so a parent that leaves it alone gets that back. Only 1
  // to 32767 is accepted; 0, or a negative number stored as unsigned, also yields the fallback.
  return m.itemHeight > 0 && m.itemHeight < 32768 ? static_cast<int>(m.itemHeight) : fallback;
}

namespace {
// One memory context per program for owner drawing: the parent draws each
// item into it at the item's size, and the pixels are then painted.
struct DrawTarget {
  HDC dc = 0;
  HBITMAP bitmap = 0, old = 0;
  int cx = 0, cy = 0;
};
DrawTarget& Target() {
  static DrawTarget t;
  return t;
}
}  // namespace

void ListOwnerDraw(HWND control, UINT ctlType, int item, uintptr_t data, UINT action, UINT state, QPainter* p,
                   const QRect& rect) {
  HWND parent = GetParent(control);
  if (!parent || rect.width() <= 0 || rect.height() <= 0) return;
  DrawTarget& t = Target();
  if (!t.dc) t.dc = CreateCompatibleDC(0);
  if (rect.width() > t.cx || rect.height() > t.cy) {
    // The bitmap only grows, in each direction separately: a 200x16 one asked for 100x40 becomes
    // 200x40.
    int cx = std::max(rect.width(), t.cx), cy = std::max(rect.height(), t.cy);
    HBITMAP b = CreateCompatibleBitmap(0, cx, cy);  // colour, whatever the context holds
    if (!b) return;
    // The new bitmap is selected before the previous one is deleted, because a bitmap still
    // selected into a context cannot be deleted.
    HGDIOBJ prev = SelectObject(t.dc, b);
    if (!t.old) t.old = static_cast<HBITMAP>(prev);
    if (t.bitmap) DeleteObject(t.bitmap);
    t.bitmap = b;
    t.cx = cx;
    t.cy = cy;
  }
  // A fresh state for each item: the parent's colours and font must not
  // carry over to the next item.
  int saved = SaveDC(t.dc);
  HGDIOBJ font = static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
  SelectObject(t.dc, font ? font : GetStockObject(SYSTEM_FONT));
  RECT whole{0, 0, rect.width(), rect.height()};
  // Wipes what the previous item left in the shared bitmap.
  FillRect(t.dc, &whole, GetSysColorBrush(COLOR_WINDOW));
  DRAWITEMSTRUCT d{
      ctlType, static_cast<UINT>(GetDlgCtrlID(control)), static_cast<UINT>(item), action, state, control, t.dc, whole,
      data};
  SendMessage(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
  RestoreDC(t.dc, saved);
  GdiBitmap* bm = GdiGetBitmap(t.bitmap);
  if (!bm || !bm->surface) return;
  SurfaceFlush(bm->surface.get());
  // The bitmap may be larger than this item, so just its top left part is copied.
  p->drawImage(rect.topLeft(), bm->surface->image, QRect(0, 0, rect.width(), rect.height()));
}

void ListDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
  if (!model_->OwnerDraw()) {
    QStyledItemDelegate::paint(p, opt, index);
    return;
  }
  int i = index.row();
  if (!model_->Valid(i)) return;
  UINT state = 0;
  if (opt.state & QStyle::State_Selected) state |= ODS_SELECTED;
  if (!(opt.state & QStyle::State_Enabled)) state |= ODS_DISABLED | ODS_GRAYED;
  if (opt.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
  ListOwnerDraw(model_->Control(), model_->CtlType(), i, model_->At(i).data, ODA_DRAWENTIRE, state, p, opt.rect);
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const {
  QSize s = index.data(Qt::SizeHintRole).toSize();
  // Plain items take their width from the toolkit's measurement but keep the model's height.
  if (!model_->OwnerDraw()) s.setWidth(QStyledItemDelegate::sizeHint(opt, index).width());
  return s;
}
