// Start-up: from exec to the main window's first paint, the program (with
// /nosplash, on a settings directory holding the sample database) against
// the smallest toolkit program showing one window. Each pair runs the two
// alternately (the order flips every pair) and its ratio is product / peer;
// the counters give the median, min and max of the ratios over 10 pairs and
// the median times. A second benchmark reports the peak resident size of
// each once started (the program with its database open).
//
// Runs on the display in DISPLAY; without one, offscreen.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPairs = 10;

// Starts `program` with `arg` and waits for its first line; the time from
// exec to that line in milliseconds, and the line in *line.
double Run(const char* program, const char* arg, std::string* line) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl(program, program, arg, nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buf[128] = "";
  FILE* in = fdopen(fds[0], "r");
  bool got = fgets(buf, sizeof buf, in) != nullptr;
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  fclose(in);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (line) *line = std::string(buf, strcspn(buf, "\n"));
  return got ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Home {
  Home() {
    std::string base = std::filesystem::temp_directory_path() / "tarvik-startup-XXXXXX";
    dir = mkdtemp(base.data()) ? base : std::string();
    setenv("TARVIK_HOME", dir.c_str(), 1);
    setenv("TARVIK_SAMPLE_DIR", TARVIK_SAMPLE, 1);
    if (!getenv("DISPLAY") && !getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

void BM_StartupToFirstPaint(benchmark::State& state) {
  Home home;
  std::string line;
  // The first start copies the sample database in; later ones find it.
  Run(TARVIK_PROBE, "paint", &line);
  std::vector<double> ratios, ours, peers;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      double a, b;
      if (i % 2 == 0) {
        a = Run(TARVIK_PROBE, "paint", &line);
        b = Run(TARVIK_PEER, "paint", &line);
      } else {
        b = Run(TARVIK_PEER, "paint", &line);
        a = Run(TARVIK_PROBE, "paint", &line);
      }
      if (a <= 0 || b <= 0) {
        state.SkipWithError("a program did not paint");
        return;
      }
      ours.push_back(a);
      peers.push_back(b);
      ratios.push_back(a / b);
    }
  }
  state.counters["tarvik_ms"] = Median(ours);
  state.counters["peer_ms"] = Median(peers);
  state.counters["ratio_median"] = Median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_StartupToFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

long PeakOf(const char* program) {
  std::string line;
  if (Run(program, "memory", &line) <= 0 || line.size() < 2) return -1;
  return atol(line.c_str() + 2);
}

void BM_PeakMemoryAfterStart(benchmark::State& state) {
  Home home;
  std::string line;
  Run(TARVIK_PROBE, "memory", &line);  // the first start copies the sample in
  std::vector<double> ours, peers, ratios;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      long a = PeakOf(TARVIK_PROBE), b = PeakOf(TARVIK_PEER);
      if (a <= 0 || b <= 0) {
        state.SkipWithError("no peak size");
        return;
      }
      ours.push_back(static_cast<double>(a));
      peers.push_back(static_cast<double>(b));
      ratios.push_back(static_cast<double>(a) / static_cast<double>(b));
    }
  }
  state.counters["tarvik_kB"] = Median(ours);
  state.counters["peer_kB"] = Median(peers);
  state.counters["ratio_median"] = Median(ratios);
  state.counters["database_open"] = line.size() > 2 && line.back() == '1' ? 1 : 0;
}
BENCHMARK(BM_PeakMemoryAfterStart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
