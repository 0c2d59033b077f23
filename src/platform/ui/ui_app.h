// The application object of the window layer: the toolkit's application with
// its notify routing input into our queue, the pinned look and our settings.
#pragma once

#include <QApplication>

class UiApp : public QApplication {
 public:
  UiApp(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* e) override;
};
