#include "console/serverlink/reply_checks.h"

#include <gtest/gtest.h>

#include "console/foundation/operator_messages.h"
#include "console/serverlink/sim_channel_test_support.h"

namespace serverlink {
namespace {

class RecordingMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown.push_back(title + u'|' + text);
  }
  std::vector<QString> shown;
};

class ReplyChecksTest : public SimChannelTest {
 protected:
  // The codec class the server reports goes through the on-line notice's answer (D1 C2).
  void SetCodecClass(int channel, int codec_class) {
    Script(QStringLiteral("codec %1 %2").arg(channel).arg(codec_class).toLatin1().constData());
    link_.SendChannelCommand(channel, FromHex("C0C2"), 1);
    Drain();
    ASSERT_EQ(handlers_.ChannelCodecClass(channel), codec_class);
  }

  // An ID information record with compression code `code` and byte 12 `byte12`.
  static QByteArray Info(int code, int byte12 = 0) {
    QByteArray record(94, '\0');
    record[8] = static_cast<char>(code);
    record[11] = static_cast<char>(byte12);
    return record;
  }

  RecordingMessages messages_;
  ReplyChecks checks_{link_, handlers_, messages_};
};

TEST_F(ReplyChecksTest, ClipFormatAgainstCodecClassAndVideoType) {
  struct Case {
    int codec_class;
    int video_type;  // FormatClass1
    bool hd_on_sd;
    bool sd_on_hd;
    int code;
    int byte12;
    bool allowed;
  };
  const Case cases[] = {
      {1, 0, true, true, 3, 0, true},   // class 1, SD channel, SD clip
      {1, 0, true, true, 4, 0, false},  // DV25 is not class 1
      {1, 0, true, true, 18, 0, true},  // HD on SD decides over the class
      {1, 0, false, true, 18, 0, false},
      {2, 0, true, true, 22, 51, true},  // code 22 with byte 12 above 50 is HD
      {2, 0, false, true, 22, 51, false},
      {2, 0, false, true, 22, 50, true},   // ... and with 50 it is SD
      {2, 1, true, false, 22, 50, false},  // SD clip on an HD channel
      {2, 1, true, true, 22, 50, true},
      {0, 1, true, false, 19, 0, true},  // HD clip on an HD channel: the class decides
      {0, 3, true, true, 3, 0, false},   // video type 3 allows nothing
      {0, 4, true, true, 7, 0, false},   // 7, 8 and 15 never load
      {0, 4, true, true, 8, 0, false},
      {0, 1, true, true, 15, 0, false},
      {0, 4, true, true, 25, 0, true},
      {5, 4, true, true, 3, 0, false},  // an unknown class allows nothing
  };
  BringOnLine();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codec_class << " " << c.video_type << " " << c.code);
    SetCodecClass(1, c.codec_class);
    link_.Status()[1].FormatClass1 = static_cast<std::int16_t>(c.video_type);
    settings_.AllowHdOnSd = c.hd_on_sd;
    settings_.AllowSdOnHd = c.sd_on_hd;
    EXPECT_EQ(checks_.CheckClipFormatAllowed(1, Info(c.code, c.byte12), true), c.allowed);
  }
  EXPECT_TRUE(messages_.shown.empty());

  // Not silent: a refusal tells the operator; an allowed clip says nothing.
  SetCodecClass(1, 1);
  link_.Status()[1].FormatClass1 = 0;
  EXPECT_TRUE(checks_.CheckClipFormatAllowed(1, Info(3), false));
  EXPECT_FALSE(checks_.CheckClipFormatAllowed(1, Info(4), false));
  // A record too short to hold the code is refused.
  EXPECT_FALSE(checks_.CheckClipFormatAllowed(1, Info(3).left(8), false));
  ASSERT_EQ(messages_.shown.size(), 2u);
  EXPECT_EQ(messages_.shown[0], kFormatNotAllowedTitle + u'|' + kFormatNotAllowedText);
}

