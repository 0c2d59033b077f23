// The cost mark's letters, set pixel by pixel so that they stay sharp at
// their small size whatever fonts the machine has.
#include "controls/cost_mark_bitmap.h"

#include "platform/os/resource.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace {

constexpr int kLetterRows = 7;

// One letter a cell, four pixels wide: bit 3 of a row is its left pixel.
constexpr uint8_t kLetters[kCostMarkCells][kLetterRows] = {
    {0x8, 0x8, 0x8, 0x8, 0x8, 0x8, 0xF},  // L: labor
    {0x9, 0xF, 0xF, 0x9, 0x9, 0x9, 0x9},  // M: material
    {0xF, 0x8, 0x8, 0xE, 0x8, 0x8, 0xF},  // E: equipment
    {0x7, 0x8, 0x8, 0x6, 0x1, 0x1, 0xE},  // S: subcontractor
    {0x6, 0x9, 0x9, 0x9, 0x9, 0x9, 0x6},  // O: other
};
constexpr COLORREF kColors[kCostMarkCells] = {RGB(200, 40, 40), RGB(40, 120, 200), RGB(230, 140, 0), RGB(40, 160, 60),
                                              RGB(130, 60, 170)};

void Fill(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  RECT r{x0, y0, x1, y1};
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

}  // namespace

HBITMAP CostMarkBitmapCreate(const char* name) {
  if (!IS_INTRESOURCE(name) || reinterpret_cast<uintptr_t>(name) != kCostMarkBitmap) return 0;
  constexpr int kWidth = kCostMarkCells * kCostMarkCellWidth;
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, 2 * kCostMarkCellHeight);
  ReleaseDC(0, screen);
  if (!dc || !bitmap) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  Fill(dc, 0, 0, kWidth, kCostMarkCellHeight, RGB(255, 255, 255));
  Fill(dc, 0, kCostMarkCellHeight, kWidth, 2 * kCostMarkCellHeight, RGB(0, 0, 0));
  for (int i = 0; i < kCostMarkCells; ++i)
    for (int row = 0; row < kLetterRows; ++row)
      for (int col = 0; col < 4; ++col) {
        if (!(kLetters[i][row] & (0x8 >> col))) continue;
        int x = i * kCostMarkCellWidth + col, y = 1 + row;
        SetPixel(dc, x, y, RGB(0, 0, 0));
        SetPixel(dc, x, kCostMarkCellHeight + y, kColors[i]);
      }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}
