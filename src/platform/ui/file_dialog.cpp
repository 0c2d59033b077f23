/*
 * Shows a file dialog set up from an OPENFILENAME and writes the answer back into the same
 * structure. Opening and saving share Run, which checks the structure, prepares the dialog, hands
 * it to the hook, then validates the chosen path and converts it to bytes. The failure code sits
 * in g_error, which Run clears on entry, so a cancel reads as 0; CommDlgErrorSet writes the same
 * variable.
 */
#include "platform/ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/text.h"
#include "platform/ui/control_common.h"
#include "platform/ui/file_dialog_hook.h"
#include "platform/ui/message_queue.h"

namespace {

DWORD g_error = 0;

bool RunDialog(void*, QFileDialog* d) { return d->exec() == QDialog::Accepted; }

struct Filter {
  QString qt;  // "Description (*.a *.A)"
};

// "*.est;*.ebk" as the toolkit's space-separated patterns. Names are matched
// with regard to case here, so each pattern also comes in upper case: files
// named in the old upper-case way are found too.
// "*.*" means every file, as it always has.
QString Patterns(const char* p) {
  // "*.est;*.ebk" becomes "*.est *.EST *.ebk *.EBK". A pattern that upper-casing leaves alone,
  // such as "*", is added once.
  QStringList out;
  for (const QString& one : CtlToQt(p).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QString t = one.trimmed();
    if (t.isEmpty()) continue;
    if (t == QStringLiteral("*.*")) t = QStringLiteral("*");
    out << t;
    if (t.toUpper() != t) out << t.toUpper();
  }
  return out.join(QLatin1Char(' '));
}

std::vector<Filter> ParseFilters(const char* f) {
  std::vector<Filter> out;
  while (f && *f) {
    const char* desc = f;
    f += strlen(f) + 1;
    const char* patterns = f;
    // When the list ends right after a description, f already stands on the final NUL and must not
    // step past it; that filter then gets "*" as its pattern.
    if (*f) f += strlen(f) + 1;
    QString d = CtlToQt(desc);
    // A description that shows its patterns in parentheses gets the toolkit's form of them.
    int open = static_cast<int>(d.lastIndexOf(QLatin1Char('(')));
    // "Jobs (*.est)" is cut to "Jobs" and then rebuilt as "Jobs (*.est *.EST)". A description that
    // starts with its only parenthesis is kept whole, since cutting it would leave no text.
    if (open > 0 && d.endsWith(QLatin1Char(')'))) d = d.left(open).trimmed();
    out.push_back({d + QStringLiteral(" (") + Patterns(*patterns ? patterns : "*") + QLatin1Char(')')});
  }
  return out;
}

// Old names may use either separator.
QString PathFromOld(const char* p) { return CtlToQt(p).replace(QLatin1Char('\\'), QLatin1Char('/')); }

bool Representable(const QString& s) {
  // Goes by UTF-16 units, so a character stored as a surrogate pair is tested as two halves.
  for (QChar c : s)
    if (TextCharFromUnicode(c.unicode()) <= 0) return false;
  return true;
}

BOOL Run(OPENFILENAME* ofn, bool save) {
  g_error = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
    g_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  UiStart();
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(!save && (ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && (ofn->Flags & OFN_OVERWRITEPROMPT)));
  dialog.setWindowTitle(ofn->lpstrTitle ? CtlToQt(ofn->lpstrTitle)
                        : save          ? QStringLiteral("Save As")
                                        : QStringLiteral("Open"));
  std::vector<Filter> filters = ParseFilters(ofn->lpstrFilter);
  if (!filters.empty()) {
    QStringList names;
    for (const Filter& f : filters) names << f.qt;
    dialog.setNameFilters(names);
    // An index of 0 or one past the list selects the first filter.
    DWORD index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= filters.size() ? ofn->nFilterIndex : 1;
    dialog.selectNameFilter(filters[index - 1].qt);
  }
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt) dialog.setDefaultSuffix(CtlToQt(ofn->lpstrDefExt));

