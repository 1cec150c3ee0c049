#include "console/newsroom/mos_message.h"

#include <gtest/gtest.h>

#include "console/newsroom/mos_store.h"
#include "console/newsroom/newsroom_test_support.h"
#include "platform/text.h"

namespace newsroom {
namespace {

TEST(MosMessageTest, ElementValuesIdsAndOperations) {
  EXPECT_EQ(PadMosId("RO1"), "RO1             ");
  EXPECT_EQ(PadMosId("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOP");
  struct Case {
    const char* tag;
    const char* message;
    const char* value;
  } cases[] = {
      {"<roID>", "<mos><roID>RO 1</roID></mos>", "RO 1"},
      {"<roID>", "<mos><roSlug>x</roSlug></mos>", ""},
      {"", "<mos><roID>RO</roID>", ""},
      {"<roID>", "<roID>tail without end", "tail without end"},
      {"<roSlug>", "<roSlug>Fish &amp; chips &lt;1&gt; &#65;&#x42; &bogus;</roSlug>",
       "Fish & chips <1> AB &bogus;"},
      {"<storyID>", "<storyID>one</storyID><storyID>two</storyID>", "one"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetMosElementValue(QString::fromUtf8(c.tag), QString::fromUtf8(c.message)),
              QString::fromUtf8(c.value))
        << c.message;
  }
  EXPECT_EQ(MosElementActionOperation("<roElementAction operation=\"MOVE\"><roID>x</roID>"),
            "MOVE");
  EXPECT_EQ(MosElementActionOperation("<roElementAction  operation = 'DELETE' >"), "DELETE");
  // A word elsewhere in the message is no operation.
  EXPECT_EQ(MosElementActionOperation("<roElementAction><storySlug>MOVE</storySlug>"), "");
}

TEST(MosMessageTest, BuiltMessagesAreExact) {
  EXPECT_EQ(BuildMosMessage("CON", "NCS", BuildMosRoAck(" 12 ", " RO1      ")),
            "<mos>\r\n<mosID>CON</mosID>\r\n<ncsID>NCS</ncsID>\r\n<messageID>12</messageID>\r\n"
            "<roAck>\r\n<roID>RO1</roID>\r\n<roStatus>OK</roStatus>\r\n</roAck>\r\n</mos>\r\n");
  EXPECT_EQ(BuildMosRoReq("RO1             "), "<roReq>\r\n<roID>RO1</roID>\r\n</roReq>");
  EXPECT_EQ(BuildMosRoReq(""), "");
  EXPECT_EQ(BuildMosClientRegister(),
            "<mgwClientRegister>\r\n<roNotification>TRUE</roNotification>\r\n"
            "</mgwClientRegister>");
  EXPECT_EQ(BuildMosReqConfig(), "<mgwReqConfig/>");
  EXPECT_EQ(BuildMosRoReqAll(), "<roReqAll/>");
}

TEST(MosMessageTest, ReceiveBufferTakesEveryWholeMessage) {
  MosReceiveBuffer buffer(200);
  const QByteArray two = platform::ToUcs2Be(u"junk<mos>A</mos><mos>B</mos><mo");
  // An odd byte waits for its partner.
  EXPECT_EQ(buffer.Append(two.left(9), 0), QStringList{});
  EXPECT_EQ(buffer.Append(two.mid(9), 0), (QStringList{"<mos>A</mos>", "<mos>B</mos>"}));
  EXPECT_EQ(buffer.Buffered(), 6);  // "<mo"
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"s>C</mos>"), 0), QStringList{"<mos>C</mos>"});
  // A stray end drops what precedes it.
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"x</mos><mos>D</mos>"), 0),
            QStringList{"<mos>D</mos>"});
  bool overflowed = false;
  buffer.Append(platform::ToUcs2Be("<mos>" + QString(300, u'x')), 0, &overflowed);
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(buffer.Buffered(), 0);
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"<mos>E</mos>"), 0), QStringList{"<mos>E</mos>"});
  // The read that passes the cap brings a message's start: the text before it goes, the
  // message stays.
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(QString(150, u'x')), 0), QStringList{});
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(QString(60, u'x') + "<mos><roID>F"), 0, &overflowed),
            QStringList{});
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(buffer.Buffered(), 2 * 12);
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"</roID></mos>"), 0),
            QStringList{"<mos><roID>F</roID></mos>"});
}

