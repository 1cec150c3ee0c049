#include "devserver/timecode_reader.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cerrno>

#include "devserver/device_server_log.h"
#include "devserver/devserver_test_support.h"
#include "devserver/system_clock_setter.h"
#include "platform/clock.h"

namespace devserver {
namespace {

platform::ManualClock ClockAt(int h, int m, int s) {
  return platform::ManualClock(std::chrono::system_clock::time_point(std::chrono::milliseconds(
      QDateTime(QDate(2024, 5, 17), QTime(h, m, s)).toMSecsSinceEpoch())));
}

QByteArray Line(const char* time) { return QByteArray("\n") + time + "\r"; }

class TimecodeReaderTest : public ::testing::Test {
 protected:
  devserver_test::ScratchRoot scratch_;
  platform::ManualClock clock_ = ClockAt(12, 30, 4);
  devserver_test::RecordingClockSetter setter_;
  devserver_test::RecordingLog log_{scratch_.root(), clock_};
  TimecodeReader reader_{clock_, setter_, &log_};
};

TEST_F(TimecodeReaderTest, OnlyTheLastCompleteValidLineSetsTheClock) {
  struct Case {
    QByteArray input;
    std::vector<QString> sets;
  };
  const Case cases[] = {
      {Line("12:30:05"), {"12:30:05"}},
      {Line("12:30:04"), {}},  // the PC agrees to the second
      {Line("08:00:00") + Line("09:15:30"), {"09:15:30"}},
      {Line("09:15:30") + Line("24:00:00"), {}},  // the last line decides, and it is bad
      {Line("24:00:00"), {}},
      {Line("12:60:00"), {}},
      {Line("12:00:60"), {}},
      {Line("00:00:00"), {}},
      {Line("00:00:59"), {}},
      {Line("00:01:00"), {"00:01:00"}},
      {Line("23:59:00"), {}},
      {Line("23:59:59"), {}},
      {Line("23:58:59"), {"23:58:59"}},
      {"12:30:05\r", {}},                // no LF
      {"\n12:30:055\r", {}},             // too long
      {"\n12-30-05\r", {}},              // not a time
      {"\n1a:30:05\r", {}},              // a damaged digit
      {"\n 9:30:05\r", {}},              // two digits a field, always
      {"noise" + Line("10:11:12"), {}},  // the noise belongs to the line
      {"noise" + Line("10:11:12") + Line("10:11:13"), {"10:11:13"}},
  };
  for (const Case& c : cases) {
    setter_.sets.clear();
    reader_.Append(3, c.input);
    EXPECT_EQ(setter_.sets, c.sets) << c.input.toHex(' ').constData();
    EXPECT_TRUE(reader_.TimecodeLineBuffer(3).isEmpty());
  }
}

TEST_F(TimecodeReaderTest, APartialLineWaitsForTheRestAndTheBufferStaysBounded) {
  reader_.Append(5, "\n12:30:0");
  EXPECT_TRUE(setter_.sets.empty());
  EXPECT_EQ(reader_.TimecodeLineBuffer(5), QByteArray("\n12:30:0"));
  reader_.Append(5, "7\r\n12:3");
  EXPECT_EQ(setter_.sets, std::vector<QString>{"12:30:07"});
  EXPECT_EQ(reader_.TimecodeLineBuffer(5), QByteArray("\n12:3"));
  EXPECT_TRUE(reader_.TimecodeLineBuffer(6).isEmpty()) << "every port has its own buffer";

  // A reader that never sends CR.
  for (int i = 0; i < 100; ++i) reader_.Append(5, QByteArray(50, 'x'));
  EXPECT_LE(reader_.TimecodeLineBuffer(5).size(), kTimecodeBufferLimit);
  reader_.Append(5, Line("11:11:11") + Line("11:11:12"));
  EXPECT_EQ(setter_.sets.back(), QStringLiteral("11:11:12"));
}

TEST_F(TimecodeReaderTest, EverySetIsLoggedAndARefusalOnlyOnce) {
  reader_.Append(1, Line("10:00:00"));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0],
            QStringLiteral("PC clock set to 10:00:00 from the time-code reader on port 1"));
  setter_.result = ClockSetter::Result::kRefused;
  reader_.Append(1, Line("10:00:01"));
  reader_.Append(1, Line("10:00:02"));
  ASSERT_EQ(log_.lines.size(), 2u);
  EXPECT_TRUE(log_.lines[1].contains(QStringLiteral("CAP_SYS_TIME")));
  EXPECT_EQ(setter_.sets.size(), 3u) << "every differing second is still tried";
}

TEST(SystemClockSetterTest, SetsTodayAtTheTimeAndTellsARefusalFromAFailure) {
  timespec asked{};
  int answer = 0, error = 0;
  SystemClockSetter setter([&](const timespec& t) {
    asked = t;
    errno = error;
    return answer;
  });
  EXPECT_EQ(setter.SetTimeOfDay(13, 14, 15), ClockSetter::Result::kSet);
  const QDateTime set = QDateTime::fromSecsSinceEpoch(asked.tv_sec);
  EXPECT_EQ(set.time(), QTime(13, 14, 15));
  EXPECT_EQ(set.date(), QDate::currentDate());
  answer = -1;
  error = EPERM;
  EXPECT_EQ(setter.SetTimeOfDay(13, 14, 16), ClockSetter::Result::kRefused);
  error = EINVAL;
  EXPECT_EQ(setter.SetTimeOfDay(13, 14, 16), ClockSetter::Result::kFailed);
  EXPECT_EQ(setter.SetTimeOfDay(25, 0, 0), ClockSetter::Result::kFailed);
}

}  // namespace
}  // namespace devserver
