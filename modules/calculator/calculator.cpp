// The calculator module: a small window beside the estimate. The user types
// an expression; Enter shows its value and puts it on the clipboard, so it
// can be pasted into a cell or a takeoff box; Esc clears the line, or hides
// the window when the line is empty.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "calc_expr.h"
#include "sdk/tarvik_module.h"

namespace {

constexpr uint16_t kInstance = 1;  // one calculator per program
constexpr uint16_t kNotShown = 700;

class CalcWindow : public QWidget {
 public:
  CalcWindow() {
    setWindowTitle("Tarvik Calculator");
    setObjectName("TarvikCalculator");
    auto* layout = new QVBoxLayout(this);
    history_ = new QListWidget(this);
    history_->setFocusPolicy(Qt::NoFocus);
    line_ = new QLineEdit(this);
    line_->setObjectName("expression");
    line_->setPlaceholderText("12 * 3.5 + 4");
    result_ = new QLabel(this);
    result_->setObjectName("result");
    result_->setAlignment(Qt::AlignRight);
    layout->addWidget(history_);
    layout->addWidget(line_);
    layout->addWidget(result_);
    resize(260, 220);
    line_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != line_ || e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Equal) {
      Evaluate();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      if (line_->text().isEmpty())
        hide();
      else
        line_->clear();
      return true;
    }
    return false;
  }

 private:
  void Evaluate() {
    QByteArray text = line_->text().toLatin1();
    double v = 0;
    if (!CalcEvaluate(text.constData(), &v)) {
      result_->setText("Error");
      return;
    }
    char shown[64];
    CalcFormat(v, shown, sizeof shown);
    result_->setText(shown);
    history_->addItem(line_->text() + " = " + shown);
    history_->scrollToBottom();
    QApplication::clipboard()->setText(shown);
    line_->setText(shown);
    line_->selectAll();
  }

  QListWidget* history_;
  QLineEdit* line_;
  QLabel* result_;
};

CalcWindow* g_window = nullptr;

}  // namespace

extern "C" {

TARVIK_EXPORT int32_t EeVersion(int32_t) { return 0x00010000; }

TARVIK_EXPORT uint16_t EeRegister(uint16_t, int32_t programVersion, int16_t) {
  // The blocks this module uses appeared with this version.
  return programVersion >= TARVIK_PROGRAM_VERSION ? 0 : kNotShown;
}

TARVIK_EXPORT uint16_t EeCreate(uint16_t, uint16_t) { return kInstance; }

TARVIK_EXPORT uint16_t EeShow(uint16_t instance, void*, int16_t) {
  if (instance != kInstance || !QApplication::instance()) return kNotShown;
  if (!g_window) g_window = new CalcWindow;
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  return 0;
}

TARVIK_EXPORT uint16_t EeDestroy(uint16_t, int16_t) {
  delete g_window;
  g_window = nullptr;
  return 0;
}

TARVIK_EXPORT const char* EeErrString(uint16_t code) {
  return code == kNotShown ? "The calculator cannot be shown." : "The calculator failed.";
}

}  // extern "C"
