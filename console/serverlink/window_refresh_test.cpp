/*
 * Feeds hand-made status records to the window refresh functions and compares the pictures,
 * colours and text pieces they return. Each case sets a few flags to -1 and relies on the rest of
 * a fresh record being 0. No window is needed, as the functions only compute values.
 */
#include "console/serverlink/window_refresh.h"

#include <gtest/gtest.h>

#include <tuple>

namespace serverlink {
namespace {

TEST(WindowRefresh, ServerWindowButtonsAndLamps) {
  ChannelStatusRecord s;
  s.Stopped = -1;
  // Reverse is set as well, to show that a stopped channel keeps the resting lamps 58, 62 and 61.
  s.Reverse = -1;
  ServerWindowButtons b = ServerWindowButtonsFor(s, false);
  EXPECT_EQ(b.stop, 48);
  EXPECT_EQ(std::make_tuple(b.lamp_left, b.lamp_right, b.lamp_middle), std::make_tuple(58, 62, 61));
  EXPECT_EQ(b.loop, 105);

  // Starting from an empty record keeps the flags of the case before from leaking into this one.
  s = {};
  s.Playing = -1;
  s.EE = -1;
  s.ServoLock = -1;
  b = ServerWindowButtonsFor(s, true);
  EXPECT_EQ(b.play, 36);
  EXPECT_EQ(std::make_tuple(b.lamp_left, b.lamp_right, b.lamp_middle), std::make_tuple(58, 63, 60));
  EXPECT_EQ(b.ee, QStringLiteral("In"));
  EXPECT_EQ(b.servo, (Rgb{0, 255, 0}));
  EXPECT_EQ(b.loop, 106);

  s = {};
  s.ShuttleMode = -1;
  // Neither Still nor Stopped is set, so shuttling counts as moving and reverse changes the left
  // lamp to 59 while the right one rests at 62.
  s.Reverse = -1;
  b = ServerWindowButtonsFor(s, false);
  EXPECT_EQ(b.shuttle, 4);
  EXPECT_EQ(std::make_tuple(b.lamp_left, b.lamp_right, b.lamp_middle), std::make_tuple(59, 62, 60));
  EXPECT_EQ(b.ee, QStringLiteral("Out"));

  s = {};
  s.Still = -1;
  const FastMarkButtons f = FastMarkButtonsFor(s);
  EXPECT_EQ(f.pause, 32);
  // Still alone leaves the stop button idle: the two flags are read separately.
  EXPECT_EQ(f.stop, 47);
}

TEST(WindowRefresh, StatusLabelModesAndPieces) {
  ChannelStatusRecord s;
  s.StatusText = QStringLiteral("Recording");
  EXPECT_EQ(ChannelStatusLabelFor(s).colour, (Rgb{255, 0, 0}));
  s.StatusText = QStringLiteral("Playing");
  EXPECT_EQ(ChannelStatusLabelFor(s).colour, (Rgb{0, 255, 255}));
  EXPECT_TRUE(ServerWindowModeKnown(4));
  EXPECT_TRUE(ServerWindowModeKnown(8));
  // 6 lies between two known modes, so this fails if the check ever becomes a range.
  EXPECT_FALSE(ServerWindowModeKnown(6));
  EXPECT_EQ(TimecodePieces(QStringLiteral("10:00:05;12")),
            (std::array<QString, 4>{"10:", "00:", "05;", "12"}));
  // An empty time code must give four empty pieces, which blanks all four labels.
  EXPECT_EQ(TimecodePieces(QString()), (std::array<QString, 4>{}));
}

}  // namespace
}  // namespace serverlink
