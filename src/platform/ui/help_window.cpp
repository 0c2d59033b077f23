// The help window: a toolkit window with a text browser over the book's
// pages, buttons for the contents, back and forward, and a search field
// whose results are a page of links.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <map>

#include "platform/os/text.h"
#include "platform/ui/control_common.h"
#include "platform/ui/help.h"
#include "platform/ui/message_queue.h"

namespace {

// A directory counts as a book only when it holds this page, so BookDir tests for the file and not
// just for the directory.
constexpr char kContents[] = "index.html";
constexpr char kHelpOnHelp[] = "how-to-use-help.html";

// Empty when the link cannot be read. The callers must test for that, because joining a relative
// path to an empty string would give a path from the root.
QString ExecutableDir() {
  char exe[4096];
  // readlink writes no terminating NUL, so one byte of the buffer is held back for the line that
  // adds it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return QString();
  exe[n] = '\0';
  return QFileInfo(QString::fromLocal8Bit(exe)).absolutePath();
}

// The book's directory: a directory named by `file`, else $TARVIK_HELP_DIR,
// else beside the program (installed, then the build tree).
QString BookDir(const char* file) {
  // A name that is not a directory with a contents page is no error here: the search falls through
  // to the places below.
  if (file && *file) {
    QFileInfo named(QString::fromLocal8Bit(file));
    if (named.isDir() && QFileInfo(named.absoluteFilePath() + "/" + kContents).isFile())
      return named.absoluteFilePath();
  }
  if (const char* env = getenv("TARVIK_HELP_DIR"); env && *env) {
    QFileInfo dir(QString::fromLocal8Bit(env));
    if (QFileInfo(dir.absoluteFilePath() + "/" + kContents).isFile()) return dir.absoluteFilePath();
  }
  QString exe = ExecutableDir();
  // The installed place is tried before the source tree. With the program in /opt/x/bin the first
  // candidate is /opt/x/bin/../share/tarvik/help, which cleanPath turns into
  // /opt/x/share/tarvik/help.
  for (const char* rel : {"/../share/tarvik/help", "/../docs/help"}) {
    QFileInfo dir(exe + rel);
    if (!exe.isEmpty() && QFileInfo(dir.absoluteFilePath() + "/" + kContents).isFile())
      return QDir::cleanPath(dir.absoluteFilePath());
  }
  return QString();
}

// context.map: "NUMBER PAGE" a line.
QString ContextPage(const QString& dir, uintptr_t number) {
  // A missing or unreadable map gives an empty page name, the same result as an unknown number;
  // WinHelp then shows the contents.
  QFile f(dir + "/context.map");
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  QTextStream in(&f);
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    QStringList parts = line.split(QRegularExpression("\\s+"));
    bool ok = false;
    qulonglong n = parts.value(0).toULongLong(&ok);
    // For number 12 the line "12 files.html" splits into "12" and "files.html" and gives the
    // second. The first matching line wins, further fields are ignored, and a page name holding
    // ".." is passed over while the scan goes on.
    if (ok && n == number && parts.size() >= 2 && !parts[1].contains("..")) return parts[1];
  }
  return QString();
}