  // The initial directory, else the initial name's directory; the initial
  // name unless it is a pattern.
  QString initial = PathFromOld(ofn->lpstrFile);
  // With no lpstrInitialDir, "jobs\a.est" opens the directory "jobs" with "a.est" selected. When
  // lpstrInitialDir is given it decides the directory, and only the last part of the name is used.
  QFileInfo info(initial);
  QString dir = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? PathFromOld(ofn->lpstrInitialDir)
                : initial.contains(QLatin1Char('/'))          ? info.path()
                                                              : QDir::currentPath();
  dialog.setDirectory(dir);
  QString name = initial.contains(QLatin1Char('/')) ? info.fileName() : initial;
  if (!name.isEmpty() && !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) dialog.selectFile(name);

  HWND top = ofn->hwndOwner && IsWindow(ofn->hwndOwner) ? WindowTopLevel(ofn->hwndOwner) : 0;
  // Remembers whether this call did the disabling, so an owner that was already disabled stays
  // that way. The window is checked again afterwards because messages handled during the dialog
  // may have destroyed it.
  bool disabled = top && IsWindowEnabled(top);
  if (disabled) EnableWindow(top, FALSE);
  bool accepted = g_hookFileDialogRun(&dialog);
  if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
  if (!accepted) return FALSE;

  QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return FALSE;
  QString path = QDir::cleanPath(chosen.first());
  QFileInfo result(path);
  // Done before the checks below, so that they judge the final name: "plan" with the default "est"
  // is tested as "plan.est".
  if (save && ofn->lpstrDefExt && *ofn->lpstrDefExt && result.suffix().isEmpty()) {
    path += QLatin1Char('.') + CtlToQt(ofn->lpstrDefExt);
    result = QFileInfo(path);
  }
  // A name the program's texts cannot hold is refused rather than mangled.
  if (!Representable(path) || path.isEmpty()) {
    g_error = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  // The file itself must exist only when opening, while the directory rule holds for saving too.
  if ((!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !result.exists()) ||
      ((ofn->Flags & OFN_PATHMUSTEXIST) && !QFileInfo(result.path()).isDir())) {
    g_error = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  std::string bytes = CtlFromQt(path);
  // The NUL counts: a path of 20 bytes needs nMaxFile to be at least 21.
  if (bytes.size() + 1 > ofn->nMaxFile) {
    // The size needed goes into the buffer's first two bytes.
    if (ofn->nMaxFile >= 2) {
      // Sizes beyond a WORD are reported as 0xFFFF.
      auto need = static_cast<WORD>(std::min<size_t>(bytes.size() + 1, 0xFFFF));
      memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    g_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  memcpy(ofn->lpstrFile, bytes.c_str(), bytes.size() + 1);
  size_t slash = bytes.rfind('/');
  size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = bytes.rfind('.');
  // A dot before the name belongs to a directory. "/jobs/plan.est" gives name offset 6 and
  // extension offset 11; "/jobs/v1.2/plan" gives 11 and 15, the end of the text, because its last
  // dot is at 8.
  size_t extAt = dot == std::string::npos || dot < nameAt ? bytes.size() : dot + 1;
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  ofn->nFileExtension = static_cast<WORD>(extAt);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
    TextCopy(ofn->lpstrFileTitle, ofn->nMaxFileTitle, bytes.c_str() + nameAt);
  // The comparison ignores case, and a name without an extension compares as empty text. A null
  // lpstrDefExt clears the flag.
  if (ofn->lpstrDefExt && TextCompareNoCase(bytes.c_str() + extAt, ofn->lpstrDefExt) != 0)
    ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  else
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  QString selected = dialog.selectedNameFilter();
  // If no filter's text matches, nFilterIndex keeps the value it came in with.
  for (size_t i = 0; i < filters.size(); ++i)
    if (filters[i].qt == selected) ofn->nFilterIndex = static_cast<DWORD>(i + 1);
  return TRUE;
}

}  // namespace

Hook<bool(QFileDialog* dialog)> g_hookFileDialogRun("FileDialogRun", &RunDialog);

BOOL GetOpenFileName(OPENFILENAME* ofn) { return Run(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return Run(ofn, true); }
DWORD CommDlgExtendedError() { return g_error; }
void CommDlgErrorSet(DWORD code) { g_error = code; }
