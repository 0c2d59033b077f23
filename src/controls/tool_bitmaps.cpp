// The toolbar's pictures, drawn with lines, shapes and text so that they
// scale with nothing and need no image files. Every picture keeps to the
// upper 36 pixels of its image; the caption takes the two lines below.
#include "controls/tool_bitmaps.h"

#include <strings.h>

#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace {

// The image height adds up from this: 36 rows of picture, one row of gap and two caption lines of
// 12 make 61, which is kToolImageHeight.
constexpr int kPictureHeight = 36;

// Selects a pen and brush for the lifetime of the object. Several may be alive on one DC: each
// remembers what the one before had selected, and C++ destroys them in reverse order, so no object
// is deleted while still selected. A copy would delete the same handles twice.
struct Pen {
  HDC dc;
  HPEN pen;
  HBRUSH brush;
  HGDIOBJ oldPen, oldBrush;
  Pen(HDC d, COLORREF line, COLORREF fill, bool hollow = false) : dc(d) {
    pen = CreatePen(PS_SOLID, 1, line);
    // A hollow pen ignores `fill` and uses the stock null brush, which is not kept in `brush` and
    // so is not deleted.
    brush = hollow ? 0 : CreateSolidBrush(fill);
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, hollow ? GetStockObject(NULL_BRUSH) : brush);
  }
  ~Pen() {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (brush) DeleteObject(brush);
  }
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 160);
constexpr COLORREF kYellow = RGB(255, 255, 160);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(176, 0, 0);

// LineTo leaves out the end point, so a line from 3 to 10 colours pixels 3 to 9.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A sheet of paper with ruled lines.
void Page(HDC dc, int x, int y, int w, int h, int lines) {
  // Rules are 4 pixels apart and the first lies 7 below the top. Five lines on a page 32 high end
  // at 23; the caller must choose a count that fits, as nothing is clipped here.
  Pen p(dc, kBlack, kWhite);
  Rectangle(dc, x, y, x + w, y + h);
  Pen q(dc, kGray, kWhite, true);
  for (int i = 1; i <= lines; ++i) Line(dc, x + 3, y + 3 + i * 4, x + w - 3, y + 3 + i * 4);
}

// A small spreadsheet: a header row and a few columns.
void Grid(HDC dc, int x, int y, int w, int h, int columns, int mark) {
  // `mark` is the column to highlight, counted from 0, and -1 highlights none. The fills come
  // before the grey lines so that the grid stays visible over them.
  Pen p(dc, kBlack, kWhite);
  Rectangle(dc, x, y, x + w, y + h);
  RECT head{x + 1, y + 1, x + w - 1, y + 6};
  HBRUSH b = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &head, b);
  DeleteObject(b);
  if (mark >= 0) {
    int cw = w / columns;
    RECT col{x + 1 + mark * cw, y + 6, x + (mark + 1) * cw, y + h - 1};
    HBRUSH m = CreateSolidBrush(kYellow);
    FillRect(dc, &col, m);
    DeleteObject(m);
  }
  Pen q(dc, kGray, kWhite, true);
  // Multiplying before dividing spreads the rounding over the columns: a width of 34 with 4
  // columns puts the lines at 8, 17 and 25, where a fixed step of 8 would leave the last column
  // too wide.
  for (int c = 1; c < columns; ++c) Line(dc, x + c * w / columns, y + 1, x + c * w / columns, y + h - 1);
  for (int r = y + 10; r < y + h - 1; r += 5) Line(dc, x + 1, r, x + w - 1, r);
}

void Glyph(HDC dc, int x, int y, int w, int h, const char* text, COLORREF color, int height) {
  // A negative height asks for the character height in pixels, without the font's internal
  // leading. The text is drawn over the picture without a box only because ToolBitmapCreate has
  // set the background mode to transparent.
  HFONT f = CreateFont(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc, f);
  SetTextColor(dc, color);
  RECT r{x, y, x + w, y + h};
  DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(f);
}

