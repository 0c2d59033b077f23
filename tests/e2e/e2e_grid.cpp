// A small grid program for the end-to-end grid test: the test provider's
// 32,000 rows in a sheet-style grid filling a window. It prints where the
// cells and a column edge are (screen pixels), every notification with the
// grid's state, every SetCell the provider sees, and the column's width when
// it changes; quits after 30 seconds.
#include <cstdio>
#include <string>

#include "gui/spread_test_provider.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "sheet/spread.h"

namespace {

constexpr int kGridId = 250;
TestProvider* g_prov = nullptr;
HWND g_grid = 0;
size_t g_seen = 0;  // SetCell entries printed
int g_width = -1;   // the quantity column's last printed width

void Report() {
  for (; g_seen < g_prov->setCells.size(); ++g_seen) printf("SETCELL %s\n", g_prov->setCells[g_seen].c_str());
  int16_t width = static_cast<int16_t>(g_prov->layoutColumns[TestProvider::kQty].pixelWidth);
  if (width != g_width) {
    g_width = width;
    printf("WIDTH %d\n", width);
  }
  fflush(stdout);
}

void PrintPoint(const char* name, POINT p) {
  ClientToScreen(g_grid, &p);
  printf("%s %ld %ld\n", name, static_cast<long>(p.x), static_cast<long>(p.y));
}

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      if (CommandId(w) == kGridId) {
        LRESULT cur = SendMessage(g_grid, SPM_GETCURRENT, 0, 0);
        printf("NOTE %u top=%d row=%d col=%d\n", CommandCode(l),
               static_cast<int>(SendMessage(g_grid, SPM_GETTOPROW, 0, 0)), static_cast<int16_t>(LOWORD(cur)),
               static_cast<int16_t>(HIWORD(cur)));
        Report();
      }
      return 0;
    case WM_SIZE:
      if (g_grid) MoveWindow(g_grid, 0, 0, LOWORD(l), HIWORD(l), TRUE);
      return 0;
    case WM_TIMER:
      if (w == 2) {
        Report();
        return 0;
      }
      PostQuitMessage(1);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UiStart(&argc, argv);
  if (!SpreadRegister(0)) return 2;
  WNDCLASS wc{};
  wc.lpfnWndProc = &Proc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "E2EGridHost";
  RegisterClass(&wc);
  HWND top = CreateWindow("E2EGridHost", "Tarvik grid", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, 0, 0, 0, nullptr);
  if (!top) return 2;
  TestProvider prov;
  g_prov = &prov;
  RECT r;
  GetClientRect(top, &r);
  g_grid = CreateWindow("Spread", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | 0x517C, 0, 0, r.right, r.bottom,
                        top, static_cast<HMENU>(kGridId), 0, nullptr);
  if (!g_grid) return 2;
  SendMessage(g_grid, SPM_SETPROVIDER, 0, reinterpret_cast<LPARAM>(&prov.block));
  SendMessage(g_grid, SPM_SETLAYOUT, 0, reinterpret_cast<LPARAM>(prov.Layout()));
  SetFocus(g_grid);
  UpdateWindow(g_grid);
  SetTimer(top, 1, 30000, nullptr);
  SetTimer(top, 2, 100, nullptr);
  // Where the test clicks: the quantity of row 2, and that column's right
  // edge in the header. A row is the system font's height plus 6.
  SpreadMetrics m{0, -1, -1, -1};
  SendMessage(g_grid, SPM_GETMETRICS, 0, reinterpret_cast<LPARAM>(&m));
  int x = m.labelWidth;
  for (int c = 0; c < TestProvider::kQty; ++c) x += prov.layoutColumns[c].pixelWidth;
  int qtyWidth = prov.layoutColumns[TestProvider::kQty].pixelWidth;
  SIZE sz{};
  HDC dc = GetDC(g_grid);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextExtentPoint(dc, "0", 1, &sz);
  SelectObject(dc, old);
  ReleaseDC(g_grid, dc);
  int rowHeight = static_cast<int>(sz.cy) + 6;
  PrintPoint("CELL", POINT{x + qtyWidth / 2, m.headerHeight + 2 * rowHeight + rowHeight / 2});
  PrintPoint("EDGE", POINT{x + qtyWidth, m.headerHeight / 2});
  Report();
  printf("READY\n");
  fflush(stdout);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}
