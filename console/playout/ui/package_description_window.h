#pragma once

// frmMultiEdit as the operator sees it: a small borderless box with its own title strip ("Edit"),
// the caption "Description", one text box of at most 32 characters, "Save" and "Cancel". It is
// made fresh each time it opens and deletes itself when it closes; leaving it closes it without
// a change.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/playout/package_description_edit.h"

namespace playout {

// The channels' shortcut keys, with text entry on: a function key acts on its channel.
using DescriptionKeys = std::function<bool(int qt_key, Qt::KeyboardModifiers modifiers)>;

class PackageDescriptionWindow : public QWidget {
  Q_OBJECT
 public:
  PackageDescriptionWindow(PackageBuilder& engine, const platform::Clock& clock, bool non_dos_other,
                           DescriptionKeys keys, QWidget* parent = nullptr);
  ~PackageDescriptionWindow() override;

  QLabel* lblFORM = nullptr;
  QLabel* lblGoogle = nullptr;
  QLineEdit* txtDesc = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Save();
  void CloseLater();

  const platform::Clock& clock_;
  DescriptionKeys keys_;
  std::unique_ptr<PackageDescriptionEdit> edit_;
  std::unique_ptr<foundation::ClockTimerDriver> driver_;
  bool opened_ = false;
};

}  // namespace playout
