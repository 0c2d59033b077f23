// Drawing checked pixel by pixel on small bitmaps and window images: fills,
// raster operations (XOR, inversion, masks), clipping, text position, fonts.
#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include "platform/ui/gdi_object.h"
#include "platform/ui/tracking_line.h"
#include "platform/ui/window_image.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace {

// Exercises GDI-style drawing calls by painting small shapes and reading single pixels back, so
// edges, raster operations and clipping are checked exactly. DrawTest gives its tests a fresh
// white bitmap in a memory context, with helpers to fill, read, count and box pixels; RopTest runs
// one blit on that bitmap for each table row. The WindowTest cases work on live windows instead:
// they drain the first messages, draw or invalidate, then read through a window context, a grabbed
// widget image or a saved file. Wherever an object is selected, the earlier one has to go back
// before it can be deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 255, 0);

// A memory context on a 40 x 30 colour bitmap filled white.
class DrawTest : public WindowTest {
 protected:
  // The base fixture comes first. CreateBitmap gets no initial bits, so the white fill is what
  // makes Ink and Count start from a known picture.
  void SetUp() override {
    WindowTest::SetUp();
    dc = CreateCompatibleDC(0);
    bm = CreateBitmap(40, 30, 1, 32, nullptr);
    old = SelectObject(dc, bm);
    Fill(0, 0, 40, 30, kWhite);
  }
  // Undoes SetUp in reverse: a bitmap still selected into a context cannot be deleted, so the
  // original object returns first.
  void TearDown() override {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    WindowTest::TearDown();
  }
  // Right and bottom are exclusive. The brush goes straight to FillRect, so the context's selected
  // brush stays as it was, but the context's clip region still applies; the clipping test relies
  // on that.
  void Fill(int l, int t, int r, int b, COLORREF c) {
    HBRUSH br = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, br);
    DeleteObject(br);
  }
  // Reading has to work outside the clip too: the clipping test expects white at (15, 5) while its
  // clip ends before x 15.
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
  // The pixels that are not white, as a bounding box (empty when none).
  RECT Ink() {
    // Starts inside out, so the first inked pixel sets all four sides: a lone pixel at (5, 7)
    // gives {5, 7, 6, 8}. With no ink, left stays above right, which the left < right check in the
    // text test would catch.
    RECT r{40, 30, 0, 0};
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (At(x, y) != kWhite) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  // Counts exact matches only, so a blended shade of the colour is not included.
  int Count(COLORREF c) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) n += At(x, y) == c;
    return n;
  }
  HDC dc = 0;
  HBITMAP bm = 0;
  HGDIOBJ old = 0;
};

TEST_F(DrawTest, RectanglesLeaveOutRightAndBottom) {
  // Covers x 2 to 5 and y 3 to 7, hence the 4 * 5 pixels counted below.
  Fill(2, 3, 6, 8, kRed);
  EXPECT_EQ(At(2, 3), kRed);
  EXPECT_EQ(At(5, 7), kRed);
  EXPECT_EQ(At(6, 7), kWhite);
  EXPECT_EQ(At(5, 8), kWhite);
  EXPECT_EQ(Count(kRed), 4 * 5);
  // With a pen the outline covers the same area; the brush fills inside.
  HBRUSH blue = CreateSolidBrush(kBlue);
  HGDIOBJ ob = SelectObject(dc, blue);
  // No pen was selected, so the default black one draws the outline. The area is 5 x 4 pixels, and
  // a one-pixel border leaves the 3 x 2 blue ones counted below.
  Rectangle(dc, 10, 10, 15, 14);
  EXPECT_EQ(At(10, 10), kBlack);
  EXPECT_EQ(At(14, 13), kBlack);
  EXPECT_EQ(At(15, 13), kWhite);
  EXPECT_EQ(At(12, 12), kBlue);
  EXPECT_EQ(Count(kBlue), 3 * 2);
  SelectObject(dc, ob);
  DeleteObject(blue);
  // Lines leave out their end point.
  MoveToEx(dc, 20, 2, nullptr);
  LineTo(dc, 25, 2);
  EXPECT_EQ(At(24, 2), kBlack);
  EXPECT_EQ(At(25, 2), kWhite);
  MoveToEx(dc, 30, 10, nullptr);
  LineTo(dc, 30, 5);  // upwards too
  EXPECT_EQ(At(30, 10), kBlack);
  EXPECT_EQ(At(30, 6), kBlack);
  EXPECT_EQ(At(30, 5), kWhite);
}

