// The EDIT class over the toolkit's line and text editors.
//
// Characters are inserted by this procedure on WM_CHAR, so a subclass that
// eats or changes WM_CHAR is honoured; the widget itself only ever gets the
// keys that make no character (moving, selecting, Delete). Text is
// Windows-1252: positions, lengths and the limit are bytes, and a
// multi-line control's line end counts as CR LF. The limit applies to what
// the user types or pastes, never to WM_SETTEXT.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/os/text.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/control_common.h"
#include "platform/ui/controls.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/input_queue.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/wnd.h"

namespace {

constexpr UINT kDefaultLimit = 30000;
// EM_LIMITTEXT cannot go above this, and a request for 0 selects it.
constexpr UINT kLargestLimit = 65535;

// A single-line editor that keeps its selection when it loses the focus (the
// selection belongs to the control, whatever has the focus).
class LineWidget : public QLineEdit {
 protected:
  // QLineEdit drops its selection when the focus leaves, except for a window change or a popup.
  // Any other reason is therefore passed on as a window change; a popup's event goes through as it
  // came.
  void focusOutEvent(QFocusEvent* e) override {
    QFocusEvent keep(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QLineEdit::focusOutEvent(e->reason() == Qt::PopupFocusReason ? e : &keep);
  }
};

// MakeWidget sets exactly one of `line` and `multi`, and the functions below choose their branch
// by which one is not null.
struct EditState {
  QLineEdit* line = nullptr;
  QPlainTextEdit* multi = nullptr;
  UINT limit = kDefaultLimit;
  bool quiet = true;  // no notifications until created
  std::string last;   // the text as last notified
};
std::unordered_map<HWND, EditState>& States() {
  // Allocated once and never freed, so it still exists while other static objects are destroyed at
  // exit. Pointers to elements survive later insertions, so a State pointer holds until its own
  // entry is erased.
  static auto& m = *new std::unordered_map<HWND, EditState>();
  return m;
}
EditState* State(HWND h) {
  // Null before WM_NCCREATE has made the entry and after WM_NCDESTROY has erased it; messages can
  // arrive at both times.
  auto it = States().find(h);
  return it == States().end() ? nullptr : &it->second;
}
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// The toolkit's text and positions; a multi-line line end is one '\n' there.
QString QtText(const EditState& s) { return s.line ? s.line->text() : s.multi->toPlainText(); }

// Our text: Windows-1252 with CR LF line ends.
std::string Text(const EditState& s) {
  std::string t = CtlFromQt(QtText(s));
  if (!s.multi) return t;
  std::string out;
  out.reserve(t.size());
  for (char c : t) {
    // "a\nb" in the editor is 3 characters there and 4 bytes here. The text is built anew on each
    // call, so loops should take it once.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int ToOurs(const EditState& s, int qtPos) {
  // In a multi-line control each line end before the position adds one: in "ab\ncd" the toolkit's
  // 3, the start of "cd", is our 4. A single line needs no change.
  if (!s.multi) return qtPos;
  QString t = QtText(s);
  int lines = 0;
  for (int i = 0; i < qtPos && i < t.size(); ++i)
    if (t.at(i) == QLatin1Char('\n')) ++lines;
  return qtPos + lines;
}

int ToQt(const EditState& s, int ours) {
  QString t = QtText(s);
  // A negative position means the end of the text, which is how an end of -1 comes to select
  // everything. Positions past the end are cut to it.
  if (ours < 0) return static_cast<int>(t.size());
  if (!s.multi) return std::min(ours, static_cast<int>(t.size()));
  int pos = 0;
  for (int i = 0; i < t.size(); ++i) {
    int step = t.at(i) == QLatin1Char('\n') ? 2 : 1;
    // A position between CR and LF falls back to the start of the line end. In "ab\ncd" our 3
    // gives 2, while our 4 gives 3.
    if (pos + step > ours) return i;
    pos += step;
  }
  return static_cast<int>(t.size());
}

void QtSelection(const EditState& s, int* start, int* end) {
  if (s.line) {
    if (s.line->hasSelectedText()) {
      *start = s.line->selectionStart();
      *end = s.line->selectionEnd();
    } else {
      *start = *end = s.line->cursorPosition();
    }
    return;
  }
  QTextCursor c = s.multi->textCursor();
  *start = c.selectionStart();
  *end = c.selectionEnd();
}

void Selection(const EditState& s, int* start, int* end) {
  int a, b;
  QtSelection(s, &a, &b);
  *start = ToOurs(s, a);
  *end = ToOurs(s, b);
}

void SetSelection(const EditState& s, int start, int end) {
  if (start < 0) {  // no selection: the caret stays
    int a, b;
    QtSelection(s, &a, &b);
    // The selection collapses to its end. The value is converted to our positions because both are
    // converted back just below.
    start = end = ToOurs(s, b);
  }
  int a = ToQt(s, start), b = ToQt(s, end);
  if (s.line) {
    if (a == b)
      s.line->setCursorPosition(a);
    else
      s.line->setSelection(a, b - a);  // the caret goes to `b`
    return;
  }
  QTextCursor c = s.multi->textCursor();
  // The anchor goes to `a` and the caret to `b`, so a start behind the end selects backwards.
  // textCursor returns a copy, and the editor only changes with setTextCursor.
  c.setPosition(a);
  c.setPosition(b, QTextCursor::KeepAnchor);
  s.multi->setTextCursor(c);
}

void Notify(HWND h) {
  EditState* s = State(h);
  if (!s || s->quiet) return;
  std::string now = Text(*s);
  // One edit can arrive here twice, from the widget's textChanged signal and from the explicit
  // call after the edit. The comparison lets EN_CHANGE out once, and not at all when the text ends
  // up the same.
  if (now == s->last) return;
  // Stored before the parent is told: a handler that reads or sets the text from EN_CHANGE comes
  // back in here and must compare with the new text.
  s->last = now;
  CtlNotify(h, EN_CHANGE);
}

// Replaces the selection with Windows-1252 `bytes` as one undoable step.
// `typed`: as the user, so the limit and read-only apply; what does not fit
// is cut off and EN_MAXTEXT goes to the parent. Returns whether anything changed.
bool ReplaceSel(HWND h, std::string bytes, bool typed) {
  EditState* s = State(h);
  if (!s) return false;
  if (typed && (Style(h) & ES_READONLY)) {
    MessageBeep(0);
    return false;
  }
  // A NUL ends the text; a single line ends at its first line break.
  bytes = bytes.substr(0, strlen(bytes.c_str()));
  if (!s->multi) bytes = bytes.substr(0, bytes.find_first_of("\r\n"));
  std::string qtBytes;  // CR LF becomes the toolkit's '\n'
  // Counts the insertion in our bytes, where a line end is 2 even if it came as a lone LF.
  size_t ours = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    qtBytes += bytes[i];
    ours += bytes[i] == '\n' ? 2 : 1;
  }
  if (typed) {
    int a, b;
    Selection(*s, &a, &b);
    // The selection is about to go, so its bytes are free again. With a limit of 10, 8 bytes of
    // text and 3 of them selected, len is 5 and room is 5.
    size_t len = Text(*s).size() - static_cast<size_t>(b - a);
    // WM_SETTEXT may have stored more than the limit; the unsigned subtraction would then wrap
    // round to a huge room.
    size_t room = len >= s->limit ? 0 : s->limit - len;
    // An empty insertion never exceeds the room, so deleting works even in a text that is over the
    // limit.
    if (ours > room) {
      size_t keep = 0, used = 0;
      // A line end is taken whole or not at all. With room 3, "ab\r\nc" keeps "ab", because the
      // line end would bring the count to 4.
      while (keep < qtBytes.size() && used + (qtBytes[keep] == '\n' ? 2u : 1u) <= room)
        used += qtBytes[keep++] == '\n' ? 2 : 1;
      qtBytes.resize(keep);
      CtlNotify(h, EN_MAXTEXT);
      // When nothing fits the selection must stay as well; inserting the empty rest would delete
      // it.
      if (qtBytes.empty()) {
        MessageBeep(0);
        return false;
      }
    }
  }
  // Insertion replaces the selection in both widgets, so an empty text is how this function
  // deletes.
  QString text = CtlToQt(qtBytes.c_str(), qtBytes.size());
  if (s->line)
    s->line->insert(text);
  else
    s->multi->insertPlainText(text);
  Notify(h);
  return true;
}

bool CopySelection(HWND h) {
  EditState* s = State(h);
  // A password is not copied, and the false result also keeps EditOnCut from deleting it.
  if (!s || (Style(h) & ES_PASSWORD)) return false;
  int a, b;
  Selection(*s, &a, &b);
  // Without a selection the clipboard keeps what it holds, since this comes before EmptyClipboard.
  if (a == b) return false;
  std::string sel = Text(*s).substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
  if (!OpenClipboard(h)) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sel.size() + 1);
  if (mem) {
    memcpy(GlobalLock(mem), sel.c_str(), sel.size() + 1);
    GlobalUnlock(mem);
    // Once SetClipboardData succeeds the memory belongs to the clipboard and must not be freed
    // here; only on failure is it still ours.
    if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
  return mem != 0;
}

void Paste(HWND h) {
  if (!OpenClipboard(h)) return;
  HGLOBAL mem = GetClipboardData(CF_TEXT);
  std::string text;
  if (const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr) {
    // The block may come from another program without a closing NUL, so the search stops at the
    // block's size.
    text.assign(p, strnlen(p, GlobalSize(mem)));
    GlobalUnlock(mem);
  }
  // The text is already copied, and the clipboard is closed before the insertion sends
  // notifications, whose handlers may want to open it.
  CloseClipboard();
  if (!text.empty()) ReplaceSel(h, text, true);
}

void Undo(HWND h) {
  EditState* s = State(h);
  if (!s) return;
  if (s->line)
    s->line->undo();
  else
    s->multi->undo();
  Notify(h);
}

bool CanUndo(const EditState& s) { return s.line ? s.line->isUndoAvailable() : s.multi->document()->isUndoAvailable(); }

QWidget* Widget(const EditState& s) { return s.line ? static_cast<QWidget*>(s.line) : static_cast<QWidget*>(s.multi); }

void SetText(HWND h, const char* text) {
  EditState* s = State(h);
  if (!s) return;
  std::string t = text ? text : "";
  if (!s->multi) {
    // setText fires textChanged, which already reaches Notify; the call at the end then finds
    // nothing new.
    s->line->setText(CtlToQt(t.c_str()));
    s->line->setModified(false);
  } else {
    std::string plain;
    for (size_t i = 0; i < t.size(); ++i)
      if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) plain += t[i];
    // A multi-line control reports no change for a text set by the program.
    bool quiet = s->quiet;
    // setPlainText fires textChanged, which must not become EN_CHANGE here. Updating `last`
    // afterwards also makes the closing Notify find no difference. The old value is put back and
    // not simply false, because during creation the control has to stay quiet.
    s->quiet = true;
    s->multi->setPlainText(CtlToQt(plain.c_str()));
    s->multi->document()->setModified(false);
    s->quiet = quiet;
    s->last = Text(*s);
  }
  Notify(h);
}

void MakeWidget(HWND h, const CREATESTRUCT* cs) {
  EditState& s = States()[h];
  DWORD style = Style(h);
  QWidget* widget;
  Qt::Alignment align = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  if (style & ES_MULTILINE) {
    s.multi = new QPlainTextEdit();
    s.multi->setFrameShape(QFrame::NoFrame);
    s.multi->setTabChangesFocus(true);
    // ES_AUTOHSCROLL decides about wrapping: with it long lines run on, without it they break at
    // the control's width.
    s.multi->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    s.multi->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    s.multi->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    s.multi->setReadOnly((style & ES_READONLY) != 0);
    s.multi->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    s.multi->viewport()->setFocusPolicy(Qt::NoFocus);
    // The editor's own scroll bars stand for the window's.
    if (Wnd* w = WndGet(h)) w->style &= ~(WS_VSCROLL | WS_HSCROLL);
    widget = s.multi;
    // The handler holds the window handle and not the state, so a signal after the entry is erased
    // finds no state and does nothing.
    QObject::connect(s.multi, &QPlainTextEdit::textChanged, [h] { Notify(h); });
  } else {
    s.line = new LineWidget();
    s.line->setFrame(false);
    s.line->setAlignment(align | Qt::AlignVCenter);
    s.line->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_PASSWORD) s.line->setEchoMode(QLineEdit::Password);
    widget = s.line;
    QObject::connect(s.line, &QLineEdit::textChanged, [h] { Notify(h); });
  }
  CtlAttach(h, widget);
  // The first text comes from the creation parameters and is set while `quiet` holds, so the
  // parent gets no EN_CHANGE for it.
  SetText(h, cs ? cs->lpszName : nullptr);
  s.last = Text(s);
  s.quiet = false;  // from here on changes are notified
}

