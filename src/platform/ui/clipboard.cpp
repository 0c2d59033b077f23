// The clipboard over the toolkit's: a MIME type for each format, our own
// blocks while we own the data, blocks made on demand from foreign data.
#include "platform/ui/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <map>
#include <string>
#include <vector>

#include "platform/os/text.h"
#include "platform/ui/clipboard_data.h"
#include "platform/ui/global_memory.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Offers the Win32 clipboard calls on top of QClipboard. Blocks set between OpenClipboard and
// CloseClipboard gather in `held`, and closing publishes them as one QMimeData if anything
// changed. Reads ask Ours() first: our data comes straight from `held`, another program's is
// converted on demand and cached in `foreign`. Both maps own their blocks, and the handler that
// Watch connects drops them when someone else takes the clipboard.
struct ClipState {
  bool open = false;
  HWND openBy = 0;
  HWND owner = 0;
  std::map<UINT, HGLOBAL> held;     // blocks we put there, while the toolkit shows our data
  std::map<UINT, HGLOBAL> foreign;  // blocks made from another program's data
  const QMimeData* published = nullptr;
  bool dirty = false;  // set since the last publication
  bool watching = false;
  std::vector<std::string> names;  // registered formats, from 0xC000
};

ClipState& S() {
  static ClipState& s = *new ClipState();
  return s;
}

constexpr UINT kFirstRegistered = 0xC000;

void FreeAll(std::map<UINT, HGLOBAL>* blocks) {
  // Handles given out earlier by GetClipboardData become invalid here.
  for (auto& [format, mem] : *blocks) GlobalFree(mem);
  blocks->clear();
}

QString MimeOf(UINT format) {
  // Both text formats travel as one type. An empty result marks a format that cannot travel, such
  // as CF_BITMAP.
  if (format == CF_TEXT || format == CF_OEMTEXT) return QStringLiteral("text/plain");
  // The lower bound is tested first because the unsigned subtraction would wrap for smaller
  // numbers. 0xC002 gives index 2.
  if (format < kFirstRegistered || format - kFirstRegistered >= S().names.size()) return QString();
  return QString::fromLatin1(ClipMimeOfName(S().names[format - kFirstRegistered].c_str()).c_str());
}

QClipboard* Board() {
  UiStart();
  return QApplication::clipboard();
}

void Watch() {
  if (S().watching) return;
  S().watching = true;
  QObject::connect(Board(), &QClipboard::dataChanged, [] {
    ClipState& s = S();
    // Our own publication raises this signal too, and is recognised by its pointer.
    if (Board()->mimeData() == s.published && s.published) return;
    // Another program (or another clipboard mode) took the clipboard.
    s.published = nullptr;
    FreeAll(&s.foreign);
    if (!s.held.empty()) {
      FreeAll(&s.held);
      if (IsWindow(s.owner)) SendMessage(s.owner, WM_DESTROYCLIPBOARD, 0, 0);
    }
    s.owner = 0;
  });
}

// `dirty` covers the time between a change and CloseClipboard, when the toolkit still shows the
// old data.
bool Ours() { return S().dirty || (S().published && Board()->mimeData() == S().published); }