// Bad bytes in front of a run of good messages, sent at once or a message per read, and then
// the quiet time: the run is read, but for the message they run into. A byte lost or added
// puts the run in the other byte pairing, behind a start that can no longer end: the run waits
// for the quiet time.
TEST(MosMessageTest, ReceiveBufferFindsTheMessagesAfterBadBytes) {
  const QStringList run = {"<mos>\r\n<roID>RO1</roID>\r\n</mos>", "<mos><heartbeat/></mos>",
                           "<mos>\u4e25\u25cf</mos>", "<mos><roID>RO2</roID></mos>"};
  QByteArray lost = platform::ToUcs2Be(u"<mos><roID>LOST</roID></mos>");
  lost.remove(15, 1);
  struct Row {
    const char* bad_bytes;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"a stray byte", QByteArray(1, '\x3C')},
      {"a message cut off", platform::ToUcs2Be(u"<mos><roCreate><roID>CUT")},
      {"a message one byte short", lost},
      {"a message short of its end's last byte", platform::ToUcs2Be(u"<mos>x</mos>").chopped(1)},
      {"a stray end", platform::ToUcs2Be(u"x</mos>")},
      {"a long run of garbage", test::Garbage(4001)},
  };
  for (const Row& row : rows) {
    for (bool message_per_read : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << row.bad_bytes << (message_per_read ? ", a message per read" : ""));
      MosReceiveBuffer buffer(1000);
      QStringList read = buffer.Append(row.bytes, 0);
      for (qsizetype i = 0; i < run.size(); ++i) {
        if (!message_per_read && i > 0) break;
        const QByteArray bytes =
            message_per_read ? platform::ToUcs2Be(run[i]) : platform::ToUcs2Be(run.join(QString()));
        read += buffer.Append(bytes, 0);
        EXPECT_LE(buffer.Buffered(), buffer.Bound());
      }
      EXPECT_TRUE(buffer.Expire(kMosQuietMs - 1).isEmpty());
      read += buffer.Expire(kMosQuietMs);
      EXPECT_TRUE(test::EndsWithRun(read, run)) << read.join(u'|').toStdString();
      EXPECT_EQ(buffer.Buffered(), 0);
    }
  }
}

// `text` written so that its bytes, read one byte on, spell the tags it holds: a sign whose low
// byte is 00, then each character as the high byte of one (U+3C00 for '<', and so on).
QString InTheOtherPairing(const QString& text) {
  QString signs(1, QChar(0x4E00));
  for (const QChar c : text) signs += QChar(static_cast<char16_t>(c.unicode() << 8));
  return signs;
}

QString Message(int id, const QString& body = {}) {
  return QStringLiteral("<mos><messageID>%1</messageID>%2</mos>").arg(id).arg(body);
}

