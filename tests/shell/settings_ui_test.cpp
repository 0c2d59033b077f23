// Settings loaded with the window layer answering: the real screen clips the
// placement and the fonts are real font objects.
#include "shell/settings_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/os/profile.h"
#include "platform/os/settings_dir.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/win_styles.h"
#include "platform/ui/window.h"
#include "shell/settings.h"

namespace {

TEST(SettingsUi, WindowLayerAnswers) {
  UiStart();
  SettingsUiHooksSet();
  char path[4096];
  ASSERT_TRUE(SettingsDirPath("Tarvik.ini", path, sizeof path));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << "[Tarvik2]\nWindow=-3,5,100000,100000,0\nSpreadsheetFont=Arial,-13,0,400\nPrintFont=Courier New,20,0,700,0\n";
  ProfileCacheDrop();

  Settings s;
  SettingsDefaults(&s);
  SettingsLoad(&s, nullptr, kSettingsAll);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(screenWidth, 0);
  EXPECT_EQ(s.window.left, 0);
  EXPECT_EQ(s.window.top, 5);
  EXPECT_EQ(s.window.width, screenWidth);
  EXPECT_EQ(s.window.height, screenHeight);

  LOGFONT lf{};
  ASSERT_NE(s.sheetFont.handle, 0u);
  ASSERT_EQ(GetObject(static_cast<HGDIOBJ>(s.sheetFont.handle), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
  ASSERT_EQ(GetObject(static_cast<HGDIOBJ>(s.printFont.handle), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(s.printFont.pointSize, 15);

  // The system font for a sheet font without a comma is the stock one.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[Tarvik2]\nSpreadsheetFont=\n";
  ProfileCacheDrop();
  HGDIOBJ printBefore = static_cast<HGDIOBJ>(s.printFont.handle);
  SettingsLoad(&s, nullptr, kSettingsFonts);
  EXPECT_EQ(s.sheetFont.handle, GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetObject(printBefore, sizeof lf, &lf), 0);  // the old print font was deleted
  SettingsFontsRelease(&s);
  g_hookScreenSize.Reset();
  g_hookFontCreate.Reset();
  g_hookFontDelete.Reset();
}

}  // namespace
