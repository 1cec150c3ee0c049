// The whole ID validation exchange against the simulated server: the validation cycle asks, the
// ID flows carry each answer to the rows, in every ID mode, for first and second IDs.

#include <gmock/gmock.h>

#include "console/app/wiring/composed_flows_test_support.h"

namespace serverlink {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Adds a check for completed first-ID answers, so that tests can poll until the exchange is over.
class ValidationExchange : public ComposedFlowsTest {
 protected:
  // Looks at rows 0 to rows - 1 of list 1. An answer of any kind counts, a missing clip included;
  // second IDs are not looked at.
  bool AllAnswered(int rows) {
    for (int r = 0; r < rows; ++r) {
      if (rundowns_.Event(1, r).MediaState == rundown::kMediaUnknown) return false;
    }
    return true;
  }
};

// Runs the same four rows through each mode, then compares both the row states and the commands
// sent for the first row.
TEST_F(ValidationExchange, EveryAnswerReachesItsRowInEveryIdMode) {
  const struct {
    int id_length;
    bool unicode;
  } modes[] = {{8, false}, {20, false}, {40, false}, {40, true}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(testing::Message() << mode.id_length << (mode.unicode ? " Unicode" : ""));
    ServerIdLength(mode.id_length, mode.unicode);
    // Length 8 sets neither flag, 20 sets only long_ids, and 40 sets both.
    const bool long_ids = mode.id_length > 8;
    const bool long_text = mode.id_length > 32;
    Script(QStringLiteral(
        "clip NEWS0001 750 10:00:00:00 2 3 Harbour fire\nclip SHORT1 25\nclip CIFS1 90000\n"
        "longid NEWS0001 Harbour fire wide\nlongid SHORT1 Short one\nlongid CIFS1 On the share\n"
        "field NEWS0001 12 Fire at the harbour\nfield NEWS0001 14 First field\n"
        "field CIFS1 1 NAS-CIFS\nflags CIFS1 0400"));
    const char* ids[] = {"NEWS0001", "GONE", "SHORT1", "CIFS1"};
    // The script holds neither GONE nor "Nothing here", so row 1 must come back as missing in
    // every mode.
    const char* long_names[] = {"Harbour fire wide", "Nothing here", "Short one", "On the share"};
    for (int r = 0; r < 4; ++r) {
      Row(r, QString::fromLatin1(long_ids ? long_names[r] : ids[r]));
    }
    validation_.Start();
    // The limit of 300 turns makes a lost answer fail the assertion below instead of hanging the
    // test.
    for (int turn = 0; turn < 300 && !AllAnswered(4); ++turn) Run(10);
    ASSERT_TRUE(AllAnswered(4));

    const rundown::RundownEvent& found = rundowns_.Event(1, 0);
    EXPECT_EQ(found.MediaState, rundown::kMediaValid);
    // In the long modes the row was entered as "Harbour fire wide", so this also shows that the
    // 8-character ID was fetched from the server.
    EXPECT_EQ(found.ServerId, QString::fromLatin1(Id8("NEWS0001")));
    EXPECT_EQ(found.Title.trimmed(),
              long_text ? QStringLiteral("Fire at the harbour") : QStringLiteral("Harbour fire"));
    // This is the script's field 14, asked for below as 0x0E.
    EXPECT_EQ(found.Udf[1], long_text ? QStringLiteral("First field") : QString());
    EXPECT_EQ(rundowns_.Event(1, 1).MediaState, rundown::kMediaMissing2);
    EXPECT_EQ(rundowns_.Event(1, 2).MediaState, rundown::kMediaNotReady);  // under 3 seconds
    // A clip still recorded to a network share is known as such only from its text fields.
    EXPECT_EQ(rundowns_.Event(1, 3).MediaState,
              long_text ? rundown::kMediaNotReady : rundown::kMediaValid);

    // The first row's exchange as it went on the wire.
    std::vector<std::string> expected;
    const QString name = QStringLiteral("Harbour fire wide");
    if (long_ids) {
      const QByteArray text = mode.unicode ? platform::ToUtf16Le(name) : name.toLatin1();
      // The length byte counts bytes, not characters: the 17 characters give 17 in Latin-1 and 34
      // in UTF-16.
      expected.push_back(
          Command(1, 20, "CF C4", QByteArray(1, static_cast<char>(text.size())) + text));
    } else {
      expected.push_back(Command(1, 20, "A8 18", Id8("NEWS0001")));
    }
    expected.push_back(Command(1, 20, "C8 4A", Id8("NEWS0001")));
    if (long_text) {
      expected.push_back(Command(1, 20, "C8 84", Id8("NEWS0001")));
      const char fields[] = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x01};
      for (int k = 0; k < 8; ++k) {
        // The tags run from 91 to 98 in the order of the array, so field 0x01 is asked last, under
        // tag 98.
        expected.push_back(Command(1, 91 + k, "C9 C3", Id8("NEWS0001") + QByteArray(1, fields[k])));
      }
    }
    std::vector<std::string> sent = Received();
    // Cuts off the later rows' commands. Taking the smaller size keeps a short exchange short, so
    // it fails the match and is not padded with empty strings.
    sent.resize(std::min(sent.size(), expected.size()));
    EXPECT_THAT(sent, ElementsAreArray(expected));
    // Without fresh rows, the next mode would find the old answers and end its wait at once.
    rundowns_ = rundown::RundownStore();
  }
}

