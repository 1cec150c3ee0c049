/*
 * Checks the clip progress percent against a table of time codes, and the PC clock sync against a
 * manual clock. The sync test feeds in BCD bytes, reads back the armed text and interval, then
 * moves the clock and calls Tick() to see when the setter is called. Time stands still unless the
 * test advances it, so the due moment can be checked to the millisecond.
 */
#include "console/serverlink/time_data.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace serverlink {
namespace {

TEST(TimeData, ProgressPercent) {
  // From 23:59:30 to 00:00:30 is 60 s, and 00:00:00 lies 30 s in: 50. 23:59:00 comes before that
  // start, so it counts as the next day, past the end: 100. An empty span gives 0.
  const struct {
    const char *start, *current, *end;
    int expected;
  } cases[] = {
      {"10:00:00;00", "10:00:30;00", "10:01:00;00", 50},
      {"10:00:00;00", "09:59:59;00", "10:01:00;00", 0},
      {"10:00:00;00", "10:01:00;00", "10:01:00;00", 100},
      {"10:00:00;00", "10:05:00;00", "10:01:00;00", 100},
      {"10:00:00;00", "10:00:30;00", "10:00:00;00", 0},
      {"23:59:30;00", "00:00:00;00", "00:00:30;00", 50},
      {"23:59:30;00", "23:59:00;00", "00:00:30;00", 100},
      {"10:00:00;0", "10:00:30;00", "10:01:00;00", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimecodeProgressPercent(QString::fromLatin1(c.start), QString::fromLatin1(c.current),
                                      QString::fromLatin1(c.end), true),
              c.expected)
        << c.start << " " << c.current << " " << c.end;
  }
}

class RecordingSetter : public PcClockSetter {
 public:
  void SetTimeOfDay(const QString& t) override { set.push_back(t); }
  std::vector<QString> set;
};

TEST(TimeData, PcClockIsSetOnlyWhenEnabledAndValidAndEveryChangeIsLogged) {
  platform::ManualClock clock;
  RecordingSetter setter;
  std::vector<QString> log;
  PcClockSync sync(clock, setter, [&](const QString& l) { log.push_back(l); });

  sync.SyncPcClockFromTimeData(QByteArray("\x12\x34\x56\x10", 4), true);
  EXPECT_FALSE(sync.armed());  // off by default

  sync.SetEnabled(true);
  // In PAL, 12 of 25 frames leave 13 x 40 ms = 520 ms to the next second. 0x52 counts as 12
  // frames, without its 0x40 bit: 18 of 30 remain, 600 ms. The explicit lengths keep the zero
  // bytes, where a C string would end.
  const struct {
    QByteArray data;
    bool pal;
    const char* text;  // nullptr: nothing armed
    int interval;
  } cases[] = {
      {QByteArray("\x12\x34\x56\x10", 4), true, "10:56:35", 520},
      {QByteArray("\x52\x34\x56\x10", 4), false, "10:56:35", 600},
      {QByteArray("\x00\x59\x59\x23", 4), true, nullptr, 0},
      {QByteArray("\x00\x59\x59\x12", 4), true, "13:00:00", 1000},
      {QByteArray("\x00\x59\x59", 3), true, nullptr, 0},
      {QByteArray("\x00\x00\x00\x00\x00", 5), true, nullptr, 0},
      {QByteArray("\x00\x7A\x00\x10", 4), true, nullptr, 0},  // not BCD
      {QByteArray("\x00\x00\x00\x25", 4), true, nullptr, 0},  // hour 25
  };
  for (const auto& c : cases) {
    // A new sync for each row, since a moment armed by an earlier row would still show as armed in
    // a row that must arm nothing.
    PcClockSync fresh(clock, setter, [&](const QString& l) { log.push_back(l); });
    fresh.SetEnabled(true);
    fresh.SyncPcClockFromTimeData(c.data, c.pal);
    EXPECT_EQ(fresh.armed(), c.text != nullptr) << c.data.toHex().toStdString();
    if (c.text == nullptr) continue;
    EXPECT_EQ(fresh.PcClockText(), QString::fromLatin1(c.text));
    EXPECT_EQ(fresh.interval_ms(), c.interval);
  }

  log.clear();
  sync.SyncPcClockFromTimeData(QByteArray("\x12\x34\x56\x10", 4), true);
  // 519 ms is one short of the 520 ms interval, so this Tick() must not set the clock and the next
  // one must.
  clock.AdvanceMs(519);
  sync.Tick();
  EXPECT_TRUE(setter.set.empty());
  clock.AdvanceMs(1);
  sync.Tick();
  ASSERT_EQ(setter.set.size(), 1u);
  EXPECT_EQ(setter.set[0], QStringLiteral("10:56:35"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].contains(QStringLiteral("10:56:35")));
}

}  // namespace
}  // namespace serverlink
