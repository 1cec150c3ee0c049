// The cue-next keys of the package builder window load the catalogue's selected clip on the
// current list's program channel: without a modifier into the channel (tag 5), with Shift into
// its stack (tag 8), on the partner when the clip is a conjoined half, and with Ctrl they clear
// the stack. The roll, eject and cue keys leave their marks on the panel and the link.

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/playout/package_builder.h"
#include "console/playout/package_keys.h"
#include "console/playout/package_sim_test_support.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

constexpr int kCueNextKeyC = 67;  // shortcut code 26

class PackageKeyLoadsTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    builder_ = std::make_unique<PackageBuilder>(services_);
    PackageKeyJoins joins;
    joins.check_privilege = [] { return true; };
    joins.channel_on_air = [this](int) { return on_air_; };
    joins.log = [this](int c, const QString& t) { log_ << QStringLiteral("%1 %2").arg(c).arg(t); };
    joins.catalogue_selection = [this] { return selection_; };
    joins.dragged_clip_id = [] { return QStringLiteral("DRAGGED-CC"); };
    joins.show_transport_picture = [this](int image, int picture) {
      pictures_ << QStringLiteral("%1:%2").arg(image).arg(picture);
    };
    joins.loads = &loads_;
    keys_ = std::make_unique<PackageKeys>(
        PackageKeyServices{*builder_, settings_, link_, commands_, tables_, dialogs_, joins});
    bindings_.PackageProgramList = 2;
    bindings_.PackageProgramChannel = {0, 0, 1};
    auto& ch1 = settings_.ServerChannelSettings[1];
    ch1.CueNextKey = 26;
    ch1.RollKey = 27;
    ch1.EjectKey = 28;
    ch1.CueKey = 29;
    ch1.ProtectChannel = 3;
    settings_.ClipConjoinSuffix = QStringLiteral("-CC");
    BringOnLine();
    Got();
  }

  // The loads the server received, "channel/tag: HEX", by channel; the link's own polls left out
  // (its ID poll is C8 4A without an ID).
  QStringList Loads() {
    Flush();
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      const QByteArray command = d.data.mid(5);
      const bool load = command.startsWith("\xC8\x4A") && command.size() > 2;
      if (!load && serverlink::IsLinkPoll(command)) continue;
      if (serverlink::Hex(command).startsWith(QStringLiteral("C1 51"))) continue;
      out << QStringLiteral("%1/%2: %3")
                 .arg(static_cast<std::uint8_t>(d.data[2]))
                 .arg(static_cast<std::uint8_t>(d.data[1]))
                 .arg(serverlink::Hex(command));
    }
    sim_.ClearReceived();
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
      return a.section(u'/', 0, 0).toInt() < b.section(u'/', 0, 0).toInt();
    });
    return out;
  }

  station::ProgramTables tables_;
  std::unique_ptr<PackageKeys> keys_;
  bool on_air_ = false;
  std::pair<QString, QString> selection_{QStringLiteral(" CLIP0001 "), QStringLiteral("News")};
  QStringList log_;
  QStringList pictures_;
};

