// Text: TextOut, ExtTextOut, DrawText with its prefix rule, extents and
// metrics. Strings are Windows-1252 and become toolkit strings only here.
#include <QPainter>
#include <string>
#include <vector>

#include "platform/os/text.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/printer_dc.h"

namespace {

// Measures and draws single-byte text with the context's font. DrawText splits its text into
// lines, strips the prefix marks, places each run between tabs and passes it to ExtTextOut;
// TextOut ends there too, and ExtTextOut paints through DrawCell. The conversion here yields
// exactly one QChar per byte, so an index into the bytes is also an index into the converted
// string, which the clipping and underline code relies on. The public functions return FALSE or 0
// when the context handle is not valid.
QString ToQ(const char* text, int n) {
  QString s(n, Qt::Uninitialized);
  QChar* out = s.data();
  for (int i = 0; i < n; ++i)
    out[i] = QChar(static_cast<char16_t>(TextCharToUnicode(static_cast<unsigned char>(text[i]))));
  return s;
}

// A negative count means "up to the terminator". Null text has length 0 whatever the count says.
int Length(const char* text, int count) {
  if (!text) return 0;
  return count < 0 ? static_cast<int>(strlen(text)) : count;
}

// Draws `s` with its cell's top-left at device point (x, y) in the text
// colour; `opaque` fills the cell with the background colour first.
void DrawCell(GdiDc* d, QPainter* p, GdiFont* f, const QString& s, int x, int y, int width, bool opaque) {
  const QFontMetrics& fm = *f->metrics;
  if (opaque) p->fillRect(QRect(x, y, width, fm.ascent() + fm.descent()), QColor::fromRgb(ColorToRgb(d->st.bkColor)));
  QRgb pen = ColorToRgb(d->st.textColor);
  Surface* sf = d->surface.get();
  // The surface remembers the painter's pen, so a run of calls in one colour sets it once. Code
  // that changes the pen elsewhere must clear penSet, or text comes out in the wrong colour.
  if (!sf->penSet || sf->penColor != pen) {
    p->setPen(QColor::fromRgb(pen));
    sf->penColor = pen;
    sf->penSet = true;
  }
  // The toolkit places text by its baseline, hence the ascent added to the cell's top.
  p->drawText(QPoint(x, y + fm.ascent()), s);
}

// Where the cell's top-left goes for the context's alignment.
QPoint Aligned(GdiDc* d, GdiFont* f, int x, int y, int width) {
  UINT a = d->st.align;
  const QFontMetrics& fm = *f->metrics;
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the full mask has
  // to be tested first. With x = 100 and a width of 50, centred text starts at 75 and
  // right-aligned text at 50.
  if ((a & TA_CENTER) == TA_CENTER)
    x -= width / 2;
  else if (a & TA_RIGHT)
    x -= width;
  if ((a & TA_BASELINE) == TA_BASELINE)
    y -= fm.ascent();
  else if (a & TA_BOTTOM)
    y -= fm.ascent() + fm.descent();
  return QPoint(x, y);
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d) return FALSE;
  GdiFont* f = DcFont(d);
  QPainter* p = DcPainter(d);
  QRect r;
  // The rectangle comes in logical coordinates; the origin moves it to device pixels, as it does
  // for the text position further down.
  if (rect) r = QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top).translated(d->st.org);
  // Comes before the test for empty text, so a call with no characters still works as a plain
  // rectangle fill.
  if (rect && (options & ETO_OPAQUE)) p->fillRect(r, QColor::fromRgb(ColorToRgb(d->st.bkColor)));
  int n = text ? static_cast<int>(count) : 0;
  if (n <= 0) return TRUE;
  QString s = ToQ(text, n);
  bool clipped = rect && (options & ETO_CLIPPED);
  // Measuring costs time, so it is done only when alignment shifts the text or its cell needs a
  // background. With both ETO_OPAQUE and ETO_CLIPPED the rectangle is already filled and the cell
  // needs none.
  bool needWidth =
      (d->st.align & (TA_RIGHT | TA_CENTER)) || (d->st.bkMode == OPAQUE && !(clipped && (options & ETO_OPAQUE)));
  int width = 0;
  if (needWidth) {
    if (dx)
      for (int i = 0; i < n; ++i) width += dx[i];
    else
      width = f->metrics->horizontalAdvance(s);
  }
  if (clipped) {
    QRect c = r & d->clipRect;
    if (!d->clipIsRect)
      p->setClipRegion(d->clipRgn & QRegion(r));
    else
      p->setClipRect(c);
    // The painter now holds this call's box instead of the context's clip. Without the mark, later
    // drawing would stay cut to the box.
    d->surface->clipStale = true;
    if (c.isEmpty()) return TRUE;
  }
  bool updateCp = (d->st.align & TA_UPDATECP) != 0;
  if (updateCp) {
    // Drawn at the current position, which moves past the text.
    x = d->st.pos.x();
    y = d->st.pos.y();
    if (!needWidth) width = dx ? 0 : f->metrics->horizontalAdvance(s);
    if (dx && !needWidth)
      for (int i = 0; i < n; ++i) width += dx[i];
    // x was read before the move: from position 10, a left-aligned text 40 wide is drawn at 10 and
    // leaves the position at 50.
    d->st.pos.rx() += width;
  }
  QPoint at = Aligned(d, f, x + d->st.org.x(), y + d->st.org.y(), width);
  bool opaque = d->st.bkMode == OPAQUE && !(clipped && (options & ETO_OPAQUE));
  if (clipped && !dx && DcIsPrinter(d)) {
    // A page keeps its text as text: characters wholly outside the box
    // would be hidden on paper but still be there to copy, so they are left
    // out; the ones the edge cuts are clipped as drawn.
    QRect box = r & d->clipRect;
    // first = n with last = -1 means nothing is visible. For characters 10 wide from x = 0 and a
    // box covering pixels 15 to 34, characters 1 to 3 are kept and startX is 10. QRect's right()
    // is the last pixel inside, hence the <= in the test.
    int first = n, last = -1, startX = 0, advance = 0;
    for (int i = 0; i < n; ++i) {
      int w = f->metrics->horizontalAdvance(s.at(i));
      int left = at.x() + advance, right = left + w;
      if (right > box.left() && left <= box.right()) {
        if (first == n) {
          first = i;
          startX = advance;
        }
        last = i;
      }
      advance += w;
    }
    // The background still covers the whole text's width, including the characters left out.
    if (opaque) DrawCell(d, p, f, QString(), at.x(), at.y(), width, true);
    if (last >= first) DrawCell(d, p, f, s.mid(first, last - first + 1), at.x() + startX, at.y(), 0, false);
    return TRUE;
  }
  if (dx) {
    // The background is laid down once for all cells; filling it per character would wipe the part
    // of a glyph that reaches into the next cell.
    if (opaque) DrawCell(d, p, f, QString(), at.x(), at.y(), width, true);
    int cx = at.x();
    for (int i = 0; i < n; ++i) {
      DrawCell(d, p, f, s.mid(i, 1), cx, at.y(), dx[i], false);
      cx += dx[i];
    }
  } else {
    DrawCell(d, p, f, s, at.x(), at.y(), width, opaque);
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  int n = Length(text, count);
  return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(n), nullptr);
}

