// Menus as data: menu 1 from the resources, state changes by command and by
// position, building and taking apart, and refused handles.
#include "platform/ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/resource.h"
#include "platform/ui/menu_impl.h"

namespace {

std::string Text(HMENU menu, UINT item, UINT flags = MF_BYCOMMAND) {
  char buf[64];
  GetMenuString(menu, item, buf, sizeof buf, flags);
  return buf;
}

// "text=id" of each item, popups as "text>", separators as "-".
std::string Items(HMENU menu) {
  std::string out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (!out.empty()) out += " ";
    // A popup's state has its item count in the high byte: test MF_POPUP first.
    UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if (state & MF_POPUP) {
      out += Text(menu, i, MF_BYPOSITION) + ">";
    } else if (state & MF_SEPARATOR) {
      out += "-";
    } else {
      out += Text(menu, i, MF_BYPOSITION) + "=" + std::to_string(GetMenuItemID(menu, i));
    }
  }
  return out;
}

TEST(Menu, MainMenuFromResources) {
  HMENU bar = LoadMenu(0, MAKEINTRESOURCE(1));
  ASSERT_TRUE(IsMenu(bar));
  EXPECT_EQ(Items(bar), "&File> &Edit> &View> Fil&ters> &Options> &Interface> &Database> &Reports> &Help>");
  EXPECT_EQ(Items(GetSubMenu(bar, 0)),
            "&New=100 &Open...=101 &Merge...=103 &Close=104 &Save=106 Save &As...=107 &Export...=9500 "
            "&Import Quantities...=9501 &Print...=108 P&rint Setup...=109 E&xit=111");
  HMENU edit = GetSubMenu(bar, 1);
  EXPECT_EQ(Items(edit),
            "&Undo\tCtrl+Z=204 Cu&t\tCtrl+X=200 &Copy\tCtrl+C=201 &Paste\tCtrl+V=202 De&lete\tDel=203 "
            "&Add Items...=215 Unique &Item...=216 Net &Markups...=602 &Gross Markups...=603 "
            "&Sales Tax Markups...=604 &Bonds...=605 &Fill Down=220 M&odify...=221");
  EXPECT_EQ(GetMenuState(bar, 220, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 221, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 204, MF_BYCOMMAND), MF_ENABLED);
  HMENU reports = GetSubMenu(bar, 7);
  EXPECT_EQ(Items(reports),
            "&Totals Page=802 Takeoff &Audit Trail=803 Current &Estimate View=801 "
            "&Bill of Materials> Totals by &WBS> &Database>");
  EXPECT_EQ(GetMenuState(reports, 3, MF_BYPOSITION), (3u << 8) | MF_POPUP);  // count in the high byte
  EXPECT_EQ(Items(GetSubMenu(reports, 4)), "&0 Location=820");
  EXPECT_EQ(Text(bar, 854), "&Unit && Productivity");
  EXPECT_EQ(Items(GetSubMenu(bar, 8)),
            "&Contents\tF1=900 &Search for help...=901 Conte&xt\tShift-F1=902 "
            "&How to use Help=903 &About Tarvik...=999");
  // Every popup's first item, by which the state routine tells them apart.
  const UINT first[] = {100, 204, 400, 421, 600, 798, 710, 802, 900};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, i), 0), first[i]) << i;
  EXPECT_TRUE(DestroyMenu(bar));
}