void Caption(HDC dc, int x, int w, const char* text) {
  HFONT f = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc, f);
  SetTextColor(dc, kBlack);
  // Single-line drawing does not break at a newline, so the text is split and drawn in two calls.
  // "Totals\nPage" gives 6 characters for the upper line and the rest for the lower; a caption
  // without a newline leaves the lower line blank.
  const char* nl = std::strchr(text, '\n');
  int first = nl ? static_cast<int>(nl - text) : static_cast<int>(std::strlen(text));
  RECT a{x, kPictureHeight + 1, x + w, kPictureHeight + 13};
  DrawText(dc, text, first, &a, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (nl) {
    RECT b{x, kPictureHeight + 13, x + w, kPictureHeight + 25};
    DrawText(dc, nl + 1, -1, &b, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  DeleteObject(f);
}

// Drawn from back to front: the body covers the foot of the paper going in, and the printed sheet
// then covers the body's lower edge. The order of the calls makes the overlap.
void Printer(HDC dc, int cx) {
  int x = cx - 14;
  Page(dc, x + 6, 4, 16, 12, 1);
  {
    Pen p(dc, kBlack, RGB(192, 192, 192));
    Rectangle(dc, x, 14, x + 28, 28);
  }
  Pen q(dc, kBlack, kWhite);
  Rectangle(dc, x + 5, 24, x + 23, 33);
  Pen g(dc, kGreen, kGreen);
  Rectangle(dc, x + 22, 17, x + 25, 20);
}

void Calculator(HDC dc, int cx) {
  int x = cx - 10;
  {
    Pen p(dc, kBlack, RGB(64, 64, 64));
    Rectangle(dc, x, 3, x + 20, 33);
  }
  Pen d(dc, kBlack, RGB(200, 230, 200));
  Rectangle(dc, x + 3, 6, x + 17, 12);
  Pen k(dc, kBlack, kWhite);
  // Keys are 4 pixels wide at a step of 5. The third column ends at x + 17, flush with the display
  // above.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) Rectangle(dc, x + 3 + c * 5, 14 + r * 5, x + 7 + c * 5, 18 + r * 5);
}

void Tablet(HDC dc, int cx) {
  int x = cx - 15;
  {
    Pen p(dc, kBlack, RGB(96, 96, 96));
    Rectangle(dc, x, 8, x + 30, 32);
  }
  {
    Pen a(dc, kGray, RGB(224, 224, 224));
    Rectangle(dc, x + 3, 11, x + 27, 29);
  }
  Pen pen(dc, kBlue, kBlue);
  POINT stylus[4] = {{x + 18, 20}, {x + 28, 3}, {x + 31, 5}, {x + 20, 22}};
  Polygon(dc, stylus, 4);
}

void Database(HDC dc, int cx) {
  int x = cx - 12;
  Pen p(dc, kBlack, RGB(160, 192, 255));
  // The rectangle comes first, so that the two ellipses cover its straight top and bottom edges
  // and the whole reads as a cylinder.
  Rectangle(dc, x, 8, x + 24, 30);
  Ellipse(dc, x, 25, x + 24, 34);
  Ellipse(dc, x, 3, x + 24, 13);
  Pen pencil(dc, kRed, kRed);
  POINT tip[4] = {{x + 16, 30}, {x + 27, 16}, {x + 30, 19}, {x + 19, 33}};
  Polygon(dc, tip, 4);
}

void Ruler(HDC dc, int cx) {
  int x = cx - 16;
  {
    Pen p(dc, kBlack, kYellow);
    POINT tri[3] = {{x, 32}, {x + 32, 32}, {x, 4}};
    Polygon(dc, tri, 3);
  }
  Pen q(dc, kBlack, kWhite, true);
  for (int i = 4; i < 30; i += 4) Line(dc, x + i, 32, x + i, 29);
  Pen r(dc, kBlack, kWhite);
  POINT hole[3] = {{x + 5, 27}, {x + 14, 27}, {x + 5, 18}};
  Polygon(dc, hole, 3);
}

// `i` is the view number and indexes the captions too, so the order of pictures, captions and
// views must stay the same. The default branch serves image 2 only, since the strip has three
// images.
void DrawView(HDC dc, int i, int x, int w) {
  int cx = x + w / 2;
  static const char* const kCaptions[] = {"Estimate\nSheet", "Totals\nPage", "Item\nTakeoff"};
  switch (i) {
    case 0:
      Grid(dc, cx - 17, 4, 34, 28, 4, -1);
      break;
    case 1:
      Page(dc, cx - 12, 2, 24, 32, 5);
      {
        Pen p(dc, kBlack, kBlack);
        Line(dc, cx - 3, 27, cx + 9, 27);
        Line(dc, cx - 3, 29, cx + 9, 29);
      }
      break;
    default:
      Ruler(dc, cx);
      break;
  }
  Caption(dc, x, w, kCaptions[i]);
}

// `i` is the image index held in the toolbar's command tables, not a button position. A new
// picture needs a case, a caption at the same index and a higher kToolCmdImages.
void DrawCommand(HDC dc, int i, int x, int w) {
  int cx = x + w / 2;
  static const char* const kCaptions[] = {"Print",          "Add\nItems",  "Unique\nItem", "Digitizer",
                                          "Calculator",     "Edit\nItems", "Net\nMarkups", "Bonds",
                                          "Gross\nMarkups", "Sales\nTax"};
  switch (i) {
    case 0:
      Printer(dc, cx);
      break;
    case 1:
      Page(dc, cx - 12, 2, 22, 30, 4);
      Glyph(dc, cx - 2, 12, 18, 22, "+", kGreen, 22);
      break;
    case 2:
      Page(dc, cx - 11, 2, 22, 30, 0);
      Glyph(dc, cx - 11, 4, 22, 28, "1", kBlue, 20);
      break;
    case 3:
      Tablet(dc, cx);
      break;
    case 4:
      Calculator(dc, cx);
      break;
    case 5:
      Database(dc, cx);
      break;
    case 6:
      Glyph(dc, x, 2, w, 32, "%", kBlue, 26);
      break;
    case 7: {
      Pen p(dc, RGB(128, 96, 0), RGB(255, 215, 0));
      Ellipse(dc, cx - 14, 3, cx + 14, 31);
      Glyph(dc, cx - 14, 3, 28, 28, "B", RGB(128, 64, 0), 18);
      break;
    }
    case 8:
      Glyph(dc, x, 2, w, 32, "%", kRed, 26);
      Glyph(dc, cx + 6, 20, 14, 14, "+", kRed, 14);
      break;
    default:
      Glyph(dc, x, 2, w, 32, "$", kGreen, 26);
      break;
  }
  Caption(dc, x, w, kCaptions[i]);
}

void DrawFilter(HDC dc, int i, int x, int w) {
  int cx = x + w / 2;
  static const char* const kCaptions[] = {"All\nDetails", "Labor\nOnly",     "Material\nOnly",
                                          "Subs\nOnly",   "Major\nSections", "Divisions"};
  static const char* const kLetters[] = {"", "L", "M", "S", "", ""};
  // `i` is the button position, not the filter number. The first four are grids, where 1 to 3
  // highlight the column of that index and 0 highlights none; positions 4 and 5 are pages.
  if (i < 4) {
    Grid(dc, cx - 17, 4, 34, 28, 4, i == 0 ? -1 : i);
    if (kLetters[i][0]) Glyph(dc, cx - 17, 6, 14, 26, kLetters[i], kBlue, 14);
  } else {
    Page(dc, cx - 14, 2, 28, 32, 0);
    Pen p(dc, kBlack, kBlack);
    // Position 4 gets four rows 6 apart (8, 14, 20, 26), position 5 three rows 8 apart (8, 16,
    // 24).
    for (int r = 0; r < (i == 4 ? 4 : 3); ++r) {
      int y = 8 + r * (i == 4 ? 6 : 8);
      Line(dc, cx - 10, y, cx + 2, y);
      Line(dc, cx + 5, y, cx + 11, y);
    }
  }
  Caption(dc, x, w, kCaptions[i]);
}

}  // namespace

HBITMAP ToolBitmapCreate(const char* name) {
  int count = 0, width = kToolViewImageWidth;
  void (*draw)(HDC, int, int, int) = nullptr;
  if (!name) return 0;
  if (strcasecmp(name, "VIEWS") == 0) {
    count = kToolViewImages;
    draw = &DrawView;
  } else if (strcasecmp(name, "CMDS") == 0) {
    count = kToolCmdImages;
    width = kToolCmdImageWidth;
    draw = &DrawCommand;
  } else if (strcasecmp(name, "FILTERS") == 0) {
    count = kToolFilterImages;
    draw = &DrawFilter;
  } else {
    return 0;
  }
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and a strip
  // compatible with that would have no colours.
  HBITMAP strip = CreateCompatibleBitmap(screen, count * width, kToolImageHeight);
  ReleaseDC(0, screen);
  if (!dc || !strip) {
    if (dc) DeleteDC(dc);
    if (strip) DeleteObject(strip);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, count * width, kToolImageHeight};
  // The face colour is read once, when the strip is made. It must fill the strip before anything
  // is drawn, because masked drawing takes the top-left pixel as the transparent colour.
  HBRUSH key = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &all, key);
  DeleteObject(key);
  SetBkMode(dc, TRANSPARENT);
  // Each picture gets its own left edge and width: command image 3 starts at 3 * 54 = 162.
  for (int i = 0; i < count; ++i) draw(dc, i, i * width, width);
  // The strip has to leave the DC before the DC is deleted and the caller can select it elsewhere.
  SelectObject(dc, old);
  DeleteDC(dc);
  return strip;
}