// Tags in the other byte pairing inside a text are text: whether they end a message or make a
// whole one, what is read is exactly the messages sent, in one read, split in two at every
// place, and with the read that passes the cap bringing the start of the message.
TEST(MosMessageTest, ReceiveBufferReadsTagsOfTheOtherPairingAsText) {
  struct Row {
    const char* kind;
    QString body;
  };
  const Row rows[] = {
      {"an end", "<mosAbstract>before " + InTheOtherPairing("</mos>") + "</mosAbstract>"},
      {"a start", "<mosAbstract>" + InTheOtherPairing("<mos>") + "</mosAbstract>"},
      {"a whole message", "<mosAbstract>" + InTheOtherPairing(Message(66)) + "</mosAbstract>"},
      {"an end, then a whole message",
       InTheOtherPairing("</mos>") + " and " + InTheOtherPairing(Message(66))},
  };
  for (const Row& row : rows) {
    const QStringList sent = {Message(1), Message(2, row.body), Message(3)};
    const QByteArray bytes = platform::ToUcs2Be(sent.join(QString()));
    for (qsizetype split = 0; split < bytes.size(); ++split) {
      SCOPED_TRACE(testing::Message() << row.kind << ", split at " << split);
      MosReceiveBuffer buffer;
      QStringList read = buffer.Append(bytes.left(split), 0);
      read += buffer.Append(bytes.mid(split), 0);
      read += buffer.Expire(kMosQuietMs);
      EXPECT_EQ(read, sent);
    }
    SCOPED_TRACE(row.kind);
    // The cap is passed by the read that brings the second message's start, the tags in its
    // text among them.
    const QByteArray filler = platform::ToUcs2Be(QString(150, u'x'));
    const QByteArray second = platform::ToUcs2Be(sent[1]);
    MosReceiveBuffer buffer(200);
    bool overflowed = false;
    QStringList read = buffer.Append(platform::ToUcs2Be(sent[0]) + filler, 0);
    read += buffer.Append(second.chopped(12), 0, &overflowed);
    EXPECT_TRUE(overflowed);
    read += buffer.Append(second.right(12) + platform::ToUcs2Be(sent[2]), 0);
    EXPECT_EQ(read, sent);
  }
}

// A copy cut in a character, then its whole repeat: the copy's bytes are the repeat's first
// ones a byte earlier, so whatever the copy ends in or holds there (the repeat's text holds tags
// of the copy's pairing: an end, a start and a whole message) is the repeat's text. Cut in every
// character, ASCII and CJK alike, and the bytes split in two at every place, the repeat and
// the messages around it are read at once, and nothing else.
TEST(MosMessageTest, ReceiveBufferReadsTheRepeatOfACopyCutInACharacter) {
  const QString repeat = QStringLiteral("<mos>\r\n<messageID>7</messageID>\r\n<roSlug>東京 ") +
                         InTheOtherPairing("</mos>") + InTheOtherPairing("<mos>") +
                         InTheOtherPairing(Message(66)) +
                         QStringLiteral(" news</roSlug>\r\n</mos>");
  const QByteArray whole = platform::ToUcs2Be(repeat);
  const QStringList sent = {Message(1), repeat, Message(3)};
  const QByteArray before = platform::ToUcs2Be(sent[0]);
  for (qsizetype cut = 1; cut < whole.size(); cut += 2) {
    const QByteArray bytes = before + whole.left(cut) + whole + platform::ToUcs2Be(sent[2]);
    for (qsizetype split = before.size(); split <= before.size() + cut + whole.size(); ++split) {
      MosReceiveBuffer buffer;
      QStringList read = buffer.Append(bytes.left(split), 0);
      read += buffer.Append(bytes.mid(split), 0);
      ASSERT_EQ(read, sent) << "cut at " << cut << ", split at " << split;
    }
  }
}

// "<mos>" followed by text, not markup, starts no MOS message where a start with markup stands
// against it: a whole message behind it in the other pairing is read at once, and one whose
// text holds an end or a start of the stray start's pairing is not taken in by it. Either
// pairing, in one read and split in two at every place.
TEST(MosMessageTest, ReceiveBufferTakesMarkupOverAStartFollowedByText) {
  struct Row {
    const char* kind;
    QString body;
  };
  const Row rows[] = {
      {"a plain message", "<roID>RO1</roID>"},
      {"an end in its text", "<roID>RO1</roID>" + InTheOtherPairing("</mos>")},
      {"a start, then an end", InTheOtherPairing("<mos>") + " " + InTheOtherPairing("</mos>")},
  };
  for (const Row& row : rows) {
    for (const QByteArray& stray :
         {platform::ToUcs2Be(u"<mos>x"), platform::ToUcs2Be(u"<mos>\u4e25") + "\x41"}) {
      SCOPED_TRACE(testing::Message() << row.kind << ", " << stray.size() << " stray bytes");
      const QStringList sent = {Message(1, row.body), Message(2)};
      const QByteArray bytes = stray + platform::ToUcs2Be(sent.join(QString()));
      MosReceiveBuffer at_once;
      EXPECT_EQ(at_once.Append(bytes, 0), sent);
      for (qsizetype split = 0; split < bytes.size(); ++split) {
        MosReceiveBuffer buffer;
        QStringList read = buffer.Append(bytes.left(split), 0);
        read += buffer.Append(bytes.mid(split), 0);
        ASSERT_EQ(read, sent) << "split at " << split;
      }
    }
  }
}