// Whether the key event being handled was meant for this control's widget.
bool RecordIsOurs(const EditState& s, const InputRecord* rec) {
  if (!rec || !rec->copy || !rec->receiver) return false;
  QWidget* w = Widget(s);
  // The event can go to a child of the widget, such as the viewport of the multi-line editor, so
  // the receiver's parents are searched too.
  for (const QObject* o = rec->receiver.data(); o; o = o->parent())
    if (o == w) return true;
  return false;
}

// WM_KEYDOWN and WM_KEYUP. A key that makes no character: the widget
// moves, selects or deletes.
LRESULT EditOnKey(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  EditState* s = State(h);
  if (!s) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  if (msg == WM_KEYDOWN) {
    // The shortcuts are sent as messages instead of calling the functions, so a subclass sees
    // WM_CUT, WM_COPY and WM_PASTE whichever way they were asked for.
    if (wp == VK_DELETE && shift) return SendMessage(h, WM_CUT, 0, 0);
    if (wp == VK_INSERT && ctrl) return SendMessage(h, WM_COPY, 0, 0);
    if (wp == VK_INSERT && shift) return SendMessage(h, WM_PASTE, 0, 0);
    // These keys do nothing on the way down; Enter and Tab are typed, where allowed, when their
    // WM_CHAR arrives.
    if (wp == VK_INSERT || wp == VK_TAB || wp == VK_RETURN || wp == VK_ESCAPE) return 0;
  }
  const InputRecord* rec = InputCurrent();
  if (RecordIsOurs(*s, rec)) {
    // Handling a character key here as well would enter it twice, and would bypass a subclass that
    // filters WM_CHAR.
    if (rec->ch >= 0) return 0;  // its WM_CHAR does the typing
    return DefWindowProc(h, msg, wp, lp);
  }
  // Sent by the program (a grid forwarding its keys): make the key ourselves.
  int key = 0;
  switch (wp) {
    case VK_LEFT:
      key = Qt::Key_Left;
      break;
    case VK_RIGHT:
      key = Qt::Key_Right;
      break;
    case VK_UP:
      key = Qt::Key_Up;
      break;
    case VK_DOWN:
      key = Qt::Key_Down;
      break;
    case VK_HOME:
      key = Qt::Key_Home;
      break;
    case VK_END:
      key = Qt::Key_End;
      break;
    case VK_PRIOR:
      key = Qt::Key_PageUp;
      break;
    case VK_NEXT:
      key = Qt::Key_PageDown;
      break;
    case VK_DELETE:
      key = Qt::Key_Delete;
      break;
    default:
      return 0;
  }
  Qt::KeyboardModifiers mods;
  if (shift) mods |= Qt::ShiftModifier;
  if (ctrl) mods |= Qt::ControlModifier;
  QKeyEvent e(msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key, mods);
  static_cast<QObject*>(Widget(*s))->event(&e);  // straight to the widget, not back into the queue
  // Delete may have changed the text; for the moving keys the comparison in Notify finds nothing
  // to report.
  Notify(h);
  return 0;
}

