// Settings: the shell's keys of Tarvik.ini, read once at startup into one
// settings record and written back when the main window closes, and the
// plain key access every other part of the program uses.
//
// All shell keys live in section "Tarvik2" (the read and write routines use it
// when no section is given). Values are text; numbers are decimal unless the
// key's format says otherwise. The record is logic only: the screen size and
// the creation of fonts are asked of the window layer through the hooks
// below, so companions and tests load settings without a display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/code.h"
#include "platform/os/hook.h"

// ---- Groups -------------------------------------------------------------------------------------------------------

// The groups of SettingsLoad and SettingsSave, a bit set. The program loads
// and saves all of them.
inline constexpr unsigned kSettingsWindow = 0x001;       // "Window"
inline constexpr unsigned kSettingsFonts = 0x002;        // "SpreadsheetFont", "PrintFont"
inline constexpr unsigned kSettingsView = 0x004;         // "View"
inline constexpr unsigned kSettingsLists = 0x010;        // "ListByName" and the four list layouts
inline constexpr unsigned kSettingsFile = 0x100;         // "File"
inline constexpr unsigned kSettingsPreferences = 0x200;  // "Preferences"
inline constexpr unsigned kSettingsPrinting = 0x400;     // "Printing"
inline constexpr unsigned kSettingsAll = 0x717;

// ---- The keys -----------------------------------------------------------------------------------------------------

// One key of section "Tarvik2". `defaultText` is what a missing key reads as;
// it is also where the record's built-in values come from. Keys of group 0
// are read by the part of the program that gives them meaning.
struct SettingKey {
  const char* key;
  unsigned group;
  const char* format;       // the form written
  const char* defaultText;  // null: no default (the key is a prefix, or its reader decides)
  const char* limits;       // what loading enforces, for people
};
extern const SettingKey kSettingKeys[];
extern const size_t kSettingKeyCount;

// The entry of `key` (case-insensitive, as the profile matches keys), or null.
const SettingKey* SettingKeyFind(const char* key);

// ---- The settings record ------------------------------------------------------------------------------------------

inline constexpr int32_t kWindowUseDefault = INT32_MIN;  // CW_USEDEFAULT: the window system chooses
inline constexpr size_t kFontFaceSize = 32;              // LF_FACESIZE, NUL included
inline constexpr int32_t kFontCharSetAnsi = 0;
inline constexpr size_t kSettingsFileSize = 256;  // "File": 255 characters and a NUL

inline constexpr uint32_t kViewToolbar = 0x1;    // "View" flag bit: toolbar shown
inline constexpr uint32_t kViewStatusBar = 0x2;  // "View" flag bit: status bar shown

inline constexpr int32_t kListByNameMax = 2;
inline constexpr int32_t kExtraSortIdsMax = 28;
inline constexpr int32_t kExtraSlotsMax = 4;
inline constexpr double kMarginMax = 3.0;  // inches

// A font by its LOGFONT values. Both fonts use the ANSI character set.
struct SettingsFont {
  char face[kFontFaceSize];
  int32_t height;     // LOGFONT meaning: positive a cell height, negative a character height
  int32_t width;      // 0: the face's own proportions
  int32_t weight;     // 400 normal, 700 bold
  int32_t pointSize;  // print font only; never below 0
  int32_t charSet;    // kFontCharSetAnsi
  int32_t system;     // sheet font only: 1 when the system font is used instead
  uintptr_t handle;   // made by g_hookFontCreate; 0 when none was made
};

struct SettingsPlacement {
  int32_t left, top;      // never below 0 after loading
  int32_t width, height;  // at most the screen's size; width may be kWindowUseDefault
  int32_t maximized;      // 1 maximized
};

struct Settings {
  SettingsPlacement window;
  SettingsFont sheetFont;
  SettingsFont printFont;
  uint32_t viewFlags;  // kViewToolbar | kViewStatusBar
  int32_t view;        // 0 Estimate Sheet, 1 Totals Page, 2 Item Takeoff
  int32_t filter;      // current filter number
  int32_t listByName;  // 0..kListByNameMax
  int32_t csiListSel[4];
  int32_t csiListBar[3];
  int32_t matListSel[4];
  int32_t matListBar[3];
  char file[kSettingsFileSize];  // estimate open when the settings were written
  int32_t quiet;                 // non-zero: no timed notes
  int32_t extraSortIds;          // 0..kExtraSortIdsMax
  int32_t extraSlots;            // 0..kExtraSlotsMax
  int32_t printingFlag;          // 1 once loaded
  double marginLeft;             // inches, 0..kMarginMax
  double marginTop;              // inches, 0..kMarginMax
};

// The built-in values: every group as a missing key gives it. Makes no fonts.
void SettingsDefaults(Settings* s);

// Reads the groups from `section` of Tarvik.ini ("Tarvik2" when null) into
// `s`. A missing key gives the built-in values; numbers that cannot be read
// keep the values `s` holds. Loading the fonts asks g_hookFontCreate for
// both fonts (deleting the ones `s` held); loading "Preferences" hands its
// counts down (SettingsPreferencesApply) and sets the program-wide unit
// system to English.
void SettingsLoad(Settings* s, const char* section, unsigned groups);

// Writes the groups of `s` in the keys' formats. kDone, or 46 ("Failed to
// write to Tarvik.ini") when any key could not be written (the others are
// written all the same), for the caller to show.
[[nodiscard]] Code SettingsSave(const Settings& s, const char* section, unsigned groups);

// Deletes the fonts `s` holds and clears their handles.
void SettingsFontsRelease(Settings* s);

// Hands the "Preferences" counts to the layers below that size themselves by
// them. SettingsLoad calls it; so may whoever changes the counts.
void SettingsPreferencesApply(const Settings& s);

// The program's own record, the one the main window loads and saves.
Settings* SettingsCurrent();

// ---- Key access ---------------------------------------------------------------------------------------------------

// The value of `key` in "Tarvik2" into `buf` (at most size-1 characters and a
// NUL), or `def` when the key is missing; returns the length copied.
int SettingRead(const char* key, const char* def, char* buf, size_t size);
// Sets `key` in "Tarvik2"; a null text deletes it. False when the file could
// not be written.
bool SettingWrite(const char* key, const char* text);

// The same on any section of Tarvik.ini. A null key reads the section's key
// names as a list (each NUL-terminated, then one more NUL).
int ProfileRead(const char* section, const char* key, const char* def, char* buf, size_t size);
bool ProfileWrite(const char* section, const char* key, const char* text);

// The keyboard repeat interval in milliseconds, from "GetKeyBoardSpeed" in
// section "Windows" of win.ini: 50 when missing or not a positive number.
int SettingsKeyboardSpeed();

// ---- What the window layer answers --------------------------------------------------------------------------------

// The screen's size in pixels. The quiet default answers 0 x 0: no screen,
// and then loading clips nothing.
extern Hook<void(int32_t* width, int32_t* height)> g_hookScreenSize;
// Makes the font `font` describes (for the sheet font with `system` set: the
// system font) and returns its handle. The quiet default makes none (0).
extern Hook<uintptr_t(const SettingsFont* font)> g_hookFontCreate;
// Deletes a handle g_hookFontCreate returned.
extern Hook<void(uintptr_t handle)> g_hookFontDelete;