TEST_F(ReplyChecksTest, IdReadyToLoad) {
  struct Case {
    bool pal;
    int flags;
    const char* duration;
    const char* id_text;
    bool ready;
  };
  const Case cases[] = {
      {false, 0x00, "00:00:00;00", "", true},  // bit 2 clear: ready whatever the length
      {false, 0xFB, "00:00:00;01", "X CIFS", true},
      {false, 0x04, "00:00:02;29", "", false},  // 89 frames
      {false, 0x04, "00:00:03;00", "", true},   // 90 frames
      {true, 0x04, "00:00:03;14", "", false},   // 89 frames also in PAL
      {true, 0x04, "00:00:03;15", "", true},
      {false, 0x04, "00:10:00;00", "store cifs", false},
      {false, 0x04, "00:10:00;00", "IFS", true},
  };
  settings_.IdNotReadySeconds = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    settings_.IsPal = c.pal;
    link_.LoadedClipInfo(kLoadFormatCheckSlot).Duration = QString::fromLatin1(c.duration);
    handlers_.IdCheckText() = QString::fromLatin1(c.id_text);
    EXPECT_EQ(checks_.CheckIdReadyToLoad(QByteArray(1, static_cast<char>(c.flags)), true), c.ready);
  }
  // A one-frame clip is never ready, even with no minimum length.
  settings_.IdNotReadySeconds = 0;
  link_.LoadedClipInfo(kLoadFormatCheckSlot).Duration = QStringLiteral("00:00:00;01");
  handlers_.IdCheckText().clear();
  EXPECT_FALSE(checks_.CheckIdReadyToLoad(FromHex("04"), false));
  // An empty reply has no flags byte: ready.
  EXPECT_TRUE(checks_.CheckIdReadyToLoad(QByteArray(), false));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], kIdNotReadyTitle + u'|' + kIdNotReadyText);
}

TEST(ReplyHelpers, CleanServerText) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Fire [downtown]\\ ~", "Fire  downtown"},
      {"A_b 0-9 !?", "A_b 0-9 !?"},
      {"\tNews\x01", "News"},
      {"{a}|^`", "a"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(CleanServerText(QString::fromLatin1(in), false), QString::fromLatin1(out)) << in;
  }
  EXPECT_EQ(CleanServerText(QStringLiteral("caf\u00E9 \u20AC1"), false), QStringLiteral("caf   1"));
  EXPECT_EQ(CleanServerText(QStringLiteral(" [x] "), true), QStringLiteral(" [x] "));
}

TEST(ReplyHelpers, BytesToSignedWord) {
  const std::pair<const char*, int> cases[] = {{"0005", 5},      {"FF00", -256},  {"FFFF", -1},
                                               {"8000", -32768}, {"7FFF", 32767}, {"000500", 0},
                                               {"05", 0}};
  for (const auto& [hex, value] : cases) EXPECT_EQ(BytesToSignedWord(FromHex(hex)), value) << hex;
}

TEST(ReplyHelpers, IsWithinThreeSeconds) {
  struct Case {
    bool pal;
    const char* a;
    const char* b;
    bool within;
  };
  const Case cases[] = {
      {false, "00:00:10;00", "00:00:12;29", true}, {false, "00:00:10;00", "00:00:13;00", false},
      {false, "00:00:10;00", "00:00:05;00", true}, {true, "00:00:10;00", "00:00:12;24", true},
      {true, "00:00:10;00", "00:00:13;00", false}, {false, "00:00:10;00", "00:00:11", false},
      {false, "23:59:59;00", "00:00:01;00", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWithinThreeSeconds(c.pal, QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
              c.within)
        << c.a << " " << c.b;
  }
}

TEST_F(ReplyChecksTest, FormatSuffixFollowsTheServersFormatAnswer) {
  settings_.ServerChannelSettings[1].Label = QStringLiteral("Studio A-HD");
  BringOnLine();
  log_.clear();
  // The periodic format request (tag 1) is answered with the channel's format code.
  const std::pair<int, const char*> answers[] = {{3, "Studio A-SD"},
                                                 {3, "Studio A-SD"},
                                                 {34, "Studio A-SD"},
                                                 {83, "Studio A-HD"},
                                                 {82, "Studio A-HD"}};
  for (const auto& [code, label] : answers) {
    Script(QStringLiteral("format 1 %1").arg(code).toLatin1().constData());
    link_.SendChannelCommand(1, FromHex("C4B100000080"), 1);
    Drain();
    EXPECT_EQ(settings_.ServerChannelSettings[1].Label, QString::fromLatin1(label)) << code;
  }
  EXPECT_EQ(log_,
            (std::vector<QString>{QStringLiteral("Zyrk Format Change.  Server = Studio A-SD"),
                                  QStringLiteral("Zyrk Format Change.  Server = Studio A-HD")}));
  EXPECT_EQ(views_.Count("RedrawLabels"), 2);
  EXPECT_EQ(link_.Status()[1].FormatClass1, 1);

  // Blanks around the label go with a change; another code leaves even those alone.
  settings_.ServerChannelSettings[2].Label = QStringLiteral(" Cam 2 ");
  SetChannelFormatSuffix(link_, views_, 2, 34);
  EXPECT_EQ(settings_.ServerChannelSettings[2].Label, QStringLiteral(" Cam 2 "));
  SetChannelFormatSuffix(link_, views_, 2, 3);
  EXPECT_EQ(settings_.ServerChannelSettings[2].Label, QStringLiteral("Cam 2-SD"));
}

}  // namespace
}  // namespace serverlink
