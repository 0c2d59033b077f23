// The toolbar against a QToolBar of QToolButtons showing the same images
// (the three drawn strips cut into icons, the same button sizes), both 1000 x
// 77 pixels (offscreen unless a platform is named). Each iteration does the
// work once with each, alternating which goes first, and keeps the pair's
// ratio (below 1: the toolbar is faster); every figure ends with the picture
// on the toolkit's backing store.
//   BM_ToolbarRepaint   every button painted again
//   BM_ToolbarViewSwitch the next view's layout: the filter group shown or
//                        moved away, the command buttons' count and images
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <vector>

#include "controls/btn_group.h"
#include "controls/tool.h"
#include "controls/tool_bitmaps.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_object.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"
#include "support/paired_ratio.h"

namespace {

constexpr int kWidth = 1000;

HWND g_top = 0, g_tool = 0;
QWidget* g_peerTop = nullptr;
QToolBar* g_peer = nullptr;
std::vector<QAction*> g_views, g_filters, g_commands;
std::vector<QIcon> g_commandIcons;

LRESULT TopProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The images of a strip as icons, cut from the bitmap's own surface.
std::vector<QIcon> Icons(const char* name, int width, int count) {
  HBITMAP strip = ToolBitmapCreate(name);
  GdiBitmap* b = GdiGetBitmap(strip);
  if (!b || !b->surface) std::abort();
  QImage all = b->surface->image.copy();
  std::vector<QIcon> out;
  for (int i = 0; i < count; ++i)
    out.push_back(QIcon(QPixmap::fromImage(all.copy(i * width, 0, width, kToolImageHeight))));
  DeleteObject(strip);
  return out;
}

std::vector<QAction*> Group(const std::vector<QIcon>& icons, int count, int buttonWidth, bool radio) {
  std::vector<QAction*> out;
  for (int i = 0; i < count; ++i) {
    QAction* a = g_peer->addAction(icons[static_cast<size_t>(i)], QString());
    if (auto* b = qobject_cast<QToolButton*>(g_peer->widgetForAction(a))) b->setFixedSize(buttonWidth, 72);
    a->setCheckable(radio);
    out.push_back(a);
  }
  return out;
}

void Flush() { QCoreApplication::processEvents(); }

void Setup() {
  if (g_tool) return;
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  UiStart();
  ToolRegister(0);
  WNDCLASS wc{};
  wc.lpfnWndProc = &TopProc;
  wc.lpszClassName = "ToolBenchTop";
  RegisterClass(&wc);
  g_top = CreateWindow("ToolBenchTop", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kToolHeight, 0, 0, 0, nullptr);
  g_tool = ToolCreate(g_top);
  MoveWindow(g_tool, 0, 0, kWidth, kToolHeight, TRUE);
  SendMessage(g_tool, TOOL_SETVIEW, 0, 0);
  SendMessage(g_tool, TOOL_SETFILTER, 1, 0);
  UpdateWindow(g_top);

  g_peerTop = new QWidget();
  g_peerTop->setGeometry(0, 100, kWidth, kToolHeight);
  auto* box = new QHBoxLayout(g_peerTop);
  box->setContentsMargins(0, 0, 0, 0);
  g_peer = new QToolBar();
  g_peer->setIconSize(QSize(kToolCmdImageWidth, kToolImageHeight));
  box->addWidget(g_peer);
  g_views = Group(Icons("VIEWS", kToolViewImageWidth, kToolViewImages), kToolViewImages, 61, true);
  g_peer->addSeparator();
  g_filters = Group(Icons("FILTERS", kToolViewImageWidth, kToolFilterImages), kToolFilterImages, 61, true);
  g_peer->addSeparator();
  g_commandIcons = Icons("CMDS", kToolCmdImageWidth, kToolCmdImages);
  g_commands = Group(g_commandIcons, kToolCommandMax, 65, false);
  g_views[0]->setChecked(true);
  g_filters[0]->setChecked(true);
  for (size_t i = 1; i < g_commands.size(); ++i) g_commands[i]->setVisible(false);
  g_peerTop->show();
  Flush();
}

// Every window of the toolbar invalidated and painted.
void ToolbarRepaint() {
  InvalidateRect(g_tool, nullptr, TRUE);
  for (int id : {kToolViewsId, kToolFiltersId, kToolCommandsId}) InvalidateRect(GetDlgItem(g_tool, id), nullptr, TRUE);
  UpdateWindow(g_tool);
  for (int id : {kToolViewsId, kToolFiltersId, kToolCommandsId}) UpdateWindow(GetDlgItem(g_tool, id));
  Flush();
}

void PeerRepaint() {
  g_peer->repaint();
  Flush();
}

void BM_ToolbarRepaint(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  for (auto _ : state) state.SetIterationTime(pairs.Pair(ToolbarRepaint, PeerRepaint));
  pairs.Report(state);
}
BENCHMARK(BM_ToolbarRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int g_view = 0;

void ToolbarSwitch() {
  SendMessage(g_tool, TOOL_SETVIEW, static_cast<WPARAM>(g_view), 0);
  for (int id : {kToolViewsId, kToolFiltersId, kToolCommandsId}) UpdateWindow(GetDlgItem(g_tool, id));
  UpdateWindow(g_tool);
  Flush();
}

// The same work with the peer: the view's button checked, the filters
// shown only in the Estimate Sheet view, the commands' count and images.
void PeerSwitch() {
  static const int kImages[3][6] = {{0, -1, -1, -1, -1, -1}, {0, 6, 8, 7, 9, -1}, {0, 1, 2, 3, 4, 5}};
  g_views[static_cast<size_t>(g_view)]->setChecked(true);
  for (size_t i = 0; i < g_views.size(); ++i) g_views[i]->setChecked(static_cast<int>(i) == g_view);
  for (QAction* a : g_filters) a->setVisible(g_view == 0);
  for (size_t i = 0; i < g_commands.size(); ++i) {
    int image = kImages[g_view][i];
    g_commands[i]->setVisible(image >= 0);
    if (image >= 0) g_commands[i]->setIcon(g_commandIcons[static_cast<size_t>(image)]);
  }
  Flush();
}

void BM_ToolbarViewSwitch(benchmark::State& state) {
  Setup();
  PairedRatio pairs;
  int i = 0;
  for (auto _ : state) {
    g_view = ++i % 3;
    state.SetIterationTime(pairs.Pair(ToolbarSwitch, PeerSwitch));
  }
  pairs.Report(state);
}
BENCHMARK(BM_ToolbarViewSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
