// Settings: each group is read as its key's text (the default text when the
// key is missing) and scanned the way the stored formats were always read:
// the numbers in order, each after optional blanks, a comma directly after
// each; the first one that does not read stops the scan and it and the rest
// keep what the record held.
#include "shell/settings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "estimate/sort_table.h"
#include "formula/units.h"
#include "platform/os/format.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/os/text.h"
#include "store/est_file.h"

namespace {

// A size of zero means the screen is unknown, and LoadWindow then applies no upper limit.
void QuietScreenSize(void*, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
}
// Zero stands for no font; FontMake and SettingsFontsRelease skip deleting such a handle.
uintptr_t QuietFontCreate(void*, const SettingsFont*) { return 0; }
void QuietFontDelete(void*, uintptr_t) {}

}  // namespace

// The hooks start out with the quiet functions above, so settings can be loaded and saved with no
// screen or font service behind them.
Hook<void(int32_t* width, int32_t* height)> g_hookScreenSize("ScreenSize", QuietScreenSize);
Hook<uintptr_t(const SettingsFont* font)> g_hookFontCreate("FontCreate", QuietFontCreate);
Hook<void(uintptr_t handle)> g_hookFontDelete("FontDelete", QuietFontDelete);

// The keys in the order of the loading steps; the group keys first.
const SettingKey kSettingKeys[] = {
    // key                group                 format               default when missing      limits
    {"Window", kSettingsWindow, "%d,%d,%d,%d,%d", "0,0,-2147483648,0,0",
     "left and top at least 0; width and height at most the screen's"},
    {"SpreadsheetFont", kSettingsFonts, "%s,%d,%d,%d", "MS Sans Serif,10,0,700",
     "no comma: the system font; face at most 31 characters"},
    {"PrintFont", kSettingsFonts, "%s,%d,%d,%d,%d", "Arial,10,0,700,10",
     "no comma: the default; point size not positive: height * 72 / 96"},
    {"View", kSettingsView, "%x,%d,%d", "3,2,1", "flags hexadecimal"},
    {"ListByName", kSettingsLists, "%d", "0", "0..2, other values 0"},
    {"CSIListSel", kSettingsLists, "%d,%d,%d,%d", "0,0,0,0", ""},
    {"CSIListBar", kSettingsLists, "%d,%d,%d", "0,0,0", ""},
    {"MatListSel", kSettingsLists, "%d,%d,%d,%d", "0,0,0,0", ""},
    {"MatListBar", kSettingsLists, "%d,%d,%d", "0,0,0", ""},
    {"File", kSettingsFile, "%s", "", "255 characters"},
    {"Preferences", kSettingsPreferences, "%d,%d,%d", "0,0,0", "sort ids 0..28, slots 0..4"},
    {"Printing", kSettingsPrinting, "%d, %g, %g", "0,0.5,0.5", "flag read as 1; margins 0..3"},
    // Read where they are used.
    {"DefaultDatabase", 0, "%s", "DB\\DBASE", "path without extension"},
    {"DigiCommand", 0, "%s", "", "path of the digitizer module"},
    {"CalcCommand", 0, "%s", "", "path of the calculator module"},
    {"MasterPassword", 0, "%s", nullptr, "opens any protected item database; its reader has the default"},
    {"Widths", 0, "Widths<filter>=list of numbers", nullptr, "column widths of a filter"},
};
const size_t kSettingKeyCount = sizeof kSettingKeys / sizeof kSettingKeys[0];

// Ignores case, and gives null for a null or unknown key.
const SettingKey* SettingKeyFind(const char* key) {
  if (key == nullptr) return nullptr;
  for (const SettingKey& k : kSettingKeys)
    if (TextCompareNoCase(k.key, key) == 0) return &k;
  return nullptr;
}