// The height is the font's, even for empty text, whose width is 0.
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* out) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !out) return FALSE;
  GdiFont* f = DcFont(d);
  int n = Length(text, count);
  out->cx = n > 0 ? f->metrics->horizontalAdvance(ToQ(text, n)) : 0;
  out->cy = f->tm.tmHeight;
  return TRUE;
}

// Packs the width into the low word and the height into the high word: 300 x 16 gives 0x0010012C.
// Only 16 bits of each survive.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE s{};
  if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
  return MAKELONG(static_cast<unsigned>(s.cx), static_cast<unsigned>(s.cy));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* out) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !out) return FALSE;
  *out = DcFont(d)->tm;
  return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR out) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !out || size <= 0) return 0;
  return static_cast<int>(TextCopyN(out, static_cast<size_t>(size), DcFont(d)->lf.lfFaceName, 32));
}

// `widths` needs last - first + 1 entries: 65 to 67 writes three. Codes end at 255 because a
// character is one byte.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !widths || last < first || last > 255) return FALSE;
  GdiFont* f = DcFont(d);
  for (UINT c = first; c <= last; ++c)
    widths[c - first] =
        f->metrics->horizontalAdvance(QChar(static_cast<char16_t>(TextCharToUnicode(static_cast<unsigned char>(c)))));
  return TRUE;
}

