// The toolkit side of menus: a window's menu bar and the popups, made of
// the toolkit's menus and rebuilt from the menu data each time they open,
// after the owner has had WM_INITMENUPOPUP to set the items' states.
//
// No toolkit shortcut comes from a menu: the bar's letter shortcuts are
// eaten and its Alt-key watching is off, so keys reach the menus only
// through WM_SYSCHAR (which opens the bar) and TranslateAccelerator.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cctype>
#include <vector>

#include "platform/os/text.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_impl.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/wnd.h"

namespace {

QString QtText(const std::string& text) {
  std::string utf8(text.size() * 3 + 1, '\0');
  size_t n = TextToUtf8(text.data(), text.size(), utf8.data(), utf8.size());
  utf8.resize(n < utf8.size() ? n : utf8.size() - 1);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The item's command rides in its action's data.
QAction* MakeAction(QObject* parent, const MenuItem& item) {
  QAction* a = new QAction(QtText(item.text), parent);
  a->setData(item.id);
  a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
  if (item.flags & MF_CHECKED) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  a->setShortcutContext(Qt::WidgetShortcut);
  return a;
}

// One menu loop of the bar: WM_INITMENU goes out when its first popup opens,
// and the loop ends once no popup of the bar is left open.
struct BarLoop {
  bool open = false;
  int shown = 0;
};

class PopupView : public QMenu {
 public:
  // `loop` is the bar's when this popup hangs directly from a bar, else null.
  PopupView(HWND owner, HMENU menu, int position, BarLoop* loop, QWidget* parent)
      : QMenu(parent), owner_(owner), menu_(menu), position_(position), loop_(loop) {
    if (loop_) {
      connect(this, &QMenu::aboutToHide, this, [this] {
        --loop_->shown;
        // Moving along the bar closes one popup before the next opens.
        QTimer::singleShot(0, this, [loop = loop_] {
          if (loop->shown <= 0) loop->open = false;
        });
      });
    }
    connect(this, &QMenu::aboutToShow, this, [this] {
      if (preparedAhead_) {
        preparedAhead_ = false;
        return;
      }
      Prepare();
    });
    // The toolkit shows a popup's items only after aboutToShow; an empty
    // popup would not open at all, so each one holds its items from the start.
    Rebuild();
  }

  // Lets the owner set the items, then shows what the data says.
  void Prepare() {
    bool first = false;
    if (loop_) {
      ++loop_->shown;
      first = !loop_->open;
      loop_->open = true;
    }
    if (owner_ && IsWindow(owner_)) {
      if (first) SendMessage(owner_, WM_INITMENU, GetMenu(owner_), 0);
      SendMessage(owner_, WM_INITMENUPOPUP, menu_, MAKELPARAM(static_cast<unsigned>(position_), FALSE));
    }
    Rebuild();
  }

  // Prepares now; the toolkit's coming aboutToShow then asks nothing again.
  void PrepareAhead() {
    Prepare();
    preparedAhead_ = true;
  }

  void Rebuild() {
    for (QMenu* sub : subs_) sub->deleteLater();
    subs_.clear();
    clear();
    const Menu* m = MenuGet(menu_);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MenuItem& item = m->items[i];
      if (item.flags & MF_SEPARATOR) {
        addSeparator();
      } else if (item.popup) {
        PopupView* sub = new PopupView(owner_, item.popup, static_cast<int>(i), nullptr, this);
        sub->setTitle(QtText(item.text));
        sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        addMenu(sub);
        subs_.push_back(sub);
      } else {
        addAction(MakeAction(this, item));
      }
    }
  }

 private:
  HWND owner_;
  HMENU menu_;
  int position_;
  BarLoop* loop_;
  bool preparedAhead_ = false;
  std::vector<QMenu*> subs_;
};

class MenuBarView : public QMenuBar {
 public:
  MenuBarView(HWND hwnd, HMENU menu) : hwnd_(hwnd), menu_(menu) {
    setNativeMenuBar(false);
    // A chosen item of any popup below the bar, or a command on the bar itself.
    connect(this, &QMenuBar::triggered, this, [this](QAction* a) {
      if (a->menu() || !IsWindow(hwnd_)) return;
      PostMessage(hwnd_, WM_COMMAND, CommandWParam(a->data().toUInt()), 0);
    });
  }
  ~MenuBarView() override {
    // The window is gone: its bar goes with it.
    if (!IsWindow(hwnd_) && MenuGet(menu_) && MenuGet(menu_)->window == hwnd_) DestroyMenu(menu_);
  }

  HMENU menu() const { return menu_; }

