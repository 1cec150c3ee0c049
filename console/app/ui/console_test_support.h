#pragma once

// What the composed console's tests share: finding the message boxes the console shows and
// answering them, and finding a visible window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

namespace station {

// Every message box the console shows, answered by the test.
inline QMessageBox* WaitForBox(const QString& title, int timeout_ms = 2000) {
  QMessageBox* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          auto* box = qobject_cast<QMessageBox*>(w);
          if (box == nullptr) {
            for (QMessageBox* child : w->findChildren<QMessageBox*>()) {
              if (child->isVisible() && child->windowTitle() == title) box = child;
            }
          }
          if (box != nullptr && box->isVisible() && box->windowTitle() == title) found = box;
        }
        return found != nullptr;
      },
      timeout_ms);
  return found;
}

inline void Press(QMessageBox* box, QMessageBox::StandardButton button) {
  ASSERT_NE(box, nullptr);
  box->button(button)->click();
}

template <typename T>
T* FindVisible(QWidget* root, const QString& name = {}) {
  for (T* w : root->findChildren<T*>(name)) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

}  // namespace station
