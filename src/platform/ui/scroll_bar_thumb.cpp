// The thumb rectangle as the style draws it, for two values of a bar.
#include "platform/ui/scroll_bar_thumb.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

QRect Thumb(const QScrollBar* bar, int value) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = value;
  opt.sliderValue = value;
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

}  // namespace

bool ScrollBarThumbMoves(const QScrollBar* bar, int value) {
  if (value == bar->value()) return false;
  // At either end the arrows' enabled look changes too.
  if (value == bar->minimum() || value == bar->maximum() || bar->value() == bar->minimum() ||
      bar->value() == bar->maximum())
    return true;
  return Thumb(bar, value) != Thumb(bar, bar->value());
}