// CF_TEXT bytes (up to the NUL, CR LF line ends) as toolkit text.
QString TextToQt(const char* p, size_t n) {
  std::string utf8 = ClipTextToUtf8(p, n);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void Publish() {
  ClipState& s = S();
  s.dirty = false;
  auto* data = new QMimeData();
  for (auto& [format, mem] : s.held) {
    const char* p = static_cast<const char*>(GlobalLock(mem));
    // The size of the block, which may exceed its contents: text conversion stops at the NUL,
    // while registered formats travel whole.
    size_t n = GlobalSize(mem);
    if (format == CF_TEXT || format == CF_OEMTEXT)
      data->setText(TextToQt(p ? p : "", p ? n : 0));
    else
      data->setData(MimeOf(format), QByteArray(p ? p : "", static_cast<qsizetype>(p ? n : 0)));
    GlobalUnlock(mem);
  }
  // Set before setMimeData, whose change signal compares against it. The toolkit takes ownership
  // of `data`; this pointer serves for comparison.
  s.published = data;
  Board()->setMimeData(data);
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
  Watch();
  ClipState& s = S();
  // The same window may open again, but openings are not counted: one CloseClipboard ends them
  // all.
  if (s.open && s.openBy != hwnd) return FALSE;
  s.open = true;
  s.openBy = hwnd;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipState& s = S();
  if (!s.open) return FALSE;
  s.open = false;
  s.openBy = 0;
  if (s.dirty) Publish();
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipState& s = S();
  if (!s.open) return FALSE;
  // Remembered because the owner is replaced before the old one is told.
  HWND previous = s.owner;
  bool had = !s.held.empty();
  FreeAll(&s.held);
  FreeAll(&s.foreign);
  s.owner = s.openBy;
  if (had && previous && IsWindow(previous)) SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
  s.dirty = true;  // an empty clipboard is published at close too
  return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL mem) {
  ClipState& s = S();
  if (!s.open || MimeOf(format).isEmpty() || !mem || GlobalFlags(mem) == 0x8000) return 0;
  if (!Ours()) {
    // Adding to another program's data is not possible: it becomes ours.
    FreeAll(&s.foreign);
    s.owner = s.openBy;
  }
  auto it = s.held.find(format);
  // Setting the same block again must not free it.
  if (it != s.held.end() && it->second != mem) GlobalFree(it->second);
  s.held[format] = mem;
  s.dirty = true;
  return mem;
}

HGLOBAL GetClipboardData(UINT format) {
  ClipState& s = S();
  if (!s.open) return 0;
  if (Ours()) {
    auto it = s.held.find(format);
    return it == s.held.end() ? 0 : it->second;
  }
  // Repeated reads return the same block until the clipboard changes.
  if (auto it = s.foreign.find(format); it != s.foreign.end()) return it->second;
  QString mime = MimeOf(format);
  const QMimeData* data = Board()->mimeData();
  if (mime.isEmpty() || !data) return 0;
  QByteArray bytes;
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    if (!data->hasText()) return 0;
    bytes = data->text().toUtf8();
  } else {
    if (!data->hasFormat(mime)) return 0;
    bytes = data->data(mime);
  }
  HGLOBAL mem = ClipBlockFromForeign(format, bytes.constData(), static_cast<size_t>(bytes.size()));
  // A failed conversion is not cached, so the next call tries again.
  if (mem) s.foreign[format] = mem;
  return mem;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Watch();
  if (Ours()) return S().held.count(format) ? TRUE : FALSE;
  QString mime = MimeOf(format);
  const QMimeData* data = Board()->mimeData();
  if (mime.isEmpty() || !data) return FALSE;
  if (format == CF_TEXT || format == CF_OEMTEXT) return data->hasText() ? TRUE : FALSE;
  return data->hasFormat(mime) ? TRUE : FALSE;
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  ClipState& s = S();
  for (size_t i = 0; i < s.names.size(); ++i)
    if (TextCompareNoCase(s.names[i].c_str(), name) == 0) return kFirstRegistered + static_cast<UINT>(i);
  // Caps the numbers at 0xFFFE, the last one handed out being 0xC000 + 0x3FFE.
  if (s.names.size() >= 0x3FFF) return 0;
  s.names.emplace_back(name);
  return kFirstRegistered + static_cast<UINT>(s.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR out, int size) {
  ClipState& s = S();
  if (!out || size <= 0 || format < kFirstRegistered || format - kFirstRegistered >= s.names.size()) return 0;
  return static_cast<int>(TextCopy(out, static_cast<size_t>(size), s.names[format - kFirstRegistered].c_str()));
}

HWND GetClipboardOwner() { return IsWindow(S().owner) ? S().owner : 0; }

int CountClipboardFormats() {
  Watch();
  // Counted by format number, so CF_TEXT and CF_OEMTEXT held together make two, while another
  // program's text counts once.
  if (Ours()) return static_cast<int>(S().held.size());
  const QMimeData* data = Board()->mimeData();
  if (!data) return 0;
  int n = data->hasText() ? 1 : 0;
  for (const QString& f : data->formats())
    if (f.startsWith(QStringLiteral("application/x-tarvik-"))) ++n;
  return n;
}