// ---------------------------------------------------------------------------
// DrawText

namespace {

struct TextLine {
  std::string text;    // prefix marks removed
  int underline = -1;  // index of the character after a single '&'
};

// Applies the prefix rule: "&x" underlines x, "&&" is one '&'.
TextLine Prefixed(const std::string& s, bool prefix) {
  TextLine l;
  if (!prefix) {
    l.text = s;
    return l;
  }
  // "E&xit && go" becomes "Exit & go" with underline 1. With several marks the last one wins, and
  // a lone '&' at the very end is dropped.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&') l.underline = static_cast<int>(l.text.size());
    } else if (s[i] == '&') {
      continue;
    }
    l.text += s[i];
  }
  return l;
}

int Width(GdiFont* f, const std::string& s) {
  return s.empty() ? 0 : f->metrics->horizontalAdvance(ToQ(s.data(), static_cast<int>(s.size())));
}

// The advance of the first `n` characters of `s`; with tabs expanded, a tab
// moves to the next multiple of eight average character widths.
int Advance(GdiFont* f, const std::string& s, size_t n, bool tabs) {
  n = std::min(n, s.size());
  if (!tabs) return Width(f, s.substr(0, n));
  // At least 1 for the average width, so the division by `stop` below cannot be by zero.
  int stop = 8 * std::max<LONG>(1, f->tm.tmAveCharWidth);
  int x = 0;
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i == n || s[i] == '\t') {
      x += Width(f, s.substr(start, i - start));
      // With stops every 48 pixels, a tab at x = 30 goes to 48, and one at exactly 48 goes on to
      // 96.
      if (i < n) x = (x / stop + 1) * stop;
      start = i + 1;
    }
  }
  return x;
}

// Splits into lines at line breaks and, with word breaks, at spaces so each
// line fits `width`.
std::vector<std::string> Lines(const std::string& s, UINT format, GdiFont* f, int width) {
  std::vector<std::string> raw;
  // Line breaks vanish without a space in their place: "a", CR, LF, "b" becomes "ab".
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : s)
      if (c != '\r' && c != '\n') one += c;
    raw.push_back(one);
    return raw;
  }
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      raw.push_back(cur);
      cur.clear();
      // CR LF counts as one break; otherwise each pair would add an empty line.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      cur += s[i];
    }
  }
  // Pushed even when empty, so empty text still counts as one line and a trailing break adds one.
  raw.push_back(cur);
  if (!(format & DT_WORDBREAK)) return raw;
  std::vector<std::string> out;
  bool prefix = !(format & DT_NOPREFIX);
  for (const std::string& line : raw) {
    std::string rest = line;
    while (!rest.empty()) {
      // The width is taken without the prefix marks, but the piece is stored with them, because
      // DrawText strips them afterwards.
      if (Width(f, Prefixed(rest, prefix).text) <= width) {
        out.push_back(rest);
        break;
      }
      size_t cut = std::string::npos;
      // Ends with the last space that still fits. Starting at 1 keeps a leading space from
      // producing an empty piece here.
      for (size_t i = 1; i < rest.size(); ++i)
        if (rest[i] == ' ' && Width(f, Prefixed(rest.substr(0, i), prefix).text) <= width) cut = i;
      if (cut == std::string::npos) {
        // A word longer than the line stays whole (cut at its next space).
        size_t sp = rest.find(' ');
        if (sp == std::string::npos) {
          out.push_back(rest);
          break;
        }
        cut = sp;
      }
      out.push_back(rest.substr(0, cut));
      // The spaces at the break belong to neither line, so the next one starts with a word.
      size_t next = rest.find_first_not_of(' ', cut);
      rest = next == std::string::npos ? std::string() : rest.substr(next);
    }
    // The loop above adds nothing for a blank line, which must still take up its height.
    if (line.empty()) out.push_back(line);
  }
  return out;
}

}  // namespace

