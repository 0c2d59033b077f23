// Exporting and importing as a new user would: an estimate made with
// tarvik-est is opened through File > Open, Filters > Labor is chosen, File >
// Export... writes the workbook under a typed name (checked with openpyxl),
// then File > Import Quantities... reads a prepared CSV and the sheet shows
// the new quantities (checked by the pixels and by a second export).
// Screenshots land in the build directory.
#include <fstream>
#include <iterator>

#include "e2e/xvfb_tarvik.h"
#include "support/tool_run.h"

namespace {

class ExportProgramTest : public TarvikE2E {
 protected:
  // Opens `path` through File > Open; the main window's id.
  std::string OpenEstimate(const std::string& main, const std::string& path) {
    Key(main, "alt+f");
    x_->Run("xdotool key o");
    std::string open = WaitWindow("Open", 5000);
    if (open.empty()) return "";
    Sleep(300);
    Type(path);
    Key(open, "Return");
    return WaitWindow("Tarvik - job.est", 5000);
  }
  // Runs File > `letter` and answers the file dialog titled `title` with `path`.
  bool FileCommand(const std::string& main, const char* letter, const char* title, const std::string& path,
                   const char* shot) {
    Key(main, "alt+f");
    x_->Run(std::string("xdotool key ") + letter);
    std::string dialog = WaitWindow(title, 5000);
    if (dialog.empty()) return false;
    Sleep(300);
    Type(path);
    Shot(shot);
    Key(dialog, "Return");
    return WaitGone(title, 5000);
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(ExportProgramTest, LaborFilterToAWorkbookThenQuantitiesBack) {
  TARVIK_E2E_START(main);
  const std::string est = home_->File("job.est"), items = home_->File("items.csv");
  ASSERT_EQ(RunTool("create " + est).exit, 0);
  std::ofstream(items, std::ios::binary) << "Item Description,CSI Minor Section Code,Database Item Code,Labor Rate,"
                                            "Labor Prod,Takeoff Quantity\n"
                                            "Wall framing,6110,0100,40,0.5,120\n"
                                            "Roof sheathing,6150,0200,38,0.25,300\n"
                                            "Footing forms,3110,0300,42,1,16\n";
  ASSERT_EQ(RunTool("add " + est + " " + items).exit, 0);

  main = OpenEstimate(main, est);
  ASSERT_FALSE(main.empty()) << "the estimate did not open";
  Key(main, "alt+v");
  x_->Run("xdotool key e");  // the Estimate Sheet
  Key(main, "alt+t");
  x_->Run("xdotool key l");  // Filters > Labor
  Sleep(800);
  Shot("e2e-export-labor.png");

  const std::string book = home_->File("labor");
  ASSERT_TRUE(FileCommand(main, "e", "Export", book, "e2e-export-dialog.png")) << "no Export dialog";
  Sleep(500);
  ASSERT_TRUE(std::filesystem::exists(book + ".xlsx")) << "the typed name gets the workbook's extension";
  const std::string check =
      "-c \"import openpyxl; ws = openpyxl.load_workbook('" + book +
      ".xlsx').active; "
      "print(ws.title, ws.max_row, [c.value for c in ws[1]][:3], sorted(r[2].value for r in ws.iter_rows(min_row=2)), "
      "ws['J2'].number_format)\"";
  ToolRun read = ToolRunWith(TARVIK_PYTHON3, check);
  if (read.exit == 0) {
    EXPECT_EQ(read.out, "Labor Items Only 4 ['CSI', 'Item Description', 'Quantity'] [16, 120, 300] #,##0\n");
  } else {
    ADD_FAILURE() << read.out;
  }
  // Exporting is not a change: Exit would not ask about it.
  const std::string before = Signature(0, 40, 1024, 200);

  const std::string quantities = home_->File("measured.csv");
  std::ofstream(quantities, std::ios::binary) << "code,quantity\n0100,150\n0300,5\n";
  ASSERT_TRUE(FileCommand(main, "i", "Import Quantities", quantities, "e2e-import-dialog.png"));
  Sleep(800);
  std::string refused = WaitWindow("Tarvik", 1500);
  if (!refused.empty()) {
    Shot("e2e-import-refused.png");
    FAIL() << "the import was refused";
  }
  Shot("e2e-import-sheet.png");
  Sleep(300);
  EXPECT_NE(Signature(0, 40, 1024, 200), before) << "the sheet shows no new quantities";
  ASSERT_TRUE(FileCommand(main, "e", "Export", home_->File("after.csv"), "e2e-export-csv-dialog.png"));
  Sleep(500);
  const std::string after = Bytes(home_->File("after.csv"));
  EXPECT_NE(after.find("Wall framing,150,"), std::string::npos) << after;
  EXPECT_NE(after.find("Footing forms,5,"), std::string::npos) << after;
  EXPECT_NE(after.find("Roof sheathing,300,"), std::string::npos) << after;
}

}  // namespace