namespace {

// Holds 255 characters and the terminator.
constexpr size_t kValueSize = 256;  // the longest value read: "File"

const char* Section(const char* section) { return section ? section : kIniSectionProgram; }

// Gives an empty text, not null, for an unknown key and for a key whose table entry has no
// default.
const char* DefaultOf(const char* key) {
  const SettingKey* k = SettingKeyFind(key);
  return k && k->defaultText ? k->defaultText : "";
}

// The key's text, or its default text when it is missing.
void ReadValue(const char* section, const char* key, char (&out)[kValueSize]) {
  // The default stands in only for a missing key. A key that is present but empty reads as empty,
  // which is how an empty SpreadsheetFont comes to mean the system font.
  GetPrivateProfileString(section, key, DefaultOf(key), out, sizeof out, kProgramIni);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decimal integer, saturated to the int32 range. Advances *p past it.
bool ScanInt(const char** p, int32_t* out) {
  const char* s = *p;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  // Without a digit nothing has been stored and *p has not moved, so the caller's value stays.
  if (*s < '0' || *s > '9') return false;
  int64_t v = 0;
  // Capping at 2^32 after each digit keeps the product far from overflow, yet still above the
  // int32 range for the final clamp. "99999999999" stops at 4294967296 and ends as 2147483647;
  // with a minus sign it ends as -2147483648.
  for (; *s >= '0' && *s <= '9'; ++s) v = std::min<int64_t>(v * 10 + (*s - '0'), int64_t{1} << 32);
  v = negative ? -v : v;
  *out = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  *p = s;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal number with an optional "0x", saturated to 32 bits.
bool ScanHex(const char** p, uint32_t* out) {
  const char* s = *p;
  // The prefix is skipped only when a hexadecimal digit follows. A bare "0x" reads as 0 and leaves
  // the scan at the "x".
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigit(s[2]) >= 0) s += 2;
  if (HexDigit(*s) < 0) return false;
  uint64_t v = 0;
  // The cap after each digit keeps long inputs within 64 bits: "1FFFFFFFF" becomes FFFFFFFF.
  for (; HexDigit(*s) >= 0; ++s) v = std::min<uint64_t>(v * 16 + HexDigit(*s), UINT32_MAX);
  *out = static_cast<uint32_t>(v);
  *p = s;
  return true;
}

// A decimal real in the C locale's form, whatever locale the program runs in.
// Infinities and NaNs do not read.
bool ScanReal(const char** p, double* out) {
  const char* s = *p;
  // std::from_chars does not accept a leading plus, so it is stepped over here.
  if (*s == '+') {
    ++s;
    if (*s == '-') return false;  // "+-1" is not a number
  }
  double v = 0;
  auto [next, ec] = std::from_chars(s, s + std::strlen(s), v, std::chars_format::general);
  // std::from_chars reads "inf" and "nan" as numbers, so success alone is not enough. A value out
  // of range comes back as an error and does not read either.
  if (ec != std::errc() || !std::isfinite(v)) return false;
  *out = v;
  *p = next;
  return true;
}

// What each position of a scanned value holds.
struct Slot {
  // Scan casts the target by this kind without any check, so the two must agree.
  enum Kind { kInt, kHex, kReal } kind;
  void* target;  // int32_t*, uint32_t* or double*
};

// Scans `text` into the slots in order; returns how many were read.
int Scan(const char* text, const Slot* slots, int count) {
  // Blanks are skipped after a comma but not before one. With three slots "10, 20 ,30" reads 10
  // and 20, stops at the blank before the second comma and returns 2; the third target is not
  // touched. Text after the last slot is ignored.
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (*p != ',') return i;
      ++p;
    }
    while (IsBlank(*p)) ++p;
    bool ok = false;
    switch (slots[i].kind) {
      case Slot::kInt:
        ok = ScanInt(&p, static_cast<int32_t*>(slots[i].target));
        break;
      case Slot::kHex:
        ok = ScanHex(&p, static_cast<uint32_t*>(slots[i].target));
        break;
      case Slot::kReal:
        ok = ScanReal(&p, static_cast<double*>(slots[i].target));
        break;
    }
    if (!ok) return i;
  }
  return count;
}

