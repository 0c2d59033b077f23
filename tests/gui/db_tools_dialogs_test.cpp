// The Merge Databases and Update Database Prices dialogs driven through
// their messages: Merge enabled only while both names are there, the status
// and Done after a merge; Update closing after a good file and staying open
// with the message after a bad one.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/percent_done.h"
#include "itemdb/db_import.h"
#include "itemdb/db_merge_dialog.h"
#include "itemdb/db_small_set.h"
#include "itemdb/db_tool_open.h"
#include "itemdb/item_db_fixture.h"
#include "itemdb/price_update_dialog.h"
#include "platform/dbengine/db_engine.h"
#include "platform/os/message_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "shell/show_message.h"

namespace {

// Runs two modal database commands while a timer works through g_steps. A step returns false to be
// tried again at the next tick and true to move on, which lets it wait for a dialog to appear or a
// merge to finish. Message boxes from the shell are replaced by a hook that records the text in
// g_boxes and returns an answer. The tests close and reopen the database in the mode that each
// part needs.
std::vector<std::function<bool()>> g_steps;
size_t g_step = 0;
std::vector<std::string> g_boxes;

HWND Find(const char* caption) {
  HWND w = FindWindow(nullptr, caption);
  return w && IsWindowVisible(w) ? w : 0;
}

std::string Text(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// Message boxes are answered at once: Yes to a question, OK otherwise.
int AnswerBox(void*, HWND, const char* text, const char*, UINT style) {
  g_boxes.push_back(text);
  // The mask drops icon and default-button bits, so only the set of buttons decides the answer.
  return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

void Tick(HWND, UINT, UINT, DWORD) {
  // g_step moves on only after the step returns. Steps therefore post IDOK instead of sending it:
  // a nested loop inside a step would let the timer run the same step again.
  if (g_step < g_steps.size() && g_steps[g_step]()) ++g_step;
}

class DbToolsDialogs : public ItemDbTest {
 protected:
  void SetUp() override {
    ItemDbTest::SetUp();
    UiStart();
    PercentDoneRegister(0);
    g_steps.clear();
    g_step = 0;
    g_boxes.clear();
    owner_ = CreateWindow("STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    SetTimer(owner_, 7, 5, &Tick);
    g_hookShellMessageBox.Set(&AnswerBox);
  }
  void TearDown() override {
    g_hookShellMessageBox.Reset();
    // The timer stops before its window goes, and the base class, which has the database, comes
    // last.
    KillTimer(owner_, 7);
    DestroyWindow(owner_);
    ItemDbTest::TearDown();
  }
  // The small set in the test database, opened `mode`.
  void Fill(char mode) {
    // Filled in mode x, then closed and opened again in the mode asked for. A failed ASSERT leaves
    // only this method; the test itself goes on.
    ASSERT_EQ(Open('x'), kDone);
    DbImportResult r;
    ASSERT_EQ(DbImport(SmallSet(), true, &r), kDone) << r.reason;
    ASSERT_EQ(ItemDbClose(), kDone);
    ASSERT_EQ(Open(mode), kDone);
  }
  static double Price(int32_t minor, const char* code) {
    DbItemKey key{minor, {}};
    // Copied without the terminator into a zeroed field, so code must not be longer than itemCode.
    std::memcpy(key.itemCode, code, std::strlen(code));
    DbItem it{};
    // The find makes the record current and the read then fetches it, so the order matters.
    EXPECT_EQ(DbKeyFind(kDbFirst, CODE, &key), kDbOkay);
    EXPECT_EQ(DbRecordRead(kDbFirst, &it, sizeof it), kDbOkay);
    return it.matPrice;
  }
  HWND owner_ = 0;
};

TEST_F(DbToolsDialogs, MergeEnablesWithBothNamesAndEndsWithDone) {
  Fill('s');
  const std::string source = name_;  // the database merged into a copy of itself
  const std::string dest = dir_.File("COPY");
  // Closed so that the files are complete on disk while they are copied.
  ASSERT_EQ(ItemDbClose(), kDone);
  for (const char* ext : {".db", ".dbd"}) {
    std::ifstream in(source + ext, std::ios::binary);
    std::ofstream(dest + ext, std::ios::binary) << in.rdbuf();
  }
  ASSERT_EQ(Open('s'), kDone);
  const char* caption = "Tarvik - Merge Databases";
  // Starts as true, so the test also fails if the first step never runs.
  bool enabledEarly = true;
  g_steps = {
      [&] {
        HWND dlg = Find(caption);
        if (!dlg) return false;
        enabledEarly = IsWindowEnabled(GetDlgItem(dlg, IDOK));
        SetDlgItemText(dlg, kDbMergeSource, source.c_str());
        // Only the source is filled in at this point, which must not be enough to enable Merge.
        enabledEarly = enabledEarly || IsWindowEnabled(GetDlgItem(dlg, IDOK));
        SetDlgItemText(dlg, kDbMergeDest, dest.c_str());
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] {
        HWND dlg = Find(caption);
        // The button's new caption is the sign that the merge has ended; until then the step is
        // tried again.
        if (!dlg || Text(dlg, IDOK) != "Do&ne") return false;
        EXPECT_EQ(Text(dlg, kDbMergeStatus), "Merge Completed Successfully");
        EXPECT_EQ(Text(dlg, kDbMergeWritten), "8");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDCANCEL)));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return true;
      },
  };
  EXPECT_EQ(DbMergeCommand(owner_), kDone);
  EXPECT_FALSE(enabledEarly) << "Merge is enabled only while both boxes hold text";
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].rfind("Database merge is a lengthy operation.", 0), 0u) << g_boxes[0];
  EXPECT_TRUE(ItemDbIsOpen()) << "the default database is open again";
}

