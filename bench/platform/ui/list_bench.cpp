// Filling a list box with 50,000 strings with item data (the length of the
// item database's lists), LB_ADDSTRING and LB_SETITEMDATA for each, paired in
// one loop with the toolkit doing the same (offscreen unless a platform is
// named). Every list is shown in a window of the same size; each fill starts
// from an empty list and ends back in the toolkit's loop, which lays the list
// out and paints it once (a direct repaint of a child view paints nothing
// when the view's own region needs none).
// Peers:
// - a QListView over a QStringListModel, the strings set as one list and the
//   item data kept beside them: the least the toolkit can do for the same
//   list;
// - a QListWidget with one item (text and data) added at a time.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "paired.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"

namespace {

constexpr int kItems = 50000;

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(kItems);
    char buf[96];
    for (int i = 0; i < kItems; ++i) {
      snprintf(buf, sizeof buf, "%05d %s, %d mm", i, i % 3 ? "Concrete footing, formed" : "Rebar #4 at 12\" o.c.",
               100 + i % 900);
      t.emplace_back(buf);
    }
    return t;
  }();
  return texts;
}

HWND OurList() {
  static HWND list = [] {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UiControlsRegister();
    HWND top =
        CreateWindow("LISTBOX", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 400, 600, 0, 0, 0, nullptr);
    return top;
  }();
  return list;
}

QListWidget* PeerWidget() {
  static QListWidget* list = [] {
    auto* l = new QListWidget();
    l->setGeometry(420, 0, 400, 600);
    l->setUniformItemSizes(true);
    l->show();
    QCoreApplication::processEvents();
    return l;
  }();
  return list;
}

// The view-and-model peer, with its item data beside the strings.
struct PeerView {
  QListView* view = nullptr;
  QStringListModel* model = nullptr;
  std::vector<qulonglong> data;
};

PeerView& Peer() {
  static PeerView peer = [] {
    PeerView p;
    p.view = new QListView();
    p.model = new QStringListModel(p.view);
    p.view->setModel(p.model);
    p.view->setGeometry(420, 0, 400, 600);
    p.view->setUniformItemSizes(true);
    p.view->show();
    QCoreApplication::processEvents();
    return p;
  }();
  return peer;
}

// The rows our list's view shows.
int ShownRows(HWND h) {
  auto* view = qobject_cast<QAbstractItemView*>(WndGet(h)->native);
  return view ? view->model()->rowCount() : -1;
}

void FillOurs(HWND h) {
  SendMessage(h, LB_RESETCONTENT, 0, 0);
  const std::vector<std::string>& texts = Texts();
  for (int i = 0; i < kItems; ++i) {
    LRESULT at = SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[static_cast<size_t>(i)].c_str()));
    SendMessage(h, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i) * 214);
  }
  QCoreApplication::processEvents();  // laid out and painted, as back in the loop
}

void FillPeerView(PeerView& p) {
  p.model->setStringList(QStringList());
  p.data.clear();
  const std::vector<std::string>& texts = Texts();
  QStringList strings;
  strings.reserve(kItems);
  p.data.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    // The same conversion from Windows-1252 bytes the program's texts need.
    strings.append(QString::fromLatin1(texts[static_cast<size_t>(i)].c_str()));
    p.data.push_back(static_cast<qulonglong>(i) * 214);
  }
  p.model->setStringList(strings);
  QCoreApplication::processEvents();
}

void FillPeerWidget(QListWidget* l) {
  l->clear();
  const std::vector<std::string>& texts = Texts();
  for (int i = 0; i < kItems; ++i) {
    auto* item = new QListWidgetItem(QString::fromLatin1(texts[static_cast<size_t>(i)].c_str()));
    item->setData(Qt::UserRole, static_cast<qulonglong>(i) * 214);
    l->addItem(item);
  }
  QCoreApplication::processEvents();
}

// Against the view over a string list model: the fair peer.
void BM_FillList_VsListView(benchmark::State& state) {
  HWND h = OurList();
  PeerView& peer = Peer();
  Texts();
  PairedTimes pairs;
  for (auto _ : state) pairs.Run([&] { FillOurs(h); }, [&] { FillPeerView(peer); });
  fprintf(stderr, "shown %d peer %d\n", ShownRows(h), peer.model->rowCount());
  if (ShownRows(h) != kItems || peer.model->rowCount() != kItems) state.SkipWithError("short fill");
  pairs.Report(state, "ms", 1e3);
}
BENCHMARK(BM_FillList_VsListView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Against the item widget, one item at a time (the earlier peer).
void BM_FillList_VsListWidget(benchmark::State& state) {
  HWND h = OurList();
  QListWidget* peer = PeerWidget();
  Texts();
  PairedTimes pairs;
  for (auto _ : state) pairs.Run([&] { FillOurs(h); }, [&] { FillPeerWidget(peer); });
  if (ShownRows(h) != kItems || peer->count() != kItems) state.SkipWithError("short fill");
  pairs.Report(state, "ms", 1e3);
}
BENCHMARK(BM_FillList_VsListWidget)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same into a sorted list, where each string finds its place.
void BM_FillSortedList_Ours(benchmark::State& state) {
  static HWND h = [] {
    UiControlsRegister();
    return CreateWindow("LISTBOX", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | LBS_SORT, 840, 0, 400, 600, 0, 0, 0,
                        nullptr);
  }();
  for (auto _ : state) FillOurs(h);
}
BENCHMARK(BM_FillSortedList_Ours)->Unit(benchmark::kMillisecond);

}  // namespace
