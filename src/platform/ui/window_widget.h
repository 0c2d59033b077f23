// The toolkit widget of a window. It only shows the window: the non-client
// parts (border, scroll bars, menu bar strip) and the retained client image.
// Input never stops here; the application's notify turns it into messages.
#pragma once

#include <QWidget>

#include "platform/ui/win_types.h"

class WndWidget : public QWidget {
 public:
  WndWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  // Sets the toolkit geometry without reporting it back as a change.
  void PlaceQuietly(const QRect& r);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  HWND hwnd_;
  int quiet_ = 0;
};
