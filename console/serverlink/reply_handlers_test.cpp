/*
 * Feeds raw reply bytes through ServerLink's reception and checks what the handlers make of them:
 * channel state, commands queued in answer, and lines written to the recorded views. A typical
 * test binds a channel to some windows in bindings_, calls Deliver, which makes the reply match a
 * last sent command, and then compares views_.lines in order. Nothing takes commands off the
 * queues, so a later Queued call in the same test still returns the earlier ones. Time moves by
 * clock_.AdvanceMs, and delayed commands, the end timer and the silence check act at the next
 * Tick.
 */
#include "console/serverlink/reply_handlers.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"

namespace serverlink {
namespace {

// Takes ints so that bytes above 0x7F can be written plainly in a braced list; the cast keeps the
// low eight bits, so 0xC1 becomes the byte C1 even where char is signed.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

class NoTransport : public ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

// Replies go straight into the link's reception; channels have no address, so every command a
// handler sends stays in its queue, in order, where the test reads it.
class Replies : public ::testing::Test {
 protected:
  // The link comes up before the handlers are registered, and the settings are filled before
  // Start.
  Replies()
      : link_(settings_, clock_, transport_, bindings_,
              [this](const QString& l) { log_.push_back(l); }),
        handlers_(link_, views_) {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    // Channels count from 1 to 32. The per-channel arrays are indexed by channel number, which is
    // why ReplyHandlers sizes its own at 33 and slot 0 stays out of use.
    for (int c = 1; c <= 32; ++c) {
      settings_.ServerChannelSettings[static_cast<size_t>(c)].ServerChannel = 1;
      settings_.ServerChannelSettings[static_cast<size_t>(c)].Port = QStringLiteral("331");
    }
    link_.Start();
    // -1 stands for on line. Without this, the first reply to a channel would bring it on line and
    // queue C0 C2, as the reception test shows, and that command would turn up in each queue
    // comparison.
    for (int c = 1; c <= 32; ++c) link_.Link(c).Online = -1;
    handlers_.Register();
  }

  // Delivers a payload as an accepted answer. The same header goes into LastSentCommand and in
  // front of the payload, because a reply whose header differs from the last command is treated as
  // a stray. The digit advances on each call, so two deliveries of the same payload are not taken
  // for a duplicate. The digit runs 1 to 9, then 0, and is shared by all channels.
  void Deliver(int channel, int tag, const QByteArray& payload) {
    const QByteArray header = ChannelHeaderKey("1", tag, channel, digit_++ % 10) + Bytes({0});
    link_.Link(channel).LastSentCommand = header + Bytes({0x61, 0x20, 0x0B});
    link_.ParseServerReply(channel, header + payload);
  }

  // The commands waiting on a channel: tag byte, then the command.
  std::vector<QByteArray> Queued(int channel) const {
    std::vector<QByteArray> out;
    for (int k = 0; k < ChannelCommandQueue::kSlots; ++k) {
      const ServerChannelMessage& m = link_.Queue(channel).Slot(k);
      if (m.IsEmpty()) continue;
      // A queued message starts with five header bytes: server channel, tag, channel, digit and
      // zero. mid(1, 1) keeps the tag and mid(5) the command, so the digit, which depends on what
      // was sent before, stays out of the comparison.
      out.push_back(m.bytes.mid(1, 1) + m.bytes.mid(5) +
                    (m.has_text_tail ? m.tail.toLatin1() : QByteArray()));
    }
    return out;
  }

  // Builds 7B 20 with eleven data bytes: a zero, the four given here and six zeros. As the tests
  // use them, byte1 0x01 is playing, 0x02 recording and 0x20 neither; byte2 0x01 is cued up; byte4
  // 0x40 is EE.
  static QByteArray Status(int byte1, int byte2 = 0, int byte3 = 0, int byte4 = 0) {
    QByteArray s = Bytes({0x7B, 0x20, 0, byte1, byte2, byte3, byte4});
    return s + QByteArray(6, '\0');
  }

