/*
 * Checks router window logic without a widget: list rows built from router names, icon keys, item
 * keys, and takes. The fixture fills the names of router 2 and logs in an operator. A take runs on
 * Context(), whose send function appends to sent_, while warnings collect in messages_, so a test
 * can compare the outcome, what the operator was told and what went out.
 */
#include "console/windows/router_window_logic.h"

#include <gtest/gtest.h>

#include "console/foundation/operator_messages.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"

namespace windows {
namespace {

// Keeps the warning texts, so a test can tell a refusal that speaks from a silent one by the size
// of shown.
class CountingMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString&) override { shown << text; }
  QStringList shown;
};

router_names::RouterSourceEntry Source(bool visible, const char* icon, int input, const char* label,
                                       std::initializer_list<int> levels) {
  router_names::RouterSourceEntry e;
  e.Visible = visible;
  e.Icon = QLatin1String(icon);
  e.Description = QStringLiteral("Camera %1").arg(input);
  e.Input = static_cast<std::int16_t>(input);
  e.Label = QLatin1String(label);
  for (int k : levels) e.Level[size_t(k)] = true;
  return e;
}

router_names::RouterDestinationEntry Destination(bool visible, const char* icon, int output,
                                                 const char* label) {
  router_names::RouterDestinationEntry e;
  e.Visible = visible;
  e.Icon = QLatin1String(icon);
  e.Description = QStringLiteral("Monitor %1").arg(output);
  e.Output = static_cast<std::int16_t>(output);
  e.Label = QLatin1String(label);
  return e;
}

class RouterWindowLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entry numbers and physical numbers differ, entry 3 being input 17, so a mix-up of the two
    // shows in the expected texts and payload.
    router_names::RouterNameList& r = lists_[2];
    r.Sources[1] = Source(true, "cam.ico", 5, "CAM 1", {1});
    r.Sources[2] = Source(false, "CAM.ICO", 9, "HIDDEN", {1, 2, 3});  // never listed
    r.Sources[3] = Source(true, "Cam.Ico", 17, "(VT) Long Label", {1, 2, 5});
    r.Sources[4] = Source(true, "missing.ico", 20, "GONE", {1});
    r.Destinations[2] = Destination(true, "MON.ICO", 33, "MON A");
    r.Destinations[5] = Destination(false, "MON.ICO", 34, "MON B");
    users_.slot[1] = {QStringLiteral("Olga"), {}, foundation::kPrivilegeOperator};
    users_.logged_in_user = 1;
  }

  RouterTakeContext Context() {
    return {settings_, users_, messages_,
            [this](int type, int unit, const QByteArray& payload, int tag) {
              sent_.push_back({type, unit, payload, tag});
            }};
  }

  struct Sent {
    int type, unit;
    QByteArray payload;
    int tag;
  };
  router_names::RouterNameLists lists_;
  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  CountingMessages messages_;
  std::vector<Sent> sent_;
};

TEST_F(RouterWindowLogicTest, VisibleEntriesInEntryOrderWithIconsMatchedWithoutCase) {
  const RouterIconKeys icons({"CAM.ICO", "mon.ico", "cam.ico"});
  EXPECT_EQ(icons.Find("cam.ico"), QStringLiteral("cam.ico"));  // an exact key first
  // No key has this exact spelling, so the comparison without case decides, and CAM.ICO is
  // returned rather than cam.ico, which stands later in the list.
  EXPECT_EQ(icons.Find("Cam.Ico"), QStringLiteral("CAM.ICO"));
  EXPECT_EQ(icons.Find("none.ico"), QString());
  EXPECT_EQ(icons.Find(""), QString());

  const RouterListItems items = BuildRouterListItems(lists_[2], icons);
  // Of four sources, entry 2 is not visible and entry 4 names an icon without a key; the two left
  // keep their entry numbers, I1 and I3, not their list positions.
  ASSERT_EQ(items.sources.size(), 2u);
  EXPECT_EQ(items.sources[0], (RouterListItem{"I1", " ( CAM 1 )  Camera 5", "cam.ico"}));
  EXPECT_EQ(items.sources[1], (RouterListItem{"I3", " ( (VT) Long Label )  Camera 17", "CAM.ICO"}));
  ASSERT_EQ(items.destinations.size(), 1u);
  EXPECT_EQ(items.destinations[0], (RouterListItem{"O2", " ( MON A )  Monitor 33", "mon.ico"}));
  EXPECT_TRUE(items.Complete());
  EXPECT_FALSE(BuildRouterListItems(lists_[1], icons).Complete());

  // A key is a letter and an entry number; 1024 is still accepted, while 1025, zero, no digits and
  // a non-digit come back as 0.
  const std::pair<const char*, int> keys[] = {{"I3", 3}, {"O1024", 1024}, {"I1025", 0},
                                              {"I0", 0}, {"I", 0},        {"Ix", 0}};
  for (const auto& [key, entry] : keys) EXPECT_EQ(ItemEntryNumber(QString::fromLatin1(key)), entry);
}

// The physical numbers, the source's levels only, and labels made eight characters.
TEST_F(RouterWindowLogicTest, TakeSendsTheGoldenPayloadToTheRouter) {
  ASSERT_EQ(TakeRouterCrosspoint(Context(), lists_, 2, "I3", "O2"), RouterTakeOutcome::kSent);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type, 2);
  EXPECT_EQ(sent_[0].unit, 2);
  EXPECT_EQ(sent_[0].tag, 0);
  // Read in pieces: C and a space, eight level flags 11001000 for levels 1, 2 and 5, input 0017,
  // output 0033, then two labels of eight characters. That is 2 + 8 + 4 + 4 + 8 + 8 = 34.
  EXPECT_EQ(sent_[0].payload, QByteArray("C 1100100000170033VT      MON A   "));
  EXPECT_EQ(sent_[0].payload.size(), 34);
}

TEST_F(RouterWindowLogicTest, KeyLockRefusesSilentlyBeforeThePrivilege) {
  // The lock and the missing login hold together here, so the outcome shows which is tested first.
  settings_.RouterSettings[2].KeyLock = true;
  users_.logged_in_user = 0;
  EXPECT_EQ(TakeRouterCrosspoint(Context(), lists_, 2, "I1", "O2"), RouterTakeOutcome::kKeyLocked);
  EXPECT_TRUE(messages_.shown.isEmpty());
  settings_.RouterSettings[2].KeyLock = false;
  EXPECT_EQ(TakeRouterCrosspoint(Context(), lists_, 2, "I1", "O2"),
            RouterTakeOutcome::kNoPrivilege);
  EXPECT_EQ(messages_.shown.size(), 1);
  users_.logged_in_user = 1;
  EXPECT_EQ(TakeRouterCrosspoint(Context(), lists_, 2, "", "O2"),
            RouterTakeOutcome::kNothingChosen);
  EXPECT_TRUE(sent_.empty());
}

}  // namespace
}  // namespace windows
