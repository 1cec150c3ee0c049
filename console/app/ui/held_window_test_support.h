#pragma once

// A window of the composed console as a test (or the screenshot tour) holds it. The console
// closes and deletes its own windows whenever the operator's actions or its timers say so (a
// dialog closes itself as soon as another window takes the activation), so whoever lets the
// event loop run between finding a window and using it holds it here, never by a bare pointer:
// a window that has gone meanwhile is reported by its name instead of being read after it was
// freed.

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <stdexcept>

namespace station {

// "frmAddID (mediadb::AddIdDialog)": a window as a failure names it.
inline QString WindowName(const QObject& window) {
  const QString type = QString::fromLatin1(window.metaObject()->className());
  return window.objectName().isEmpty() ? type
                                       : QStringLiteral("%1 (%2)").arg(window.objectName(), type);
}

// The console's windows that stand over `target` and take the clicks and keys meant for it: the
// open pop-up, the modal window, and every dialog and splash shown, by their names; over the
// modal window on top, only a pop-up. The window `target` is in does not count, nor one the test
// opened itself and names in `expected` (by its object or class name).
inline QStringList WindowsStandingOver(const QWidget& target, const QStringList& expected = {}) {
  const QWidget* own = target.window();
  QStringList over;
  const auto add = [&](const QWidget* w) {
    if (w == nullptr || w == own) return;
    const QString name = WindowName(*w);
    if (over.contains(name) || expected.contains(w->objectName()) ||
        expected.contains(QString::fromLatin1(w->metaObject()->className()))) {
      return;
    }
    over << name;
  };
  add(QApplication::activePopupWidget());
  // The window on top of every modal one takes the clicks alone: what stands below it counts not.
  if (own != nullptr && own == QApplication::activeModalWidget()) return over;
  add(QApplication::activeModalWidget());
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() &&
        (qobject_cast<const QDialog*>(w) != nullptr || w->windowType() == Qt::SplashScreen)) {
      add(w);
    }
  }
  return over;
}

// Thrown on reaching a window that has gone; the test that meets it fails with its text.
class WindowGone : public std::runtime_error {
 public:
  explicit WindowGone(const QString& name)
      : std::runtime_error(
            (name + QStringLiteral(" closed before the test was done with it")).toStdString()) {}
};

template <typename T>
class HeldWindow {
 public:
  HeldWindow() = default;
  // Implicit: whatever finds a window hands it out held.
  HeldWindow(T* window)  // NOLINT(google-explicit-constructor)
      : window_(window), name_(window != nullptr ? WindowName(*window) : QString()) {}

  // The window, or nullptr when none was found; throws WindowGone once it has gone.
  T* get() const {
    if (gone()) throw WindowGone(name_);
    return window_.data();
  }
  operator T*() const { return get(); }  // NOLINT(google-explicit-constructor)
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  // A window was found and has been deleted since.
  bool gone() const { return !name_.isEmpty() && window_.isNull(); }
  // A window was found and is still there.
  bool alive() const { return !window_.isNull(); }
  const QString& name() const { return name_; }

 private:
  QPointer<T> window_;
  QString name_;
};

}  // namespace station
