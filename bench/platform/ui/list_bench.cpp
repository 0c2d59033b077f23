// Filling a list box with 50,000 strings with item data (the length of the
// item database's lists), LB_ADDSTRING and LB_SETITEMDATA for each, against
// filling a plain QListWidget with the same strings and data in the same
// run (offscreen unless a platform is named). Both lists are shown, in windows of the same size; each fill starts
// from an empty list and ends with the list laid out and painted once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

QListWidget* PeerList() {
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

void FillOurs(HWND h) {
  SendMessage(h, LB_RESETCONTENT, 0, 0);
  const std::vector<std::string>& texts = Texts();
  for (int i = 0; i < kItems; ++i) {
    LRESULT at = SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[static_cast<size_t>(i)].c_str()));
    SendMessage(h, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i) * 214);
  }
  WndGet(h)->native->repaint();
}

void FillPeer(QListWidget* l) {
  l->clear();
  const std::vector<std::string>& texts = Texts();
  for (int i = 0; i < kItems; ++i) {
    // The same conversion from Windows-1252 bytes the program's texts need.
    auto* item = new QListWidgetItem(QString::fromLatin1(texts[static_cast<size_t>(i)].c_str()));
    item->setData(Qt::UserRole, static_cast<qulonglong>(i) * 214);
    l->addItem(item);
  }
  l->repaint();
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_FillList_SideBySide(benchmark::State& state) {
  HWND h = OurList();
  QListWidget* peer = PeerList();
  Texts();
  double ours = 0, qt = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    FillOurs(h);
    auto t1 = std::chrono::steady_clock::now();
    FillPeer(peer);
    auto t2 = std::chrono::steady_clock::now();
    ours += Seconds(t1 - t0);
    qt += Seconds(t2 - t1);
  }
  if (SendMessage(h, LB_GETCOUNT, 0, 0) != kItems || peer->count() != kItems) state.SkipWithError("short fill");
  double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["qt_ms"] = qt / n * 1e3;
  state.counters["ratio"] = qt > 0 ? ours / qt : 0;
}
BENCHMARK(BM_FillList_SideBySide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
