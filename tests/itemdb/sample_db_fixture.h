// The sample item database imported into a temporary directory, with a few
// changes the list tests need: division 99 has no major sections and formula 2
// ("Length") is Hidden. Opened shared as the program opens it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "itemdb/db_import.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_open.h"
#include "itemdb/item_db_schema.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/core_init.h"
#include "support/temp_dir.h"

inline void SampleFileEdit(const std::string& path, const std::string& from, const std::string& to) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << path << ": " << from;
  text.replace(at, from.size(), to);
  std::ofstream(path, std::ios::trunc) << text;
}

// Imports the sample into `dir` as DBASE and returns the database's name.
inline std::string SampleDbMake(const TempDir& dir) {
  CoreInit();
  std::string src = dir.File("csv");
  std::filesystem::create_directory(src);
  for (const auto& e : std::filesystem::directory_iterator(TARVIK_SAMPLE_DIR))
    if (e.path().extension() == ".csv") std::filesystem::copy_file(e.path(), src + "/" + e.path().filename().string());
  std::ofstream(src + "/divisions.csv", std::ios::app) << "99,Empty Division\n";
  SampleFileEdit(src + "/formulas.csv", "2,Length,lnft,,", "2,Length,lnft,hidden,");
  std::string name = dir.File("DBASE");
  EXPECT_EQ(ItemDbCreate(name.c_str()), kDone);
  std::string why;
  EXPECT_EQ(ItemDbToolOpen(name.c_str(), true, &why), kDone) << why;
  DbImportSource source;
  DbImportResult result;
  EXPECT_EQ(DbImportSourceRead(src.c_str(), &source, &result), kDone);
  EXPECT_EQ(DbImport(source, true, &result), kDone) << result.file << ":" << result.line << ": " << result.reason;
  ItemDbToolClose();
  return name;
}
