// The window layer runs on the toolkit it was built for, offscreen in tests.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdlib>
#include <string>

namespace {

TEST(UiLayer, RunsOnQt6Offscreen) {
  EXPECT_EQ(std::string(qVersion()).substr(0, 2), "6.");
  EXPECT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
}

}  // namespace
