#pragma once

// frmAdvSub, "Advanced SubClips": the layout of a batch sub-clip of one bank (the bank, the
// clips by rating colour, an ID prefix and append, meta-data for all clips, a progress bar).
// The batch itself is not part of the console: "Subclip All" is shown disabled, and "Cancel"
// only shows itself pressed for a moment. The dialog closes when another window becomes active.

#include <QDialog>
#include <QStringList>
#include <array>

#include "console/foundation/clock_timer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class Clock;
}

namespace replay::ui {

class AdvSubDialog : public QDialog {
  Q_OBJECT
 public:
  // `field_titles` and `field_values` 1..4: the user fields' titles and their value lists.
  AdvSubDialog(const std::array<QString, 5>& field_titles,
               const std::array<QStringList, 5>& field_values, const platform::Clock& clock,
               QWidget* parent = nullptr);

  QComboBox* bank() const { return cmbBank; }
  QComboBox* field(int n) const { return cmbField[static_cast<std::size_t>(n)]; }
  QLabel* field_title(int n) const { return lblLANGFIELD[static_cast<std::size_t>(n)]; }
  QPushButton* button(int n) const { return imgZyrkPill[static_cast<std::size_t>(n)]; }
  // The button pressed last (1 or 2; 0 before any).
  int pressed_button() const { return pressed_; }
  // timeBUT on the clock: the buttons show released again 250 ms after a press.
  void Tick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Press(int button);

  const platform::Clock& clock_;
  QComboBox* cmbBank;
  std::array<QCheckBox*, 6> Check{};
  QLineEdit* UniText1;
  QLineEdit* UniText2;
  QComboBox* cmbAgency;
  std::array<QComboBox*, 5> cmbField{};
  std::array<QLabel*, 5> lblLANGFIELD{};
  QProgressBar* ProgressBar1;
  std::array<QPushButton*, 3> imgZyrkPill{};
  foundation::ClockTimer timeBUT{250};
  foundation::ClockTimerDriver* driver_ = nullptr;
  int pressed_ = 0;
};

}  // namespace replay::ui