// Types the character, or runs the editing command of a control character.
LRESULT EditOnChar(HWND h, WPARAM wp) {
  EditState* s = State(h);
  if (!s) return 0;
  DWORD style = Style(h);
  auto ch = static_cast<unsigned char>(wp & 0xFF);
  switch (ch) {
    case 1:  // Ctrl+A
      SetSelection(*s, 0, -1);
      return 0;
    // Control codes are the letter's place in the alphabet: 3 is Ctrl+C, 22 Ctrl+V, 24 Ctrl+X and
    // 26 Ctrl+Z.
    case 3:
      SendMessage(h, WM_COPY, 0, 0);
      return 0;
    case 22:
      SendMessage(h, WM_PASTE, 0, 0);
      return 0;
    case 24:
      SendMessage(h, WM_CUT, 0, 0);
      return 0;
    case 26:
      SendMessage(h, WM_UNDO, 0, 0);
      return 0;
    case 8: {
      // Checked before anything is selected below; otherwise Backspace in a read-only control
      // would move the selection although nothing is deleted.
      if (style & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      int a, b;
      Selection(*s, &a, &b);
      // With no selection, the piece before the caret is selected first and then replaced by
      // nothing, so both cases end in the same deletion.
      if (a == b) {
        if (a == 0) return 0;
        // The character before the caret, or the whole line end.
        std::string t = Text(*s);
        // In "a\r\nb" with the caret at 3, the bytes before it are CR LF, so `from` is 1 and the
        // two lines join. At 1 it would be 0, for the single "a".
        int from =
            (a >= 2 && t[static_cast<size_t>(a) - 1] == '\n' && t[static_cast<size_t>(a) - 2] == '\r') ? a - 2 : a - 1;
        SetSelection(*s, from, a);
      }
      ReplaceSel(h, "", true);
      return 0;
    }
    case '\r':
    case '\n':
      // Both codes insert one full line end; a single-line control ignores them.
      if (style & ES_MULTILINE) ReplaceSel(h, "\r\n", true);
      return 0;
    case '\t':
      if (style & ES_MULTILINE) ReplaceSel(h, "\t", true);
      return 0;
    default:
      break;
  }
  // The remaining control characters are dropped without a beep.
  if (ch < 32) return 0;
  char c = static_cast<char>(ch);
  if (style & ES_UPPERCASE) c = TextUpperChar(c);
  if (style & ES_LOWERCASE) c = TextLowerChar(c);
  ReplaceSel(h, std::string(1, c), true);
  return 0;
}

LRESULT LineIndex(const EditState& s, int line) {
  std::string t = Text(s);
  // A negative line means the one holding the end of the selection, which is the caret when
  // nothing is selected. It is found by counting the line ends before that position.
  if (line < 0) {
    int a, b;
    Selection(s, &a, &b);
    line = 0;
    for (int i = 0; i < b && i < static_cast<int>(t.size()); ++i)
      if (t[static_cast<size_t>(i)] == '\n') ++line;
  }
  int at = 0;
  for (int n = 0; n < line; ++n) {
    size_t nl = t.find('\n', static_cast<size_t>(at));
    if (nl == std::string::npos) return -1;
    at = static_cast<int>(nl) + 1;
  }
  return at;
}

// ---------------------------------------------------------------------------
// Handlers, one per message

LRESULT EditOnNcCreate(HWND h, WPARAM wp, LPARAM lp) {
  LRESULT r = DefWindowProc(h, WM_NCCREATE, wp, lp);
  // The widget is made after the default handling of the message and before WM_CREATE, so the
  // control can already take text and settings by then.
  MakeWidget(h, reinterpret_cast<const CREATESTRUCT*>(lp));
  return r;
}

LRESULT EditOnNcDestroy(HWND h, WPARAM wp, LPARAM lp) {
  // From here on State returns null for this window, which turns late signals and messages into
  // no-ops. Any EditState pointer taken earlier is invalid after this line.
  States().erase(h);
  return DefWindowProc(h, WM_NCDESTROY, wp, lp);
}

LRESULT EditOnSetText(HWND h, WPARAM wp, LPARAM lp) {
  DefWindowProc(h, WM_SETTEXT, wp, lp);
  SetText(h, reinterpret_cast<const char*>(lp));
  return TRUE;
}

LRESULT EditOnGetText(const EditState* s, WPARAM wp, LPARAM lp) {
  if (!s || !lp || wp == 0) return 0;
  return static_cast<LRESULT>(TextCopy(reinterpret_cast<char*>(lp), wp, Text(*s).c_str()));
}

// Counts a line end as two, so the length agrees with what WM_GETTEXT has to copy, without the
// closing NUL.
LRESULT EditOnGetTextLength(const EditState* s) { return s ? static_cast<LRESULT>(Text(*s).size()) : 0; }

LRESULT EditOnSetFont(HWND h, const EditState* s, WPARAM wp, LPARAM lp) {
  if (s) CtlApplyFont(Widget(*s), static_cast<HFONT>(wp));
  return DefWindowProc(h, WM_SETFONT, wp, lp);
}

// A multi-line control wants Enter with ES_WANTRETURN or with Ctrl held.
LRESULT EditOnGetDlgCode(HWND h, LPARAM lp) {
  // Wanting characters keeps the dialog from taking plain letters as mnemonics, and wanting arrows
  // keeps it from moving between controls with them.
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* m = reinterpret_cast<const MSG*>(lp);
  // `m` is null when the question is not about a certain message. Without the extra bit Enter
  // stays with the dialog and its default button.
  if ((Style(h) & ES_MULTILINE) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
      ((Style(h) & ES_WANTRETURN) || GetKeyState(VK_CONTROL) < 0))
    code |= DLGC_WANTMESSAGE;
  return code;
}

// Alt+Backspace undoes.
LRESULT EditOnSysKey(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SYSKEYDOWN && wp == VK_BACK) return SendMessage(h, WM_UNDO, 0, 0);
  return DefWindowProc(h, msg, wp, lp);
}

