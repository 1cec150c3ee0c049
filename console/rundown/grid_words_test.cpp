#include "console/rundown/grid_words.h"

#include <gtest/gtest.h>

#include "console/rundown/grid_test_support.h"

namespace rundown {
namespace {

using testing::FixedChannels;
using testing::ServerRow;
using testing::Time;

TEST(GridWordsTest, StatusTextByMediaAndRunState) {
  struct Case {
    std::uint8_t media, loading, run, expired;
    const char* primary;
    const char* second;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "Unknown", "Unknown"},
      {1, 0, 0, 0, "Missing", "Missing"},
      {3, 0, 0, 0, "Valid", "Valid Server"},
      {3, 0, 0, 1, "Expired", "Expired Server"},
      {5, 0, 0, 1, "Expired", "Expired"},
      {4, 0, 0, 0, "Not Valid", "Not Valid"},
      {9, 0, 0, 0, "", ""},
      // Clip errors keep their word whatever the device does.
      {6, 1, 7, 0, "Error (Video Format)", "Error (Video Format)"},
      {7, 0, 3, 0, "Not Ready", "Not Ready"},
      // Later rules replace earlier ones; 0, 6 and 9 leave the text.
      {3, 1, 0, 0, "Loading", "Loading"},
      {3, 1, 1, 0, "Cueing", "Cueing"},
      {3, 0, 4, 0, "Cued", "Cued"},
      {3, 0, 5, 0, "Pre-Roll", "Pre-Roll"},
      {3, 0, 6, 0, "Valid", "Valid Server"},
      {3, 0, 7, 0, "On-Air", "On-Air"},
      {3, 0, 8, 0, "Post-Roll", "Post-Roll"},
      {3, 0, 9, 0, "Valid", "Valid Server"},
      {3, 0, 10, 0, "Done", "Done"},
      {3, 0, 11, 0, "Aborted", "Aborted"},
      {3, 0, 12, 0, "Skipped", "Skipped"},
      {3, 0, 13, 0, "Done", "Done"},
  };
  for (const Case& c : cases) {
    RundownEvent e = ServerRow();
    e.MediaState = e.MediaState2 = c.media;
    e.Loading = e.Loading2 = c.loading;
    e.RunState = e.RunState2 = c.run;
    e.Expired = c.expired;
    EXPECT_EQ(PrimaryStatusText(e), QString::fromLatin1(c.primary))
        << int(c.media) << "/" << int(c.run);
    EXPECT_EQ(SecondDeviceStatusText(e), QString::fromLatin1(c.second))
        << int(c.media) << "/" << int(c.run);
  }
}

TEST(GridWordsTest, StatusColourRulesInTheirOrder) {
  struct Case {
    std::uint8_t type, device, segment, media, run;
    int primary;  // -1: none
    int second;
  };
  const Case cases[] = {
      {0, 9, 0, 0, 0, -1, -1},
      {0, 9, 2, 0, 0, kColourProgram, kColourProgram},
      {0, 9, 2, 2, 0, kColourMissingMedia, kColourMissingMedia},
      {0, 9, 0, 6, 7, kColourPriOnAir, kColourPriOnAir},
      // Not ready has a colour on the first device only.
      {0, 9, 0, 7, 0, kColourNotReady, -1},
      {0, 9, 0, 3, 0, kColourValid, kColourValid},
      {0, 9, 0, 3, 3, kColourCued, kColourCued},
      {0, 3, 0, 5, 0, kColourSwitcher, kColourSwitcher},
      {0, 9, 0, 3, 5, kColourPreRoll, kColourPreRoll},
      {1, 9, 0, 3, 7, kColourPriOnAir, kColourPriOnAir},
      {52, 255, 0, 5, 7, kColourSecOnAir, kColourSecOnAir},
      {0, 9, 0, 3, 8, kColourPriDone, kColourPriDone},
      {52, 255, 0, 5, 8, -1, -1},
      {52, 255, 0, 5, 10, kColourSecDone, kColourSecDone},
  };
  for (const Case& c : cases) {
    RundownEvent e = ServerRow();
    e.Type = c.type;
    e.Device = c.device;
    e.Segment = c.segment;
    e.MediaState = e.MediaState2 = c.media;
    e.RunState = e.RunState2 = c.run;
    EXPECT_EQ(PrimaryStatusColour(e).value_or(-1), c.primary) << int(c.type) << "/" << int(c.run);
    EXPECT_EQ(SecondDeviceStatusColour(e).value_or(-1), c.second)
        << int(c.type) << "/" << int(c.run);
  }
}

TEST(GridWordsTest, ControlLetters) {
  struct Case {
    std::uint8_t lock;
    Flag gpo, manual, news, hard, roll, cue;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, "A"},       {0, 0, -1, 0, 0, 0, 0, "M"},
      {1, 0, -1, 0, 0, -1, -1, "LMRC"}, {1, -1, 0, -1, -1, -1, -1, "LGANHRC"},
      {2, 0, 0, 0, 0, 0, -1, "AC"},
  };
  for (const Case& c : cases) {
    RundownEvent e = ServerRow();
    e.Lock = c.lock;
    e.Gpo = c.gpo;
    e.ManualStart = c.manual;
    e.NewsLink = c.news;
    e.HardStart = c.hard;
    e.TallyRoll = c.roll;
    e.TallyCueNext = c.cue;
    EXPECT_EQ(EventControlText(e), QString::fromLatin1(c.text));
  }
}

