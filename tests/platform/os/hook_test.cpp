/*
 * Checks that a hook calls its default or the handler set on it, and can be found by name.
 */
#include "platform/os/hook.h"

#include <gtest/gtest.h>

#include "platform/os/core_init.h"

namespace {

int QuietAnswer(void*, int question) { return question == 16 ? 2 : 0; }
Hook<int(int question)> g_hookAsk("TestAsk", QuietAnswer);

TEST(Hook, DefaultSetAndReset) {
  EXPECT_EQ(g_hookAsk(16), 2);
  int calls = 0;
  // The handler counts through its context: the first call makes 1, plus 16 gives 17. calls stays
  // 1 once CoreInit restores the default.
  g_hookAsk.Set([](void* ctx, int q) { return ++*static_cast<int*>(ctx) + q; }, &calls);
  EXPECT_EQ(g_hookAsk(16), 17);
  EXPECT_FALSE(g_hookAsk.IsDefault());
  CoreInit();  // every hook back to its quiet default
  EXPECT_TRUE(g_hookAsk.IsDefault());
  EXPECT_EQ(g_hookAsk(16), 2);
  EXPECT_EQ(calls, 1);
}

TEST(Hook, Registry) {
  EXPECT_EQ(HookFind("TestAsk"), &g_hookAsk);
  EXPECT_EQ(HookFind("NoSuchHook"), nullptr);
}

}  // namespace
