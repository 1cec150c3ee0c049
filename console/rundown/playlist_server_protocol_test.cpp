/*
 * Checks the protocol byte for byte without sockets, by passing hand-built requests to
 * HandlePlaylistServerRequest. Viewer and Peer build the requests, and Ask sends them for one
 * client through a fixture that joins a real store and real change marks to the fake live view and
 * banks. As a repeated tag returns the stored reply, each request that is meant to act needs a tag
 * different from the one before it.
 */
#include "console/rundown/playlist_server_protocol.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_fakes.h"
#include "console/rundown/row_editing.h"
#include "platform/paths.h"

namespace rundown {
namespace {

constexpr int kClient = 7;

// `tag` must have at least 4 characters. The row is split unchecked, so 0x8000 + 1000 goes out as
// 83 E8, which lets a test send a high byte the server reads as 0.
QByteArray Viewer(const char* tag, int command, int playlist, int row = 0) {
  QByteArray r(tag, 4);
  for (int b : {0xE1, command, playlist, row / 256, row % 256}) r.append(static_cast<char>(b));
  return r;
}

// Pads with zero argument bytes up to `size`: 8 for a poll, 6 for a change request, which has
// none.
QByteArray Peer(const char* tag, int command, int size) {
  QByteArray r(tag, 4);
  r.append('\xE2');
  r.append(static_cast<char>(command));
  while (r.size() < size) r.append('\0');
  return r;
}

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

class PlaylistServerProtocolTest : public ::testing::Test {
 protected:
  // marks_ and protocol_ keep hold of the members before them, so the declaration order below
  // matters. The two paths name files that do not exist until a test writes them.
  PlaylistServerProtocolTest()
      : marks_(store_, &banks_),
        protocol_(store_, marks_, live_, dir_.filePath("CADMERE.INI"),
                  dir_.filePath("KMQX_GRID.INI")) {
    store_.ResetClient(kClient);
  }

  // Writes straight into the store, so tests that drain rows send 0xB1 afterwards to mark them for
  // the client.
  void AddEvents(int playlist, std::initializer_list<int> rows) {
    for (int row : rows) {
      RundownEvent e = NewRundownEvent(QDate(2024, 1, 1));
      e.Id = FixedText(QStringLiteral("ROW%1").arg(row), kIdWidth);
      store_.Event(playlist, row) = e;
    }
  }
  QByteArray Ask(const QByteArray& request) {
    return protocol_.HandlePlaylistServerRequest(kClient, request);
  }
  // Reply code after the tag.
  static QByteArray CodeOf(const QByteArray& reply) { return reply.mid(4, 2); }

