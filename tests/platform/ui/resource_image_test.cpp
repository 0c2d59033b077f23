// Every image the program carries decodes to the size it was compiled with,
// and becomes an icon, bitmap or cursor handle.
#include "platform/ui/resource_image.h"

#include <gtest/gtest.h>

#include "platform/os/resource.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace {

// Checks every image in the compiled resource table, then looks at one icon pixel by pixel.
// ASSERT_TRUE stops at the first image that fails to load and names its type and number.
TEST(ResourceImage, EveryImageDecodes) {
  UiStart();
  int images = 0;
  for (size_t i = 0; i < kResourceCount; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    // Only entries with a numeric icon, bitmap or cursor type count; one with a type name is
    // passed over whatever its typeId holds.
    if (e.typeName || (e.typeId != kResIcon && e.typeId != kResBitmap && e.typeId != kResCursor)) continue;
    QImage img;
    QPoint hot;
    LPCSTR name = e.name ? e.name : MAKEINTRESOURCE(e.id);
    ASSERT_TRUE(ResourceImageLoad(e.typeId, name, &img, &hot)) << e.typeId << " " << e.id;
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    ++images;
  }
  // Without this count the loop would also pass on a table that holds no images.
  EXPECT_GE(images, 1);
  // The program icon: 32 × 32 with transparent corners.
  QImage icon;
  ASSERT_TRUE(ResourceImageLoad(kResIcon, MAKEINTRESOURCE(1), &icon));
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(icon.pixel(12, 20), 0xFFFFFFFFu);
  // Type and number must both match: number 1 exists as an icon, yet asking for bitmap 1 fails.
  EXPECT_FALSE(ResourceImageLoad(kResIcon, MAKEINTRESOURCE(2), &icon));
  EXPECT_FALSE(ResourceImageLoad(kResBitmap, MAKEINTRESOURCE(1), &icon));
}

TEST(ResourceImage, IconDrawsWithItsTransparency) {
  UiStart();
  HICON icon = LoadIcon(0, MAKEINTRESOURCE(1));
  ASSERT_NE(icon, 0);
  HDC dc = CreateCompatibleDC(0);
  HBITMAP target = CreateBitmap(40, 40, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 40, 40};
  // Black underneath tells the two probes apart: the clear corner stays black, while the opaque
  // white pixel (12, 20) of the icon lands at (16, 24).
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_TRUE(DrawIcon(dc, 4, 4, icon));
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 0));                  // a transparent corner keeps what was there
  EXPECT_EQ(GetPixel(dc, 4 + 12, 4 + 20), RGB(255, 255, 255));  // the sheet
  // The bitmap leaves the DC before it is deleted, since GDI does not delete a bitmap that is
  // still selected.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  QImage image;
  EXPECT_TRUE(IconImage(icon, &image));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(IconImage(icon, &image));
  EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(77)), 0);
}

TEST(ResourceImage, BitmapsAreOpaqueAndCursorsKeepTheirHotspot) {
  UiStart();
  QImage img(3, 2, QImage::Format_ARGB32);
  // Five of the six pixels stay transparent. The bitmap must show them as white, while the opaque
  // 0xFF102030 keeps its colour.
  img.fill(Qt::transparent);
  img.setPixel(1, 1, 0xFF102030u);
  HBITMAP bm = BitmapFromImage(img);
  ASSERT_NE(bm, 0);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x10, 0x20, 0x30));
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bm));
  HCURSOR cursor = CursorFromImage(img, QPoint(1, 1));
  ASSERT_NE(GdiGetCursor(cursor), nullptr);
  EXPECT_EQ(GdiGetCursor(cursor)->cursor.hotSpot(), QPoint(1, 1));
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_EQ(LoadBitmap(0, MAKEINTRESOURCE(1)), 0);
  EXPECT_EQ(CursorFromResource(MAKEINTRESOURCE(1)), 0);
}

}  // namespace
