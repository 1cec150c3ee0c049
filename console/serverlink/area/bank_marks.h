#pragma once

// The first ten fast-cue banks of a channel travel with the clip loaded on it, when
// Store_Banks_With_ID is on: after a bank changes, the ten cue points are written as 40 BCD bytes
// into the clip's description (25) and agency (15) fields on the server, and when the
// information of a loaded clip arrives the banks are taken back from those fields. Writes wait
// in a table of eleven entries, one per clip, and leave one every three seconds of the timer
// timeBanks, which each change restarts: a burst of changes makes one write with the last marks.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/program_tables.h"

namespace platform {
class Clock;
}

namespace serverlink {

class ServerLink;

struct PendingBankMarksEntry {
  std::int16_t Channel = 0;
  QByteArray Id;          // 8 characters; empty: a free entry
  QByteArray MarksPart1;  // bytes 1..25 of the marks
  QByteArray MarksPart2;  // bytes 26..40
};

class BankMarks {
 public:
  static constexpr int kEntries = 11;  // 0..10
  static constexpr int kStoredBanks = 10;
  static constexpr std::int64_t kIntervalMs = 3000;

  using Log = std::function<void(const QString& line)>;

  BankMarks(ServerLink& link, station::CueBankTable& banks, const platform::Clock& clock, Log log);

  // After a cue-bank time of the channel changed (bank boxes of the windows, the control panel,
  // the fast-mark tool).
  void QueueBankMarksForId(int channel);
  // One timeBanks tick's write: the first waiting entry goes to the server, and is freed.
  void SendPendingBankMarks();
  bool IsIdPendingBankMarks(const QByteArray& id) const;
  // From the clip information of the channel's loaded clip: its description and agency fields
  // (25 and 15 characters).
  void ApplyBankMarksFromServer(int channel, const QString& part1, const QString& part2);

  // timeBanks: runs from load. A tick while Store_Banks_With_ID is off stops the timer, which
  // QueueBankMarksForId starts again.
  void Start();
  void Tick();
  std::int64_t NextDueMs() const { return timer_.DueMs(); }
  bool TimerRunning() const { return timer_.Enabled(); }

  // The windows that show a channel's banks register here (SyncChannelCueBank): the callback
  // runs with the channel after banks taken back from the server changed it.
  int AddCueBankListener(std::function<void(int channel)> listener);
  void RemoveCueBankListener(int id);
  void SyncChannelCueBank(int channel);

  const PendingBankMarksEntry& Entry(int n) const { return entries_[static_cast<size_t>(n)]; }
  const QByteArray& LastServerBankMarks(int channel) const {
    return last_server_marks_[static_cast<size_t>(channel)];
  }

 private:
  ServerLink& link_;
  station::CueBankTable& banks_;
  const platform::Clock& clock_;
  Log log_;
  foundation::ClockTimer timer_{kIntervalMs};
  std::array<PendingBankMarksEntry, kEntries> entries_{};
  std::array<QByteArray, station::kChannelCount + 1> last_server_marks_{};
  std::map<int, std::function<void(int)>> listeners_;
  int next_listener_id_ = 1;
};

}  // namespace serverlink
