// The peer of the start-up measurement: the smallest toolkit program that
// shows one window. It prints "P" at its window's first paint and ends; with
// "memory" it prints its peak resident size in kilobytes then ("M <kB>").
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_memory = false;

long PeakKb() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
  fclose(f);
  return kb;
}

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (g_memory) {
      printf("M %ld 0\n", PeakKb());
    } else {
      fputs("P\n", stdout);
    }
    fflush(stdout);
    _exit(0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  g_memory = argc > 1 && strcmp(argv[1], "memory") == 0;
  QApplication app(argc, argv);
  Window w;
  w.resize(640, 480);
  w.show();
  return app.exec();
}
