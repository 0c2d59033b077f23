// Product and peer paired in one loop: each iteration of a benchmark runs one
// chunk of the peer's work and one of the product's (the order alternating,
// so neither always meets the other's warm or cold caches), and each pair
// gives one ratio, product time / peer time. The benchmark reports the
// product's time per iteration (manual time) and counters:
//   ratio        the median of the per-pair ratios
//   ratio_min    the smallest; ratio_max the largest
//   peer_ms      the peer's mean time per iteration, in milliseconds
// Use with ->UseManualTime().
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class PairedRatio {
 public:
  // Runs one pair; returns the product's seconds, which the caller gives to
  // state.SetIterationTime.
  template <typename Peer, typename Product>
  double Pair(Peer&& peer, Product&& product) {
    double peerS = 0, productS = 0;
    if (ratios_.size() % 2 == 0) {
      peerS = Seconds(peer);
      productS = Seconds(product);
    } else {
      productS = Seconds(product);
      peerS = Seconds(peer);
    }
    peerTotal_ += peerS;
    ratios_.push_back(peerS > 0 ? productS / peerS : 0);
    return productS;
  }

  void Report(benchmark::State& state) {
    if (ratios_.empty()) return;
    std::vector<double> r = ratios_;
    std::sort(r.begin(), r.end());
    const size_t n = r.size();
    state.counters["ratio"] = n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
    state.counters["ratio_min"] = r.front();
    state.counters["ratio_max"] = r.back();
    state.counters["peer_ms"] = peerTotal_ * 1000 / static_cast<double>(n);
  }

 private:
  template <typename Fn>
  static double Seconds(Fn& fn) {
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  std::vector<double> ratios_;
  double peerTotal_ = 0;
};