int ScanInts(const char* text, int32_t* values, int count) {
  // `count` may be at most 5, the number that LoadWindow needs.
  Slot slots[5];
  for (int i = 0; i < count; ++i) slots[i] = {Slot::kInt, &values[i]};
  return Scan(text, slots, count);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Face name before the first comma, then up to `count` numbers into `numbers`.
// False when the text has no comma.
bool ScanFont(const char* text, SettingsFont* font, int32_t* const* numbers, int count) {
  const char* comma = std::strchr(text, ',');
  if (comma == nullptr) return false;
  // The face is stored as soon as a comma is found, whether or not any number after it reads.
  TextCopyN(font->face, sizeof font->face, text, static_cast<size_t>(comma - text));
  int32_t values[4];
  // The values start as the font's current numbers, and only those that were read are copied back.
  // "Arial,12" sets the height to 12 and leaves the other numbers. `count` may be at most 4.
  for (int i = 0; i < count; ++i) values[i] = *numbers[i];
  int read = ScanInts(comma + 1, values, count);
  for (int i = 0; i < read; ++i) *numbers[i] = values[i];
  return true;
}

void LoadWindow(Settings* s, const char* section) {
  char text[kValueSize];
  ReadValue(section, "Window", text);
  SettingsPlacement& w = s->window;
  // Starts from the record's own values, so a text that stops early keeps the remaining ones.
  int32_t v[5] = {w.left, w.top, w.width, w.height, w.maximized};
  ScanInts(text, v, 5);
  int32_t screenWidth = 0, screenHeight = 0;
  g_hookScreenSize(&screenWidth, &screenHeight);
  // Negative positions, as from a screen to the left of the main one, become 0.
  w.left = v[0] < 0 ? 0 : v[0];
  w.top = v[1] < 0 ? 0 : v[1];
  w.width = v[2];
  w.height = v[3];
  w.maximized = v[4];
  // Limits apply only when the screen size is known. The default width of -2147483648 is below any
  // screen width and passes through unchanged.
  if (screenWidth > 0 && w.width >= screenWidth) w.width = screenWidth;
  if (screenHeight > 0 && w.height >= screenHeight) w.height = screenHeight;
}

// The print font's point size when none is stored: the height at 96 pixels
// an inch. A negative (character) height gives the same size as a positive.
int32_t PointSizeFromHeight(int32_t height) {
  // Widened before the sign is changed, because negating the smallest int32 would overflow. A
  // height of 16 or -16 gives 16 * 72 / 96 = 12 points.
  int64_t h = height < 0 ? -int64_t{height} : height;
  return static_cast<int32_t>(h * 72 / 96);
}

// Replaces the font's handle: the old font is deleted before the new one is made, so a window
// still drawing with the old handle has to be given the new one after a reload. The create hook
// receives the whole record, so its fields must be filled in first.
void FontMake(SettingsFont* font) {
  if (font->handle != 0) g_hookFontDelete(font->handle);
  font->handle = 0;
  font->charSet = kFontCharSetAnsi;
  font->handle = g_hookFontCreate(font);
}

// Fills in the descriptions only and makes no font, which lets SettingsDefaults use it before any
// hook is set.
void ParseFonts(Settings* s, const char* sheetText, const char* printText) {
  SettingsFont& sheet = s->sheetFont;
  int32_t* sheetNumbers[] = {&sheet.height, &sheet.width, &sheet.weight};
  // Without a comma the system flag is set, while face and numbers keep what the record held.
  sheet.system = ScanFont(sheetText, &sheet, sheetNumbers, 3) ? 0 : 1;
  sheet.pointSize = 0;
  sheet.charSet = kFontCharSetAnsi;

  SettingsFont& print = s->printFont;
  int32_t* printNumbers[] = {&print.height, &print.width, &print.weight, &print.pointSize};
  // The print font has no system form, so a text without a comma is replaced by the default text
  // as a whole.
  if (!ScanFont(printText, &print, printNumbers, 4)) ScanFont(DefaultOf("PrintFont"), &print, printNumbers, 4);
  if (print.pointSize <= 0) print.pointSize = PointSizeFromHeight(print.height);
  print.system = 0;
  print.charSet = kFontCharSetAnsi;
}

void LoadFonts(Settings* s, const char* section) {
  char sheetText[kValueSize], printText[kValueSize];
  ReadValue(section, "SpreadsheetFont", sheetText);
  ReadValue(section, "PrintFont", printText);
  ParseFonts(s, sheetText, printText);
  FontMake(&s->sheetFont);
  FontMake(&s->printFont);
}

void ParseView(Settings* s, const char* text) {
  // The flags are hexadecimal and the other two decimal: "1f,2,1" gives flags 31, view 2 and
  // filter 1.
  Slot slots[] = {{Slot::kHex, &s->viewFlags}, {Slot::kInt, &s->view}, {Slot::kInt, &s->filter}};
  Scan(text, slots, 3);
}

void LoadView(Settings* s, const char* section) {
  char text[kValueSize];
  ReadValue(section, "View", text);
  ParseView(s, text);
}

void LoadLists(Settings* s, const char* section) {
  char text[kValueSize];
  ReadValue(section, "ListByName", text);
  ScanInts(text, &s->listByName, 1);
  // An out-of-range value falls back to 0; it is not moved to the nearest limit.
  if (s->listByName < 0 || s->listByName > kListByNameMax) s->listByName = 0;
  ReadValue(section, "CSIListSel", text);
  ScanInts(text, s->csiListSel, 4);
  ReadValue(section, "CSIListBar", text);
  ScanInts(text, s->csiListBar, 3);
  ReadValue(section, "MatListSel", text);
  ScanInts(text, s->matListSel, 4);
  ReadValue(section, "MatListBar", text);
  ScanInts(text, s->matListBar, 3);
}

void LoadFile(Settings* s, const char* section) {
  // Reads straight into the record, with that field's size as the limit. A missing key empties the
  // name, since its default is empty, whereas a scanned value that does not read keeps the old
  // one.
  GetPrivateProfileString(section, "File", DefaultOf("File"), s->file, sizeof s->file, kProgramIni);
}

void PrintingDefaults(Settings* s) {
  // The default flag goes into a local and is dropped, so only the margins change: both become
  // 0.5.
  int32_t flag = 0;
  Slot slots[] = {{Slot::kInt, &flag}, {Slot::kReal, &s->marginLeft}, {Slot::kReal, &s->marginTop}};
  Scan(DefaultOf("Printing"), slots, 3);
}

void ParsePreferences(Settings* s, const char* text) {
  int32_t v[3] = {s->quiet, s->extraSortIds, s->extraSlots};
  ScanInts(text, v, 3);
  s->quiet = v[0];
  // Both counts are brought to the nearest limit: "0,40,-1" gives 28 extra sort ids and 0 extra
  // slots.
  s->extraSortIds = Clamp(v[1], 0, kExtraSortIdsMax);
  s->extraSlots = Clamp(v[2], 0, kExtraSlotsMax);
}

void LoadPreferences(Settings* s, const char* section) {
  // Loading the preferences also puts the margins back to their defaults, even when the Printing
  // group is not asked for.
  PrintingDefaults(s);
  char text[kValueSize];
  ReadValue(section, "Preferences", text);
  ParsePreferences(s, text);
  SettingsPreferencesApply(*s);
}

double ClampMargin(double m) { return m < 0 ? 0 : m > kMarginMax ? kMarginMax : m; }

void ParsePrinting(Settings* s, const char* text) {
  // Margins start from the defaults and not from the record, so a short text does not keep earlier
  // ones: "0,1" gives a left margin of 1 and a top margin of 0.5.
  PrintingDefaults(s);
  Slot slots[] = {{Slot::kInt, &s->printingFlag}, {Slot::kReal, &s->marginLeft}, {Slot::kReal, &s->marginTop}};
  Scan(text, slots, 3);
  s->marginLeft = ClampMargin(s->marginLeft);
  s->marginTop = ClampMargin(s->marginTop);
  // Overrides whatever flag was read, so after a load it is 1 even for a stored 0.
  s->printingFlag = 1;
}

void LoadPrinting(Settings* s, const char* section) {
  char text[kValueSize];
  ReadValue(section, "Printing", text);
  ParsePrinting(s, text);
}

// A value is read back without the blanks around it and without one pair of
// enclosing quotes: a text that would lose either is written inside quotes,
// so it reads back as it was ("  a.est" or "'x'").
bool Write(const char* section, const char* key, const char* text) {
  size_t n = std::strlen(text);
  bool blankEnds = n > 0 && (IsBlank(text[0]) || IsBlank(text[n - 1]));
  // At least two characters are needed, so a text that is a single quote mark does not count as an
  // enclosed pair.
  bool quoted = n >= 2 && (text[0] == '"' || text[0] == '\'') && text[n - 1] == text[0];
  if (!blankEnds && !quoted) return WritePrivateProfileString(section, key, text, kProgramIni);
  // Two more than a full value: the two added quotes around 255 characters and the terminator.
  char wrapped[kValueSize + 2];
  Format(wrapped, sizeof wrapped, "\"%s\"", text);
  return WritePrivateProfileString(section, key, wrapped, kProgramIni);
}

// Formats into a buffer of kValueSize and goes through Write, so a face name with a leading blank
// or quotes gets the same wrapping as any other text.
template <typename... T>
bool WriteFormatted(const char* section, const char* key, const char* format, const T&... args) {
  char text[kValueSize];
  Format(text, sizeof text, format, args...);
  return Write(section, key, text);
}

// Filled in during static initialization, so SettingsCurrent has usable defaults before anything
// is loaded. The font handles are still zero then; LoadFonts makes the fonts.
Settings g_settings = [] {
  Settings s;
  SettingsDefaults(&s);
  return s;
}();

}  // namespace