TEST(Menu, StateByCommandAndPosition) {
  HMENU bar = LoadMenu(0, MAKEINTRESOURCE(1));
  HMENU file = GetSubMenu(bar, 0);
  // By command the search reaches nested popups; the previous state comes back.
  EXPECT_EQ(EnableMenuItem(bar, 811, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 811, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 811, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 811, MF_BYCOMMAND), MF_DISABLED);
  EXPECT_EQ(CheckMenuItem(bar, 715, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 715, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(file, 4, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);  // 106 "&Save"
  EXPECT_EQ(GetMenuState(file, 106, MF_BYCOMMAND), MF_GRAYED);
  // Checking keeps the enabled state and the other way round.
  CheckMenuItem(file, 106, MF_CHECKED);
  EXPECT_EQ(GetMenuState(file, 106, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
  // A popup item is found by position, never by the command 0.
  EXPECT_EQ(EnableMenuItem(GetSubMenu(bar, 7), 4, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(GetSubMenu(bar, 7), 4, MF_BYPOSITION) & 0xFF, MF_POPUP | MF_GRAYED);
  // Missing items.
  EXPECT_EQ(EnableMenuItem(bar, 12345, MF_GRAYED), kMenuNoItem);
  EXPECT_EQ(CheckMenuItem(file, 11, MF_BYPOSITION | MF_CHECKED), kMenuNoItem);
  EXPECT_EQ(GetMenuState(file, 0, MF_BYCOMMAND), kMenuNoItem);
  EXPECT_EQ(GetMenuItemID(file, 11), kMenuNoItem);
  EXPECT_EQ(GetMenuItemID(bar, 0), kMenuNoItem);  // a popup
  DestroyMenu(bar);
}

TEST(Menu, BuildChangeAndTakeApart) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(popup, MF_STRING, 810, "By &Location"));
  ASSERT_TRUE(AppendMenu(popup, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenu(popup, MF_STRING | MF_GRAYED, 812, "&Quote Sheets"));
  ASSERT_TRUE(InsertMenu(popup, 812, MF_BYCOMMAND, 811, "&Details"));  // before 812
  ASSERT_TRUE(InsertMenu(popup, 0, MF_BYPOSITION, 809, "&First"));     // at the front
  ASSERT_TRUE(InsertMenu(popup, 99, MF_BYPOSITION, 813, "&Last"));     // past the end: appended
  EXPECT_FALSE(InsertMenu(popup, 4242, MF_BYCOMMAND, 1, "x"));         // no such command
  ASSERT_TRUE(AppendMenu(bar, MF_POPUP, popup, "&Reports"));
  EXPECT_EQ(Items(popup), "&First=809 By &Location=810 - &Details=811 &Quote Sheets=812 &Last=813");
  EXPECT_EQ(GetMenuState(popup, 812, MF_BYCOMMAND), MF_GRAYED);

  ASSERT_TRUE(ModifyMenu(bar, 811, MF_BYCOMMAND | MF_CHECKED, 821, "&1 Phase"));
  EXPECT_EQ(GetMenuState(bar, 821, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, 811, MF_BYCOMMAND), kMenuNoItem);
  // Renaming a popup keeps it.
  ASSERT_TRUE(ModifyMenu(bar, 0, MF_BYPOSITION | MF_POPUP, popup, "&Print"));
  EXPECT_TRUE(IsMenu(popup));
  EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&Print");

  // A menu cannot hold itself or the menu it is in.
  EXPECT_FALSE(AppendMenu(popup, MF_POPUP, popup, "loop"));
  EXPECT_FALSE(AppendMenu(popup, MF_POPUP, bar, "loop"));
  EXPECT_FALSE(AppendMenu(popup, MF_BITMAP, 1, nullptr));

  // Emptying a popup item by item, as the work breakdown list does.
  while (GetMenuItemCount(popup) > 0) ASSERT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(popup), 0);
  EXPECT_FALSE(DeleteMenu(popup, 0, MF_BYPOSITION));

  // RemoveMenu leaves the popup alive, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(popup));
  ASSERT_TRUE(AppendMenu(bar, MF_POPUP, popup, "&Reports"));
  ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(popup));
  DestroyMenu(bar);
}

TEST(Menu, StaleHandlesAreRefused) {
  HMENU bar = LoadMenu(0, MAKEINTRESOURCE(1));
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // popups go with their menu
  EXPECT_FALSE(DestroyMenu(bar));
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_EQ(EnableMenuItem(file, 100, MF_GRAYED), kMenuNoItem);
  EXPECT_FALSE(AppendMenu(bar, MF_STRING, 1, "x"));
  char buf[8] = "x";
  EXPECT_EQ(GetMenuString(file, 100, buf, sizeof buf, MF_BYCOMMAND), 0);
  EXPECT_STREQ(buf, "");
  // A new menu never answers to the old handles.
  std::vector<HMENU> made;
  for (int i = 0; i < 2000; ++i) {
    HMENU m = CreatePopupMenu();
    ASSERT_NE(m, 0);
    EXPECT_NE(m, bar);
    EXPECT_NE(m, file);
    made.push_back(m);
    if (made.size() > 100) DestroyMenu(made[made.size() - 101]);
  }
  for (HMENU m : made) DestroyMenu(m);
  EXPECT_EQ(LoadMenu(0, MAKEINTRESOURCE(2)), 0);
  EXPECT_EQ(GetMenuItemCount(0), -1);
}

TEST(Menu, MalformedTemplatesAreRefused) {
  const ResourceEntry* e = ResourceFindId(kResMenu, 1);
  ASSERT_NE(e, nullptr);
  for (size_t n = 0; n < e->size; ++n) EXPECT_EQ(LoadMenuIndirect(e->data, n), 0) << n;
  std::vector<unsigned char> bad(e->data, e->data + e->size);
  bad[sizeof(MenuTplHeader) + offsetof(MenuTplItem, flags)] &= static_cast<unsigned char>(~kMenuTplPopup);
  // The first popup turned into an item: its items are left over.
  EXPECT_EQ(LoadMenuIndirect(bad.data(), bad.size()), 0);
}

TEST(Menu, ItemLetter) {
  struct Case {
    const char* text;
    char letter;
  } cases[] = {{"&File", 'F'},   {"Fil&ters", 'T'}, {"&Unit && Productivity", 'U'}, {"A && B", 0},
               {"Plain\t&X", 0}, {"end&", 0},       {"Conte&xt\tShift-F1", 'X'}};
  for (const Case& c : cases) EXPECT_EQ(MenuItemLetter(c.text), c.letter) << c.text;
}

}  // namespace
