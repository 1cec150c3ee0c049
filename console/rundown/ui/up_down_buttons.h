#pragma once

// An up-down control without a value of its own (the panels' bank and time-code spinners): two
// arrow buttons stacked, reporting which one was clicked. The logic keeps the value.

#include <QWidget>

class QToolButton;

namespace rundown::ui {

class UpDownButtons : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownButtons(QWidget* parent = nullptr);

  QToolButton* up() const { return up_; }
  QToolButton* down() const { return down_; }

 signals:
  void UpClicked();
  void DownClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace rundown::ui
