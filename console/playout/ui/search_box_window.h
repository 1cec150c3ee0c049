#pragma once

// frmSearch as the operator sees it: a small borderless box over the main window with one text
// box (txtGoogle). The box is made fresh each time it opens and deletes itself when it closes.

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/playout/search_box.h"

namespace playout {

// The channels' shortcut keys, with text entry on: a function key acts on its channel.
using SearchBoxKeys = std::function<bool(int qt_key, Qt::KeyboardModifiers modifiers)>;

class SearchBoxWindow : public QWidget {
  Q_OBJECT
 public:
  SearchBoxWindow(const platform::Clock& clock, mediadb::CatalogueViews& views,
                  std::function<bool()> unicode_mode, SearchBoxKeys keys,
                  QWidget* parent = nullptr);
  ~SearchBoxWindow() override;

  SearchBox& box() { return *box_; }
  QLineEdit* txtGoogle = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Rearm();
  // Closes the window once the handler that asks it has returned.
  void CloseLater();

  const platform::Clock& clock_;
  SearchBoxKeys keys_;
  std::unique_ptr<SearchBox> box_;
  std::unique_ptr<foundation::ClockTimerDriver> driver_;
  bool opened_ = false;
};

}  // namespace playout
