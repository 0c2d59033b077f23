// Paired ratios: a benchmark runs the product and its peer alternately in
// one loop (the order swapped every other pair, so neither always runs on a
// warm cache), times each, and keeps every pair's ratio product / peer.
// Report() sets the counters
//   tarvik_ms, peer_ms   median time of one run of each,
//   ratio                median of the pairs' ratios (below 1: the product
//                        is faster), ratio_min, ratio_max,
//   pairs                how many pairs were measured.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class PairedRatio {
 public:
  using Clock = std::chrono::steady_clock;

  // Runs `product` and `peer` once each, in alternating order, and keeps
  // their times (ms) and ratio; returns the product's time in seconds for
  // State::SetIterationTime.
  template <typename Product, typename Peer>
  double Pair(Product&& product, Peer&& peer) {
    double a = 0, b = 0;
    if (product_.size() % 2 == 0) {
      a = Time(product);
      b = Time(peer);
    } else {
      b = Time(peer);
      a = Time(product);
    }
    Add(a, b);
    return a / 1000;
  }

  // Adds a pair timed by the caller (ms).
  void Add(double productMs, double peerMs) {
    product_.push_back(productMs);
    peer_.push_back(peerMs);
    ratio_.push_back(peerMs > 0 ? productMs / peerMs : 0);
  }

  // `prefix` names a second peer of the same benchmark ("wal_" gives
  // wal_ratio, wal_peer_ms, ...).
  void Report(benchmark::State& state, const std::string& prefix = "") const {
    if (ratio_.empty()) return;
    if (prefix.empty()) state.counters["tarvik_ms"] = Median(product_);
    state.counters[prefix + "peer_ms"] = Median(peer_);
    state.counters[prefix + "ratio"] = Median(ratio_);
    state.counters[prefix + "ratio_min"] = *std::min_element(ratio_.begin(), ratio_.end());
    state.counters[prefix + "ratio_max"] = *std::max_element(ratio_.begin(), ratio_.end());
    state.counters[prefix + "pairs"] = static_cast<double>(ratio_.size());
  }

  template <typename F>
  static double Time(F&& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }

 private:
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::vector<double> product_, peer_, ratio_;
};
