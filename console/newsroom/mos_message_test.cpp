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
  EXPECT_EQ(buffer.Append(two.left(9)), QStringList{});
  EXPECT_EQ(buffer.Append(two.mid(9)), (QStringList{"<mos>A</mos>", "<mos>B</mos>"}));
  EXPECT_EQ(buffer.Buffered(), 6);  // "<mo"
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"s>C</mos>")), QStringList{"<mos>C</mos>"});
  // A stray end drops what precedes it.
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"x</mos><mos>D</mos>")), QStringList{"<mos>D</mos>"});
  bool overflowed = false;
  buffer.Append(platform::ToUcs2Be("<mos>" + QString(300, u'x')), &overflowed);
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(buffer.Buffered(), 0);
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"<mos>E</mos>")), QStringList{"<mos>E</mos>"});
  // The read that passes the cap brings a message's start: the text before it goes, the
  // message stays.
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(QString(150, u'x'))), QStringList{});
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(QString(60, u'x') + "<mos><roID>F"), &overflowed),
            QStringList{});
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(buffer.Buffered(), 2 * 12);
  EXPECT_EQ(buffer.Append(platform::ToUcs2Be(u"</roID></mos>")),
            QStringList{"<mos><roID>F</roID></mos>"});
}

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
      QStringList read = buffer.Append(row.bytes);
      for (qsizetype i = 0; i < run.size(); ++i) {
        if (!message_per_read && i > 0) break;
        const QByteArray bytes =
            message_per_read ? platform::ToUcs2Be(run[i]) : platform::ToUcs2Be(run.join(QString()));
        read += buffer.Append(bytes);
        EXPECT_LE(buffer.Buffered(), buffer.Bound());
      }
      EXPECT_TRUE(test::EndsWithRun(read, run)) << read.join(u'|').toStdString();
      EXPECT_EQ(buffer.Buffered(), 0);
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
