// The compiled resources of the program, found and read back as the loaders
// see them.
#include "platform/os/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/os/dialog_template.h"

namespace {

// Reads resources linked into the program through the three layers that serve them: the lookup by
// type and name, the classic Windows calls on top of handles, and the dialog template reader. The
// tests compare against known entries, such as accelerator table 1 and the About box, and check
// that failed lookups give null or zero.
TEST(Resource, FindByNumberAndName) {
  const ResourceEntry* menu = ResourceFind(MAKEINTRESOURCE(kResMenu), MAKEINTRESOURCE(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(ResourceFindId(kResMenu, 1), menu);
  // A name of the form "#1" means the number 1, as in the Windows resource calls.
  EXPECT_EQ(ResourceFind(MAKEINTRESOURCE(kResMenu), "#1"), menu);
  EXPECT_EQ(ResourceFindId(kResMenu, 2), nullptr);
  EXPECT_EQ(ResourceFindId(kResDialog, 1)->typeId, kResDialog);
  EXPECT_EQ(ResourceFind(MAKEINTRESOURCE(kResMenu), "one"), nullptr);
  EXPECT_EQ(ResourceFind(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

TEST(Resource, ClassicCalls) {
  HRSRC res = FindResource(0, MAKEINTRESOURCE(1), MAKEINTRESOURCE(kResAccelerator));
  ASSERT_NE(res, 0);
  HGLOBAL data = LoadResource(0, res);
  ASSERT_NE(data, 0);
  // Accelerator table 1: F1, Shift+F1, Alt+Backspace.
  ASSERT_EQ(SizeofResource(0, res), 3 * sizeof(AccelTplEntry));
  AccelTplEntry last;
  // Skips two entries to reach the third. The copy avoids relying on the alignment of the resource
  // bytes.
  std::memcpy(&last, static_cast<const unsigned char*>(LockResource(data)) + 2 * sizeof last, sizeof last);
  EXPECT_EQ(last.flags, kAccelTplVirtKey | kAccelTplAlt | kAccelTplLast);
  EXPECT_EQ(last.key, 0x08);
  EXPECT_EQ(last.cmd, 204);
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(12), "FILTER"), 0);  // no built-in filter 12
  EXPECT_EQ(LoadResource(0, 0), 0);
  EXPECT_EQ(LockResource(0), nullptr);
  EXPECT_EQ(SizeofResource(0, 9999), 0u);
}

TEST(Resource, AboutBoxTemplate) {
  DlgTemplate about;
  ASSERT_TRUE(DlgTemplateFind(MAKEINTRESOURCE(1), &about));
  EXPECT_STREQ(about.caption, "About Tarvik");
  EXPECT_EQ(about.header.pointSize, 8);
  ASSERT_GE(about.header.itemCount, 2);
  bool sawName = false, sawOk = false;
  for (size_t i = 0; i < about.header.itemCount; ++i) {
    DlgTemplateItem item = DlgTemplateGetItem(about, i);
    ASSERT_NE(item.className, nullptr);
    if (item.text && std::string(item.text) == "Tarvik") sawName = true;
    // Control 1 has to be a button with the text OK; the flag stays false if no control has that
    // id.
    if (item.rec.id == 1) sawOk = std::string(item.className) == "BUTTON" && std::string(item.text) == "OK";
  }
  EXPECT_TRUE(sawName);
  EXPECT_TRUE(sawOk);
}

TEST(Resource, MalformedTemplatesAreRefused) {
  const ResourceEntry* e = ResourceFindId(kResDialog, 1);
  ASSERT_NE(e, nullptr);
  DlgTemplate t;
  // Every prefix of a good block is refused, never read past.
  for (size_t n = 0; n < e->size; ++n) {
    // The prefix is copied into a buffer of exactly n bytes, so a read beyond it cannot quietly
    // land on the rest of the good block.
    std::vector<unsigned char> cut(e->data, e->data + n);
    EXPECT_FALSE(DlgTemplateRead(cut.data(), cut.size(), &t)) << n;
  }
  std::vector<unsigned char> bad(e->data, e->data + e->size);
  std::memset(&bad[offsetof(DlgTplHeader, caption)], 0xFF, 4);  // caption beyond the block
  EXPECT_FALSE(DlgTemplateRead(bad.data(), bad.size(), &t));
}

}  // namespace
