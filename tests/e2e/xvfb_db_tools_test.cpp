// The database keeper's tools tried as a new user would: Reports > Database
// > Unit & Productivity printed to a PDF, and Database > Merge of the sample
// database into a copy of it, which the companion's check then finds sound
// and its dump finds unchanged. Screenshots and the PDF land in the build
// directory (e2e-dbtools-*).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/xvfb_tarvik.h"

namespace {

std::string Out(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class DbToolsProgramTest : public TarvikE2E {
 protected:
  bool WaitFile(const std::string& path, int ms = 20000) {
    long last = -1;
    for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Sleep(200)) {
      std::error_code e;
      long size = static_cast<long>(std::filesystem::file_size(path, e));
      if (!e && size > 0 && size == last && WaitGone("Tarvik - Printing Status", 100)) return true;
      last = e ? -1 : size;
    }
    return false;
  }
  std::string Tool(const std::string& args) {
    return Out(std::string("TARVIK_HOME='") + home_->path() + "' " + TARVIK_DB_BIN + " " + args + " 2>&1");
  }
  TempDir dir_;
};

TEST_F(DbToolsProgramTest, UnitAndProductivityToPdfAndMergeIntoACopy) {
  TARVIK_E2E_START(main);
  // Reports > Database > Unit & Productivity, printed to a file.
  Key(main, "alt+r");
  x_->Run("xdotool key d u");
  std::string print = WaitWindow("Database Unit & Productivity Report", 10000);
  if (print.empty()) Shot("e2e-dbtools-no-print-dialog.png");
  ASSERT_FALSE(print.empty()) << "no print dialog";
  Key(print, "alt+p");  // Fit to Page: all sixteen columns on the paper
  Shot("e2e-dbtools-print-dialog.png");
  Key(print, "Return");
  std::string pdf = dir_.File("unitprod.pdf");
  std::string save = WaitWindow("Print to File", 10000);
  ASSERT_FALSE(save.empty()) << "no file dialog";
  Key(save, "ctrl+a");
  Type(pdf);
  Sleep(200);
  x_->Run("xdotool key Return");
  ASSERT_TRUE(WaitFile(pdf)) << "no PDF";
  std::error_code e;
  std::filesystem::copy_file(pdf, std::string(TARVIK_E2E_SHOTS) + "/e2e-dbtools-unitprod.pdf",
                             std::filesystem::copy_options::overwrite_existing, e);
  std::string layout = Out("pdftotext -layout '" + pdf + "' -");
  for (const char* want : {"Database Unit & Productivity Report", "Price Update Code", "Mobilization"})
    EXPECT_NE(layout.find(want), std::string::npos) << want << "\n" << layout.substr(0, 2000);

  // Database > Merge of the sample into a copy of it.
  std::string sample = home_->File("DB/DBASE"), copy = dir_.File("COPY");
  for (const char* ext : {".db", ".dbd"}) std::filesystem::copy_file(sample + ext, copy + ext, e);
  ASSERT_FALSE(e) << e.message();
  std::string before = Tool("dump " + copy);
  Key(main, "alt+d");
  x_->Run("xdotool key m");
  std::string merge = WaitWindow("Tarvik - Merge Databases", 10000);
  ASSERT_FALSE(merge.empty()) << "no merge dialog";
  Key(merge, "alt+i");
  Type(sample);
  Key(merge, "alt+m");
  Type(copy);
  Shot("e2e-dbtools-merge-dialog.png");
  Key(merge, "Return");
  // The question before the merge has the focus, Yes its default button.
  Sleep(1500);
  Shot("e2e-dbtools-merge-question.png");
  x_->Run("xdotool key Return");
  Sleep(3000);
  Shot("e2e-dbtools-merge-done.png");
  Key(merge, "Return");  // Done
  EXPECT_TRUE(WaitGone("Tarvik - Merge Databases", 5000));
  EXPECT_EQ(Tool("check " + copy), "no problems\n");
  EXPECT_EQ(Tool("dump " + copy), before);
}

}  // namespace
