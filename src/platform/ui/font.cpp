// Fonts: a LOGFONT made into a toolkit font with its old meaning kept. A
// positive height is the cell height (ascent + descent), a negative one the
// character height (the em size); the old face names map onto
// metric-compatible installed faces.
#include <QFontDatabase>
#include <cstring>

#include "platform/os/text.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/printer_dc.h"
#include "platform/ui/ui_internal.h"

namespace {

// Handles made so far, by stock index; 0 means FontStock has not made that one yet.
HFONT g_stockFonts[DEFAULT_GUI_FONT + 1];

// One old name and its replacement. The table is searched without regard to case and before the
// installed families, so "Arial" is replaced even where a face of that name is installed.
struct FaceMap {
  const char* old;
  const char* face;
};
// clang-format off
constexpr FaceMap kFaces[] = {
  {"MS Sans Serif", "Liberation Sans"}, {"Helv", "Liberation Sans"},      {"Arial", "Liberation Sans"},
  {"Helvetica", "Liberation Sans"},     {"System", "Liberation Sans"},    {"MS Shell Dlg", "Liberation Sans"},
  {"Small Fonts", "Liberation Sans"},   {"Times New Roman", "Liberation Serif"}, {"Tms Rmn", "Liberation Serif"},
  {"MS Serif", "Liberation Serif"},     {"Times", "Liberation Serif"},    {"Courier New", "Liberation Mono"},
  {"Courier", "Liberation Mono"},       {"Fixedsys", "Liberation Mono"},  {"Terminal", "Liberation Mono"},
};
// clang-format on

QString FaceFor(const LOGFONT& lf) {
  // One byte longer than the field, so a name that fills it completely still has room for a NUL.
  char face[sizeof lf.lfFaceName + 1];
  TextCopyN(face, sizeof face, lf.lfFaceName, sizeof lf.lfFaceName);
  for (const FaceMap& m : kFaces)
    if (TextCompareNoCase(face, m.old) == 0) return QString::fromLatin1(m.face);
  if (face[0] && QFontDatabase::hasFamily(QString::fromLatin1(face))) return QString::fromLatin1(face);
  BYTE family = lf.lfPitchAndFamily & 0xF0;
  // Reached when the name is empty or not installed. Fixed pitch is tested first, so it wins over
  // a roman family.
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return QStringLiteral("Liberation Mono");
  if (family == FF_ROMAN) return QStringLiteral("Liberation Serif");
  return QStringLiteral("Liberation Sans");
}

QFont Make(const LOGFONT& lf, int pixelSize) {
  QFont f(FaceFor(lf));
  f.setPixelSize(std::max(1, pixelSize));
  // A weight of 0 or less means unspecified and becomes 400; others are held to 100 to 900.
  int weight = lf.lfWeight <= 0 ? 400 : std::clamp(static_cast<int>(lf.lfWeight), 100, 900);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  // Without kerning, a character's advance does not depend on its neighbour.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setStyleStrategy(QFont::PreferMatch);
  return f;
}

// Derives the toolkit font, its metrics and the TEXTMETRIC from g->lf, which must be set
// beforehand.
void Fill(GdiFont* g) {
  const LOGFONT& lf = g->lf;
  int h = lf.lfHeight;
  int px;
  if (h < 0) {
    px = -h;
  } else {
    // Height 0 counts as a cell of 16. The search starts with the em size equal to the cell and
    // goes down a pixel at a time: if em 16 measured 18, em 15 measured 17 and em 14 measured 16,
    // it would settle on 14. It stops at 1 even if that is still too tall.
    int cell = h == 0 ? 16 : h;
    // The largest em size whose cell fits the height asked for.
    px = cell;
    while (px > 1 && QFontMetrics(Make(lf, px)).height() > cell) --px;
  }
  g->font = Make(lf, px);
  if (lf.lfWidth > 0) {
    // A width asks for that average character width: stretch to it.
    int avg = QFontMetrics(g->font).averageCharWidth();
    // Asking for width 6 where the average is 8 gives a stretch of 75 percent. The limits are the
    // range the toolkit accepts.
    if (avg > 0) g->font.setStretch(std::clamp(lf.lfWidth * 100 / avg, 1, 4000));
  }
  // Built only after stretching, because the metrics describe the font as it was when they were
  // constructed.
  g->metrics.emplace(g->font);
  FontTextMetricFill(lf, g->font, *g->metrics, px, &g->tm);
}

}  // namespace

void FontTextMetricFill(const LOGFONT& lf, const QFont& font, const QFontMetrics& fm, int pixelSize, TEXTMETRIC* out) {
  TEXTMETRIC& tm = *out;
  tm = TEXTMETRIC{};
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell above the em size: a height of 16 with a pixel size of 14 gives 2.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - pixelSize);
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = lf.lfWeight <= 0 ? 400 : lf.lfWeight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x80;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  // As of old, the low bit set means a variable pitch.
  bool fixed = QFontInfo(font).fixedPitch();
  // The family bits repeat the request, but the pitch bit comes from the face actually matched: a
  // request of 0x31 that gets a fixed face reports 0x30.
  tm.tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | (fixed ? 0 : 1));
  tm.tmCharSet = lf.lfCharSet;
}

namespace {

HFONT StockFont(const char* face, int height, int weight, BYTE pitch) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch;
  TextCopy(lf.lfFaceName, sizeof lf.lfFaceName, face);
  HFONT h = CreateFontIndirect(&lf);
  // Stock fonts are made like any other and only then marked, so the flag is set on the registered
  // object.
  if (GdiObj* o = GdiGet(h)) o->stock = true;
  return h;
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* lf) {
  // The toolkit needs its application object before fonts can be measured, so this comes before
  // Fill.
  UiStart();
  if (!lf) return 0;
  auto* g = new GdiFont();
  g->lf = *lf;
  // Ends the private copy even when the caller's name fills the field; the last character is then
  // lost.
  g->lf.lfFaceName[sizeof g->lf.lfFaceName - 1] = '\0';
  Fill(g);
  return GdiAdd(g);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // With a null face the name stays empty, and FaceFor chooses by pitch and family.
  if (face) TextCopy(lf.lfFaceName, sizeof lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

HFONT FontStock(int index) {
  if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT) return 0;
  if (g_stockFonts[index]) return g_stockFonts[index];
  HFONT h = 0;
  switch (index) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
      // The device default shares the system font's handle, so two slots of the cache can hold the
      // same font.
      h = index == SYSTEM_FONT ? StockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS) : FontStock(SYSTEM_FONT);
      break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
      // Negative, so 11 is the em size; the 16 used for the other stock fonts is a cell height.
      h = StockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
      break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      h = StockFont("Courier", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
      break;
    default:
      // An index in range that names no font handled here gives 0, and nothing is cached.
      return 0;
  }
  g_stockFonts[index] = h;
  return h;
}

GdiFont* FontResolve(HFONT font) {
  // A handle that is not a font falls back to the system font, which is made on first need.
  if (GdiFont* f = GdiGetFont(font)) return f;
  return GdiGetFont(FontStock(SYSTEM_FONT));
}
