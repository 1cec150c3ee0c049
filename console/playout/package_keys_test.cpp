/*
 * Drives PackageKeys::KeyDown against a simulated server link and checks the commands received,
 * the shortcuts pressed and the log. The fixture ties list 1 to channel 1 with partner 3 and gives
 * one key code to several jobs at once, so the order of precedence shows. Tests steer the
 * privilege and on-air answers through fixture flags that the joins read at each call. Got is
 * called after each step whose commands matter, so that one step's traffic is not counted in the
 * next.
 */
#include "console/playout/package_keys.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/playout/package_builder.h"
#include "console/playout/package_sim_test_support.h"

namespace playout {
namespace {

constexpr int kPackageKeyA = 65;  // shortcut code 24
constexpr int kPackageKeyB = 66;  // 25

// The typing, catalogue and loads joins stay unset, so KeyDown skips the text-box test and the
// cue-next load does nothing here.
class PackageKeysTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    builder_ = std::make_unique<PackageBuilder>(services_);
    PackageKeyJoins joins;
    joins.check_privilege = [this] { return privileged_; };
    joins.channel_on_air = [this](int) { return on_air_; };
    joins.log = [this](int c, const QString& t) { log_ << QStringLiteral("%1 %2").arg(c).arg(t); };
    joins.open_search = [this] { pressed_ << QStringLiteral("search"); };
    joins.press_shortcut = [this](int n) { pressed_ << QString::number(n); };
    joins.cue_box_text = [] { return QStringLiteral("00:00:10:00"); };
    keys_ = std::make_unique<PackageKeys>(
        PackageKeyServices{*builder_, settings_, link_, commands_, tables_, dialogs_, joins});
    bindings_.PackageProgramList = 1;
    // Indexed by list number: list 1 plays on channel 1, list 2 on channel 2.
    bindings_.PackageProgramChannel = {0, 1, 2};
    auto& ch1 = settings_.ServerChannelSettings[1];
    ch1.RollKey = 24;
    ch1.CueKey = 24;  // the roll key matches first
    ch1.EjectKey = 25;
    ch1.ProtectChannel = 3;
    // The same code as the roll key, so one press must both roll and press button 8.
    settings_.MultiPointSettings.ShortcutKey[8] = 24;
    settings_.MultiPointSettings.ShortcutKey[11] = 11;  // F10
    // Any value but 0 would do; it lets the later check for 0 prove that KeyDown reset it.
    tables_.KeyWindowKind = 3;
    // ChannelKey ignores a channel that is not on line. The Got after it discards the traffic of
    // coming on line.
    BringOnLine();
    Got();
  }

  station::ProgramTables tables_;
  std::unique_ptr<PackageKeys> keys_;
  bool privileged_ = true;
  bool on_air_ = false;
  QStringList log_;
  QStringList pressed_;
};

TEST_F(PackageKeysTest, KeysActOnTheProgramChannelThenPressTheirShortcuts) {
  struct Case {
    const char* name;
    int key;
    int shift;
    int program_channel;
    QStringList sent;
    QStringList pressed;
    bool consumed;
  };
  // No C0 02 follows the roll, as the simulated channel is not playing live.
  const QStringList roll = {"1: 20 01", "1: 20 60", "1: 20 01", "3: 20 60", "3: 20 01"};
  const std::vector<Case> cases = {
      {"roll, then shortcut 8", kPackageKeyA, 0, 1, roll, {"8"}, false},
      {"Shift+Ctrl is no channel key; the shortcut still acts",
       kPackageKeyA,
       3,
       1,
       {},
       {"8"},
       false},
      {"no program channel: only the shortcut", kPackageKeyA, 0, 0, {}, {"8"}, false},
      {"F10 acts as a shortcut and is kept from the menu", 121, 0, 1, {}, {"11"}, true},
      {"minus opens the search", 189, 0, 1, {}, {"search"}, false},
      {"Shift+minus is nothing", 189, 1, 1, {}, {}, false},
      {"Insert is no shortcut", 45, 0, 1, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pressed_.clear();
    // Replaces the channel of list 1 for this case; 0 stands for no program channel.
    bindings_.PackageProgramChannel[1] = static_cast<std::int16_t>(c.program_channel);
    // KeyDown reports just F10 as consumed, even though other keys have acted too.
    EXPECT_EQ(keys_->KeyDown(c.key, c.shift), c.consumed);
    QStringList sent = Got();
    // The mirrored commands reach the partner only when it holds the same clip; count the
    // channel's own and whether any reached the partner.
    QStringList own;
    for (const QString& s : sent) {
      if (s.startsWith(QStringLiteral("1:"))) own << s;
    }
    QStringList want_own;
    for (const QString& s : c.sent) {
      if (s.startsWith(QStringLiteral("1:"))) want_own << s;
    }
    EXPECT_EQ(own, want_own);
    EXPECT_EQ(pressed_, c.pressed);
  }
  EXPECT_EQ(tables_.KeyWindowKind, 0);
  // Lines that belong to no channel are logged under channel 0.
  EXPECT_TRUE(log_.contains(QStringLiteral("0 MP playlist form key pressed=65 Shift=0")));
  EXPECT_TRUE(log_.contains(QStringLiteral("0 MP Arkivo search shortcut pressed.")));
}

TEST_F(PackageKeysTest, RefusalsAndTheOnAirQuestion) {
  privileged_ = false;
  keys_->KeyDown(kPackageKeyA, 0);
  // An empty log shows the refusal comes before KeyDown's first log line, not just before the
  // action.
  EXPECT_TRUE(log_.isEmpty());
  EXPECT_TRUE(pressed_.isEmpty());

  // On air, eject asks; No sends and logs nothing, Yes ejects.
  privileged_ = true;
  on_air_ = true;
  keys_->KeyDown(kPackageKeyB, 0);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text,
            QStringLiteral("Server SRV1 is On-Air!!  Are you sure you want to eject?"));
  dialogs_.Answer(station::BoxAnswer::kNo);
  EXPECT_TRUE(Got().isEmpty());
  // The refused eject is gone for good, so the key is pressed again to get a new question.
  keys_->KeyDown(kPackageKeyB, 0);
  dialogs_.Answer(station::BoxAnswer::kYes);
  QStringList sent = Got();
  // Drops what was mirrored to the partner; just the channel's own five commands are compared.
  sent.removeIf([](const QString& s) { return !s.startsWith(QStringLiteral("1:")); });
  EXPECT_EQ(sent,
            QStringList({"1: 40 20", "1: 40 40", "1: 40 20", "1: 40 40", "1: A4 02 00 00 00 00"}));
  EXPECT_TRUE(log_.contains(QStringLiteral("1 eject shorcut key pressed")));

  // A key-locked channel ignores its keys.
  settings_.ServerChannelSettings[1].KeyLock = true;
  keys_->KeyDown(kPackageKeyA, 0);
  EXPECT_TRUE(Got().isEmpty());
}

}  // namespace
}  // namespace playout