// The read that passes the cap ends in the first bytes of a start, or in a whole one, of either
// pairing: they stay within the cap, and the message they start is read.
TEST(MosMessageTest, ReceiveBufferKeepsTheStartTheCapEndsIn) {
  const QByteArray message = platform::ToUcs2Be(Message(5));
  for (qsizetype piece = 1; piece <= 12; ++piece) {
    for (const qsizetype past : {1, 2}) {
      SCOPED_TRACE(testing::Message() << piece << " bytes of the start, " << past << " past");
      MosReceiveBuffer buffer(100);
      bool overflowed = false;
      EXPECT_EQ(buffer.Append(QByteArray(buffer.Bound() - piece + past, 'z') + message.left(piece),
                              0, &overflowed),
                QStringList{});
      EXPECT_TRUE(overflowed);
      EXPECT_LE(buffer.Buffered(), buffer.Bound());
      EXPECT_EQ(buffer.Append(message.mid(piece), 0), QStringList{Message(5)});
    }
  }
}

TEST(MosStoreTest, RunningOrdersAndStories) {
  MosStore store;
  store.AddMosRunningOrder("RO1", "");  // no slug: nothing
  EXPECT_EQ(store.Entry(0)->InUse, 0);
  store.AddMosRunningOrder("RO1", "First");
  store.AddMosRunningOrder("RO2", "Second");
  store.AddMosRunningOrder("RO1", "First again");
  EXPECT_EQ(store.HighestIndex(), 1);
  EXPECT_EQ(store.Entry(0)->RoSlug, "First again");
  EXPECT_EQ(store.FindMosRunningOrder("RO2"), 1);
  EXPECT_EQ(store.FindMosRunningOrder("ro2"), -1);

  EXPECT_FALSE(store.StoreMosStory("RO1", "S1", "one"));
  store.InsertMosStoryInOrder("RO1", "S1", "");
  EXPECT_TRUE(store.Entry(0)->Changed[2]);
  EXPECT_FALSE(store.StoreMosStory("RO1", "S2", "two"));
  store.InsertMosStoryInOrder("RO1", "S2", "");
  EXPECT_FALSE(store.StoreMosStory("RO1", "S3", "three"));
  store.InsertMosStoryInOrder("RO1", "S3", "S1");  // in front of S1
  EXPECT_TRUE(store.StoreMosStory("RO1", "S3", "three again"));
  EXPECT_FALSE(store.StoreMosStory("RO1", "S4", ""));
  const QString s1 = PadMosId("S1"), s2 = PadMosId("S2"), s3 = PadMosId("S3");
  EXPECT_EQ(store.Entry(0)->StoryOrder, s3 + s1 + s2);
  store.InsertMosStoryInOrder("RO1", "S9", "NOWHERE");
  EXPECT_EQ(store.Entry(0)->StoryOrder, s3 + s1 + s2);

  store.MoveMosStory("RO1", "S2", "S3");
  EXPECT_EQ(store.Entry(0)->StoryOrder, s2 + s3 + s1);
  store.MoveMosStory("RO1", "S1", "GONE");  // target not in order: the story stays out
  EXPECT_EQ(store.Entry(0)->StoryOrder, s2 + s3);
  store.ClearMosStory("RO1", "S2");
  store.DeleteMosStory("RO1", "S2");
  EXPECT_EQ(store.Entry(0)->StoryOrder, s3);
  EXPECT_EQ(store.Entry(0)->Stories[1].InUse, 0);

  store.ResetEntry(0);
  store.AddMosRunningOrder("RO3", "Third");  // takes the freed entry
  EXPECT_EQ(store.FindMosRunningOrder("RO3"), 0);
  EXPECT_EQ(store.Entry(0)->Requested, 0);
}

}  // namespace
}  // namespace newsroom