TEST_F(DbToolsDialogs, UpdatePricesRefusedWithoutWritesClosesWhenDone) {
  Fill('s');
  EXPECT_EQ(PriceUpdateCommand(owner_), kMsgNeedWriteAccess);
  ASSERT_EQ(ItemDbClose(), kDone);
  ASSERT_EQ(Open('x'), kDone);
  // Item 3310/0010 has price code 3310-10.
  std::string line = "  3310   10";
  // Prices start at position 82, in five fields of 8 characters. Column 4, counting from 0, holds
  // 12345, read as 123.45. The bad file cuts the line at 100, which is 18 characters into the
  // prices and so inside the third field.
  line.resize(82, ' ');
  line += "   100     200     300     400   12345  ";
  const std::string good = dir_.File("good.txt"), bad = dir_.File("bad.txt");
  std::ofstream(good) << "DATASELECT TEST\n" << line << "\n";
  std::ofstream(bad) << "DATASELECT TEST\n" << line.substr(0, 100) << "\n";
  const char* caption = "Tarvik - Update Database Prices";
  auto update = [caption](const std::string& file, int column) {
    // Captures by value, because the step runs long after update has returned.
    return [caption, file, column] {
      HWND dlg = Find(caption);
      if (!dlg) return false;
      SetDlgItemText(dlg, kPriceFileBox, file.c_str());
      CheckRadioButton(dlg, kPriceFirstColumn, kPriceFirstColumn + 4, kPriceFirstColumn + column);
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
      return true;
    };
  };
  int progressAfterFailure = -1;
  // All three steps work on one opening of the dialog: the bad file must leave it open for the
  // second step to read the progress and the third to try the good file.
  g_steps = {update(bad, 4),
             [&] {
               HWND dlg = Find(caption);
               if (!dlg) return false;
               progressAfterFailure = static_cast<int>(SendDlgItemMessage(dlg, kPriceProgress, PDM_GETVALUE, 0, 0));
               return true;
             },
             update(good, 4)};
  EXPECT_EQ(PriceUpdateCommand(owner_), kDone);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "The price update file is corrupted. Quitting the update operation");
  EXPECT_EQ(progressAfterFailure, 0);
  EXPECT_DOUBLE_EQ(Price(3310, "0010"), 123.45);
  // The choices are kept for the next run.
  EXPECT_EQ(PriceUpdateChoicesKept()->column, 4);
  EXPECT_EQ(std::string(PriceUpdateChoicesKept()->file), good);
}

}  // namespace
