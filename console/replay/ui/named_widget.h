#pragma once

// A control with the name the replay windows give it (tests and the layout find it by it).

#include <QString>

namespace replay::ui {

template <typename T>
T* Named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace replay::ui