LRESULT EditOnButtonDown(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Only when the focus is elsewhere, so a click inside the focused control does not set it a
  // second time.
  if (GetFocus() != h) SetFocus(h);
  return DefWindowProc(h, msg, wp, lp);
}

LRESULT EditOnSetFocus(HWND h) {
  DlgControlFocused(h);
  CtlNotify(h, EN_SETFOCUS);
  return 0;
}

LRESULT EditOnKillFocus(HWND h) {
  CtlNotify(h, EN_KILLFOCUS);
  return 0;
}

LRESULT EditOnCut(HWND h, const EditState* s) {
  // The selection is deleted only after a successful copy, so a busy clipboard loses no text.
  // Read-only is tested here because ReplaceSel checks it only for typed changes.
  if (s && !(Style(h) & ES_READONLY) && CopySelection(h)) ReplaceSel(h, "", false);
  return 0;
}

LRESULT EditOnCopy(HWND h) {
  CopySelection(h);
  return 0;
}

LRESULT EditOnPaste(HWND h) {
  Paste(h);
  return 0;
}

LRESULT EditOnClear(HWND h) {
  if (!(Style(h) & ES_READONLY)) ReplaceSel(h, "", false);
  return 0;
}

LRESULT EditOnUndo(HWND h) {
  Undo(h);
  return TRUE;
}

