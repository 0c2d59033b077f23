/*
 * Runs the settings record through real ini files in the settings directory and checks what comes
 * back. Most checks write ini text with PutIni, load into a record that starts from the built-in
 * values, and compare it with an expected record. The order matters: the file is changed first and
 * the profile cache dropped after it, so that the next read sees the new text. Hooks, the unit
 * system and the store's slot count outlive a test, so the fixture puts them back afterwards. The
 * last test works without the fixture and writes both ini files it depends on for each row.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formula/units.h"
#include "platform/os/message_ids.h"
#include "platform/os/profile.h"
#include "platform/os/program_ini.h"
#include "platform/os/settings_dir.h"
#include "store/est_file.h"

namespace {

std::string IniPath(const char* name = "Tarvik.ini") {
  char path[4096];
  EXPECT_TRUE(SettingsDirPath(name, path, sizeof path));
  return path;
}

// The stream is a temporary, so it is flushed and closed at the end of its statement and the text
// is on disk before the cache is dropped. Binary mode keeps line ends as given, and trunc removes
// what an earlier row wrote.
void PutIni(const std::string& text, const char* name = "Tarvik.ini") {
  std::ofstream(IniPath(name), std::ios::binary | std::ios::trunc) << text;
  ProfileCacheDrop();
}

// Reads the file directly rather than through the profile functions, so it shows what a save
// really put on disk. A missing file gives an empty string.
std::string IniText() {
  std::ifstream in(IniPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records what the font hooks were asked.
struct FontLog {
  std::vector<SettingsFont> made;
  std::vector<uintptr_t> deleted;
  // Numbering from 100 keeps made handles apart from 0, the value a released font holds.
  uintptr_t next = 100;
};

// The context is the FontLog given to the hook's Set. The font is copied, so the log keeps what
// was asked even when the record changes later, and the rising handle numbers let a deletion be
// matched to its creation.
uintptr_t LogFontCreate(void* ctx, const SettingsFont* font) {
  auto* log = static_cast<FontLog*>(ctx);
  log->made.push_back(*font);
  return log->next++;
}
void LogFontDelete(void* ctx, uintptr_t handle) { static_cast<FontLog*>(ctx)->deleted.push_back(handle); }

// A fixed screen size makes the clipping results the same on every machine.
void Screen800x600(void*, int32_t* width, int32_t* height) {
  *width = 800;
  *height = 600;
}

class SettingsTest : public testing::Test {
 protected:
  // Only Tarvik.ini is removed here. A test that reads win.ini or system.ini has to write it
  // itself, since an earlier test's copy may still be there.
  void SetUp() override {
    std::remove(IniPath().c_str());
    ProfileCacheDrop();
    SettingsDefaults(&s_);
  }
  // The font hooks may hold the address of a FontLog local to a test, so they must be reset before
  // another test loads fonts. Loading also changes the unit system and the store's extra slots.
  void TearDown() override {
    g_hookScreenSize.Reset();
    g_hookFontCreate.Reset();
    g_hookFontDelete.Reset();
    UnitSystemSet(kUnitEnglish);
    StoreOpenSlotsSet(-1);
  }

  // Loads every group from a fresh record.
  Settings LoadAll(const char* section = nullptr) {
    // The record starts from the built-in values, so whatever differs from them in the result came
    // from the file. A null section stands for [Tarvik2].
    Settings s;
    SettingsDefaults(&s);
    SettingsLoad(&s, section, kSettingsAll);
    return s;
  }

  Settings s_;
};

// Compares member by member and leaves out the font handles, which differ from one load to the
// next. Texts are compared as strings because the bytes after their terminator may differ; the
// window and the list arrays are compared as bytes.
void ExpectSameRecord(const Settings& a, const Settings& b) {
  EXPECT_EQ(std::memcmp(&a.window, &b.window, sizeof a.window), 0);
  for (auto [fa, fb] : {std::pair{&a.sheetFont, &b.sheetFont}, std::pair{&a.printFont, &b.printFont}}) {
    EXPECT_STREQ(fa->face, fb->face);
    EXPECT_EQ(fa->height, fb->height);
    EXPECT_EQ(fa->width, fb->width);
    EXPECT_EQ(fa->weight, fb->weight);
    EXPECT_EQ(fa->pointSize, fb->pointSize);
    EXPECT_EQ(fa->system, fb->system);
    EXPECT_EQ(fa->charSet, fb->charSet);
  }
  EXPECT_EQ(a.viewFlags, b.viewFlags);
  EXPECT_EQ(a.view, b.view);
  EXPECT_EQ(a.filter, b.filter);
  EXPECT_EQ(a.listByName, b.listByName);
  EXPECT_EQ(std::memcmp(a.csiListSel, b.csiListSel, sizeof a.csiListSel), 0);
  EXPECT_EQ(std::memcmp(a.csiListBar, b.csiListBar, sizeof a.csiListBar), 0);
  EXPECT_EQ(std::memcmp(a.matListSel, b.matListSel, sizeof a.matListSel), 0);
  EXPECT_EQ(std::memcmp(a.matListBar, b.matListBar, sizeof a.matListBar), 0);
  EXPECT_STREQ(a.file, b.file);
  EXPECT_EQ(a.quiet, b.quiet);
  EXPECT_EQ(a.extraSortIds, b.extraSortIds);
  EXPECT_EQ(a.extraSlots, b.extraSlots);
  EXPECT_EQ(a.printingFlag, b.printingFlag);
  EXPECT_EQ(a.marginLeft, b.marginLeft);
  EXPECT_EQ(a.marginTop, b.marginTop);
}

TEST_F(SettingsTest, MissingFileGivesTheBuiltInValues) {
  // Starts from metric so that the English check at the end proves the load changed the system,
  // rather than finding it untouched.
  UnitSystemSet(kUnitMetric);
  Settings s = LoadAll();

  EXPECT_EQ(s.viewFlags, kViewToolbar | kViewStatusBar);
  EXPECT_EQ(s.view, 2);  // Item Takeoff
  EXPECT_EQ(s.filter, 1);
  EXPECT_STREQ(s.sheetFont.face, "MS Sans Serif");
  EXPECT_EQ(s.sheetFont.height, 10);
  EXPECT_EQ(s.sheetFont.width, 0);
  EXPECT_EQ(s.sheetFont.weight, 700);
  EXPECT_EQ(s.sheetFont.system, 0);
  EXPECT_STREQ(s.printFont.face, "Arial");
  EXPECT_EQ(s.printFont.pointSize, 10);
  EXPECT_EQ(s.window.left, 0);
  EXPECT_EQ(s.window.top, 0);
  EXPECT_EQ(s.window.width, kWindowUseDefault);
  EXPECT_EQ(s.window.height, 0);
  EXPECT_EQ(s.window.maximized, 0);
  EXPECT_EQ(s.listByName, 0);
  EXPECT_STREQ(s.file, "");
  EXPECT_EQ(s.quiet, 0);
  EXPECT_EQ(s.extraSortIds, 0);
  EXPECT_EQ(s.extraSlots, 0);
  EXPECT_EQ(s.printingFlag, 1);
  EXPECT_EQ(s.marginLeft, 0.5);
  EXPECT_EQ(s.marginTop, 0.5);
  EXPECT_EQ(UnitSystemGet(), kUnitEnglish);

  // The built-in record is what an empty file loads, flag aside.
  Settings defaults;
  SettingsDefaults(&defaults);
  defaults.printingFlag = 1;
  ExpectSameRecord(s, defaults);
}

// One stored value each; every other field must keep its built-in value.
TEST_F(SettingsTest, StoredValuesAndTheirLimits) {
  // Lists of numbers are read from the left up to the first one that does not parse, and the rest
  // keep their built-in values: "Window=10,x,30" sets left to 10 and ignores the 30. A blank
  // before a comma ends the list in the same way, so "Window=10 ,20" sets only left, while blanks
  // after a comma are accepted, as in "Preferences=1, 40, 9".
  struct Case {
    const char* line;
    void (*expect)(Settings* s);  // turns the built-in record into the expected one
  } cases[] = {
      {"Window=10,20,300,200,1",
       [](Settings* s) {
         s->window = {10, 20, 300, 200, 1};
       }},
      {"Window=-5,-1,2000,600,0",  // clipped to the 800 x 600 screen
       [](Settings* s) {
         // Left -5 and top -1 are raised to 0, width 2000 is cut to 800, and height 600 already
         // fits.
         s->window = {0, 0, 800, 600, 0};
       }},
      {"Window=10,x,30", [](Settings* s) { s->window.left = 10; }},
      {"Window=10 ,20", [](Settings* s) { s->window.left = 10; }},
      {"Window=", [](Settings*) {}},
      {"Window=99999999999,7",
       [](Settings* s) {
         // A number too large for 32 bits stops at INT32_MAX instead of wrapping, and the 7 after
         // it is still read. The width is read from the old window before the assignment, so it
         // keeps its built-in value.
         s->window = {INT32_MAX, 7, s->window.width, 0, 0};
       }},
      {"SpreadsheetFont=Courier New,-13,0,400",
       [](Settings* s) {
         // The order is face, height, width, weight: here -13 is the height, 0 the width and 400
         // the weight.
         std::strcpy(s->sheetFont.face, "Courier New");
         s->sheetFont.height = -13;
         s->sheetFont.weight = 400;
       }},
      {"SpreadsheetFont=Courier", [](Settings* s) { s->sheetFont.system = 1; }},
      {"SpreadsheetFont=", [](Settings* s) { s->sheetFont.system = 1; }},
      {"SpreadsheetFont=Times,12",
       [](Settings* s) {
         // The comma is what makes the value a font. "Times,12" sets face and height and leaves
         // the weight at 700, while "Courier" alone or an empty value chooses the system font.
         std::strcpy(s->sheetFont.face, "Times");
         s->sheetFont.height = 12;
       }},
      {"SpreadsheetFont=A face name far longer than thirty-one characters,8",
       [](Settings* s) {
         // The face is cut to 31 characters, and the height after the comma is still read.
         std::strcpy(s->sheetFont.face, "A face name far longer than thi");
         s->sheetFont.height = 8;
       }},
      {"PrintFont=Courier", [](Settings*) {}},
      {"PrintFont=Courier,20,0,400,0",  // no point size: from the height at 96 dpi
       [](Settings* s) {
         // The point size is height * 72 / 96, so 20 gives 15. Without a comma a print font value
         // is ignored, unlike the sheet font, which then becomes the system font.
         std::strcpy(s->printFont.face, "Courier");
         s->printFont.height = 20;
         s->printFont.weight = 400;
         s->printFont.pointSize = 15;
       }},
      {"PrintFont=Courier,-16,0,400,-3",
       [](Settings* s) {
         std::strcpy(s->printFont.face, "Courier");
         s->printFont.height = -16;
         s->printFont.weight = 400;
         // A negative stored point size counts as none, and the sign of the height is dropped: 16
         // * 72 / 96 = 12.
         s->printFont.pointSize = 12;
       }},
      {"View=1f,0,7",
       [](Settings* s) {
         // The flags are hexadecimal, with or without 0x. When they do not parse, as in
         // "View=zz,0,7", the valid numbers after them are ignored too.
         s->viewFlags = 0x1f;
         s->view = 0;
         s->filter = 7;
       }},
      {"View=0x2", [](Settings* s) { s->viewFlags = 2; }},
      {"View=zz,0,7", [](Settings*) {}},
      {"ListByName=2", [](Settings* s) { s->listByName = 2; }},
      {"ListByName=3", [](Settings*) {}},
      {"ListByName=-1", [](Settings*) {}},
      {"CSIListSel=1,2,3,4",
       [](Settings* s) { s->csiListSel[0] = 1, s->csiListSel[1] = 2, s->csiListSel[2] = 3, s->csiListSel[3] = 4; }},
      {"MatListBar=5,6", [](Settings* s) { s->matListBar[0] = 5, s->matListBar[1] = 6; }},
      {"File=C:\\EST\\JOB.EST", [](Settings* s) { std::strcpy(s->file, "C:\\EST\\JOB.EST"); }},
      {"Preferences=1, 40, 9",
       [](Settings* s) {
         // 40 is cut to the limit of 28 and 9 to the limit of 4. Negative counts become 0, so
         // "0,-3,-1" gives the built-in record.
         s->quiet = 1;
         s->extraSortIds = 28;
         s->extraSlots = 4;
       }},
      {"Preferences=0,-3,-1", [](Settings*) {}},
      {"Preferences=abc", [](Settings*) {}},
      {"Printing=0, 5, 0.25", [](Settings* s) { s->marginLeft = 3, s->marginTop = 0.25; }},
      {"Printing=7,-1,1.5", [](Settings* s) { s->marginLeft = 0, s->marginTop = 1.5; }},
      {"Printing=1,nan,inf", [](Settings*) {}},
      {"Printing=1,1e400", [](Settings*) {}},
      {"Printing=1,+-2", [](Settings*) {}},
      {"Printing=1, .75,2e0", [](Settings* s) { s->marginLeft = 0.75, s->marginTop = 2; }},
  };
  g_hookScreenSize.Set(Screen800x600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PutIni(std::string("[Tarvik2]\n") + c.line + "\n");
    Settings expected;
    SettingsDefaults(&expected);
    // A load sets this flag to 1 whatever number is stored, 0 and 7 included. The margins after it
    // are held between 0 and 3: 5 becomes 3 and -1 becomes 0. Texts such as nan, inf, 1e400 and
    // +-2 are not taken as numbers and leave the margin at 0.5.
    expected.printingFlag = 1;
    c.expect(&expected);
    ExpectSameRecord(LoadAll(), expected);
  }
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameRecord) {
  Settings s;
  SettingsDefaults(&s);
  // The values from here on lie within the limits a load applies; anything beyond them would come
  // back changed and fail the comparison.
  s.window = {12, 34, 640, 480, 1};
  std::strcpy(s.sheetFont.face, "Liberation Sans");
  s.sheetFont.height = -11;
  s.sheetFont.width = 5;
  s.sheetFont.weight = 400;
  std::strcpy(s.printFont.face, "Courier New");
  s.printFont.height = 12;
  s.printFont.weight = 400;
  s.printFont.pointSize = 9;
  s.viewFlags = 0xa1;
  s.view = 1;
  s.filter = 19;
  s.listByName = 2;
  // Each position gets its own number, so swapped entries or mixed-up lists would show. The last
  // bar holds 0, -1, -2 to prove that negative numbers survive.
  for (int i = 0; i < 4; ++i) s.csiListSel[i] = i + 1, s.matListSel[i] = 40 - i;
  for (int i = 0; i < 3; ++i) s.csiListBar[i] = 100 * i, s.matListBar[i] = -i;
  // The comma and blanks belong to the name: a file value is not split at commas as the number
  // lists are.
  std::strcpy(s.file, "jobs/Main Street, phase 2.est");
  s.quiet = 1;
  s.extraSortIds = 28;
  s.extraSlots = 3;
  s.printingFlag = 1;
  // Both margins are exact binary fractions with short decimal forms, so they can be compared for
  // equality after passing through text.
  s.marginLeft = 0.125;
  s.marginTop = 2.75;
  ASSERT_EQ(SettingsSave(s, nullptr, kSettingsAll), kDone);
  ExpectSameRecord(LoadAll(), s);

  // The system font is stored as an empty value and loads as the system font.
  s.sheetFont.system = 1;
  ASSERT_EQ(SettingsSave(s, nullptr, kSettingsFonts), kDone);
  EXPECT_NE(IniText().find("SpreadsheetFont=\n"), std::string::npos);
  Settings loaded = LoadAll();
  EXPECT_EQ(loaded.sheetFont.system, 1);

  // Texts with blanks at their ends or in quotes come back as they were.
  for (const char* file : {"  spaced.est ", "'quoted'", "\"", "\"a\""}) {
    std::strcpy(s.file, file);
    ASSERT_EQ(SettingsSave(s, nullptr, kSettingsFile), kDone);
    EXPECT_STREQ(LoadAll().file, file);
  }
  std::strcpy(s.sheetFont.face, " Arial");
  // The system flag must be cleared first, or the save would store an empty value and the face
  // name would be lost.
  s.sheetFont.system = 0;
  ASSERT_EQ(SettingsSave(s, nullptr, kSettingsFonts), kDone);
  EXPECT_STREQ(LoadAll().sheetFont.face, " Arial");

  // Another section keeps its own copy.
  ASSERT_EQ(SettingsSave(s, "Other", kSettingsView), kDone);
  // The section "Empty" was never written, so its filter is the built-in 1 and not the 19 saved
  // under "Other".
  EXPECT_EQ(LoadAll("Other").filter, 19);
  EXPECT_EQ(LoadAll("Empty").filter, 1);
}

TEST_F(SettingsTest, OnlyTheNamedGroupsAreLoadedAndSaved) {
  PutIni("[Tarvik2]\nView=0,0,5\nPrinting=0,2,2\nPreferences=1,2,3\nFile=a.est\n");
  Settings s;
  SettingsDefaults(&s);
  SettingsLoad(&s, nullptr, kSettingsView | kSettingsPrinting);
  EXPECT_EQ(s.filter, 5);
  EXPECT_EQ(s.marginLeft, 2);
  EXPECT_EQ(s.quiet, 0);
  EXPECT_STREQ(s.file, "");
  // Loading the preferences puts the margins back to their defaults first,
  // and hands the counts down.
  SettingsLoad(&s, nullptr, kSettingsPreferences);
  EXPECT_EQ(s.quiet, 1);
  EXPECT_EQ(s.marginLeft, 0.5);
  EXPECT_EQ(StoreOpenSlotsExtra(), 3);

  // With the file and the cached copy gone, the save has nothing to merge with, so the text must
  // hold just the section header and the one key of the named group.
  std::remove(IniPath().c_str());
  ProfileCacheDrop();
  ASSERT_EQ(SettingsSave(s, nullptr, kSettingsFile), kDone);
  EXPECT_EQ(IniText(), "[Tarvik2]\nFile=\n");
}

// A Tarvik.ini over the size limit is never written: saving says so.
TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenIsReported) {
  // The run of semicolons alone is kProfileMaxBytes long, so the lines around it push the file
  // over the limit.
  std::string big = "[Tarvik2]\nView=3,2,1\n" + std::string(kProfileMaxBytes, ';') + "\n";
  PutIni(big);
  Settings s;
  SettingsDefaults(&s);
  EXPECT_EQ(SettingsSave(s, nullptr, kSettingsView), kMsgSettingsWriteFailed);
  // The failed save must leave the old file byte for byte as it was.
  EXPECT_EQ(IniText(), big);
}

TEST_F(SettingsTest, FontsAreMadeByTheWindowLayer) {
  FontLog log;
  g_hookFontCreate.Set(LogFontCreate, &log);
  g_hookFontDelete.Set(LogFontDelete, &log);
  PutIni("[Tarvik2]\nSpreadsheetFont=\nPrintFont=Courier,20,0,400,0\n");

  Settings s;
  SettingsDefaults(&s);
  SettingsLoad(&s, nullptr, kSettingsFonts);
  // The sheet font is made before the print font, which fixes the handles as 100 and 101 below.
  // The derived point size of 15 is already in the record when the hook is asked.
  ASSERT_EQ(log.made.size(), 2u);
  EXPECT_EQ(log.made[0].system, 1);
  EXPECT_STREQ(log.made[1].face, "Courier");
  EXPECT_EQ(log.made[1].pointSize, 15);
  for (const SettingsFont& f : log.made) EXPECT_EQ(f.charSet, kFontCharSetAnsi);
  EXPECT_EQ(s.sheetFont.handle, 100u);
  EXPECT_EQ(s.printFont.handle, 101u);
  EXPECT_TRUE(log.deleted.empty());

  // Loading again replaces both fonts; releasing deletes the new ones.
  SettingsLoad(&s, nullptr, kSettingsFonts | kSettingsView);
  // The second load makes 102 and 103 and deletes the two it replaces; without that deletion each
  // reload would leak two fonts.
  EXPECT_EQ(log.deleted, (std::vector<uintptr_t>{100, 101}));
  SettingsFontsRelease(&s);
  EXPECT_EQ(log.deleted, (std::vector<uintptr_t>{100, 101, 102, 103}));
  EXPECT_EQ(s.sheetFont.handle, 0u);
  // Releasing set the handles to 0, so a second release deletes nothing.
  SettingsFontsRelease(&s);
  EXPECT_EQ(log.deleted.size(), 4u);
}

TEST_F(SettingsTest, KeyAccess) {
  char buf[64];
  // The result is the length without the terminator, and the default text counts as if it had been
  // read.
  EXPECT_EQ(SettingRead("DefaultDatabase", "DB\\DBASE", buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "DB\\DBASE");
  EXPECT_TRUE(SettingWrite("DigiCommand", "digi.so"));
  EXPECT_TRUE(ProfileWrite("network", "ComputerName", "estimator1"));
  // Key and section names match in any letter case.
  SettingRead("digicommand", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "digi.so");
  ProfileRead("Network", "ComputerName", "Local", buf, sizeof buf);
  EXPECT_STREQ(buf, "estimator1");
  // A null key lists the section's key names, each with its own terminator: 11 letters and one
  // null make 12. The comparison below covers 13 bytes to include the extra null that ends the
  // list.
  EXPECT_EQ(ProfileRead("Tarvik2", nullptr, "", buf, sizeof buf), 12);
  EXPECT_EQ(std::memcmp(buf, "DigiCommand\0", 13), 0);
  // Writing a null value removes the key, so the next read falls back to its default.
  EXPECT_TRUE(SettingWrite("DigiCommand", nullptr));
  SettingRead("DigiCommand", "gone", buf, sizeof buf);
  EXPECT_STREQ(buf, "gone");

  ASSERT_NE(SettingKeyFind("printing"), nullptr);
  EXPECT_STREQ(SettingKeyFind("printing")->defaultText, "0,0.5,0.5");
  EXPECT_EQ(SettingKeyFind("Nothing"), nullptr);
}

// Only a positive number is taken; zero, a negative number, a word or a missing key gives 50.
TEST_F(SettingsTest, KeyboardSpeedFromWinIni) {
  struct Case {
    const char* ini;
    int speed;
  } cases[] = {
      {"", 50},
      {"[Windows]\nGetKeyBoardSpeed=30\n", 30},
      {"[windows]\nGetKeyboardSpeed=0\n", 50},
      {"[Windows]\nGetKeyBoardSpeed=-4\n", 50},
      {"[Windows]\nGetKeyBoardSpeed=fast\n", 50},
  };
  for (const Case& c : cases) {
    PutIni(c.ini, "win.ini");
    EXPECT_EQ(SettingsKeyboardSpeed(), c.speed) << c.ini;
  }
}

}  // namespace

namespace {

// An empty name or "Local" in Tarvik.ini counts as no name, and system.ini is asked next. When
// neither gives a name the result is false, but the buffer still holds "Local", so a caller can
// use it either way.
TEST(ProgramIni, ComputerNameFromTarvikIniThenSystemIni) {
  struct Case {
    const char* tarvik;
    const char* system;
    bool found;
    const char* name;
  } cases[] = {
      {"", "", false, "Local"},
      {"[network]\nComputerName=desk7\n", "[network]\nComputerName=other\n", true, "desk7"},
      {"[network]\nComputerName=Local\n", "[Network]\ncomputername=shared2\n", true, "shared2"},
      {"", "[network]\nComputerName=Local\n", false, "Local"},
      {"[network]\nComputerName=\n", "[network]\nComputerName=desk9\n", true, "desk9"},
      {"[network]\nComputerName=\n", "", false, "Local"},
  };
  for (const Case& c : cases) {
    PutIni(c.tarvik);
    PutIni(c.system, "system.ini");
    char buf[32];
    EXPECT_EQ(ProgramComputerNameRead(buf, sizeof buf), c.found) << c.tarvik << c.system;
    EXPECT_STREQ(buf, c.name);
  }
}

}  // namespace