void SettingsDefaults(Settings* s) {
  // Cleared first, because the parse functions keep whatever the record holds where a text does
  // not read. Font handles are overwritten without being deleted, so a record with live fonts
  // needs SettingsFontsRelease before this.
  std::memset(s, 0, sizeof *s);
  // The only part of the Window default that is not zero. The text is not parsed here because only
  // LoadWindow does that, and it asks for the screen size.
  s->window.width = kWindowUseDefault;
  ParseFonts(s, DefaultOf("SpreadsheetFont"), DefaultOf("PrintFont"));
  ParseView(s, DefaultOf("View"));
  ParsePreferences(s, DefaultOf("Preferences"));
  ParsePrinting(s, DefaultOf("Printing"));
  s->printingFlag = 0;  // set by loading only
}

// Loads the groups whose bits are set and leaves the rest of the record alone, apart from the
// margins, which the preferences reset. A null section means the program's own.
void SettingsLoad(Settings* s, const char* section, unsigned groups) {
  section = Section(section);
  if (groups & kSettingsWindow) LoadWindow(s, section);
  if (groups & kSettingsFonts) LoadFonts(s, section);
  if (groups & kSettingsView) LoadView(s, section);
  if (groups & kSettingsLists) LoadLists(s, section);
  if (groups & kSettingsFile) LoadFile(s, section);
  if (groups & kSettingsPreferences) LoadPreferences(s, section);
  // Has to follow the preferences, which reset the margins; the other way round the stored margins
  // would be lost.
  if (groups & kSettingsPrinting) LoadPrinting(s, section);
}