LRESULT EditOnGetSel(const EditState* s, WPARAM wp, LPARAM lp) {
  int a, b;
  Selection(*s, &a, &b);
  // Either pointer may be null. The return value has only 16 bits for each position, so positions
  // beyond 65535 come through whole only in the two DWORDs.
  if (auto* pa = reinterpret_cast<DWORD*>(wp)) *pa = static_cast<DWORD>(a);
  if (auto* pb = reinterpret_cast<DWORD*>(lp)) *pb = static_cast<DWORD>(b);
  return static_cast<LRESULT>(MAKELONG(static_cast<unsigned>(a), static_cast<unsigned>(b)));
}

LRESULT EditOnSetSel(const EditState* s, WPARAM wp, LPARAM lp) {
  // Positions are signed here: -1 has a meaning for both start and end, so the parameter is
  // narrowed as a signed number.
  SetSelection(*s, static_cast<int>(static_cast<intptr_t>(wp)), static_cast<int>(lp));
  return 0;
}

LRESULT EditOnReplaceSel(HWND h, LPARAM lp) {
  // The change is the program's, so neither the limit nor read-only applies. A null text deletes
  // the selection.
  ReplaceSel(h, reinterpret_cast<const char*>(lp) ? reinterpret_cast<const char*>(lp) : "", false);
  return 0;
}