  QTemporaryDir dir_;
  RundownStore store_;
  FakeLiveView live_;
  FakeReplayBanks banks_;
  ReplayChangeMarks marks_;
  PlaylistServerProtocol protocol_;
};

TEST_F(PlaylistServerProtocolTest, ViewerDrainsChangedRowsOnceInRowOrder) {
  AddEvents(2, {0, 3, 9});
  AddEvents(1, {4});
  // The tag is split into two literals because a hex escape takes in every hex digit after it:
  // "\x020" would be read as one character.
  EXPECT_EQ(Ask(Viewer("10\x02"
                       "0",
                       0xB1, 2)),
            "10\x02"
            "0" +
                Hex("1001 02 0000"));
  const char* tags[] = {
      "10\x02"
      "1",
      "10\x02"
      "2",
      "10\x02"
      "3",
      "10\x02"
      "4"};
  int expected_rows[] = {0, 3, 9};
  for (int i = 0; i < 3; ++i) {
    const QByteArray reply = Ask(Viewer(tags[i], 0x8C, 2));
    ASSERT_EQ(CodeOf(reply), Hex("FF8C"));
    // Offset 6 holds the playlist and 7 to 8 the row, after 4 tag bytes and 2 code bytes.
    EXPECT_EQ(reply[6], 2);
    const int row =
        static_cast<unsigned char>(reply[7]) * 256 + static_cast<unsigned char>(reply[8]);
    EXPECT_EQ(row, expected_rows[i]);
    EXPECT_EQ(reply.mid(9), *BuildEventRecordText(store_.Event(2, row)));
  }
  // The fourth request finds no row, which also lowers PlaylistChanged, so the state reply that
  // follows has 0 in its first data byte, at offset 9.
  EXPECT_EQ(Ask(Viewer(tags[3], 0x8C, 2)), QByteArray(tags[3], 4) + Hex("F08C 02 0000"));
  const QByteArray state =
      Ask(Viewer("10\x02"
                 "5",
                 0xA1, 2));
  EXPECT_EQ(state.at(9), 0);

  // A delete marks every row it touched, empty ones included, and raises the state flag.
  DeleteEventRows(store_, 2, 3, 3);
  EXPECT_EQ(Ask(Viewer("10\x02"
                       "6",
                       0xA1, 2))
                .at(9),
            1);
  std::vector<int> rows;
  // The limit ends the loop if the drain never finishes. Tags run from 1000 to 2999, so each has 4
  // digits and differs from the last.
  for (int i = 0; i < 2000; ++i) {
    const QByteArray tag = QByteArray::number(1000 + i);
    const QByteArray reply = Ask(Viewer(tag.constData(), 0x8C, 2));
    if (CodeOf(reply) != Hex("FF8C")) break;
    rows.push_back(static_cast<unsigned char>(reply[7]) * 256 +
                   static_cast<unsigned char>(reply[8]));
  }
  // Deleting row 3 moves the event of row 9 up to row 8 and leaves 9 empty. Rows 4 to 7 were empty
  // before and after and are not reported, while row 1000 is.
  EXPECT_EQ(rows, (std::vector<int>{3, 8, 9, 1000}));
}

TEST_F(PlaylistServerProtocolTest, RepeatedTagGetsTheStoredReplyWithoutActingAgain) {
  AddEvents(1, {1, 2});
  Ask(
      Viewer("10\x01"
             "0",
             0xB1, 1));
  const QByteArray first =
      Ask(Viewer("10\x01"
                 "1",
                 0x8C, 1));
  const QByteArray again =
      Ask(Viewer("10\x01"
                 "1",
                 0x8C, 1));
  // Had the repeat been acted on, it would have returned row 2 in place of row 1.
  EXPECT_EQ(first, again);
  EXPECT_TRUE(store_.Event(1, 2).ClientChanged.test(kClient));  // only one flag cleared
  const QByteArray next =
      Ask(Viewer("10\x01"
                 "2",
                 0x8C, 1));
  EXPECT_EQ(next[8], 2);
  // The stored reply goes out even when the repeat carries another command.
  EXPECT_EQ(Ask(Viewer("10\x01"
                       "2",
                       0xA1, 1)),
            next);
  // A client entry beyond the table is not served.
  EXPECT_TRUE(protocol_.HandlePlaylistServerRequest(41, Viewer("abcd", 0xA1, 1)).isEmpty());
}

TEST_F(PlaylistServerProtocolTest, ChannelStateReply) {
  // Panels 1, 2 and 4 have channels 5, 6 and 8, and panel 3 has none. Channel 6 gets a malformed
  // time and channel 0 a valid one, so both the zero fallback and the lookup of channel 0 show in
  // the reply.
  live_.panel_channel[3] = {0, 5, 6, 0, 8};
  live_.remaining[5] = "00:01:02;03";
  live_.remaining[6] = "bad";
  live_.remaining[0] = "00:00:09;09";
  live_.trt[3] = "01:00:00;00";
  live_.tally = {5, 8};
  live_.loop_armed = {8};
  live_.dialog_playlist = 3;
  const QByteArray reply =
      Ask(Viewer("10\x03"
                 "0",
                 0xA1, 3));
  ASSERT_EQ(CodeOf(reply), Hex("FFA1"));
  // Skips 4 tag, 2 code and 3 echo bytes.
  const QByteArray data = reply.mid(9);
  ASSERT_EQ(data.size(), kChannelStateReplySize);
  EXPECT_EQ(data.left(5), Hex("00 05 06 00 08"));
  // Panel C has no channel: byte 4 is 0 and its time is channel 0's.
  EXPECT_EQ(data.mid(5, 44),
            "00:01:02;03"
            "00:00:00;00"
            "00:00:09;09"
            "00:00:00;00");
  EXPECT_EQ(data.mid(49, 11), "01:00:00;00");
  // Channel 5 has tally only (1), channels 6 and 0 have none (0), channel 8 has tally with its
  // loop armed (2), and the last 1 says that the event dialog is on playlist 3.
  EXPECT_EQ(data.mid(60, 5), Hex("01 00 00 02 01"));
  EXPECT_EQ(CodeOf(Ask(Viewer("10\x05"
                              "0",
                              0xA1, 5))),
            Hex("1112"));
}

TEST_F(PlaylistServerProtocolTest, PanelIdsReply) {
  live_.panel_channel[1] = {0, 1, 2, 0, 0};
  // The leading blanks and the trailing NUL must both be gone from the reply.
  live_.file_name[1] = QStringLiteral("  news.PLF") + QChar(u'\0');
  live_.loaded_id = {{1, "ID1"}, {2, "ID2"}};
  live_.loaded_long_id = {{1, "LONG-ID-1"}};
  QByteArray reply =
      Ask(Viewer("10\x01"
                 "0",
                 0xC1, 1));
  // The length is given because the literal holds NULs: 8 + 1 for the name, 3 + 1 for each of two
  // ids, and 1 for each of two empty panels make 19.
  EXPECT_EQ(reply.mid(4), Hex("FFC1 01 0000") + QByteArray("news.PLF\0ID1\0ID2\0\0\0", 19));
  live_.long_id_mode = true;
  reply =
      Ask(Viewer("10\x01"
                 "1",
                 0xC1, 1));
  // Channel 2 has only a short id, so its field is empty in long id mode.
  EXPECT_EQ(reply.mid(9), QByteArray("news.PLF\0LONG-ID-1\0\0\0\0", 22));
}

TEST_F(PlaylistServerProtocolTest, SingleRowReadsAndBounds) {
  AddEvents(4, {1000});
  AddEvents(0, {0});
  struct Case {
    int playlist;
    int row;
    bool has_record;
  };
  // The last case sends 83 E8 and is read as row 0. Playlists 5 and 255 lie outside the table and
  // give a reply without a record.
  const Case cases[] = {{4, 1000, true}, {0, 0, true},    {4, 1001, false},
                        {5, 1, false},   {255, 0, false}, {4, 0x8000 + 1000, true}};
  int n = 0;
  for (const Case& c : cases) {
    const QByteArray tag = QByteArray::number(1000 + n++);
    const QByteArray reply = Ask(Viewer(tag.constData(), 0x7A, c.playlist, c.row));
    EXPECT_EQ(CodeOf(reply), Hex("FF7A"));
    // 9 bytes are the tag, code and echo, so any surplus is the record.
    EXPECT_EQ(reply.size(), 9 + (c.has_record ? kRecordSizeAnsi : 0)) << c.playlist << " " << c.row;
  }
  // A high byte of 0x80 or more reads as row 0, which is empty in playlist 4 but still a record.
  // 0x8C for a playlist beyond 4 answers "nothing changed"; 0xB1 acknowledges and marks nothing.
  EXPECT_EQ(CodeOf(Ask(Viewer("aaaa", 0x8C, 9))), Hex("F08C"));
  EXPECT_EQ(CodeOf(Ask(Viewer("aaab", 0xB1, 9))), Hex("1001"));
  EXPECT_FALSE(store_.Client(kClient).PlaylistChanged);
  // Unknown commands and classes.
  EXPECT_EQ(Ask(Viewer("aaac", 0x55, 1)), "aaac" + Hex("1112"));
  QByteArray other_class = Viewer("aaad", 0x7A, 1);
  other_class[4] = '\x33';
  EXPECT_EQ(Ask(other_class), "aaad" + Hex("1112"));
  // A request shorter than its fields reads zeros and echoes what it has.
  EXPECT_EQ(Ask(QByteArray("aaae\xE1\x8C", 6)), "aaae" + Hex("F08C"));
}

TEST_F(PlaylistServerProtocolTest, SettingsFilesAreServedInThousandByteSlices) {
  QByteArray settings(3500, 'x');
  // 1000 is not a multiple of 26, so slices start on different letters (slice 0 on 'a', slice 3 on
  // 'k') and a wrong offset shows up.
  for (int i = 0; i < settings.size(); ++i) settings[i] = static_cast<char>('a' + i % 26);
  {
    QFile f(dir_.filePath("CADMERE.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(settings);
  }
  QByteArray reply = Ask(Viewer("s000", 0xE1, 3));
  EXPECT_EQ(reply.mid(4, 5), Hex("FFF1 03 0000"));
  EXPECT_EQ(reply.mid(9), settings.mid(3000));
  reply = Ask(Viewer("s001", 0xE1, 0));
  EXPECT_EQ(reply.mid(9), settings.left(1000));
  // Slice 4 would start at byte 4001 of 3500, so no data follows the echo.
  EXPECT_EQ(Ask(Viewer("s002", 0xE1, 4)), "s002" + Hex("FFF1 04 0000"));
  // The grid file is missing: the code and echo with no data.
  EXPECT_EQ(Ask(Viewer("s003", 0xE2, 0)), "s003" + Hex("FFF2 00 0000"));
}

TEST_F(PlaylistServerProtocolTest, ServedFilesAreFoundBesideTheProgramWhateverTheirCase) {
  {
    QFile f(dir_.filePath("Cadmere.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General_Settings]\r\n");
  }
  // The paths are worked out here, after the file was written, because its real spelling can only
  // be found once it exists.
  const platform::DataRoot root(dir_.path());
  PlaylistServerProtocol protocol(store_, marks_, live_, ServedSettingsFilePath(root),
                                  ServedGridFilePath(root));
  EXPECT_EQ(protocol.HandlePlaylistServerRequest(kClient, Viewer("f000", 0xE1, 0)).mid(9),
            "[General_Settings]\r\n");
}

TEST_F(PlaylistServerProtocolTest, ReplayPeerFetchesBanksBeforeClipsThenNothing) {
  banks_.banks = {1, 5};
  // The keys are bank * 100 + clip: bank 1 clips 2 and 3, and bank 5 clip 0.
  banks_.clips = {102, 103, 500};
  marks_.ResetClientReplayFlags(kClient);
  EXPECT_EQ(Ask(Peer("1010", 0xA1, 8)), "1010" + Hex("FFA1 0000 01"));
  std::vector<QByteArray> codes;
  QByteArray last;
  // 20 requests leave room for the 15 expected: 2 banks, 12 clip angles and the closing F0 C1.
  // Tags run from "1011", so none repeats the "1010" used above.
  for (int i = 0; i < 20; ++i) {
    const QByteArray tag = QByteArray::number(11 + i).rightJustified(2, '0').prepend("10");
    last = Ask(Peer(tag.constData(), 0xC1, 6));
    codes.push_back(CodeOf(last));
    if (codes.back() == Hex("F0C1")) break;
  }
  ASSERT_EQ(codes.size(), 15u);  // two banks, three clips × four angles, then nothing
  EXPECT_EQ(codes[0], Hex("FFC1"));
  EXPECT_EQ(codes[1], Hex("FFC1"));
  EXPECT_EQ(codes[2], Hex("FFC2"));
  EXPECT_EQ(codes[13], Hex("FFC2"));
  EXPECT_EQ(last.mid(4), Hex("F0C1 0000"));
  EXPECT_EQ(Ask(Peer("1040", 0xA1, 8)).mid(4), Hex("FFA1 0000 00"));

  // A changed clip comes back alone; a configuration change wins the status byte once.
  marks_.MarkReplayClipChanged(1, 3);
  marks_.MarkReplayConfigChanged();
  // Reading the status uses up the 2, so the next poll shows the 1 for the clip that is still
  // waiting.
  EXPECT_EQ(Ask(Peer("1041", 0xA1, 8)).back(), 2);
  EXPECT_EQ(Ask(Peer("1042", 0xA1, 8)).back(), 1);
  // Bank 1, clip 3, angle 1: the first angle of the changed clip.
  EXPECT_EQ(Ask(Peer("1043", 0xC1, 6)).mid(4, 5), Hex("FFC2 01 03 01"));

  // B1 marks everything again.
  EXPECT_EQ(Ask(Peer("1044", 0xB1, 8)).mid(4), Hex("1001 0000"));
  // After the reset banks come first again, although clip angles were still waiting from before.
  EXPECT_EQ(CodeOf(Ask(Peer("1045", 0xC1, 6))), Hex("FFC1"));
  EXPECT_EQ(CodeOf(Ask(Peer("1046", 0x77, 6))), Hex("1112"));
}

}  // namespace
}  // namespace rundown