TEST(GridWordsTest, DeviceTextFollowsPanelAndPartner) {
  FixedChannels channels;
  channels.panels = {{1, 3}, {2, 0}};
  channels.labels = {{3, "Zyrk3"}, {7, "Zyrk7"}};
  channels.partners = {{3, 7}};
  RundownEvent e = ServerRow();
  EXPECT_EQ(EventDeviceText(e, 1, false, channels), "Zyrk3");
  EXPECT_EQ(EventDeviceText(e, 1, true, channels), "Zyrk7");
  e.Panel = 2;  // no channel
  EXPECT_EQ(EventDeviceText(e, 1, false, channels), "");
  e.Device = kDeviceSwitcher;
  EXPECT_EQ(EventDeviceText(e, 1, true, channels), "MCS");
  for (std::uint8_t device : {std::uint8_t{0}, std::uint8_t{255}}) {
    e.Device = device;
    EXPECT_EQ(EventDeviceText(e, 1, false, channels), "Auto");
  }
  e.Device = 4;
  EXPECT_EQ(EventDeviceText(e, 1, false, channels), "");
}

TEST(GridWordsTest, CellTexts) {
  FixedChannels channels;
  channels.panels = {{1, 3}};
  channels.labels = {{3, "Zyrk3"}};
  RundownEvent e = ServerRow("NEWS0001");
  e.AirTime = Time(12, 34, 56, 7);
  e.StartTime = Time(23, 59, 58, 24);
  e.Som = Time(0, 0, 10, 0);
  e.Segment = 0;
  e.Udf[2] = "two";
  e.Agency = "AP";
  auto cell = [&](int kind, bool ripple = false) {
    return GridCellText(kind, e, 17, 1, ripple, channels);
  };
  EXPECT_EQ(cell(kKindEvent), "17");
  EXPECT_EQ(cell(kKindTime), "12:34:56:07");
  EXPECT_EQ(cell(kKindTime, true), "23:59:58:--");
  EXPECT_EQ(cell(kKindDevice), "Zyrk3");
  EXPECT_EQ(cell(kKindType), "Server");
  EXPECT_EQ(cell(kKindId), FixedText("NEWS0001", 32));
  EXPECT_EQ(cell(kKindSegment), "");
  EXPECT_EQ(cell(kKindSom), "00:00:10:00");
  EXPECT_EQ(cell(kKindDuration), "00:01:00:00");
  EXPECT_EQ(cell(kKindSpare), "");
  EXPECT_EQ(cell(kKindAgency), "AP");
  EXPECT_EQ(cell(16), "two");
  EXPECT_EQ(cell(19), "");

  e.MediaState = kMediaNotValid;
  e.ServerId = "SRV00001";
  EXPECT_EQ(cell(kKindId), "SRV00001 / " + FixedText("NEWS0001", 32));
  e.ServerId = QString(8, QChar(u'\0'));
  EXPECT_EQ(cell(kKindId), FixedText("NEWS0001", 32));
  e.MediaState = kMediaMissing2;
  e.Segment = 4;
  EXPECT_EQ(cell(kKindSom), "");
  EXPECT_EQ(cell(kKindSegment), "4");
  e.Type = kTypeMemo;
  EXPECT_EQ(cell(kKindDevice), "Memo");
  EXPECT_EQ(cell(kKindType), "Memo");
  e.Type = kTypeBreak;
  EXPECT_EQ(cell(kKindType), "Break");

  e.InUse = 0;
  for (int kind = 0; kind < 26; ++kind) EXPECT_EQ(cell(kind), "") << kind;
}