TEST_F(DrawTest, XorDrawingUndoesItself) {
  Fill(0, 0, 20, 30, kRed);
  // XOR with a white pen flips every colour bit, so drawing the same shape again restores whatever
  // was there, on red and white alike.
  SetROP2(dc, R2_XORPEN);
  HPEN white = CreatePen(PS_SOLID, 1, kWhite);
  HGDIOBJ op = SelectObject(dc, white);
  // The raster operation applies to the brush as well, so without the null brush the rectangle's
  // inside would change too.
  HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // A tracking line and a tracking frame across two colours, drawn twice.
  for (int pass = 0; pass < 2; ++pass) {
    MoveToEx(dc, 0, 25, nullptr);
    LineTo(dc, 39, 25);
    MoveToEx(dc, 0, 29, nullptr);
    // This slanted line crosses the horizontal one. Pixels they share flip twice in one pass and
    // still come back, because both passes flip them equally often.
    LineTo(dc, 7, 21);
    Rectangle(dc, 8, 4, 32, 20);
    if (pass == 0) {
      // If two sides both painted the corner, it would flip back to red within one pass, so this
      // also checks that the outline visits it once.
      EXPECT_EQ(At(8, 4), RGB(0, 255, 255));  // red XOR white, a corner inverted once
      EXPECT_EQ(At(31, 19), kBlack);          // white XOR white
      EXPECT_EQ(At(12, 10), kRed);            // inside untouched
    }
  }
  // ASSERT stops at the first wrong pixel instead of reporting up to 1200 of them.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), x < 20 ? kRed : kWhite) << x << "," << y;
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(white);
  // R2_NOT inverts whatever is there.
  SetROP2(dc, R2_NOT);
  MoveToEx(dc, 0, 1, nullptr);
  // The end point is left out, so the line must run to x 40 to reach the last column, 39. The
  // pen's colour plays no part in R2_NOT.
  LineTo(dc, 40, 1);
  EXPECT_EQ(At(0, 1), RGB(0, 255, 255));
  EXPECT_EQ(At(39, 1), kBlack);
}

TEST_F(DrawTest, InversionAndFocusRectangles) {
  Fill(0, 0, 10, 10, kBlue);
  RECT r{5, 5, 15, 15};
  // The rectangle straddles the blue square, so one call shows both results: blue turns yellow and
  // white turns black.
  InvertRect(dc, &r);
  EXPECT_EQ(At(5, 5), RGB(255, 255, 0));
  EXPECT_EQ(At(14, 14), kBlack);
  EXPECT_EQ(At(15, 15), kWhite);
  InvertRect(dc, &r);
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(14, 14), kWhite);
  RECT f{20, 5, 30, 12};
  DrawFocusRect(dc, &f);
  int dotted = 0;
  for (int x = 20; x < 30; ++x) dotted += At(x, 5) == kBlack;
  EXPECT_EQ(dotted, 5);  // every other pixel
  EXPECT_EQ(At(25, 8), kWhite);
  DrawFocusRect(dc, &f);
  // The second call removes the dots, leaving 1100 white pixels: the whole bitmap less the 10 x 10
  // blue square.
  EXPECT_EQ(Count(kWhite), 40 * 30 - 100);
}

// One row of the table. The name labels failures and also becomes the test's name suffix, so it
// must be unique and made of letters, digits or underscores.
struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF expected;  // source red on destination blue, brush green
};

class RopTest : public DrawTest, public testing::WithParamInterface<RopCase> {};

