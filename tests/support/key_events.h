// Keys fed to a toolkit widget the way the display delivers them.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// A key pressed and released on `target`.
inline void KeyTap(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                   const QString& text = QString()) {
  QKeyEvent down(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(target, &up);
}
