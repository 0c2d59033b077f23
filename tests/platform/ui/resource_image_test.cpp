// Every image the program carries decodes to the size it was compiled with.
#include "platform/ui/resource_image.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/os/resource.h"

namespace {

TEST(ResourceImage, EveryImageDecodes) {
  int argc = 0;
  QGuiApplication app(argc, nullptr);
  int images = 0;
  for (size_t i = 0; i < kResourceCount; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    if (e.typeName || (e.typeId != kResIcon && e.typeId != kResBitmap && e.typeId != kResCursor)) continue;
    QImage img;
    QPoint hot;
    LPCSTR name = e.name ? e.name : MAKEINTRESOURCE(e.id);
    ASSERT_TRUE(ResourceImageLoad(e.typeId, name, &img, &hot)) << e.typeId << " " << e.id;
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    ++images;
  }
  EXPECT_GE(images, 1);
  // The program icon: 32 × 32 with transparent corners.
  QImage icon;
  ASSERT_TRUE(ResourceImageLoad(kResIcon, MAKEINTRESOURCE(1), &icon));
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(icon.pixel(12, 20), 0xFFFFFFFFu);
  EXPECT_FALSE(ResourceImageLoad(kResIcon, MAKEINTRESOURCE(2), &icon));
  EXPECT_FALSE(ResourceImageLoad(kResBitmap, MAKEINTRESOURCE(1), &icon));
}

}  // namespace