// Each row gets a fresh fixture, so results never build up. The expected colours follow bitwise
// from the inputs: SRCERASE is source AND NOT destination, so red AND yellow gives red; MERGECOPY
// is source AND brush, so red AND green gives black; PATINVERT is brush XOR destination, so green
// XOR blue gives cyan.
TEST_P(RopTest, CombinesSourcePatternAndDestination) {
  const RopCase& c = GetParam();
  HDC src = CreateCompatibleDC(dc);
  HBITMAP sb = CreateCompatibleBitmap(dc, 4, 4);
  HGDIOBJ so = SelectObject(src, sb);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 4, 4};
  FillRect(src, &all, red);
  Fill(0, 0, 10, 10, kBlue);
  HBRUSH green = CreateSolidBrush(kGreen);
  HGDIOBJ ob = SelectObject(dc, green);
  // The blit covers x and y 2 to 5. Pixel (3, 3) lies inside it, while (6, 6) is just past its
  // corner but still on the blue square.
  BitBlt(dc, 2, 2, 4, 4, src, 0, 0, c.rop);
  EXPECT_EQ(At(3, 3), c.expected) << c.name;
  EXPECT_EQ(At(6, 6), kBlue) << c.name;  // outside the blit
  SelectObject(dc, ob);
  DeleteObject(green);
  DeleteObject(red);
  SelectObject(src, so);
  DeleteObject(sb);
  DeleteDC(src);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rops, RopTest, testing::Values(
  RopCase{"SRCCOPY", SRCCOPY, RGB(255, 0, 0)},
  RopCase{"SRCAND", SRCAND, RGB(0, 0, 0)},
  RopCase{"SRCPAINT", SRCPAINT, RGB(255, 0, 255)},
  RopCase{"SRCINVERT", SRCINVERT, RGB(255, 0, 255)},
  RopCase{"NOTSRCCOPY", NOTSRCCOPY, RGB(0, 255, 255)},
  RopCase{"SRCERASE", SRCERASE, RGB(255, 0, 0)},
  RopCase{"MERGECOPY", MERGECOPY, RGB(0, 0, 0)},
  RopCase{"PATCOPY", PATCOPY, RGB(0, 255, 0)},
  RopCase{"PATINVERT", PATINVERT, RGB(0, 255, 255)},
  RopCase{"DSTINVERT", DSTINVERT, RGB(255, 255, 0)},
  RopCase{"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
  RopCase{"WHITENESS", WHITENESS, RGB(255, 255, 255)}),
  [](const testing::TestParamInfo<RopCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST_F(DrawTest, SavedStatesComeBack) {
  HBRUSH red = CreateSolidBrush(kRed);
  // Everything changed from here to RestoreDC, that is brush, clip and text colour, belongs to the
  // saved state and must come back together.
  int saved = SaveDC(dc);
  SelectObject(dc, red);
  IntersectClipRect(dc, 0, 0, 5, 5);
  SetTextColor(dc, kBlue);
  // Asks for the whole bitmap, but the 5 x 5 clip lets only 25 pixels through.
  PatBlt(dc, 0, 0, 40, 30, PATCOPY);
  EXPECT_EQ(Count(kRed), 25);
  EXPECT_FALSE(DeleteObject(red));  // still selected
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetTextColor(dc), kBlack);
  PatBlt(dc, 0, 0, 40, 30, PATCOPY);  // the white stock brush, no clip
  EXPECT_EQ(Count(kWhite), 40 * 30);
  // Succeeds now because restoring put the earlier brush back, so red is no longer selected.
  EXPECT_TRUE(DeleteObject(red));
  // The one saved state has been used up, so there is no level 5 to return to.
  EXPECT_FALSE(RestoreDC(dc, 5));
}

TEST_F(DrawTest, PatternAndHatchBrushesTile) {
  // An 8 x 8 checkerboard: every 1 bit white, every 0 bit black.
  const uint8_t bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  // Rows are padded to 16 bits, which is why every second byte is 0. The high bit is the leftmost
  // pixel: 0xAA starts 1, 0 and the next row's 0x55 starts 0, 1.
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH checker = CreatePatternBrush(pat);
  // A monochrome pattern has no colours of its own; they come from the context when the brush is
  // used, so these two calls must precede the fill.
  SetTextColor(dc, kRed);  // 0 bits
  SetBkColor(dc, kBlue);   // 1 bits
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, checker);
  EXPECT_EQ(At(0, 0), kBlue);
  EXPECT_EQ(At(1, 0), kRed);
  EXPECT_EQ(At(8, 0), kBlue);  // tiles from the origin
  EXPECT_EQ(At(1, 1), kBlue);
  EXPECT_EQ(Count(kRed), 40 * 30 / 2);
  DeleteObject(checker);
  DeleteObject(pat);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kGreen);
  FillRect(dc, &all, hatch);
  EXPECT_EQ(At(3, 4), kGreen);
  EXPECT_EQ(At(3, 12), kGreen);
  EXPECT_EQ(At(3, 5), kWhite);
  DeleteObject(hatch);
}