Code SettingsSave(const Settings& s, const char* section, unsigned groups) {
  section = Section(section);
  // Results are gathered with &=, so a failed key does not keep the later ones from being written.
  // One failure is enough for kNotDone.
  bool ok = true;
  if (groups & kSettingsWindow) {
    const SettingsPlacement& w = s.window;
    ok &= WriteFormatted(section, "Window", "%d,%d,%d,%d,%d", w.left, w.top, w.width, w.height, w.maximized);
  }
  if (groups & kSettingsFonts) {
    const SettingsFont& f = s.sheetFont;
    char face[kFontFaceSize];
    // The copy reads no further than the field itself, even when a face fills it to the last byte.
    TextCopyN(face, sizeof face, f.face, sizeof f.face);
    if (f.system)
      ok &= Write(section, "SpreadsheetFont", "");
    else
      ok &= WriteFormatted(section, "SpreadsheetFont", "%s,%d,%d,%d", face, f.height, f.width, f.weight);
    const SettingsFont& p = s.printFont;
    TextCopyN(face, sizeof face, p.face, sizeof p.face);
    ok &= WriteFormatted(section, "PrintFont", "%s,%d,%d,%d,%d", face, p.height, p.width, p.weight, p.pointSize);
  }
  if (groups & kSettingsView) ok &= WriteFormatted(section, "View", "%x,%d,%d", s.viewFlags, s.view, s.filter);
  if (groups & kSettingsLists) {
    ok &= WriteFormatted(section, "ListByName", "%d", s.listByName);
    // The two lists use the same layout, so one loop writes both: index 0 is the CSI list and
    // index 1 the Mat list.
    const int32_t* sel[] = {s.csiListSel, s.matListSel};
    const int32_t* bar[] = {s.csiListBar, s.matListBar};
    const char* selKey[] = {"CSIListSel", "MatListSel"};
    const char* barKey[] = {"CSIListBar", "MatListBar"};
    for (int i = 0; i < 2; ++i) {
      ok &= WriteFormatted(section, selKey[i], "%d,%d,%d,%d", sel[i][0], sel[i][1], sel[i][2], sel[i][3]);
      ok &= WriteFormatted(section, barKey[i], "%d,%d,%d", bar[i][0], bar[i][1], bar[i][2]);
    }
  }
  if (groups & kSettingsFile) {
    char file[kSettingsFileSize];
    TextCopyN(file, sizeof file, s.file, sizeof s.file);
    ok &= Write(section, "File", file);
  }
  if (groups & kSettingsPreferences)
    ok &= WriteFormatted(section, "Preferences", "%d,%d,%d", s.quiet, s.extraSortIds, s.extraSlots);
  if (groups & kSettingsPrinting)
    ok &= WriteFormatted(section, "Printing", "%d, %g, %g", s.printingFlag, s.marginLeft, s.marginTop);
  return ok ? kDone : kNotDone;
}

