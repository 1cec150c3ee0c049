// The catalogue walk as the station composes it, against the simulated server: the walk's clips
// reach the playlist rows that name them (not during the start-up load), an ID without
// information does not stop the walk, the long-text walk reads every field, and a catalogue
// transfer the console cannot ask for falls back to the walk.

#include <gmock/gmock.h>

#include <QFile>

#include "console/app/wiring/composed_flows_test_support.h"

namespace serverlink {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class CatalogueWalk : public ComposedFlowsTest {
 protected:
  // A removal pass, then a refresh pass: the walk of the IDs added since the last check.
  void RefreshPass() {
    catalogue_refresh_.OnRefreshTimerTick();
    Flush();
    catalogue_refresh_.OnRefreshTimerTick();
    Flush();
  }
};

TEST_F(CatalogueWalk, RefreshWalkTakesEachClipsStatusToTheRows) {
  ServerIdLength(8);
  Script(QStringLiteral("clip NEWS0001 750 10:00:00:00 2 3 Harbour fire\nadded NEWS0001 GHOST"));
  Row(0, QStringLiteral("NEWS0001"));
  RefreshPass();
  EXPECT_THAT(Received(),
              ElementsAre(Command(1, 3, "C1 4C 03"), Command(1, 2, "C1 4C 02"),
                          Command(1, 1, "C8 4A", Id8("NEWS0001")),
                          Command(1, 1, "C8 84", Id8("NEWS0001")), Command(1, 2, "C0 4D"),
                          Command(1, 1, "C8 4A", Id8("GHOST")), Command(1, 2, "C0 4D")));
  const rundown::RundownEvent& row = rundowns_.Event(1, 0);
  EXPECT_EQ(row.MediaState, rundown::kMediaValid);
  EXPECT_EQ(row.Title.trimmed(), QStringLiteral("Harbour fire"));
  EXPECT_EQ(row.ServerId, QString::fromLatin1(Id8("NEWS0001")));

  // During the start-up load the walk fills the catalogue only.
  Row(0, QStringLiteral("NEWS0001"));
  catalogue_.set_first_load(true);
  Script(QStringLiteral("added NEWS0001"));
  RefreshPass();
  EXPECT_EQ(rundowns_.Event(1, 0).MediaState, rundown::kMediaUnknown);
}

TEST_F(CatalogueWalk, LongTextWalkReadsEveryFieldBeforeTheRowsTakeThem) {
  ServerIdLength(40, true);
  Script(
      QStringLiteral("clip NEWS0001 750\nlongid NEWS0001 Harbour fire wide\nfield NEWS0001 7 Anna\n"
                     "field NEWS0001 11 Partner\nfield NEWS0001 12 Fire at the harbour\n"
                     "field NEWS0001 13 Reuters\nfield NEWS0001 14 u1\nfield NEWS0001 17 u4\n"
                     "field NEWS0001 1 NAS1\nadded NEWS0001"));
  Row(0, QStringLiteral("Harbour fire wide"));
  RefreshPass();
  std::vector<std::string> expected = {Command(1, 1, "C8 B1 00 00 00 02 00 00 00 02"),
                                       Command(1, 23, "C1 4C 23"), Command(1, 22, "C1 4C 22"),
                                       Command(1, 1, "C8 4A", Id8("NEWS0001")),
                                       Command(1, 1, "C8 84", Id8("NEWS0001"))};
  const int fields[] = {0x00, 0x01, 0x04, 0x07, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11};
  for (int field : fields) {
    // The tag is 30 more than the field.
    expected.push_back(
        Command(1, 30 + field, "C9 C3", Id8("NEWS0001") + QByteArray(1, static_cast<char>(field))));
  }
  expected.push_back(Command(1, 22, "C0 4D"));
  EXPECT_THAT(Received(), ElementsAreArray(expected));
  const rundown::RundownEvent& row = rundowns_.Event(1, 0);
  EXPECT_EQ(row.MediaState, rundown::kMediaValid);
  EXPECT_EQ(row.Title.trimmed(), QStringLiteral("Fire at the harbour"));
  EXPECT_EQ(row.Agency, QStringLiteral("Reuters"));
  EXPECT_EQ(row.Udf[4], QStringLiteral("u4"));
  EXPECT_EQ(row.Id2.trimmed(), QStringLiteral("Partner"));
  EXPECT_EQ(validation_.LoadedClipIdStatus().StorageText, QStringLiteral("NAS1"));
}

TEST_F(CatalogueWalk, ListPagesAsThePagesReplyPartSaysThem) {
  ServerIdLength(8);
  Script(QStringLiteral("clip NEWS0001 750\nclip NEWS0002 750\nclip NEWS0003 750"));
  catalogue_refresh_.RequestClipCatalogue(1, 3);
  Flush();
  // The start-up count starts with the second ID of the list.
  EXPECT_EQ(catalogue_refresh_.CatalogueLoadCount(1), 2);
  Received();

  // A flags answer without its bytes still moves the walk on.
  catalogue_refresh_.OnIdFlagBytes(1, {});
  // A short-ID page in a long-ID pass is only the channel's list tag from then on.
  catalogue_refresh_.OnIdListPage(1, 21, false, false, QStringLiteral("NEWS0001"));
  catalogue_refresh_.OnClipInfoMissing(1);
  Flush();
  EXPECT_THAT(Received(), ElementsAre(Command(1, 1, "C0 4D"), Command(1, 21, "C0 4D")));
}

TEST_F(CatalogueWalk, ATransferThatCannotBeAskedForFallsBackToTheWalk) {
  settings_.DtaArkivoEnabled = true;
  Script(QStringLiteral("version 700.0.0\nclip NEWS0001 750"));
  link_.SendChannelCommand(1, QByteArray::fromHex("C4B100000002"), 2);
  Flush();
  EXPECT_THAT(Received(), Contains(Command(1, 1, "C1 4C 01")));
  EXPECT_TRUE(link_log_.join(u'\n').contains(QStringLiteral("the ID list is walked instead")));

  // With a request the file comes instead of the walk.
  transfer_request_ = QByteArray::fromHex("C4B100000010");
  link_.SendChannelCommand(1, QByteArray::fromHex("C4B100000002"), 2);
  Flush();
  EXPECT_THAT(Received(),
              ElementsAre(Command(1, 2, "C4 B1 00 00 00 02"), Command(1, 0, "C4 B1 00 00 00 10")));
}

TEST_F(CatalogueWalk, StationRegistersTheJobTimerAndReadsTheJobLimit) {
  EXPECT_NE(registry_.Timer(QStringLiteral("timeIdJobs")), nullptr);
  EXPECT_EQ(JobLimitFromSettingsFile(settings_path_), kDefaultJobLimitMs);
  const struct {
    const char* value;
    std::int64_t ms;
  } cases[] = {{"12", 12000}, {" 2.5 ", 2500}, {"0", 300000}, {"-4", 300000}, {"soon", 300000}};
  for (const auto& c : cases) {
    QFile file(settings_path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("[General_Settings]\r\nServer_Job_Timeout=") + c.value + "\r\n");
    file.close();
    EXPECT_EQ(JobLimitFromSettingsFile(settings_path_), c.ms) << c.value;
  }
}

}  // namespace
}  // namespace serverlink