TEST_F(DrawTest, StretchBltScalesByWholePixels) {
  HDC src = CreateCompatibleDC(dc);
  HBITMAP sb = CreateCompatibleBitmap(dc, 2, 1);
  HGDIOBJ so = SelectObject(src, sb);
  SetPixel(src, 0, 0, kRed);
  SetPixel(src, 1, 0, kBlue);
  // Doubles both directions, so each source pixel becomes a solid 2 x 2 block: red in columns 0
  // and 1, blue in 2 and 3, with no blended column between.
  StretchBlt(dc, 0, 0, 4, 2, src, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(1, 1), kRed);
  EXPECT_EQ(At(2, 0), kBlue);
  EXPECT_EQ(At(3, 1), kBlue);
  EXPECT_EQ(At(4, 0), kWhite);
  SelectObject(src, so);
  DeleteObject(sb);
  DeleteDC(src);
}

TEST_F(DrawTest, MonochromeBitmapsAndMasks) {
  // A 4 x 2 mask: a set bit is white (transparent in the mask), a clear one black.
  const uint8_t bits[] = {0xA0, 0x00, 0x50, 0x00};  // rows padded to 16 bits
  // Only the top four bits of each row count: 0xA0 gives 1010 and 0x50 gives 0101, which explains
  // the four pixels checked after the blit.
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(dc);
  HGDIOBJ mo = SelectObject(mdc, mono);
  // Monochrome to colour: 0 bits take the text colour, 1 bits the background.
  SetTextColor(dc, kRed);
  SetBkColor(dc, kBlue);
  BitBlt(dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(At(0, 0), kBlue);
  EXPECT_EQ(At(1, 0), kRed);
  EXPECT_EQ(At(1, 1), kBlue);
  EXPECT_EQ(At(0, 1), kRed);
  // Colour to monochrome: the source's background colour becomes 1.
  Fill(10, 0, 14, 2, kGreen);
  Fill(11, 0, 12, 1, kRed);
  // For this direction the background colour of the colour context, here the source, decides the
  // bits: green pixels become 1 and the red one at (11, 0) becomes 0.
  SetBkColor(dc, kGreen);
  BitBlt(mdc, 0, 0, 4, 2, dc, 10, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
  // The mask technique: AND the mask (black where the image goes), then OR
  // the image: the rest of the destination shows through.
  Fill(20, 0, 24, 2, kGreen);
  // The mask must expand to pure black and white for the AND: white leaves the destination alone
  // and black clears it. The colours set earlier in the test would tint the result.
  SetTextColor(dc, kBlack);
  SetBkColor(dc, kWhite);
  BitBlt(dc, 20, 0, 4, 2, mdc, 0, 0, SRCAND);
  EXPECT_EQ(At(20, 0), kGreen);
  EXPECT_EQ(At(21, 0), kBlack);
  SelectObject(mdc, mo);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST_F(DrawTest, ClippingLimitsEveryDrawing) {
  // Leaves x 5 to 14 and y 5 to 9, which is 50 pixels, the same count the inversion below has to
  // reach.
  IntersectClipRect(dc, 5, 5, 15, 10);
  Fill(0, 0, 40, 30, kRed);
  EXPECT_EQ(Count(kRed), 10 * 5);
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(15, 5), kWhite);
  RECT inv{0, 0, 40, 30};
  InvertRect(dc, &inv);
  EXPECT_EQ(Count(RGB(0, 255, 255)), 50);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.bottom, 10);
  // A region of two rectangles.
  HRGN a = CreateRectRgn(20, 0, 22, 30), b = CreateRectRgn(30, 0, 32, 30);
  // The destination may also be one of the sources, so a becomes the union while b stays
  // unchanged.
  CombineRgn(a, a, b, RGN_OR);
  // Selecting a region replaces the clip and does not intersect with it. Both strips lie right of
  // the old clip, so any remainder of that clip would leave no blue at all.
  EXPECT_EQ(SelectClipRgn(dc, a), COMPLEXREGION);
  Fill(0, 0, 40, 30, kBlue);
  EXPECT_EQ(Count(kBlue), 2 * 2 * 30);
  EXPECT_EQ(At(21, 10), kBlue);
  EXPECT_EQ(At(25, 10), kWhite);
  // A null region removes the clip, so the next fill reaches every pixel again.
  SelectClipRgn(dc, 0);
  Fill(0, 0, 40, 30, kGreen);
  EXPECT_EQ(Count(kGreen), 40 * 30);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(DrawTest, TextLandsInItsCell) {
  HFONT f = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ of = SelectObject(dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SIZE ext;
  GetTextExtentPoint(dc, "Hx", 2, &ext);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 4, 3, "Hx", 2);
  RECT ink = Ink();
  EXPECT_GE(ink.left, 4);
  EXPECT_LE(ink.right, 4 + ext.cx);
  EXPECT_GE(ink.top, 3);
  EXPECT_LE(ink.bottom, 3 + tm.tmHeight);
  EXPECT_LT(ink.left, ink.right);
  // One row of slack is allowed below the baseline.
  EXPECT_LE(ink.bottom, 3 + tm.tmAscent + 1);  // "Hx" has no descender
  // Right alignment ends the text at x.
  Fill(0, 0, 40, 30, kWhite);
  // The x passed to TextOut now means the right edge, so the ink must lie between 30 less the
  // text's width and 30.
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  TextOut(dc, 30, 3, "Hx", 2);
  ink = Ink();
  EXPECT_LE(ink.right, 30);
  EXPECT_GE(ink.left, 30 - ext.cx);
  // Needed before the clipped text below, whose x of 6 is meant as a left edge.
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  // Opaque and clipped: the rectangle takes the background colour and the
  // text stays inside it, however long.
  Fill(0, 0, 40, 30, kWhite);
  SetBkColor(dc, kBlue);
  SetTextColor(dc, kWhite);
  RECT cell{5, 5, 15, 15};
  // The cell serves as both background area and clip. White text on blue lets Ink find the cell by
  // its blue pixels, while the glyphs show up as blue pixels missing from the 100.
  ExtTextOut(dc, 6, 5, ETO_OPAQUE | ETO_CLIPPED, &cell, "WWWWWWWW", 8, nullptr);
  RECT after = Ink();
  EXPECT_EQ(after.left, 5);
  EXPECT_EQ(after.top, 5);
  EXPECT_EQ(after.right, 15);
  EXPECT_EQ(after.bottom, 15);
  EXPECT_GT(Count(kBlue), 0);
  EXPECT_GT(100 - Count(kBlue), 0);  // some text pixels inside
  SelectObject(dc, of);
  DeleteObject(f);
}

TEST_F(DrawTest, TextAtTheCurrentPositionMovesIt) {
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 3, 4, nullptr);
  SIZE ab;
  GetTextExtentPoint(dc, "ab", 2, &ab);
  // The point (100, 100) is off the bitmap as well, so using it by mistake could not go unnoticed
  // in the position read back below.
  TextOut(dc, 100, 100, "ab", 2);  // the position given is ignored
  POINT now;
  // MoveToEx is used here for its last argument, which receives the position held before the move.
  MoveToEx(dc, 0, 0, &now);
  EXPECT_EQ(now.x, 3 + ab.cx);
  EXPECT_EQ(now.y, 4);
}

TEST_F(DrawTest, DrawTextPrefixAndMeasuring) {
  HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ of = SelectObject(dc, f);
  SIZE file, amp;
  GetTextExtentPoint(dc, "File", 4, &file);
  // GetTextExtentPoint gives & no special meaning, so this width is what "A&&B" must measure once
  // its doubled & collapses into one.
  GetTextExtentPoint(dc, "A&B", 3, &amp);
  RECT r{0, 0, 200, 0};
  // DT_CALCRECT draws nothing; it writes the needed size into r and returns the height. The single
  // & only marks a letter and must add no width.
  int h = DrawText(dc, "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, file.cx);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // a negative height is the character height
  r = RECT{0, 0, 200, 0};
  DrawText(dc, "A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, amp.cx);
  r = RECT{0, 0, 200, 0};
  // With DT_NOPREFIX both & characters are kept, so the text must come out wider than "A&B".
  DrawText(dc, "A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(r.right, amp.cx);
  // The underline of the marked letter sits below the baseline, under it.
  SetBkMode(dc, TRANSPARENT);
  RECT box{2, 2, 40, 30};
  DrawText(dc, "&F", -1, &box, DT_SINGLELINE | DT_LEFT | DT_TOP);
  // The text starts at y 2, so its baseline is at 2 plus the ascent. The letter F has no ink below
  // that, so dark pixels in this row can only be the underline.
  int underlineRow = 2 + tm.tmAscent + 1;
  int dark = 0;
  for (int x = 2; x < 2 + file.cx / 4 + 2; ++x) dark += At(x, underlineRow) == kBlack;
  EXPECT_GT(dark, 2);
  // Tabs stop at multiples of eight average widths.
  r = RECT{0, 0, 400, 0};
  // The letter a is narrower than the first tab stop, so b starts exactly at eight average widths
  // and the total is that plus the width of b.
  DrawText(dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  SIZE b;
  GetTextExtentPoint(dc, "b", 1, &b);
  EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + b.cx);
  // Word breaks make two lines.
  r = RECT{0, 0, file.cx + 2, 0};
  // The width holds one "File" with two pixels to spare, so the second word has to wrap.
  EXPECT_EQ(DrawText(dc, "File File", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  SelectObject(dc, of);
  DeleteObject(f);
}

TEST_F(DrawTest, FontHeightsKeepTheirOldMeaning) {
  for (int h : {10, 13, 16, 20, 28}) {
    HFONT f = CreateFont(h, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ of = SelectObject(dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // A positive height asks for the whole cell, leading included. The font may fall short by up
    // to two pixels but never exceed it: 16 accepts 14 to 16.
    EXPECT_LE(tm.tmHeight, h) << h;
    EXPECT_GE(tm.tmHeight, h - 2) << h;
    EXPECT_GT(tm.tmAveCharWidth, 0);
    SelectObject(dc, of);
    DeleteObject(f);
  }
  TEXTMETRIC tm;
  // Stock objects belong to the system, so this font needs no deletion.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST_F(DrawTest, HandlesOfTheWrongKindOrDeadAreRefused) {
  HBRUSH b = CreateSolidBrush(kRed);
  HGDIOBJ prev = SelectObject(dc, b);
  EXPECT_NE(prev, 0);
  EXPECT_FALSE(DeleteObject(b));  // selected
  SelectObject(dc, prev);
  EXPECT_TRUE(DeleteObject(b));
  // The handle died with the first deletion, so a second one must fail, as must the select and
  // fill below.
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(SelectObject(dc, b), 0);
  RECT r{0, 0, 5, 5};
  EXPECT_EQ(FillRect(dc, &r, b), 0);
  // Handles of different kinds convert to each other here, so the compiler lets these calls
  // through and the kind must be checked at run time.
  EXPECT_EQ(SelectObject(dc, dc), 0);
  EXPECT_EQ(GetPixel(b, 0, 0), CLR_INVALID);
  // Deleting a stock object reports success but has no effect, as the fill that follows proves.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(At(0, 0), kBlack);
  // A system colour index + 1 stands for its brush.
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1)), 1);
  // Adding 1 to the index keeps colour 0 from looking like a null brush; GetSysColor takes the
  // plain index.
  EXPECT_EQ(At(0, 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(WindowTest, SystemColoursComeFromThePinnedPalette) {
  // The expected values come from the Fusion style itself, not the running desktop, so a user's
  // theme cannot change the result. The factory hands over ownership, hence the unique_ptr.
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  QPalette p = fusion->standardPalette();
  QColor face = p.color(QPalette::Active, QPalette::Button);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(face.red(), face.green(), face.blue()));
  QColor base = p.color(QPalette::Active, QPalette::Base);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(base.red(), base.green(), base.blue()));
}

TEST_F(WindowTest, PaintIsClippedToTheUpdateRegion) {
  HWND h = Top();
  // Gets the window's initial painting out of the way, so the update region holds just the part
  // invalidated next.
  Drain();
  RECT part{10, 10, 20, 20};
  InvalidateRect(h, &part, FALSE);
  // Returning false leaves a message to its normal handling; true means the hook has dealt with
  // it.
  hook = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // BeginPaint sets the clip to the update region and marks it valid. The fill then covers far
    // more than the 10 x 10 part, so only that clip can keep the rest unpainted.
    HDC dc = BeginPaint(w, &ps);
    RECT all{0, 0, 300, 200};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(w, &ps);
    return true;
  };
  Drain();
  hook = nullptr;
  HDC dc = GetDC(h);
  EXPECT_EQ(GetPixel(dc, 10, 10), kBlack);
  EXPECT_EQ(GetPixel(dc, 19, 19), kBlack);
  EXPECT_EQ(GetPixel(dc, 20, 20), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_WINDOW));
  ReleaseDC(h, dc);
}

TEST_F(WindowTest, ScrollWindowMovesPixelsAndInvalidatesTheStrip) {
  HWND h = Top();
  Drain();
  HDC dc = GetDC(h);
  RECT band{0, 40, 300, 45};
  FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(h, dc);
  // Moves the content up 30 rows, so the band at 40 to 44 lands on 10 to 14. The bottom 30 rows
  // have nothing to show, which makes 170 to 200 the strip to repaint.
  ScrollWindow(h, 0, -30, nullptr, nullptr);
  dc = GetDC(h);
  EXPECT_EQ(GetPixel(dc, 100, 10), kBlack);
  EXPECT_EQ(GetPixel(dc, 100, 14), kBlack);
  EXPECT_NE(GetPixel(dc, 100, 40), kBlack);
  ReleaseDC(h, dc);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.top, 170);
  EXPECT_EQ(u.bottom, 200);
  EXPECT_EQ(u.right, 300);
}

TEST_F(WindowTest, CaretShowsInvertedWhileNotHidden) {
  HWND h = Top("TestWnd", WS_POPUP | WS_VISIBLE);
  Drain();
  // With no bitmap given the caret is a solid block, 2 wide and 12 high. Placed at (30, 40) it
  // covers the pixel (30, 45) that ink samples.
  ASSERT_TRUE(CreateCaret(h, 0, 2, 12));
  SetCaretPos(30, 40);
  auto ink = [&] { return Widget(h)->grab().toImage().pixel(30, 45) & 0xFFFFFFu; };
  EXPECT_EQ(ink(), 0xFFFFFFu);  // a new caret is hidden
  ShowCaret(h);
  EXPECT_EQ(ink(), 0x000000u);
  // Hiding is counted: two hides need two shows before the caret is visible again.
  HideCaret(h);
  HideCaret(h);
  ShowCaret(h);
  EXPECT_EQ(ink(), 0xFFFFFFu);  // hidden twice, shown once
  ShowCaret(h);
  EXPECT_EQ(ink(), 0x000000u);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 30);
  DestroyWindow(h);
  EXPECT_FALSE(GetCaretPos(&p));  // the caret went with its window
}

TEST_F(WindowTest, WindowImageIsSavedAsPng) {
  HWND h = Top("TestWnd", WS_POPUP | WS_VISIBLE);
  Drain();
  HDC dc = GetDC(h);
  RECT spot{100, 50, 110, 60};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &spot, red);
  DeleteObject(red);
  ReleaseDC(h, dc);
  TempDir dir;
  std::string path = std::string(dir.path()) + "/window.png";
  ASSERT_EQ(WindowSaveImage(h, path.c_str()), 0);
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 300);
  EXPECT_EQ(img.height(), 200);
  // QImage pixels hold red in the high byte, while COLORREF holds it in the low one, so kRed
  // cannot be used here. The mask drops the alpha byte.
  EXPECT_EQ(img.pixel(105, 55) & 0xFFFFFFu, 0xFF0000u);
  // Without a window the function returns 2 and not the 0 that means success.
  EXPECT_EQ(WindowSaveImage(0, path.c_str()), 2);
}

