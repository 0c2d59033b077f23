/*
 * Checks that the toolkit reports a 6.x version and QT_QPA_PLATFORM is set.
 */
#include "platform/ui/ui_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(UiLayer, RunsOnQt6Offscreen) {
  EXPECT_EQ(std::string(UiToolkitVersion()).substr(0, 2), "6.");
  EXPECT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
}

}  // namespace