  void Rebuild() {
    for (QMenu* sub : subs_) sub->deleteLater();
    subs_.clear();
    clear();
    letters_.clear();
    const Menu* m = MenuGet(menu_);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MenuItem& item = m->items[i];
      letters_.push_back(MenuItemLetter(item.text));
      if (item.flags & MF_SEPARATOR) {
        addSeparator();
      } else if (item.popup) {
        PopupView* sub = new PopupView(hwnd_, item.popup, static_cast<int>(i), &loop_, this);
        sub->setTitle(QtText(item.text));
        QAction* a = addMenu(sub);
        a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        subs_.push_back(sub);
      } else {
        addAction(MakeAction(this, item));
      }
    }
  }

  // Opens the popup of bar item `index`; false when it is not an enabled popup.
  bool Open(size_t index) {
    QList<QAction*> list = actions();
    if (index >= static_cast<size_t>(list.size())) return false;
    QAction* a = list[static_cast<qsizetype>(index)];
    if (!a->menu() || !a->isEnabled()) return false;
    setActiveAction(a);
    return true;
  }
  // The bar item whose letter is `c`, or -1.
  int ItemOfLetter(char c) const {
    char up = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < letters_.size(); ++i)
      if (letters_[i] && letters_[i] == up) return static_cast<int>(i);
    return -1;
  }

 protected:
  // The bar's own letter shortcuts are never used.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Shortcut || e->type() == QEvent::ShortcutOverride) return true;
    return QMenuBar::event(e);
  }
  // The bar watches the window for the Alt key; our windows get Alt as
  // WM_SYSKEYDOWN and decide themselves.
  bool eventFilter(QObject*, QEvent*) override { return false; }

 private:
  HWND hwnd_;
  HMENU menu_;
  std::vector<QMenu*> subs_;
  std::vector<char> letters_;
  BarLoop loop_;
};

MenuBarView* BarOf(HWND hwnd) {
  Wnd* w = WndGet(hwnd);
  return w ? dynamic_cast<MenuBarView*>(w->menuBar) : nullptr;
}

// Alt+letter (WM_SYSCHAR, or WM_SYSCOMMAND SC_KEYMENU with the letter)
// opens the bar's popup with that letter, with a beep when none has it; F10
// and SC_KEYMENU without a letter open the first popup. A lone Alt is left
// alone: its release also follows every Alt+letter.
bool MenuKey(HWND top, UINT msg, WPARAM wParam, LPARAM lParam) {
  MenuBarView* bar = BarOf(top);
  if (!bar || !IsWindowEnabled(top)) return false;
  unsigned c = 0;
  if (msg == WM_SYSCHAR) {
    c = static_cast<unsigned>(wParam & 0xFF);
  } else if (msg == WM_SYSCOMMAND) {
    c = static_cast<unsigned>(lParam & 0xFF);
  } else if (!(msg == WM_SYSKEYUP && wParam == VK_F10)) {
    return false;
  }
  if (c == ' ') return false;  // the system menu's key
  if (c) {
    int i = bar->ItemOfLetter(static_cast<char>(c));
    if (i < 0 || !bar->Open(static_cast<size_t>(i))) MessageBeep(0);
    return true;
  }
  for (size_t i = 0; i < static_cast<size_t>(bar->actions().size()); ++i)
    if (bar->Open(i)) break;
  return true;
}

}  // namespace

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Wnd* w = WndGet(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  Menu* m = nullptr;
  if (menu) {
    m = MenuGet(menu);
    if (!m || (m->window && m->window != hwnd)) return FALSE;
  }
  g_wndMenuKey = MenuKey;
  if (Menu* old = MenuGet(w->menu); old && w->menu != menu) old->window = 0;
  w->menu = menu;
  QWidget* oldView = w->menuBar;
  if (!menu) {
    WndSetMenuBar(hwnd, nullptr, 0);
    if (oldView) oldView->deleteLater();
    return TRUE;
  }
  m->window = hwnd;
  MenuBarView* view = new MenuBarView(hwnd, menu);
  view->Rebuild();
  WndSetMenuBar(hwnd, view, view->sizeHint().height());
  if (oldView) oldView->deleteLater();
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Wnd* w = WndGet(hwnd);
  if (!w || (w->style & WS_CHILD) || !MenuGet(w->menu)) return 0;
  return w->menu;
}

BOOL DrawMenuBar(HWND hwnd) {
  MenuBarView* bar = BarOf(hwnd);
  if (!bar) return FALSE;
  bar->Rebuild();
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!MenuGet(menu) || !IsWindow(owner)) return FALSE;
  PopupView view(owner, menu, 0, nullptr, nullptr);
  QPoint at(x, y);
  view.PrepareAhead();
  QSize size = view.sizeHint();
  if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
  if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
  if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
  if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
  QAction* chosen = view.exec(at);
  UINT cmd = chosen && !chosen->menu() ? chosen->data().toUInt() : 0;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  if (cmd && IsWindow(owner)) PostMessage(owner, WM_COMMAND, CommandWParam(cmd), 0);
  return TRUE;
}