TEST_F(WindowTest, TrackingLineCrossesToolkitChildren) {
  HWND h = Top("TestWnd", WS_POPUP | WS_VISIBLE);
  Drain();
  // A toolkit widget as a child, as a built-in control would have.
  QWidget* native = new QWidget(Widget(h));
  // Makes the widget paint its palette's red itself, so the line has something other than white to
  // invert. The parent widget owns it and frees it.
  native->setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::red);
  native->setPalette(pal);
  native->setGeometry(50, 20, 60, 60);
  native->show();
  // Two columns, 80 and 81, over the full height. The child covers x 50 to 109 and y 20 to 79, so
  // the line runs across both child and parent.
  RECT line{80, 0, 82, 200};
  ASSERT_TRUE(WindowTrackRect(h, &line));
  QImage img = Widget(h)->grab().toImage();
  EXPECT_EQ(img.pixel(80, 50) & 0xFFFFFFu, 0x00FFFFu);   // red inverted, over the child
  EXPECT_EQ(img.pixel(81, 150) & 0xFFFFFFu, 0x000000u);  // white inverted
  EXPECT_EQ(img.pixel(82, 50) & 0xFFFFFFu, 0xFF0000u);   // beside it untouched
  // A null rectangle takes the line away, and the child's own red must return.
  WindowTrackRect(h, nullptr);
  img = Widget(h)->grab().toImage();
  EXPECT_EQ(img.pixel(80, 50) & 0xFFFFFFu, 0xFF0000u);
}

}  // namespace

