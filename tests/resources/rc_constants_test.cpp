// The names a script may use resolve, to the values the window layer gives
// them.
#include <gtest/gtest.h>

#include "platform/ui/win_keys.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/win_styles.h"
#include "rc_script.h"

namespace {

// Checks that the resource script's table of names agrees with the constants the window layer is
// compiled with. Each row holds a constant twice, as the text a script would use and as its
// compiled value, and the loop looks up the text with RcConstant and compares. The # operator
// takes the name before macro expansion, so text and value cannot drift apart.
#define ROW(name) \
  { #name, static_cast < long>(name) }

TEST(RcConstants, MatchTheWindowLayer) {
  struct Row {
    const char* name;
    long value;
  } rows[] = {
      ROW(WS_OVERLAPPED),
      ROW(WS_POPUP),
      ROW(WS_CHILD),
      ROW(WS_MINIMIZE),
      ROW(WS_VISIBLE),
      ROW(WS_DISABLED),
      ROW(WS_CLIPSIBLINGS),
      ROW(WS_CLIPCHILDREN),
      ROW(WS_MAXIMIZE),
      ROW(WS_CAPTION),
      ROW(WS_BORDER),
      ROW(WS_DLGFRAME),
      ROW(WS_VSCROLL),
      ROW(WS_HSCROLL),
      ROW(WS_SYSMENU),
      ROW(WS_THICKFRAME),
      ROW(WS_GROUP),
      ROW(WS_TABSTOP),
      ROW(WS_MINIMIZEBOX),
      ROW(WS_MAXIMIZEBOX),
      ROW(WS_OVERLAPPEDWINDOW),
      ROW(WS_POPUPWINDOW),
      ROW(WS_CHILDWINDOW),
      ROW(WS_EX_DLGMODALFRAME),
      ROW(WS_EX_NOPARENTNOTIFY),
      ROW(WS_EX_TOPMOST),
      ROW(WS_EX_ACCEPTFILES),
      ROW(WS_EX_TRANSPARENT),
      ROW(VK_BACK),
      ROW(VK_TAB),
      ROW(VK_RETURN),
      ROW(VK_ESCAPE),
      ROW(VK_SPACE),
      ROW(VK_PRIOR),
      ROW(VK_NEXT),
      ROW(VK_END),
      ROW(VK_HOME),
      ROW(VK_LEFT),
      ROW(VK_UP),
      ROW(VK_RIGHT),
      ROW(VK_DOWN),
      ROW(VK_INSERT),
      ROW(VK_DELETE),
      ROW(VK_NUMPAD0),
      ROW(VK_NUMPAD9),
      ROW(VK_MULTIPLY),
      ROW(VK_ADD),
      ROW(VK_SUBTRACT),
      ROW(VK_DECIMAL),
      ROW(VK_DIVIDE),
      ROW(VK_F1),
      ROW(VK_F10),
      ROW(VK_F12),
      ROW(VK_SHIFT),
      ROW(VK_CONTROL),
      ROW(VK_MENU),
      ROW(VK_NUMLOCK),
      ROW(VK_SCROLL),
  };
  for (const Row& r : rows) {
    // A start value that no row has, so a lookup that reports success without storing anything
    // fails the comparison.
    long v = -12345;
    EXPECT_TRUE(RcConstant(r.name, &v)) << r.name;
    // The compiler keeps styles as signed 32-bit values.
    EXPECT_EQ(static_cast<uint32_t>(v), static_cast<uint32_t>(r.value)) << r.name;
  }
}

}  // namespace