// Zeroing the handles means a second call deletes nothing. Other copies of a handle, such as the
// shell's sheetFont, are for the caller to clear.
void SettingsFontsRelease(Settings* s) {
  for (SettingsFont* f : {&s->sheetFont, &s->printFont}) {
    if (f->handle != 0) g_hookFontDelete(f->handle);
    f->handle = 0;
  }
}

void SettingsPreferencesApply(const Settings& s) {
  // Every load of the preferences starts the run in English units.
  UnitSystemSet(kUnitEnglish);
  // The layers below that size themselves by these counts take them here.
  StoreOpenSlotsSet(s.extraSlots);
  // These counts have been clamped by ParsePreferences when they come from a load.
  SortTableIdsExtraSet(s.extraSortIds);
}

Settings* SettingsCurrent() { return &g_settings; }

// Uses the caller's default and does not look at the one in the key table.
int SettingRead(const char* key, const char* def, char* buf, size_t size) {
  return GetPrivateProfileString(kIniSectionProgram, key, def, buf, size, kProgramIni);
}

bool SettingWrite(const char* key, const char* text) { return ProfileWrite(kIniSectionProgram, key, text); }

int ProfileRead(const char* section, const char* key, const char* def, char* buf, size_t size) {
  return GetPrivateProfileString(section, key, def, buf, size, kProgramIni);
}

// A null text removes the key from the section, so the next read gives its default. Other text
// goes through Write for the quoting.
bool ProfileWrite(const char* section, const char* key, const char* text) {
  return text ? Write(section, key, text) : WritePrivateProfileString(section, key, nullptr, kProgramIni);
}

int SettingsKeyboardSpeed() {
  int speed = GetProfileInt(kWinIniSectionWindows, kWinIniKeyKeyboardSpeed, kKeyboardSpeedDefault);
  // A stored speed of zero or less counts as missing.
  return speed > 0 ? speed : kKeyboardSpeedDefault;
}