  // The order of these members matters, since C++ constructs them as declared: settings, clock,
  // transport, bindings and log must exist before link_, and link_ and views_ before handlers_.
  // Destruction runs backwards, so handlers_ goes before the link and views it refers to.
  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  NoTransport transport_;
  WindowBindings bindings_;
  std::vector<QString> log_;
  ServerLink link_;
  RecordingViews views_;
  ReplyHandlers handlers_;
  int digit_ = 1;
};

TEST_F(Replies, StatusRefreshesEveryOpenViewAndPicksTheAudioSourceWhenEeChanges) {
  bindings_.ServerWindowChannel[2] = 5;
  bindings_.FastMarkRecordChannel[1] = 5;
  bindings_.FastMarkPlayChannel[1] = 5;
  bindings_.RundownPanelChannel[3][2] = 5;
  bindings_.ShotBoxProgramChannel[1] = 5;  // shot box closed: not refreshed
  bindings_.PreviewChannel = 5;

  // Tag 0 is the plain status poll that refreshes views. The comparison is on the whole list, so
  // an additional line, such as one for the closed shot box, fails the test as surely as a missing
  // one.
  Deliver(5, 0, Status(0x01));
  const std::vector<std::string> expected = {
      "ServerWindow2 Buttons", "FastMarkRecord1 Status Playing", "FastMarkPlay1 Buttons",
      "Rundown3.2 Tally 5", "Preview1 Tally 5"};
  EXPECT_EQ(views_.lines, expected);
  EXPECT_EQ(views_.buttons[2].play, 36);
  EXPECT_EQ(views_.buttons[2].lamp_right, 63);
  EXPECT_TRUE(Queued(5).empty());  // EE 0 as before: no level request

  // EE goes on, stays on, then goes off. Three replies give only two commands, C1 51 02 and C1 51
  // 03, because the handler compares each EE value with the channel's last one.
  Deliver(5, 0, Status(0x20, 0, 0, 0x40));
  Deliver(5, 0, Status(0x20, 0, 0, 0x40));
  Deliver(5, 0, Status(0x20, 0, 0, 0x00));
  EXPECT_EQ(Queued(5),
            (std::vector<QByteArray>{Bytes({2, 0xC1, 0x51, 0x02}), Bytes({3, 0xC1, 0x51, 0x03})}));
}

TEST_F(Replies, StatusFlowsOfAddIdAndCrashRecord) {
  AddIdFlow& flow = handlers_.add_id();
  flow.channel = 7;
  flow.short_id = QByteArray("NEWID001");
  flow.duration = QStringLiteral("00:01:00;00");
  flow.metadata.clip_type = QStringLiteral("NEWS");
  settings_.ServerChannelSettings[7].Label = QStringLiteral("REC A");

  // Not cued up yet: asked again 50 ms later, on the add-ID channel.
  Deliver(7, 3, Status(0x20, 0x00));
  // The repeat is delayed, not queued at once: an empty queue here and one entry after 50 ms and a
  // Tick show that a server still cueing is not asked again in a tight loop.
  EXPECT_TRUE(Queued(7).empty());
  clock_.AdvanceMs(50);
  link_.Tick();
  EXPECT_EQ(Queued(7), (std::vector<QByteArray>{Bytes({3, 0x61, 0x20, 0x0B})}));

  // Cued up, timed: length preset then status, both tag 4.
  Replies::Deliver(7, 3, Status(0x20, 0x01));
  // Three entries: the repeated status request from above, then the two new ones. The duration
  // goes out as packed decimal digits, frames first: 00:01:00;00 becomes 00 00 01 00, with the 01
  // in the minutes place. The status request follows the preset, and its tag 4 answer moves the
  // flow on.
  std::vector<QByteArray> queued = Queued(7);
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[1], Bytes({4, 0x44, 0x15, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(queued[2], Bytes({4, 0x61, 0x20, 0x0B}));

  // Tag 4, not loop: metadata (type only) written, dialog closed, digitise flags set.
  Deliver(7, 4, Status(0x20, 0x01));
  queued = Queued(7);
  // Exactly one command is added: long-text mode is off until an ID-length reply turns it on, so
  // no CF CC follows.
  ASSERT_EQ(queued.size(), 4u);
  // Twelve bytes are compared: the tag, CF 44, eight ID characters and the byte 64. The clip type
  // starts 54 bytes after them, so a change to the size of an earlier field shows up in the next
  // check.
  EXPECT_EQ(queued[3].left(12), Bytes({0, 0xCF, 0x44}) + QByteArray("NEWID001") + Bytes({64}));
  EXPECT_EQ(queued[3].mid(12 + 54, 4), QByteArray("NEWS"));
  EXPECT_TRUE(views_.Has("UnloadAddId"));
  EXPECT_TRUE(flow.digitise_step_done && flow.digitise_created);

  // Crash record: record once cued up, and the notices go.
  bindings_.ServerWindowChannel[1] = 9;
  bindings_.PreviewChannel = 9;
  Deliver(9, 9, Status(0x20, 0x01));
  EXPECT_EQ(Queued(9), (std::vector<QByteArray>{Bytes({9, 0x20, 0x02})}));
  EXPECT_TRUE(views_.Has("ServerWindow1 HideCrash"));
  EXPECT_TRUE(views_.Has("Preview1 HideCrash"));
  // Other tags only store the status.
  views_.lines.clear();
  Deliver(9, 5, Status(0x01));
  EXPECT_TRUE(views_.lines.empty());
  // The view list was cleared just before, so its emptiness proves that tag 5 refreshed nothing,
  // while the stored flag still changed; a true flag is held as -1.
  EXPECT_EQ(link_.Status()[9].Playing, -1);
}

TEST_F(Replies, TimeDataGivesRemainingTimeAndArmsTheEndTimerInTheLastSeconds) {
  // Each row's time bytes are packed decimal frames, seconds, minutes and hours. Playing,
  // remaining is end minus current: 60 s less 58 s gives 2000 ms, while 60 less 65 wraps to
  // 23:59:55. Recording, the end is start plus duration: 23:55 plus 10 minutes is 00:05, so 7
  // minutes remain at 23:58. Frame byte 0x50 loses its 0x40 bit and reads 10. Five data bytes
  // leave the current time empty, not at the previous row's 23:58:00;00.
  const struct {
    const char* name;
    QByteArray time;
    int byte1;  // status byte 1
    const char* end;
    const char* record_duration;
    const char* start;
    const char* current;
    const char* remaining;
    int end_timer;  // -2 untouched, -1 disabled, else the interval
  } cases[] = {
      {"two seconds left", Bytes({0x00, 0x58, 0x00, 0x00}), 0x01, "00:01:00;00", "", "",
       "00:00:58;00", "00:00:02;00", 2000},
      {"one second left", Bytes({0x00, 0x59, 0x00, 0x00}), 0x01, "00:01:00;00", "", "",
       "00:00:59;00", "00:00:01;00", -2},
      {"not playing", Bytes({0x00, 0x58, 0x00, 0x00}), 0x20, "00:01:00;00", "", "", "00:00:58;00",
       "00:00:02;00", -1},
      {"past the end", Bytes({0x00, 0x05, 0x01, 0x00}), 0x01, "00:01:00;00", "", "", "00:01:05;00",
       "23:59:55;00", -2},
      {"drop flag ignored", Bytes({0x50, 0x30, 0x45, 0x01}), 0x20, "", "", "", "01:45:30;10",
       "00:00:00;00", -2},
      {"recording", Bytes({0x00, 0x50, 0x09, 0x10}), 0x02, "", "00:10:00;00", "10:00:00;00",
       "10:09:50;00", "00:00:10;00", -2},
      {"recording past midnight", Bytes({0x00, 0x00, 0x58, 0x23}), 0x02, "", "00:10:00;00",
       "23:55:00;00", "23:58:00;00", "00:07:00;00", -2},
      {"open-ended recording", Bytes({0x00, 0x00, 0x58, 0x23}), 0x02, "", " ", "23:55:00;00",
       "23:58:00;00", "00:00:00;00", -2},
      {"five data bytes", Bytes({0x00, 0x00, 0x58, 0x23, 0x00}), 0x01, "00:01:00;00", "", "", "",
       "00:00:00;00", -2},
  };
  for (const auto& c : cases) {
    link_.ArmEndTimer(1, -1);
    // No row produces 777, so finding it afterwards proves that the time reply left the timer
    // alone.
    link_.ArmEndTimer(1, 777);
    // The status has to come before the time: the time reply carries no play or record state, so
    // its handler depends on what the last status stored.
    Deliver(1, 0, Status(c.byte1));
    link_.LoadedClipInfo(1).EndTc = QString::fromLatin1(c.end);
    link_.LoadedClipInfo(1).StartTc = QString::fromLatin1(c.start);
    link_.RecordDuration(1) = QString::fromLatin1(c.record_duration);
    Deliver(1, 0, Bytes({0x74, 0x04}) + c.time);
    EXPECT_EQ(link_.Link(1).CurrentTimecode, QString::fromLatin1(c.current)) << c.name;
    EXPECT_EQ(link_.Link(1).RemainingTime, QString::fromLatin1(c.remaining)) << c.name;
    if (c.end_timer == -2) {
      EXPECT_EQ(link_.EndTimerInterval(1), 777) << c.name;
    } else if (c.end_timer == -1) {
      EXPECT_FALSE(link_.EndTimerArmed(1)) << c.name;
    } else {
      EXPECT_TRUE(link_.EndTimerArmed(1)) << c.name;
      EXPECT_EQ(link_.EndTimerInterval(1), c.end_timer) << c.name;
    }
  }
  // At 30 frames per second 2 s 15 frames is 2499.995 ms: 2500.
  settings_.IsPal = false;
  link_.LoadedClipInfo(1).EndTc = QStringLiteral("00:01:00;00");
  Deliver(1, 0, Status(0x01));
  // The bytes read 00:00:57;15, which leaves 2 s 15 frames to the end at 00:01:00;00.
  Deliver(1, 0, Bytes({0x74, 0x04, 0x15, 0x57, 0x00, 0x00}));
  EXPECT_EQ(link_.EndTimerInterval(1), 2500);

  int fired = 0;
  // Adds up channel numbers instead of counting calls, so a total of 1 proves both that channel 1
  // was named and that the second Tick did not fire the timer again.
  link_.hooks().end_of_clip = [&](int channel) { fired += channel; };
  clock_.AdvanceMs(2500);
  link_.Tick();
  link_.Tick();
  EXPECT_EQ(fired, 1);
}

TEST_F(Replies, TimeDataReachesEachViewTheWayItShowsTime) {
  // This setting swaps the two fields. At 10:00:30;00 with the end at 10:01:00;00, panel 1.1 shows
  // the current time as its time code and 00:00:30;00 as remaining, while panel 2.4 shows them the
  // other way round. The package window takes playlist 2's setting through PackageProgramList.
  // DurRemUpdate carries the remaining time in both cases.
  settings_.PlaylistSettings[2].TimeCodeDuration = true;
  bindings_.SegmentWindowChannel[1] = 4;
  bindings_.RundownPanelChannel[1][1] = 4;
  bindings_.RundownPanelChannel[2][4] = 4;
  bindings_.PackageWindowOpen = true;
  bindings_.PackageProgramList = 2;
  bindings_.PackageProgramChannel[2] = 4;
  bindings_.ReplayWindowOpen = true;
  bindings_.ReplayPlayChannel = 4;
  bindings_.PreviewChannel = 4;
  link_.LoadedClipInfo(4).EndTc = QStringLiteral("10:01:00;00");
  Deliver(4, 0, Bytes({0x74, 0x04, 0x00, 0x30, 0x00, 0x10}));
  const std::vector<std::string> expected = {
      "SegmentWindow1 Timecode 10:00:30;00", "Rundown1.1 Timecode 10:00:30;00",
      "Rundown1.1 DurRem 00:00:30;00",       "DurRemUpdate 1.1 00:00:30;00",
      "Rundown2.4 Timecode 00:00:30;00",     "Rundown2.4 DurRem 10:00:30;00",
      "DurRemUpdate 2.4 00:00:30;00",        "Package1 Timecode 00:00:30;00",
      "Package1 DurRem 10:00:30;00",         "Preview1 Timecode 10:00:30;00",
      "Preview1 DurRem 00:00:30;00",         "ReplayPlay1 Timecode 10:00:30;00",
      "ReplayPlay1 DurRem 00:00:30;00",
  };
  EXPECT_EQ(views_.lines, expected);
}

TEST_F(Replies, LoadedIdAsksOnceAndNoIdBlanksTheViews) {
  bindings_.ServerWindowChannel[1] = 2;
  bindings_.MediaListPanelChannel[3] = 2;
  bindings_.RundownPanelChannel[4][1] = 2;
  bindings_.ReplayPlayChannel = 2;  // replay module closed
  Deliver(2, 0, Bytes({0xD8, 0x03}) + QByteArray("NEWS0001"));
  EXPECT_EQ(Queued(2), (std::vector<QByteArray>{Bytes({0, 0xC8, 0x4A}) + "NEWS0001"}));
  EXPECT_EQ(link_.LoadedClipInfo(2).RequestedId, QByteArray("NEWS0001"));
  EXPECT_EQ(views_.lines,
            (std::vector<std::string>{"ServerWindow1 Id NEWS0001", "Rundown4.1 Id NEWS0001",
                                      "MediaList3 Id NEWS0001"}));
  views_.lines.clear();
  // The same ID again must stay silent. The server may keep reporting it, and a new C8 4A request
  // each time would flood the queue.
  Deliver(2, 0, Bytes({0xD8, 0x03}) + QByteArray("NEWS0001"));
  EXPECT_EQ(Queued(2).size(), 1u);
  EXPECT_TRUE(views_.lines.empty());

  // Marks an eject as under way; the D0 03 reply, which says no ID is loaded, has to clear it.
  link_.Link(2).EjectPending = -1;
  Deliver(2, 0, Bytes({0xD0, 0x03}));
  EXPECT_TRUE(link_.LoadedId(2).isEmpty());
  EXPECT_EQ(link_.Link(2).EjectPending, 0);
  EXPECT_EQ(link_.LoadedClipInfo(2).EndTc, QStringLiteral("00:00:00;00"));
  // The ID last asked about outlives the unload, although the loaded ID itself is now empty.
  EXPECT_EQ(link_.Link(2).LastInfoRequestId, QByteArray("NEWS0001"));
  EXPECT_TRUE(views_.Has("ServerWindow1 Id "));
  EXPECT_TRUE(views_.Has("ServerWindow1 Som 00:00:00;00"));
  EXPECT_TRUE(views_.Has("ServerWindow1 FrameMode "));
  EXPECT_TRUE(views_.Has("ServerWindow1 Protect 192,192,192"));
  EXPECT_TRUE(views_.Has("Rundown4.1 Mark 00:00:00;00"));
  EXPECT_TRUE(views_.Has("DurRemUpdate 4.1 00:00:00;00"));
  // Counts only the lines since the clear above, so the six come from the no-ID reply alone.
  EXPECT_EQ(views_.Count("MediaList3 "), 6);
  EXPECT_EQ(views_.Count("Replay"), 0);
}

TEST_F(Replies, FormatAnswerSetsTheClassAndTheLabelSuffix) {
  settings_.ServerChannelSettings[3].Label = QStringLiteral(" CAM 3-SD ");
  // The payload is DF B1, a length and the data. Value 83 gives class 1 and the HD suffix: the
  // label is trimmed and its old -SD replaced, not extended. The tag picks the field written, tag
  // 1 for FormatClass1 and tag 0 for FormatClass0.
  Deliver(3, 1, Bytes({0xDF, 0xB1, 1, 83}));
  EXPECT_EQ(link_.Status()[3].FormatClass1, 1);
  EXPECT_EQ(settings_.ServerChannelSettings[3].Label, QStringLiteral("CAM 3-HD"));
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), QStringLiteral("Zyrk Format Change.  Server = CAM 3-HD"));
  EXPECT_TRUE(views_.Has("RedrawLabels"));

  // 9 is a marker: value 7 must leave it standing, and so must the answer without data further
  // down.
  link_.Status()[3].FormatClass1 = 9;
  Deliver(3, 1, Bytes({0xDF, 0xB1, 1, 7}));
  EXPECT_EQ(link_.Status()[3].FormatClass1, 9);
  Deliver(3, 0, Bytes({0xDF, 0xB1, 1, 3}));
  EXPECT_EQ(link_.Status()[3].FormatClass0, 0);
  EXPECT_EQ(settings_.ServerChannelSettings[3].Label, QStringLiteral("CAM 3-SD"));
  Deliver(3, 1, Bytes({0xDF, 0xB1}));  // no data: nothing changes
  EXPECT_EQ(link_.Status()[3].FormatClass1, 9);

  // The start-up question: a server that fails the transfer check turns the transfer off.
  std::vector<int> phases;
  link_.hooks().request_clip_catalogue = [&](int, int phase) { phases.push_back(phase); };
  handlers_.hooks().parse_transfer_answer = [](const QByteArray& a) { return a == "2.0"; };
  handlers_.hooks().build_catalogue_transfer_request = [] { return Bytes({0xC4, 0xB3}); };
  settings_.DtaArkivoEnabled = true;
  // The stub accepts only "2.0". A refusal clears the setting and asks for the catalogue through
  // the link's hook with phase 3; acceptance marks the catalogue as loading and queues the built
  // C4 B3 request.
  Deliver(3, 2, Bytes({0xDF, 0xB1, 3}) + "1.0");
  EXPECT_FALSE(settings_.DtaArkivoEnabled);
  EXPECT_EQ(phases, std::vector<int>{3});
  settings_.DtaArkivoEnabled = true;
  Deliver(3, 2, Bytes({0xDF, 0xB1, 3}) + "2.0");
  EXPECT_TRUE(handlers_.CatalogueLoading());
  EXPECT_EQ(Queued(3).back(), Bytes({0, 0xC4, 0xB3}));
}

// Above 8 the long-ID mode comes on; 40 is stored as 32 and turns on long texts too, with
// 120-character descriptions. The eight-byte setting overrides the report. Unicode starts on in
// each row and survives only with long texts.
TEST_F(Replies, IdLengthSetsTheRunWideIdModes) {
  const struct {
    int reported;
    bool eight_byte_only;
    int length;
    bool long_id, long_text, unicode_after;
    int description;
  } cases[] = {
      {8, false, 8, false, false, false, 25},  {12, false, 12, true, false, false, 25},
      {32, false, 32, true, false, false, 25}, {40, false, 32, true, true, true, 120},
      {40, true, 8, false, false, false, 25},
  };
  for (const auto& c : cases) {
    // A fresh link and handlers per row, because these modes last for the whole run and would
    // carry over from the row before.
    ServerLink link(settings_, clock_, transport_, bindings_);
    RecordingViews views;
    ReplyHandlers handlers(link, views);
    handlers.Register();
    link.Start();
    settings_.UnicodeMode = true;
    settings_.EightByteModeOnly = c.eight_byte_only;
    // The literal is split because a hex escape takes in all hex digits after it: "\x011" would be
    // one escape, not byte 1 and the character 1. The explicit 7 is needed because the text
    // contains zero bytes.
    link.Link(1).LastSentCommand = QByteArray(
        "1\x00\x01"
        "1\x00\xC0\xC3",
        7);
    link.ParseServerReply(1, QByteArray("1\x00\x01"
                                        "1\x00\xD1\xC3",
                                        7) +
                                 Bytes({c.reported}));
    EXPECT_EQ(handlers.ServerIdLength(), c.length) << c.reported;
    EXPECT_EQ(handlers.LongIdMode(), c.long_id) << c.reported;
    EXPECT_EQ(handlers.LongTextMode(), c.long_text) << c.reported;
    EXPECT_EQ(settings_.UnicodeMode, c.unicode_after) << c.reported;
    EXPECT_EQ(handlers.DescriptionMaxLength(), c.description) << c.reported;
    EXPECT_EQ(views.Has("ZumarMenu"), c.long_text) << c.reported;
  }
}

TEST_F(Replies, ExtendedRepliesStoreCountsSpeedAndSpace) {
  bindings_.StartupWindowOpen = true;
  // Two four-byte counts, high byte first: 100 and 0x1388, which is 5000, give 5000 - 100 = 4900.
  // In the next reply 5 - 9 is negative, and the view gets 10 instead.
  Deliver(1, 0, Bytes({0xD8, 0xC7, 0, 0, 0, 100, 0, 0, 0x13, 0x88}));
  EXPECT_TRUE(views_.Has("Progress 4900 0"));
  Deliver(1, 0, Bytes({0xD8, 0xC7, 0, 0, 0, 9, 0, 0, 0, 5}));
  EXPECT_TRUE(views_.Has("Progress 10 0"));

  Deliver(1, 0, Bytes({0xD1, 0xC2, 2}));
  EXPECT_EQ(handlers_.ChannelCodecClass(1), 2);

  bindings_.ServerWindowChannel[1] = 1;
  bindings_.ReplayWindowOpen = true;
  bindings_.ReplayPlayChannel = 1;
  views_.lines.clear();
  // The speed is a signed 16-bit value, high byte first: FF 9C is 65436 - 65536 = -100, and 00 64
  // is 100.
  Deliver(1, 0, Bytes({0x72, 0x2E, 0xFF, 0x9C}));
  EXPECT_EQ(link_.Status()[1].Speed, -100);
  EXPECT_EQ(views_.lines,
            (std::vector<std::string>{"ServerWindow1 Reverse 40", "ReplayPlay1 Reverse 40"}));
  views_.lines.clear();
  Deliver(1, 0, Bytes({0x72, 0x2E, 0x00, 0x64}));
  EXPECT_EQ(views_.lines,
            (std::vector<std::string>{"ServerWindow1 Reverse 39", "ReplayPlay1 Reverse 39",
                                      "ReplayPlay1 Speed 100"}));

  bindings_.HdSpaceWindowOpen = true;
  bindings_.HdSpaceChannel = 2;
  // Hours may pass 24, since this is an amount of space and not a time of day. The text is stored
  // for channel 1, but the space window shows channel 2 and so gets nothing.
  Deliver(1, 0, Bytes({0x84, 0x1C, 0x00, 0x00, 0x30, 0x25}));
  EXPECT_EQ(handlers_.RemainingSpaceText(1), QStringLiteral("25:30:00;00"));
  EXPECT_FALSE(views_.Has("Space 25:30:00;00"));
  // The longer reply adds a fifth byte above the hours: 45 and 01 read as 145 hours.
  Deliver(2, 0, Bytes({0xDA, 0xC7, 0x00, 0x00, 0x00, 0x45, 0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(handlers_.RemainingSpaceText(2), QStringLiteral("145:00:00;00"));
  EXPECT_TRUE(views_.Has("Space 145:00:00;00"));
}

TEST_F(Replies, CueBackFromTheEndAndTheMalformedTimeThatMustNotGoToAir) {
  settings_.CueBackTime = QStringLiteral("00:00:10;00");
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  // The partner holds the channel's clip, so the checked cue follows it too.
  link_.LoadedId(1) = link_.LoadedId(2) = "NEWS0001";
  // With tag 1 the time is a clip's end: 10:00:30;00 less the 10 s cue-back gives 10:00:20;00,
  // sent frames first as 00 20 00 10. The duration preset is the last frame of a day, 23:59:59;24
  // at 25 frames a second.
  Deliver(1, 1, Bytes({0xD4, 0xA4, 0x00, 0x30, 0x00, 0x10}));
  const std::vector<QByteArray> expected = {
      Bytes({0, 0x24, 0x31, 0x00, 0x20, 0x00, 0x10}),
      Bytes({0, 0x44, 0x15, 0x24, 0x59, 0x59, 0x23}),
      Bytes({0, 0x20, 0x01}),
  };
  EXPECT_EQ(Queued(1), expected);
  EXPECT_EQ(Queued(2), expected);

  // At 30 frames a second the day ends on frame 29.
  settings_.IsPal = false;
  Deliver(4, 1, Bytes({0xD4, 0xA4, 0x00, 0x30, 0x00, 0x10}));
  const std::vector<QByteArray> queued = Queued(4);
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[1], Bytes({0, 0x44, 0x15, 0x29, 0x59, 0x59, 0x23}));
  settings_.IsPal = true;

  // Three ways to be malformed: a byte short, seconds 7A that are not decimal digits, and hour 24.
  // Each must queue nothing, since a cue to a wrong time would be followed by 20 01, and each must
  // leave one log line.
  for (const QByteArray& bad :
       {Bytes({0xD4, 0xA4, 0x00, 0x30, 0x00}), Bytes({0xD4, 0xA4, 0x00, 0x7A, 0x00, 0x10}),
        Bytes({0xD4, 0xA4, 0x00, 0x00, 0x00, 0x24})}) {
    const size_t log_lines = log_.size();
    Deliver(3, 1, bad);
    EXPECT_TRUE(Queued(3).empty()) << bad.toHex().toStdString();
    EXPECT_EQ(log_.size(), log_lines + 1);
  }

  // Any other tag hands the time to the PC clock, when that is switched on.
  struct Setter : PcClockSetter {
    void SetTimeOfDay(const QString& t) override { set = t; }
    QString set;
  } setter;
  // The handlers keep only a pointer, so sync has to outlive the deliveries below.
  PcClockSync sync(clock_, setter, {});
  handlers_.SetPcClockSync(&sync);
  Deliver(1, 0, Bytes({0xD4, 0xA4, 0x12, 0x34, 0x56, 0x10}));
  EXPECT_FALSE(sync.armed());
  sync.SetEnabled(true);
  Deliver(1, 0, Bytes({0xD4, 0xA4, 0x12, 0x34, 0x56, 0x10}));
  // The bytes say 10:56:34 and 12 frames; the clock text is the next whole second.
  EXPECT_EQ(sync.PcClockText(), QStringLiteral("10:56:35"));
}

TEST_F(Replies, UnicodeTextsAreDecodedEvenWhenTooLongAndOtherTagsStayRaw) {
  settings_.UnicodeMode = true;
  ServerReply seen;
  int seen_tag = -1;
  link_.SetReplyHandler(0xDFC3, [&](int, const ServerReply& r, int t) {
    seen = r;
    seen_tag = t;
  });
  const QByteArray utf16 = QByteArray("H\0i\0", 4);
  Deliver(1, 8, Bytes({0xDF, 0xC3, 4}) + utf16);
  EXPECT_EQ(seen_tag, 8);
  EXPECT_TRUE(seen.decoded_text);
  EXPECT_EQ(seen.text, QStringLiteral("Hi"));
  // After decoding, the text leaves the payload and the length byte counts characters: four UTF-16
  // bytes become 2. Tag 7 of the same code keeps its bytes and its length of 4.
  EXPECT_EQ(seen.payload, Bytes({0xDF, 0xC3, 2}));

  Deliver(1, 7, Bytes({0xDF, 0xC3, 4}) + utf16);
  EXPECT_FALSE(seen.decoded_text);
  EXPECT_EQ(seen.payload, Bytes({0xDF, 0xC3, 4}) + utf16);

  QByteArray long_text;
  for (int i = 0; i < 300; ++i) long_text += QByteArray("x\0", 2);
  // One length byte cannot express 600 bytes of text, so it says FF; the decoded text stops at 255
  // characters.
  Deliver(1, 8, Bytes({0xDF, 0xC3, 0xFF}) + long_text);
  EXPECT_TRUE(seen.decoded_text);
  EXPECT_EQ(seen.text, QString(255, u'x'));
  EXPECT_EQ(static_cast<std::uint8_t>(seen.payload[2]), 255);

  link_.SetReplyHandler(0xDF4C, [&](int, const ServerReply& r, int) { seen = r; });
  // Here the length covers the short ID as well: 8 + 4 bytes comes in and 8 + 2 characters goes
  // out, with the ID left in the payload.
  Deliver(1, 21, Bytes({0xDF, 0x4C, 12}) + QByteArray("SHORT001") + QByteArray("L\0o\0", 4));
  EXPECT_EQ(seen.payload, Bytes({0xDF, 0x4C, 10}) + QByteArray("SHORT001"));
  EXPECT_EQ(seen.text, QStringLiteral("Lo"));
}

TEST_F(Replies, ReceptionRulesOnlineNoticeAcknowledgementAndCurrentChannel) {
  std::vector<std::pair<int, int>> catalogue;
  link_.hooks().request_clip_catalogue = [&](int c, int phase) { catalogue.push_back({c, phase}); };
  bindings_.StartupWindowOpen = true;

  // A stray from an off-line channel still brings it on line and queues the notice.
  link_.Link(6).Online = 0;
  link_.Link(6).LastSentCommand = QByteArray(
      "1\x00\x06"
      "4\x00\x61\x20\x0B",
      8);
  link_.Link(6).PendingResends = 3;
  // Digit 3 answers a command that carried digit 4, hence a stray: the pending resends stay at 3
  // and no channel becomes current.
  link_.ParseServerReply(6, QByteArray("1\x00\x06"
                                       "3\x00\x10\x01",
                                       7));
  EXPECT_EQ(link_.Link(6).Online, -1);
  EXPECT_EQ(Queued(6), (std::vector<QByteArray>{Bytes({1, 0xC0, 0xC2})}));
  EXPECT_EQ(link_.Link(6).PendingResends, 3);
  EXPECT_EQ(link_.CurrentChannel(), 0);

  // The first accepted reply makes its channel current and starts the catalogue load there;
  // its duplicate is dropped, and so is an empty datagram.
  link_.ParseServerReply(6, QByteArray("1\x00\x06"
                                       "4\x00\xD0\xC3",
                                       7));
  EXPECT_EQ(link_.Link(6).PendingResends, 0);
  EXPECT_EQ(link_.CurrentChannel(), 6);
  // Channel 9's reply is accepted too, but a current channel is not displaced, and the catalogue
  // is requested only once, for channel 6 with phase 1.
  Deliver(9, 0, Bytes({0xD0, 0xC3}));
  EXPECT_EQ(link_.CurrentChannel(), 6);
  EXPECT_EQ(catalogue, (std::vector<std::pair<int, int>>{{6, 1}}));
  const auto accepted = link_.Counters().replies_accepted;
  link_.ParseServerReply(6, QByteArray("1\x00\x06"
                                       "4\x00\xD0\xC3",
                                       7));
  link_.ParseServerReply(6, QByteArray());
  EXPECT_EQ(link_.Counters().replies_accepted, accepted);
  EXPECT_EQ(link_.Counters().duplicates, 1);

  // The current channel's silence clears it only once the start-up window has gone.
  clock_.AdvanceMs(3000);
  link_.Tick();
  EXPECT_EQ(link_.CurrentChannel(), 6);
  bindings_.StartupWindowOpen = false;
  clock_.AdvanceMs(3000);
  link_.Tick();
  EXPECT_EQ(link_.CurrentChannel(), 0);
  EXPECT_EQ(link_.Link(6).Online, 0);
  // With no current channel, the next accepted reply takes the place, yet the catalogue load is
  // not started a second time.
  Deliver(9, 0, Bytes({0xD0, 0xC3}));
  EXPECT_EQ(link_.CurrentChannel(), 9);
  EXPECT_EQ(catalogue.size(), 1u);
}

TEST_F(Replies, UnknownCodesAreCountedAndLoggedOnceAndClosedWindowsGetNothing) {
  // The repeated code counts twice but is logged once, and a one-byte reply, too short to hold a
  // code, counts as the third.
  Deliver(1, 0, Bytes({0xD4, 0xC2, 0, 1}));
  Deliver(1, 0, Bytes({0xD4, 0xC2, 0, 1}));
  Deliver(1, 0, Bytes({0x12}));
  EXPECT_EQ(link_.Counters().unhandled, 3);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                          [](const QString& l) { return l.contains(QStringLiteral("D4 C2")); }),
            1);
  // Nothing is bound: every reply that writes to views writes nothing.
  Deliver(1, 0, Status(0x01));
  Deliver(1, 0, Bytes({0x74, 0x04, 0, 0, 0, 0x10}));
  Deliver(1, 0, Bytes({0xD8, 0x03}) + "NEWS0002");
  Deliver(1, 0, Bytes({0xD0, 0x03}));
  bindings_.PackageProgramChannel[1] = 1;  // package window not open
  Deliver(1, 0, Bytes({0x72, 0x2E, 0xFF, 0x9C}));
  EXPECT_TRUE(views_.lines.empty());
}

}  // namespace
}  // namespace serverlink
