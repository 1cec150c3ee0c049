#pragma once

#include <QPointer>
#include <QtGlobal>

class QKeyEvent;
class QObject;
class QWidget;

namespace foundation {

// A key the focused control leaves unused travels on to the control's parents, the same event
// at each. A window that watches a control and its parents sees one press several times; it
// acts where the press first arrives and lets it pass everywhere after.
class KeyArrival {
 public:
  // True when `key` reaches `watched` first; false as it travels on to a parent of the control
  // it reached first.
  bool First(const QObject* watched, const QKeyEvent* key);

 private:
  const QKeyEvent* key_ = nullptr;
  quint64 stamp_ = 0;
  QPointer<const QWidget> at_;
};

}  // namespace foundation