TEST_F(WindowTest, ParentPictureShowsAroundAndUnderItsChildren) {
  HWND h = Top("TestWnd", WS_POPUP | WS_VISIBLE);
  HWND child = Child(h, 1, 50, 20, 60, 60);
  Drain();
  HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
  HDC dc = GetDC(h);
  RECT all{0, 0, 300, 200};
  // The parent is filled over its whole area, including the part under the child; the last check
  // depends on that part being kept.
  FillRect(dc, &all, red);
  ReleaseDC(h, dc);
  dc = GetDC(child);
  RECT inner{0, 0, 60, 60};
  FillRect(dc, &inner, blue);
  ReleaseDC(child, dc);
  DeleteObject(red);
  DeleteObject(blue);
  // The parent's part is the window less the child: every piece of it shows.
  struct Spot {
    int x, y;
    QRgb want;
  };
  // The child covers x 50 to 109 and y 20 to 79. The list takes its centre and two opposite
  // corners, a pixel just outside each side, and the window's four corners. Colours are in QRgb
  // order, so 0x0000FF is blue.
  const Spot spots[] = {{80, 50, 0x0000FFu},   {50, 20, 0x0000FFu}, {109, 79, 0x0000FFu}, {49, 50, 0xFF0000u},
                        {110, 50, 0xFF0000u},  {80, 19, 0xFF0000u}, {80, 80, 0xFF0000u},  {0, 0, 0xFF0000u},
                        {299, 199, 0xFF0000u}, {299, 0, 0xFF0000u}, {0, 199, 0xFF0000u}};
  QImage img = Widget(h)->grab().toImage();
  for (const Spot& s : spots) EXPECT_EQ(img.pixel(s.x, s.y) & 0xFFFFFFu, s.want) << s.x << "," << s.y;
  // Hidden, the child no longer covers the parent's kept picture.
  ShowWindow(child, SW_HIDE);
  // The test draws nothing after hiding the child, so the red at its centre can only come from the
  // parent's earlier fill.
  img = Widget(h)->grab().toImage();
  EXPECT_EQ(img.pixel(80, 50) & 0xFFFFFFu, 0xFF0000u);
}