// Tags are cut out, even those that run over a line end, and each run of white space becomes one
// space: "<p>Open\n a <b>file</b></p>" gives "Open a file".
QString PlainText(const QString& html) {
  QString t = html;
  t.remove(QRegularExpression("<[^>]*>"));
  return t.simplified();
}

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(const QString& dir) : dir_(dir) {
    setWindowTitle(QStringLiteral("Tarvik Help"));
    // The user can close the window at will and it then deletes itself, which is why g_window is a
    // QPointer and not a plain pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);
    auto* top = new QHBoxLayout;
    auto* contents = new QPushButton(QStringLiteral("&Contents"));
    back_ = new QPushButton(QStringLiteral("&Back"));
    forward_ = new QPushButton(QStringLiteral("&Forward"));
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Search for words in the pages"));
    auto* find = new QPushButton(QStringLiteral("&Search"));
    for (QWidget* w : {static_cast<QWidget*>(contents), static_cast<QWidget*>(back_), static_cast<QWidget*>(forward_)})
      top->addWidget(w);
    top->addWidget(search_, 1);
    top->addWidget(find);
    browser_ = new QTextBrowser;
    // Search results link to bare file names; the book as search path lets the browser find those
    // pages.
    browser_->setSearchPaths({dir_});
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(browser_, 1);
    connect(contents, &QPushButton::clicked, this, [this] { Show(kContents); });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(find, &QPushButton::clicked, this, [this] { Search(search_->text()); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
    // Keeps page_ right when the reader follows a link or goes back or forward, none of which pass
    // through Show. A URL without the file scheme gives its name by its own last part.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
      page_ = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.fileName();
    });
    back_->setEnabled(false);
    forward_->setEnabled(false);
  }

  const QString& dir() const { return dir_; }
  const QString& page() const { return page_; }
  QString text() const { return browser_->toPlainText(); }
  // Real focus comes only once the desktop activates the window, so a search asked for through
  // FocusSearch counts from the moment it was asked.
  bool searchFocused() const { return search_->hasFocus() || searchWanted_; }

  // Checks the file first, so a missing page returns false and leaves the shown page, page_ and
  // the search flag as they were.
  bool Show(const QString& page) {
    QString path = dir_ + "/" + page;
    if (!QFileInfo(path).isFile()) return false;
    searchWanted_ = false;
    browser_->setSource(QUrl::fromLocalFile(path));
    // Set after setSource, whose sourceChanged signal writes page_ too, so the name asked for is
    // the one that stays.
    page_ = page;
    return true;
  }

  // The pages whose text holds every word of `key`, as a page of links.
  void Search(const QString& key) {
    // Runs of blanks leave no empty words, so a key of blanks only ends up in the branch that asks
    // for words.
    QStringList words = key.simplified().split(' ', Qt::SkipEmptyParts);
    QString html = QStringLiteral("<h1>Search</h1>");
    if (words.isEmpty()) {
      html += QStringLiteral("<p>Type words in the search field and press Enter.</p>");
    } else {
      QStringList hits;
      for (const QFileInfo& fi : QDir(dir_).entryInfoList({"*.html"}, QDir::Files, QDir::Name)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString text = QString::fromUtf8(f.readAll());
        QString plain = PlainText(text);
        bool all = true;
        // Words match as parts of the text and in either case: "file" is found in "Profiles". One
        // missing word rules the page out.
        for (const QString& w : words) all = all && plain.contains(w, Qt::CaseInsensitive);
        if (!all) continue;
        QRegularExpressionMatch title = QRegularExpression("<title>([^<]*)</title>").match(text);
        QString name = title.hasMatch() ? title.captured(1) : fi.fileName();
        // Both arguments are put in at once, so a "%1" inside a title is not taken for a
        // placeholder. The title is escaped because it goes back into markup.
        hits << QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(fi.fileName(), name.toHtmlEscaped());
      }
      html += hits.isEmpty() ? QStringLiteral("<p>No page holds all of these words.</p>")
                             : QStringLiteral("<ul>") + hits.join("") + QStringLiteral("</ul>");
    }
    browser_->setHtml(html);
    // A result list is no page of the book, so HelpCurrentPage reports an empty name while it is
    // shown.
    page_ = QString();
  }

  // Runs the search even for an empty key, which shows the prompt to type words. The flag stays
  // set until Show next displays a page.
  void FocusSearch(const QString& key) {
    search_->setText(key);
    Search(key);
    searchWanted_ = true;
    search_->setFocus();
  }

 private:
  QString dir_;
  QString page_;
  QTextBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
  QLineEdit* search_;
  bool searchWanted_ = false;
};

QPointer<HelpWindow> g_window;

HelpWindow* Window(const QString& dir) {
  if (g_window && g_window->dir() != dir) g_window->close();
  if (!g_window) g_window = new HelpWindow(dir);
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  return g_window;
}

}  // namespace

BOOL HelpBookDirectory(LPCSTR file, LPSTR out, int size) {
  QString dir = BookDir(file);
  // The whole path or nothing: a path of 10 bytes needs a size of at least 11, and a smaller
  // buffer is left untouched.
  if (dir.isEmpty() || !out || size <= 0) return FALSE;
  QByteArray bytes = dir.toLocal8Bit();
  if (bytes.size() + 1 > size) return FALSE;
  memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
  return TRUE;
}

BOOL WinHelp(HWND, LPCSTR file, UINT command, uintptr_t data) {
  UiStart();
  // Handled before the book is looked for, so closing works without one; it also succeeds when no
  // window is open.
  if (command == HELP_QUIT) {
    if (g_window) g_window->close();
    return TRUE;
  }
  QString dir = BookDir(file);
  if (dir.isEmpty()) return FALSE;
  switch (command) {
    case HELP_CONTENTS:
      return Window(dir)->Show(kContents);
    case HELP_HELPONHELP:
      return Window(dir)->Show(kHelpOnHelp);
    case HELP_CONTEXT: {
      QString page = ContextPage(dir, data);
      // Covers both an unknown number and a map line that names a page not in the book.
      if (page.isEmpty() || !QFileInfo(dir + "/" + page).isFile()) page = kContents;
      return Window(dir)->Show(page);
    }
    case HELP_KEY:
    case HELP_PARTIALKEY: {
      // For these commands the number carries a pointer to the keyword; null is treated as an
      // empty search.
      const char* key = reinterpret_cast<const char*>(data);
      Window(dir)->FocusSearch(key ? CtlToQt(key) : QString());
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int HelpCurrentPage(LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // Cleared before the other exits, so the caller gets an empty string whenever the result is 0.
  out[0] = '\0';
  // A closed window is deleted only when the event loop runs again, so the pointer alone does not
  // tell whether help is open.
  if (!g_window || !g_window->isVisible()) return 0;
  QByteArray page = g_window->page().toLocal8Bit();
  // Cuts to what fits and keeps a byte for the NUL: "index.html" with a size of 6 gives "index"
  // and returns 5.
  int n = std::min<int>(static_cast<int>(page.size()), size - 1);
  memcpy(out, page.constData(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

BOOL HelpSearchFocused() { return g_window && g_window->isVisible() && g_window->searchFocused() ? TRUE : FALSE; }

int HelpShownText(LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (!g_window || !g_window->isVisible()) return 0;
  std::string text = CtlFromQt(g_window->text());
  // The length is counted in converted bytes and cut as in HelpCurrentPage; the result does not
  // tell the caller that text was cut off.
  int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  memcpy(out, text.data(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}
