// Product and peer timed in pairs inside one benchmark loop: each iteration
// runs both, the one first that ran second last time, and keeps the ratio of
// the pair. The counters are the per-pair ratio product / peer (median, min,
// max) and the median time of each side.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class PairedTimes {
 public:
  // Runs one pair; `ours` and `peer` are called once each.
  template <typename Ours, typename Peer>
  void Run(Ours&& ours, Peer&& peer) {
    double a, b;
    if (first_ours_) {
      a = Time(ours);
      b = Time(peer);
    } else {
      b = Time(peer);
      a = Time(ours);
    }
    first_ours_ = !first_ours_;
    ours_.push_back(a);
    peer_.push_back(b);
    if (b > 0) ratios_.push_back(a / b);
  }

  // The counters, with the times in `unit` (1e3: ms, 1e9: ns) per `per`
  // repetitions inside one call.
  void Report(benchmark::State& state, const char* unit, double scale, double per = 1) {
    if (ratios_.empty()) return;
    state.counters["ratio_median"] = Median(ratios_);
    state.counters["ratio_min"] = *std::min_element(ratios_.begin(), ratios_.end());
    state.counters["ratio_max"] = *std::max_element(ratios_.begin(), ratios_.end());
    state.counters[std::string("ours_") + unit] = Median(ours_) * scale / per;
    state.counters[std::string("peer_") + unit] = Median(peer_) * scale / per;
  }

 private:
  template <typename F>
  static double Time(F& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  bool first_ours_ = true;
  std::vector<double> ours_, peer_, ratios_;
};
