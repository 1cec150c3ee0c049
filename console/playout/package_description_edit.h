#pragma once

// frmMultiEdit's logic: editing the description of one list row or the name of one bank. The
// text changes in memory only; the bank commands write the files. The editor closes by itself
// ten seconds after it opened or after the last change of its text.

#include <QString>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace playout {

class PackageBuilder;

inline constexpr int kDescriptionMaxLength = 32;
inline constexpr std::int64_t kDescriptionIdleMs = 10000;

class PackageDescriptionEdit {
 public:
  // `close` runs when the idle time has passed.
  PackageDescriptionEdit(PackageBuilder& engine, const platform::Clock& clock, bool non_dos_other,
                         std::function<void()> close);

  // The target's text when the editor opens; starts the idle time.
  QString Opened();
  // Any change of the text starts the ten seconds again.
  void TextChanged();
  // The key as the box takes it: with NonDosOther only name characters pass (0 refuses).
  int FilterKey(int key) const;
  // Stores the trimmed text and redraws the grid that shows it.
  void Save(const QString& text);

  void Tick();
  std::int64_t NextDueMs() const { return idle_.DueMs(); }

 private:
  PackageBuilder& engine_;
  const platform::Clock& clock_;
  bool non_dos_other_;
  std::function<void()> close_;
  foundation::ClockTimer idle_{kDescriptionIdleMs};
};

}  // namespace playout
