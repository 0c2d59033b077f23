// A fresh item database in a temporary directory (or, with server_ set
// before SetUp, in a schema of the test cluster), named by DefaultDatabase,
// with one-line verbs for the tests of the item database.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "itemdb/records.h"
#include "platform/os/core_init.h"
#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "support/pg_test.h"
#include "support/temp_dir.h"

class ItemDbTest : public testing::Test {
 protected:
  void SetUp() override {
    CoreInit();
    ForgetProfiles();
    name_ = server_ ? PgTestDatabase(&why_) : dir_.File("DBASE");
    if (name_.empty()) GTEST_SKIP() << why_;
    ASSERT_EQ(ItemDbCreate(name_.c_str()), kDone);
    Setting("Tarvik2", "DefaultDatabase", name_.c_str());
  }
  void TearDown() override {
    ItemDbShutdown();
    ForgetProfiles();
  }

  // Every profile of the settings directory removed.
  static void ForgetProfiles() {
    for (const char* file : {"Tarvik.ini", "system.ini"}) {
      char path[1024];
      if (SettingsDirPath(file, path, sizeof path)) unlink(path);
    }
    // With four nulls the call drops the cached profile, so values of the deleted files are not
    // served from memory.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  }
  // A null value removes the key, as in the Windows call.
  static void Setting(const char* section, const char* key, const char* value, const char* file = "Tarvik.ini") {
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, file));
  }
  static std::string Profile(const char* section, const char* key, const char* file = "Tarvik.ini") {
    char buf[256];
    GetPrivateProfileString(section, key, "", buf, sizeof buf, file);
    return buf;
  }

  Code Open(char mode) { return ItemDbOpen(name_.c_str(), mode); }
  // Writes `text` as the dictionary file of the test database.
  void Dictionary(const std::string& text) {
    // Replaces the whole dictionary that ItemDbCreate wrote; the engine's other files stay as they
    // are.
    FILE* f = std::fopen((name_ + ".dbd").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  static DbHeading Heading(int32_t code, const char* name) {
    DbHeading h{};
    h.code = code;
    std::strncpy(h.name, name, sizeof h.name - 1);
    return h;
  }
  static DbItem Item(int32_t minSec, const char* code, const char* descrip = "") {
    DbItem i{};
    i.minSec = minSec;
    // The full width is allowed here: a code of six characters fills the field without a NUL, so
    // readers must compare by width. The other names keep their last byte zero.
    std::strncpy(i.itemCode, code, sizeof i.itemCode);
    std::strncpy(i.descrip, descrip, sizeof i.descrip - 1);
    return i;
  }

  TempDir dir_;
  std::string name_, why_;
  bool server_ = false;
};

// The backend of a test's database: the fixture parameter of tests that run
// on both.
inline std::string BackendName(const testing::TestParamInfo<bool>& i) { return i.param ? "Server" : "File"; }
