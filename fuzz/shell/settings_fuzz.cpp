// Settings loaded from arbitrary Tarvik.ini bytes.
//
// Each input becomes the whole settings file. Every group is loaded; the
// record must respect every limit whatever the file holds. Then the record is
// saved and loaded twice: from the second load on, a save and a load must give
// back exactly the same record.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/core_init.h"
#include "platform/os/profile.h"
#include "shell/settings.h"

namespace {

std::string g_dir;
std::string g_path;

void RemoveFiles() {
  unlink(g_path.c_str());
  unlink((g_dir + "/.Tarvik.ini.lock").c_str());  // the writers' lock file
  rmdir(g_dir.c_str());
}

void Screen(void*, int32_t* width, int32_t* height) {
  *width = 1024;
  *height = 768;
}

void Setup() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvik-settings-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) abort();
  g_dir = tmpl;
  g_path = g_dir + "/Tarvik.ini";
  setenv("TARVIK_HOME", g_dir.c_str(), 1);
  CoreInit();
  g_hookScreenSize.Set(Screen);
  atexit(RemoveFiles);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "settings invariant broken: %s\n", what);
    abort();
  }
}

bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

void CheckLimits(const Settings& s) {
  Check(s.window.left >= 0 && s.window.top >= 0, "placement not above or left of the screen");
  Check(s.window.width <= 1024 && s.window.height <= 768, "placement within the screen");
  Check(Terminated(s.sheetFont.face, sizeof s.sheetFont.face), "sheet face terminated");
  Check(Terminated(s.printFont.face, sizeof s.printFont.face), "print face terminated");
  Check(s.printFont.pointSize >= 0, "point size not negative");
  Check(s.sheetFont.system == 0 || s.sheetFont.system == 1, "system font flag");
  Check(s.listByName >= 0 && s.listByName <= kListByNameMax, "list kind");
  Check(Terminated(s.file, sizeof s.file), "file name terminated");
  Check(s.extraSortIds >= 0 && s.extraSortIds <= kExtraSortIdsMax, "extra sort ids");
  Check(s.extraSlots >= 0 && s.extraSlots <= kExtraSlotsMax, "extra slots");
  Check(s.printingFlag == 1, "printing flag");
  for (double m : {s.marginLeft, s.marginTop}) Check(std::isfinite(m) && m >= 0 && m <= kMarginMax, "margin range");
}

Settings Load() {
  Settings s;
  SettingsDefaults(&s);
  SettingsLoad(&s, nullptr, kSettingsAll);
  CheckLimits(s);
  return s;
}

// Equal records; margins only when `margins` (the first save rounds them to
// the six digits of their stored form).
bool Same(const Settings& a, const Settings& b, bool margins = true) {
  auto fontSame = [](const SettingsFont& x, const SettingsFont& y) {
    return strcmp(x.face, y.face) == 0 && x.height == y.height && x.width == y.width && x.weight == y.weight &&
           x.pointSize == y.pointSize && x.system == y.system;
  };
  return memcmp(&a.window, &b.window, sizeof a.window) == 0 && fontSame(a.sheetFont, b.sheetFont) &&
         fontSame(a.printFont, b.printFont) && a.viewFlags == b.viewFlags && a.view == b.view && a.filter == b.filter &&
         a.listByName == b.listByName && memcmp(a.csiListSel, b.csiListSel, sizeof a.csiListSel) == 0 &&
         memcmp(a.csiListBar, b.csiListBar, sizeof a.csiListBar) == 0 &&
         memcmp(a.matListSel, b.matListSel, sizeof a.matListSel) == 0 &&
         memcmp(a.matListBar, b.matListBar, sizeof a.matListBar) == 0 && strcmp(a.file, b.file) == 0 &&
         a.quiet == b.quiet && a.extraSortIds == b.extraSortIds && a.extraSlots == b.extraSlots &&
         a.printingFlag == b.printingFlag && (!margins || (a.marginLeft == b.marginLeft && a.marginTop == b.marginTop));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_path.empty()) Setup();
  if (size > 1 << 16) return 0;
  FILE* f = fopen(g_path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  ProfileCacheDrop();

  Settings first = Load();
  // A save can fail only for values no load produces (line ends); a file the
  // profile refuses to rewrite is not this harness's concern.
  if (SettingsSave(first, nullptr, kSettingsAll) != kDone) return 0;
  Settings second = Load();
  Check(Same(first, second, false), "a loaded record is saved as it was");
  Check(SettingsSave(second, nullptr, kSettingsAll) == kDone, "second save");
  Settings third = Load();
  Check(Same(second, third), "save then load gives the same record");
  return 0;
}