LRESULT EditOnLimitText(EditState* s, WPARAM wp) {
  // Text already longer than the new limit stays; the limit is only looked at for later typing and
  // pasting.
  s->limit = wp == 0 ? kLargestLimit : static_cast<UINT>(std::min<WPARAM>(wp, kLargestLimit));
  return 0;
}

LRESULT EditOnEmptyUndoBuffer(EditState* s) {
  if (s->multi) s->multi->document()->clearUndoRedoStacks();
  // A line editor's history ends with a text set again as it is.
  if (s->line) {
    int a, b;
    QtSelection(*s, &a, &b);
    // Setting the same text would fire textChanged for no change. setText also clears the modified
    // flag and the selection, so both are saved and put back.
    QSignalBlocker block(s->line);
    bool modified = s->line->isModified();
    s->line->setText(s->line->text());
    s->line->setModified(modified);
    s->line->setSelection(a, b - a);
  }
  return 0;
}

LRESULT EditOnGetModify(const EditState* s) {
  return (s->line ? s->line->isModified() : s->multi->document()->isModified()) ? TRUE : FALSE;
}

LRESULT EditOnSetModify(EditState* s, WPARAM wp) {
  if (s->line)
    s->line->setModified(wp != 0);
  else
    s->multi->document()->setModified(wp != 0);
  return 0;
}