TEST_F(ValidationExchange, SecondIdsAreAskedOnTheProtectPartner) {
  // The partner channel 2 is a server of its own, which holds only the first clip.
  testing_peers::VideoServerSim partner_server(QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_TRUE(partner_server.bound());
  ASSERT_TRUE(partner_server.RunScript(QStringLiteral("clip NEWS0001 750")));
  settings_.ServerChannelSettings[2].IpAddress = QStringLiteral("127.0.0.2");
  settings_.ServerChannelSettings[2].Port = QString::number(partner_server.port());
  settings_.ServerChannelSettings[2].ServerChannel = 1;
  link_.Link(2).ActiveAddress = QStringLiteral("127.0.0.2");
  link_.SendChannelCommand(2, QByteArray("\x61\x20\x0B", 3), 0);
  Flush();
  // Checked here so that a dead partner link is not mistaken for a validation failure.
  ASSERT_EQ(link_.Link(2).Online, -1);

  ServerIdLength(8);
  // The main server holds both clips, so a missing second ID can only come from the partner.
  Script(QStringLiteral("clip NEWS0001 750\nclip NEWS0002 750"));
  settings_.PlaylistSettings[1].FirstZyrk = 1;
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  Row(0, QStringLiteral("NEWS0001")).Panel = 1;
  Row(1, QStringLiteral("NEWS0002")).Panel = 1;
  // Drops what bringing the link up sent, leaving only the validation's commands.
  partner_server.ClearReceived();
  validation_.Start();
  // Row 1 is asked last, so its second answer ends the wait.
  for (int turn = 0; turn < 300 && rundowns_.Event(1, 1).MediaState2 == 0; ++turn) Run(10);
  EXPECT_EQ(rundowns_.Event(1, 0).MediaState2, rundown::kMediaValid);
  EXPECT_EQ(rundowns_.Event(1, 0).ServerId2, QString::fromLatin1(Id8("NEWS0001")));
  EXPECT_EQ(rundowns_.Event(1, 1).MediaState, rundown::kMediaValid);
  EXPECT_EQ(rundowns_.Event(1, 1).MediaState2, rundown::kMediaMissing2);
  std::vector<std::string> partner;
  for (const testing_peers::Datagram& d : partner_server.received()) {
    const int tag = static_cast<std::uint8_t>(d.data[1]);
    // Second-ID questions carry tag 21, where first IDs use 20. The command itself starts at byte
    // 5.
    if (tag == 21) partner.push_back(d.data.mid(5).toHex(' ').toUpper().toStdString());
  }
  // NEWS0002 is missing on the partner, so its first question is not followed by a C8 4A.
  EXPECT_THAT(partner, ElementsAre("A8 18 4E 45 57 53 30 30 30 31", "C8 4A 4E 45 57 53 30 30 30 31",
                                   "A8 18 4E 45 57 53 30 30 30 32"));
}

}  // namespace
}  // namespace serverlink
