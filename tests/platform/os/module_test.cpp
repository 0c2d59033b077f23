/*
 * Tests how module names become paths and how modules are loaded, queried and freed. Names ending
 * in .so are loaded as libraries with exports, while other names are started as programs.
 * LoadModule returns a handle of 32 or more, or an error code below that, so tests check the range
 * before using the value. Two tests steer the code through environment variables, which they unset
 * again.
 */
#include "platform/os/module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

std::string TestModule(const char* name) { return std::string(TARVIK_TEST_MODULE_DIR) + "/" + name; }

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ModulePath, LibraryByItsEndingWithoutRegardToCase) {
  struct Case {
    const char* path;
    bool library;
  } cases[] = {{"digi.so", true}, {"DIGI.SO", true}, {"a/b.So", true}, {"digi.so.1", false},
               {"digi", false},   {"so", false},     {".so", true},    {"digi.exe", false}};
  // Only the final ending counts: digi.so.1 is no library, while the bare name .so is one.
  for (const Case& c : cases) EXPECT_EQ(ModulePathIsLibrary(c.path), c.library) << c.path;
}

TEST(ModulePath, AbsoluteAsWrittenRelativeInTheModuleFolderTooLongRefused) {
  setenv("TARVIK_MODULE_DIR", "/shop/modules", 1);
  char out[512];
  ASSERT_TRUE(ModulePathResolve("/elsewhere/digi.so", out, sizeof out));
  EXPECT_STREQ(out, "/elsewhere/digi.so");
  ASSERT_TRUE(ModulePathResolve("calc.so", out, sizeof out));
  EXPECT_STREQ(out, "/shop/modules/calc.so");
  ASSERT_TRUE(ModulePathResolve("../escape.so", out, sizeof out));  // still under the folder, never searched
  EXPECT_STREQ(out, "/shop/modules/../escape.so");
  // The limit is on the name as given, not on the joined path: with the folder in front, 123
  // characters make 137, far below the 512 of the buffer.
  std::string fits(123, 'a'), tooLong(124, 'a');
  EXPECT_TRUE(ModulePathResolve(fits.c_str(), out, sizeof out));
  EXPECT_FALSE(ModulePathResolve(tooLong.c_str(), out, sizeof out));
  EXPECT_FALSE(ModulePathResolve("", out, sizeof out));
  EXPECT_FALSE(ModulePathResolve("calc.so", out, 10));  // does not fit: refused, not cut
  // Without the variable ModuleDir falls back to its default folder.
  unsetenv("TARVIK_MODULE_DIR");
  ASSERT_TRUE(ModuleDir(out, sizeof out));
  EXPECT_NE(std::string(out).find("/lib/tarvik/modules"), std::string::npos);
}

TEST(ModuleLoad, LibraryBindsNamesAndIsFreed) {
  // Counts are compared with this start value, so modules already loaded do not disturb the test.
  unsigned before = ModuleLiveCount();
  std::string path = TestModule("complete.so");
  HMODULE16 h = LoadModule(path.c_str(), "");
  ASSERT_GE(h, 32);
  EXPECT_NE(GetProcAddress(h, "EeVersion"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
  char name[512];
  // The length returned does not include the terminator.
  EXPECT_EQ(GetModuleFileName(h, name, sizeof name), path.size());
  EXPECT_EQ(path, name);
  char small[4];
  // Four bytes hold three characters and the terminator.
  EXPECT_EQ(GetModuleFileName(h, small, sizeof small), 3u);  // cut to its buffer
  EXPECT_EQ(ModuleLiveCount(), before + 1);

  FreeModule(h);
  EXPECT_EQ(ModuleLiveCount(), before);
  EXPECT_EQ(GetProcAddress(h, "EeVersion"), nullptr);  // a stale handle is refused
  EXPECT_EQ(GetModuleFileName(h, name, sizeof name), 0u);
  FreeModule(h);  // and ignored
  HMODULE16 again = LoadModule(path.c_str(), "");
  EXPECT_NE(again, h);  // the slot comes back with another generation
  FreeModule(again);
}

TEST(ModuleLoad, FailuresAreCodesBelow32) {
  TempDir dir;
  std::ofstream(dir.File("junk.so")) << "not a library";
  std::ofstream(dir.File("plain.txt")) << "not a program";
  // A folder with a library's name must be refused for its format, even though it exists.
  mkdir(dir.File("folder.so").c_str(), 0700);
  struct Case {
    std::string path;
    uint16_t code;
  } cases[] = {
      {dir.File("missing.so"), kModuleFileNotFound},
      {dir.File("missing"), kModuleFileNotFound},
      {dir.File("junk.so"), kModuleBadFormat},
      {dir.File("folder.so"), kModuleBadFormat},
      {dir.File("plain.txt"), kModuleAccessDenied},  // not executable
      {"", kModuleFileNotFound},
  };
  unsigned before = ModuleLiveCount();
  for (const Case& c : cases) EXPECT_EQ(LoadModule(c.path.c_str(), ""), c.code) << c.path;
  // A failed load must not keep a slot.
  EXPECT_EQ(ModuleLiveCount(), before);
}

TEST(ModuleLoad, PlainProgramIsStartedEachTimeAndHasNoExports) {
  TempDir dir;
  std::string log = dir.File("log");
  // Set before the load so that the started program inherits it and knows where to write.
  setenv("TARVIK_TEST_MODULE_LOG", log.c_str(), 1);
  std::string path = TestModule("program");
  // Two rounds show that a second load starts the program again and does not reuse the first one.
  for (int i = 0; i < 2; ++i) {
    HMODULE16 h = LoadModule(path.c_str(), "");
    ASSERT_GE(h, 32);
    EXPECT_EQ(GetProcAddress(h, "EeVersion"), nullptr);
    char name[512];
    EXPECT_EQ(GetModuleFileName(h, name, sizeof name), path.size());
    FreeModule(h);
  }
  // The program runs on its own and may write after FreeModule has returned. The loop polls for up
  // to 200 times 10 ms, about two seconds, and leaves the verdict to the check after it.
  for (int i = 0; i < 200 && FileText(log) != "started\nstarted\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FileText(log), "started\nstarted\n");
  unsetenv("TARVIK_TEST_MODULE_LOG");
}

}  // namespace