LRESULT EditOnSetReadOnly(HWND h, EditState* s, WPARAM wp) {
  Wnd* w = WndGet(h);
  // The style bit and the widget's flag must change together: typing, Backspace, cut and clear
  // look at the bit, the widget's own keys at the flag.
  if (wp)
    w->style |= ES_READONLY;
  else
    w->style &= ~static_cast<DWORD>(ES_READONLY);
  if (s->line) s->line->setReadOnly(wp != 0);
  if (s->multi) s->multi->setReadOnly(wp != 0);
  return TRUE;
}

LRESULT EditOnSetPasswordChar(HWND h, EditState* s, WPARAM wp) {
  if (Wnd* w = WndGet(h); w && s->line) {
    // Only zero or not zero counts; the character itself is not used. The style bit matters beyond
    // the display, as CopySelection refuses on it.
    if (wp)
      w->style |= ES_PASSWORD;
    else
      w->style &= ~ES_PASSWORD;
    s->line->setEchoMode(wp ? QLineEdit::Password : QLineEdit::Normal);
  }
  return 0;
}

LRESULT EditOnGetLineCount(const EditState* s) {
  std::string t = Text(*s);
  // An empty text has one line, and "ab\r\ncd" has two.
  return 1 + static_cast<LRESULT>(std::count(t.begin(), t.end(), '\n'));
}

LRESULT EditOnLineFromChar(const EditState* s, WPARAM wp) {
  std::string t = Text(*s);
  int pos = static_cast<int>(static_cast<intptr_t>(wp));
  // A negative position asks for the line where the selection starts, unlike LineIndex, which goes
  // by its end.
  if (pos < 0) {
    int a, b;
    Selection(*s, &a, &b);
    pos = a;
  }
  pos = std::min(pos, static_cast<int>(t.size()));
  return static_cast<LRESULT>(std::count(t.begin(), t.begin() + pos, '\n'));
}

LRESULT EditOnLineLength(const EditState* s, WPARAM wp) {
  std::string t = Text(*s);
  int pos = std::clamp(static_cast<int>(static_cast<intptr_t>(wp)), 0, static_cast<int>(t.size()));
  // The parameter is a position, not a line number. The search starts one byte before it, so a
  // position on the LF itself still belongs to the line it ends. In "ab\r\ncd" position 5 finds
  // the LF at 3; the line runs from 4 to 6 and its length is 2.
  size_t start = t.rfind('\n', pos > 0 ? static_cast<size_t>(pos) - 1 : 0);
  start = (start == std::string::npos || (pos == 0)) ? 0 : start + 1;
  size_t end = t.find_first_of("\r\n", start);
  if (end == std::string::npos) end = t.size();
  return static_cast<LRESULT>(end - start);
}

// lParam: a buffer whose first WORD gives its size; the line is copied
// without a NUL.
LRESULT EditOnGetLine(const EditState* s, WPARAM wp, LPARAM lp) {
  auto* out = reinterpret_cast<char*>(lp);
  if (!out) return 0;
  WORD size;
  // The size has to be read before the line is copied over it. memcpy is used because a char
  // buffer need not be aligned for a WORD.
  memcpy(&size, out, sizeof size);
  LRESULT start = LineIndex(*s, static_cast<int>(static_cast<intptr_t>(wp)));
  if (start < 0) return 0;
  std::string t = Text(*s);
  size_t end = t.find_first_of("\r\n", static_cast<size_t>(start));
  if (end == std::string::npos) end = t.size();
  // A longer line is cut to the buffer. A result of 0 means an empty line as well as one that does
  // not exist.
  size_t n = std::min<size_t>(end - static_cast<size_t>(start), size);
  memcpy(out, t.data() + start, n);
  return static_cast<LRESULT>(n);
}

