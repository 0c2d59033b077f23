// The shipped calculator loaded as the program loads it: its exports, its
// window, Enter putting the value on the clipboard, Esc, and unloading.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <string>

#include "platform/os/module.h"
#include "platform/ui/message_queue.h"
#include "sdk/tarvik_module.h"

namespace {

QWidget* Window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TarvikCalculator") return w;
  return nullptr;
}

void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

TEST(Calculator, LoadsShowsCopiesTheValueAndUnloads) {
  UiStart();
  std::string path = std::string(TARVIK_MODULE_OUTPUT) + "/calculator.so";
  HMODULE16 h = LoadModule(path.c_str(), "");
  ASSERT_GE(h, 32);
  for (const char* name : {TARVIK_EE_VERSION, TARVIK_EE_REGISTER, TARVIK_EE_CREATE, TARVIK_EE_SHOW, TARVIK_EE_DESTROY,
                           TARVIK_EE_ERRSTRING})
    EXPECT_NE(GetProcAddress(h, name), nullptr) << name;
  auto reg = reinterpret_cast<TarvikEeRegister>(GetProcAddress(h, TARVIK_EE_REGISTER));
  auto create = reinterpret_cast<TarvikEeCreate>(GetProcAddress(h, TARVIK_EE_CREATE));
  auto show = reinterpret_cast<TarvikEeShow>(GetProcAddress(h, TARVIK_EE_SHOW));
  auto destroy = reinterpret_cast<TarvikEeDestroy>(GetProcAddress(h, TARVIK_EE_DESTROY));
  auto text = reinterpret_cast<TarvikEeErrString>(GetProcAddress(h, TARVIK_EE_ERRSTRING));
  EXPECT_EQ(reg(1, TARVIK_PROGRAM_VERSION, 1), 0);
  EXPECT_GE(reg(1, 0x01000000, 1), 32) << "an older program is refused";
  uint16_t instance = create(1, 0);
  ASSERT_NE(instance, 0);
  EXPECT_GE(show(0, nullptr, 1), 32);
  EXPECT_STRNE(text(show(0, nullptr, 1)), "");
  ASSERT_EQ(show(instance, nullptr, 1), 0);

  QWidget* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  auto* line = w->findChild<QLineEdit*>("expression");
  auto* result = w->findChild<QLabel*>("result");
  ASSERT_TRUE(line && result);
  line->setText("12 * 3.5 + 1,000");
  Key(line, Qt::Key_Enter);
  EXPECT_EQ(result->text().toStdString(), "1042");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1042");
  line->setText("1 / 0");
  Key(line, Qt::Key_Return);
  EXPECT_EQ(result->text().toStdString(), "Error");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1042") << "a failure copies nothing";
  Key(line, Qt::Key_Escape);
  EXPECT_TRUE(line->text().isEmpty());
  EXPECT_TRUE(w->isVisible());
  Key(line, Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible()) << "Esc on an empty line hides the window";
  ASSERT_EQ(show(instance, nullptr, 1), 0);
  EXPECT_EQ(Window(), w) << "shown again, the same window";

  destroy(instance, 1);
  EXPECT_EQ(Window(), nullptr);
  FreeModule(h);
}

}  // namespace