// The server's short ID reaches the ID cell with its NULs made blanks and trimmed.
TEST(GridWordsTest, IdCellOfAnIdTheServerDoesNotHold) {
  const QChar nul(u'\0');
  const QString id = FixedText("NEWS0001", 32);
  struct Case {
    const char* name;
    std::uint8_t media_state;
    QString server_id;
    QString cell;
  };
  const Case cases[] = {
      {"a whole short ID", kMediaNotValid, "SRV00001", "SRV00001 / " + id},
      {"NUL padding", kMediaNotValid, "AB" + QString(6, nul), "AB / " + id},
      {"blanks and NULs round it", kMediaNotValid, QString(" AB") + nul + " " + nul + "  ",
       "AB / " + id},
      {"NULs alone", kMediaNotValid, QString(8, nul), id},
      {"blanks alone", kMediaNotValid, QString(8, u' '), id},
      {"another media state", kMediaValid, "SRV00001", id},
  };
  FixedChannels channels;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RundownEvent e = ServerRow("NEWS0001");
    e.MediaState = c.media_state;
    e.ServerId = c.server_id;
    EXPECT_EQ(GridCellText(kKindId, e, 1, 1, false, channels), c.cell);
  }
}

// Fixed-width fields as the server fills them (NUL padding, stray control characters) never
// put a control character into any cell; each shows as a blank in its place.
TEST(GridWordsTest, NoCellShowsAControlCharacter) {
  FixedChannels channels;
  channels.panels = {{1, 3}};
  channels.labels = {{3, QString("Zyrk") + QChar(u'\0') + "3"}};
  RundownEvent e = ServerRow("NEWS0001");
  e.MediaState = kMediaNotValid;
  e.ServerId = "AB" + QString(6, QChar(u'\0'));
  e.Id = FixedText(QString("NEWS") + QChar(u'\x01') + "1", 32);
  e.Title = FixedText(QString("STORY") + QString(20, QChar(u'\0')), 120);
  e.Agency = "AP" + QString(13, QChar(u'\0'));
  for (std::size_t u = 1; u <= 4; ++u) e.Udf[u] = QString("u\r\n") + QChar(u'\0');
  for (int kind = 0; kind < 26; ++kind) {
    const QString text = GridCellText(kind, e, 1, 1, false, channels);
    for (const QChar c : text) EXPECT_GE(c.unicode(), 32) << "kind " << kind;
  }
  EXPECT_EQ(GridCellText(kKindTitle, e, 1, 1, false, channels), FixedText("STORY", 120));
  EXPECT_EQ(GridCellText(kKindAgency, e, 1, 1, false, channels), "AP" + QString(13, u' '));
  EXPECT_EQ(GridCellText(kKindId, e, 1, 1, false, channels), "AB / " + FixedText("NEWS 1", 32));
}

}  // namespace
}  // namespace rundown