LRESULT EditOnScrollCaret(const EditState* s) {
  if (s->multi) s->multi->ensureCursorVisible();
  return TRUE;
}

// ---------------------------------------------------------------------------
// The procedure

LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Looked up once for each message. It is null while WM_NCCREATE runs, so the handlers of the
  // first switch either take that into account or look the state up themselves.
  EditState* s = State(h);
  // Messages answered with or without the control's state.
  switch (msg) {
    case WM_NCCREATE:
      return EditOnNcCreate(h, wp, lp);
    case WM_NCDESTROY:
      return EditOnNcDestroy(h, wp, lp);
    case WM_SETTEXT:
      return EditOnSetText(h, wp, lp);
    case WM_GETTEXT:
      return EditOnGetText(s, wp, lp);
    case WM_GETTEXTLENGTH:
      return EditOnGetTextLength(s);
    case WM_SETFONT:
      return EditOnSetFont(h, s, wp, lp);
    case WM_GETDLGCODE:
      return EditOnGetDlgCode(h, lp);
    case WM_KEYDOWN:
    case WM_KEYUP:
      return EditOnKey(h, msg, wp, lp);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return EditOnSysKey(h, msg, wp, lp);
    case WM_CHAR:
      return EditOnChar(h, wp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return EditOnButtonDown(h, msg, wp, lp);
    case WM_SETFOCUS:
      return EditOnSetFocus(h);
    case WM_KILLFOCUS:
      return EditOnKillFocus(h);
    case WM_CUT:
      return EditOnCut(h, s);
    case WM_COPY:
      return EditOnCopy(h);
    case WM_PASTE:
      return EditOnPaste(h);
    case WM_CLEAR:
      return EditOnClear(h);
    case WM_UNDO:
    case EM_UNDO:
      return EditOnUndo(h);
    case WM_ERASEBKGND:
      // Answered as erased without painting, because the widget covers the control and draws its
      // own background.
      return 1;
    default:
      break;
  }
  // The handlers below use the state without a check, so this test has to stay in front of them. A
  // message that can arrive without a state belongs in the first switch.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case EM_GETSEL:
      return EditOnGetSel(s, wp, lp);
    case EM_SETSEL:
      return EditOnSetSel(s, wp, lp);
    case EM_REPLACESEL:
      return EditOnReplaceSel(h, lp);
    case EM_LIMITTEXT:
      return EditOnLimitText(s, wp);
    case EM_GETLIMITTEXT:
      return s->limit;
    case EM_CANUNDO:
      return CanUndo(*s) ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      return EditOnEmptyUndoBuffer(s);
    case EM_GETMODIFY:
      return EditOnGetModify(s);
    case EM_SETMODIFY:
      return EditOnSetModify(s, wp);
    case EM_SETREADONLY:
      return EditOnSetReadOnly(h, s, wp);
    case EM_SETPASSWORDCHAR:
      return EditOnSetPasswordChar(h, s, wp);
    case EM_GETLINECOUNT:
      return EditOnGetLineCount(s);
    case EM_LINEINDEX:
      return LineIndex(*s, static_cast<int>(static_cast<intptr_t>(wp)));
    case EM_LINEFROMCHAR:
      return EditOnLineFromChar(s, wp);
    case EM_LINELENGTH:
      return EditOnLineLength(s, wp);
    case EM_GETLINE:
      return EditOnGetLine(s, wp, lp);
    case EM_SCROLLCARET:
      return EditOnScrollCaret(s);
    default:
      return DefWindowProc(h, msg, wp, lp);
  }
}

}  // namespace

// The only function here visible outside; everything else is reached through messages to the
// procedure it returns.
WNDPROC EditClassProc() { return &EditProc; }