TEST_F(PackageKeyLoadsTest, CueNextLoadsTheCatalogueSelectionByModifierAndClipSync) {
  struct Case {
    const char* name;
    int shift;
    bool clip_sync;
    QString name_column;
    QStringList sent;
    // Pending ID of channels 1 and 3 (load for tag 5, stack for tag 8).
    QString pending1;
    QString pending3;
    QString log;
  };
  const QString load = QStringLiteral("C8 4A 43 4C 49 50 30 30 30 31");
  const QString field = QStringLiteral("C9 C3 43 4C 49 50 30 30 30 31 0B");
  const std::vector<Case> cases = {
      {"tag 5, no clip sync: the partner loads as well",
       0, false, QStringLiteral("News"), {"1/5: " + load, "3/5: " + load},
       QStringLiteral("CLIP0001"), QStringLiteral("CLIP0001"),
       QStringLiteral("1 MP cue ID from Arkivo shorcut key pressed")},
      {"tag 5, clip sync: the partner is asked for field 0B",
       0, true, QStringLiteral("News"), {"1/5: " + load, "3/5: " + field},
       QStringLiteral("CLIP0001"), QStringLiteral("CLIP0001"),
       QStringLiteral("1 MP cue ID from Arkivo shorcut key pressed")},
      {"tag 5, a conjoined half loads on the partner",
       0, true, QStringLiteral("News-CC"), {"1/5: " + field, "3/5: " + load},
       QStringLiteral("CLIP0001"), QStringLiteral("CLIP0001"),
       QStringLiteral("3 MP cue ID from Arkivo shorcut key pressed")},
      {"tag 8 stacks", 1, false, QStringLiteral("News"), {"1/8: " + load, "3/8: " + load},
       QStringLiteral("CLIP0001"), QStringLiteral("CLIP0001"),
       QStringLiteral("1 MP cue ID from Arkivo to stack position")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loads_ = serverlink::ChannelLoadFlows{};
    log_.clear();
    settings_.ClipSyncEnabled = c.clip_sync;
    selection_.second = c.name_column;
    keys_->KeyDown(kCueNextKeyC, c.shift);
    EXPECT_EQ(Loads(), c.sent);
    const auto& pending = c.shift == 0 ? loads_.pending_load_id : loads_.pending_stack_id;
    EXPECT_EQ(pending[1], c.pending1);
    EXPECT_EQ(pending[3], c.pending3);
    EXPECT_TRUE(log_.contains(c.log)) << log_.join(u'|').toStdString();
  }
  // A stack load shows the name on its target, and the pair's other channel the dragged clip.
  settings_.ClipSyncEnabled = true;
  selection_.second = QStringLiteral("News");
  keys_->KeyDown(kCueNextKeyC, 1);
  Loads();
  EXPECT_EQ(loads_.stack_id_text[1], QStringLiteral("News"));
  EXPECT_EQ(loads_.stack_id_text[3], QStringLiteral("DRAGGED-CC"));
}

TEST_F(PackageKeyLoadsTest, AnEmptySelectionOrANoAnswerLoadsNothing) {
  selection_.first = QStringLiteral("   ");
  keys_->KeyDown(kCueNextKeyC, 0);
  EXPECT_TRUE(Loads().isEmpty());

  selection_.first = QStringLiteral("CLIP0001");
  on_air_ = true;
  keys_->KeyDown(kCueNextKeyC, 0);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text,
            QStringLiteral("Server SRV1 is On-Air!!  Are you sure you want to cue next?"));
  dialogs_.Answer(station::BoxAnswer::kNo);
  EXPECT_TRUE(Loads().isEmpty());
  EXPECT_TRUE(loads_.pending_load_id[1].isEmpty());
  // Shift stacks without asking.
  keys_->KeyDown(kCueNextKeyC, 1);
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(Loads(), QStringList({"1/8: C8 4A 43 4C 49 50 30 30 30 31",
                                  "3/8: C8 4A 43 4C 49 50 30 30 30 31"}));
}

TEST_F(PackageKeyLoadsTest, ChannelKeysMarkThePanelAndTheLink) {
  link_.Link(1).EndPulsePending = -1;
  keys_->KeyDown(kCueNextKeyC, 2);
  EXPECT_EQ(link_.Link(1).EndPulsePending, 0);
  keys_->KeyDown(65 + 27 - 24, 0);  // roll
  keys_->KeyDown(65 + 29 - 24, 0);  // re-cue
  EXPECT_EQ(pictures_, QStringList({"1:33", "2:52"}));
  keys_->KeyDown(65 + 28 - 24, 0);  // eject
  EXPECT_EQ(link_.Link(1).EjectPending, -1);
  EXPECT_EQ(link_.Link(3).EjectPending, -1);
}

}  // namespace
}  // namespace playout