// Returns the height of all lines, whether or not they fit the rectangle.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  GdiDc* d = GdiGetDc(hdc);
  if (!d || !rect) return 0;
  GdiFont* f = DcFont(d);
  int n = Length(text, count);
  std::string s(text ? text : "", static_cast<size_t>(n));
  int lineH = f->tm.tmHeight + ((format & DT_EXTERNALLEADING) ? f->tm.tmExternalLeading : 0);
  int width = rect->right - rect->left;
  bool prefix = !(format & DT_NOPREFIX);
  std::vector<TextLine> lines;
  for (const std::string& l : Lines(s, format, f, width)) lines.push_back(Prefixed(l, prefix));
  bool tabs = (format & DT_EXPANDTABS) != 0;
  int total = lineH * static_cast<int>(lines.size());
  // Measures only: right and bottom are set to the text's size, left and top stay, and nothing is
  // drawn.
  if (format & DT_CALCRECT) {
    int w = 0;
    for (const TextLine& l : lines) w = std::max(w, Advance(f, l.text, l.text.size(), tabs));
    rect->right = rect->left + w;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  // Vertical placement applies to single lines only. A 16 pixel line in a rectangle from 0 to 40
  // starts at 12 when centred.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect->top + (rect->bottom - rect->top - lineH) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - lineH;
  }
  // The positions below are top-left corners, so the context's own alignment must not shift them
  // again. This also turns off TA_UPDATECP, which would make ExtTextOut ignore x and y.
  UINT savedAlign = d->st.align;
  d->st.align = TA_LEFT | TA_TOP;
  for (const TextLine& l : lines) {
    int w = Advance(f, l.text, l.text.size(), tabs);
    int x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - w;
    UINT opts = (format & DT_NOCLIP) ? 0u : static_cast<UINT>(ETO_CLIPPED);
    // Each run between tabs at its own place.
    size_t start = 0;
    // Runs one past the end so that the last run is drawn too. Without DT_EXPANDTABS a tab does
    // not split the text.
    for (size_t i = 0; i <= l.text.size(); ++i) {
      if (i < l.text.size() && !(tabs && l.text[i] == '\t')) continue;
      if (i > start)
        ExtTextOut(hdc, x + Advance(f, l.text, start, tabs), y, opts, rect, l.text.data() + start,
                   static_cast<UINT>(i - start), nullptr);
      start = i + 1;
    }
    if (l.underline >= 0 && l.underline < static_cast<int>(l.text.size())) {
      int ux = x + Advance(f, l.text, static_cast<size_t>(l.underline), tabs);
      int uw = Width(f, l.text.substr(static_cast<size_t>(l.underline), 1));
      // Fetched again because a clipped ExtTextOut has left its own clip on the painter.
      QPainter* p = DcPainter(d);
      QRect line(ux + d->st.org.x(), y + f->tm.tmAscent + 1 + d->st.org.y(), uw, 1);
      // This fill bypasses ExtTextOut, so the origin and the cut to the rectangle are applied by
      // hand.
      if (!(format & DT_NOCLIP)) {
        QRect r(rect->left + d->st.org.x(), rect->top + d->st.org.y(), width, rect->bottom - rect->top);
        line &= r;
      }
      p->fillRect(line, QColor::fromRgb(ColorToRgb(d->st.textColor)));
    }
    y += lineH;
  }
  d->st.align = savedAlign;
  return total;
}
