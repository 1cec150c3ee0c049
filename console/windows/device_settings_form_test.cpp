/*
 * Tests the value side of the settings dialogs: key filters, text checks, list entries, and the
 * path from an INI file through a form and back into the store. Most store tests write a small INI
 * text, load it with the real loader, build forms from the store, edit them and compare what the
 * Store functions write. The round trip with out-of-range values is the central one, since it
 * compares the whole store before and after.
 */
#include "console/windows/device_settings_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/foundation/settings_network_cards.h"
#include "console/windows/device_server_settings_forms.h"
#include "console/windows/knob_key_settings_form.h"
#include "console/windows/server_settings_form.h"
#include "console/windows/titles_and_modbus_forms.h"

namespace windows {
namespace {

// Goes through a real file because LoadSettings takes a path. The directory and its file are
// deleted on return, so the store must hold all it needs by then.
foundation::SettingsStore Load(const QByteArray& ini) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Cadmere.INI"));
  QFile file(path);
  // EXPECT and not ASSERT, since the fatal form can only be used in functions that return void.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ini);
  // Closing flushes the written bytes; without it the loader could read an empty file.
  file.close();
  foundation::SettingsStore store;
  foundation::LoadSettings(store, path);
  return store;
}

// The period is the one key here on which the two filters differ. Code 127 is refused by both,
// while 8, the backspace, passes.
TEST(DeviceSettingsFormTest, KeyFiltersOfNumberAndAddressBoxes) {
  struct Case {
    int key;
    bool digits;
    bool address;
  };
  const Case cases[] = {{'0', true, true},   {'9', true, true},   {8, true, true},
                        {'.', false, true},  {'-', false, false}, {'a', false, false},
                        {' ', false, false}, {'/', false, false}, {':', false, false},
                        {127, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(DigitKeyAccepted(c.key), c.digits) << c.key;
    EXPECT_EQ(foundation::NetworkAddressKeyAccepted(c.key), c.address) << c.key;
  }
}

TEST(DeviceSettingsFormTest, ChecksOfAddressesPortsAndOutputNumbers) {
  struct Case {
    const char* text;
    bool address_ok;
    bool port_ok;
    bool output_ok;
  };
  // An empty box passes as an address and as an output number but not as a port. "9999" and
  // "65535" sit on the upper limits, and "65535" also fails as an output because it has five
  // digits. The padded address shows that the text is trimmed before it is checked.
  const Case cases[] = {
      {"", true, false, true},
      {"192.168.0.1", true, false, false},
      {" 10.0.0.255 ", true, false, false},
      {"10.0.0.256", false, false, false},
      {"10.0.0", false, false, false},
      {"10.0.0.1.2", false, false, false},
      {"10..0.1", false, false, false},
      {"a.b.c.d", false, false, false},
      {"host", false, false, false},
      {"0", false, false, true},
      {"1", false, true, true},
      {"9999", false, true, true},
      {"65535", false, true, false},
      {"65536", false, false, false},
      {"12a", false, false, false},
      {"-1", false, false, false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(!CheckAddress("T", "F", text).has_value(), c.address_ok) << c.text;
    EXPECT_EQ(!CheckPort("T", "F", text).has_value(), c.port_ok) << c.text;
    EXPECT_EQ(!CheckOutputNumber("T", "F", text).has_value(), c.output_ok) << c.text;
  }
  // Zero is all digits and short enough, so it is the range test that refuses it.
  const auto problem = CheckPort(QStringLiteral("VTR 2"), QStringLiteral("Port #"), "0");
  ASSERT_TRUE(problem);
  EXPECT_EQ(FormProblemText(*problem),
            QStringLiteral("VTR 2, Port #: The port must be a number from 1 to 65535."));
  EXPECT_EQ(LeadingDigitsValue(u"12ab"), 12);
  EXPECT_EQ(LeadingDigitsValue(u""), 0);
  EXPECT_EQ(LeadingDigitsValue(u"x12"), 0);
  // The value is held at the 16-bit maximum and does not wrap round.
  EXPECT_EQ(LeadingDigitsValue(u"99999999"), 32767);
}

TEST(DeviceSettingsFormTest, FixedListEntries) {
  const QStringList keys = ShortcutKeyEntries();
  ASSERT_EQ(keys.size(), 62);
  // The pairs are the first and last entry of each run in the list, so a run that is missing,
  // moved or one entry short shows up here.
  const std::pair<int, const char*> expected[] = {
      {0, "Disabled"}, {1, "Space Bar"}, {2, "F-1"},    {13, "F-12"}, {14, "0"},
      {23, "9"},       {24, "A / a"},    {49, "Z / z"}, {50, "F-13"}, {61, "F-24"}};
  for (const auto& [index, text] : expected) EXPECT_EQ(keys[index], QLatin1String(text));
  // 33 entries are "Disabled" at 0 and the numbers 1..32, so the position equals the input or
  // output number.
  EXPECT_EQ(GpiInputEntries().size(), 33);
  EXPECT_EQ(GpiInputEntries()[32], QStringLiteral("In 32"));
  EXPECT_EQ(GpiOutputEntries()[1], QStringLiteral("Out 1"));
  EXPECT_EQ(ModbusPortEntries().size(), 17);
  EXPECT_EQ(ModbusPortEntries()[16], QStringLiteral("Com-16"));
  EXPECT_EQ(ModbusAddressEntries().last(), QStringLiteral("247"));
  EXPECT_EQ(UserFieldCaption(3), QStringLiteral("User Field #3"));
  EXPECT_EQ(ModbusDialogPortFailureText(QStringLiteral("No such file"), 7),
            QStringLiteral("No such file (VedEvuvo GPI Com Port  7).  Port will be disabled."));
}

// Values without an entry in their list show none and go back as they were; opening and
// applying changes nothing, whatever the file held.
TEST(DeviceSettingsFormTest, OutOfRangeValuesShowNoEntryAndStayUnlessChosen) {
  // The values lie outside their lists, some just past the end: card 5 of 4, VTR number 17 of 16
  // and roll key 62, where the last code is 61. Others are zero or negative. The router address is
  // a host name, which the address check would refuse if it were typed in.
  foundation::SettingsStore store = Load(
      "[Zyrk 1]\r\nZyrk_Nic_Card=0\r\nZyrk_Channel=9\r\nZyrk_Source_Router=-2\r\n"
      "Zyrk_Source_Input=-5\r\nProtect_Server=33\r\nRoll_Key=62\r\nTally_GPI=40\r\n"
      "Zyrk_Label=NEWS-SD\r\nBackground_Color=99999999\r\n"
      "[VTR 2]\r\nVTR_Nic_Card=5\r\nVTR_Number=17\r\nVTR_Pre-Roll=\r\n"
      "[RTR 3]\r\nRTR_Number=0\r\nRTR_IP_Address=router-host\r\n"
      "[TEST_CENTER]\r\nRouter_Number=9\r\nDestination_Output=-7\r\n"
      "[GPI 4]\r\nGPI_Number=12\r\n[VedEvuvo_Settings]\r\nCom_Port=-3\r\nModBus_Address=300\r\n");
  const ServerSettingsForm server = ServerSettingsFromStore(store);
  const ServerChannelForm& c1 = server.channels[1];
  EXPECT_EQ(c1.nic_position, -1);
  EXPECT_EQ(c1.channel_position, -1);
  EXPECT_EQ(c1.source_router_position, -1);
  // A number box has no list to fall out of, so the negative value is shown as it is held.
  EXPECT_EQ(c1.source_input, QStringLiteral("-5"));
  EXPECT_EQ(c1.protect_position, -1);
  EXPECT_EQ(c1.roll_key_position, -1);
  EXPECT_EQ(c1.tally_gpi_position, -1);
  // Position 0 is a real choice and must stay distinct from -1, which means that the stored value
  // has no entry.
  EXPECT_EQ(c1.cue_key_position, 0);  // 0 is "Disabled"
  EXPECT_EQ(c1.label, QStringLiteral("NEWS"));
  // Channel 2 has no section in the text, so this position comes from the store's default.
  EXPECT_EQ(server.channels[2].nic2_position, 1);
  const VtrSettingsForm vtr = VtrSettingsFromStore(store);
  EXPECT_EQ(vtr.vtrs[2].link.nic_position, -1);
  EXPECT_EQ(vtr.vtrs[2].link.number_position, -1);
  EXPECT_EQ(vtr.vtrs[2].pre_roll, QStringLiteral("00:00:00;00"));
  const RouterSettingsForm router = RouterSettingsFromStore(store);
  EXPECT_EQ(router.routers[3].number_position, -1);
  EXPECT_EQ(router.monitor_router_position, -1);
  EXPECT_EQ(GpiSettingsFromStore(store).devices[4].link.number_position, -1);
  EXPECT_EQ(ModbusSettingsFromStore(store), (ModbusSettingsForm{-1, -1}));

  // The forms are written into a copy, so the loaded store stays as the reference for the
  // comparison below.
  foundation::SettingsStore stored = store;
  StoreServerSettings(server, stored);
  StoreVtrSettings(vtr, stored);
  StoreRouterSettings(router, stored);
  StoreGpiSettings(GpiSettingsFromStore(store), stored);
  StoreKnobKeySettings(KnobKeySettingsFromStore(store), stored);
  StoreUserFieldTitles(UserFieldTitlesFromStore(store), stored);
  StoreModbusSettings(ModbusSettingsFromStore(store), stored);
  // The one change: a blank pre-roll is stored as the zero time it showed.
  EXPECT_EQ(stored.VtrSettings[2].PreRoll, QStringLiteral("00:00:00;00"));
  // Puts the one expected difference back, so that the comparison of the whole stores covers the
  // remaining fields.
  stored.VtrSettings[2].PreRoll = store.VtrSettings[2].PreRoll;
  EXPECT_TRUE(stored == store);
  // Unchanged, a bad stored address is not the operator's doing and is let through.
  EXPECT_FALSE(CheckRouterSettings(router, store));
}

// Follows edited values into the store, first for a server channel and then for the routers and
// the Monitor tab, where a refused value is corrected before storing.
TEST(DeviceSettingsFormTest, EditsAreStoredByTheirRules) {
  foundation::SettingsStore store = Load("[Zyrk 4]\r\nZyrk_Label=SRV4-HD\r\n");
  ServerSettingsForm form = ServerSettingsFromStore(store);
  ServerChannelForm& c = form.channels[4];
  c.label = QStringLiteral("  Studio-SD ");
  // An emptied number box stores 0, and "12x" below stores the 12 it starts with.
  c.source_input = QStringLiteral("");
  c.destination_output = QStringLiteral("12x");
  c.source_name = QStringLiteral(" CAM 1 ");
  c.ip_address2 = QStringLiteral(" 10.1.1.9 ");
  // The protect list starts at "none" for 0, so position 4 stores 4; the card list starts at card
  // 1, so position 3 stores 4.
  c.protect_position = 4;
  c.nic_position = 3;
  ServerSettingsForm untouched_label = ServerSettingsFromStore(store);
  untouched_label.channels[5].label = QStringLiteral("SRV5");  // as shown: nothing to store
  StoreServerSettings(form, store);
  const foundation::ServerChannelSettings& s = store.ServerChannelSettings[4];
  EXPECT_EQ(s.Label, QStringLiteral("Studio-SD"));  // as typed; the file drops the ending
  EXPECT_EQ(s.SourceInput, 0);
  EXPECT_EQ(s.DestinationOutput, 12);
  EXPECT_EQ(s.SourceName, QStringLiteral("CAM 1"));
  EXPECT_EQ(s.IpAddress2.text(), QStringLiteral("10.1.1.9"));
  EXPECT_EQ(s.ProtectChannel, 4);
  EXPECT_EQ(s.NicCard, 4);

  RouterSettingsForm router = RouterSettingsFromStore(store);
  // The two names differ on purpose: the monitor name keeps its spaces, while the QC label is
  // trimmed when it is stored.
  router.monitor_name = QStringLiteral(" MON ");
  router.qc_label = QStringLiteral(" QC ");
  router.monitor_output = QStringLiteral("");
  router.qc_output = QStringLiteral("42");
  // Port 0 is refused, and the problem names the router's tab and field. The empty monitor output
  // is no problem, as it reads as 0.
  router.routers[2].port = QStringLiteral("0");
  const auto problem = CheckRouterSettings(router, store);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->tab, QStringLiteral("Router 2"));
  EXPECT_EQ(problem->field, QStringLiteral("Port #"));
  // The spaces are trimmed before the digits are read, so this port passes and the check goes on
  // to the bad QC output.
  router.routers[2].port = QStringLiteral(" 891 ");
  router.qc_output = QStringLiteral("-1");
  ASSERT_TRUE(CheckRouterSettings(router, store));
  EXPECT_EQ(CheckRouterSettings(router, store)->field, QStringLiteral("QC Server Output #"));
  router.qc_output = QStringLiteral("42");
  EXPECT_FALSE(CheckRouterSettings(router, store));
  StoreRouterSettings(router, store);
  EXPECT_EQ(store.TestCenterSettings.DestinationName, QStringLiteral(" MON "));
  EXPECT_EQ(store.TestCenterSettings.DestinationOutput, 0);
  EXPECT_EQ(store.QcSettings.RouterDesLabel, QStringLiteral("QC"));
  EXPECT_EQ(store.QcSettings.RouterDes, 42);
  EXPECT_EQ(store.RouterSettings[2].Port.value(), 891);
}

// The times are passed in, so no real waiting takes place. The first refresh comes 500 ms after
// the last edit, at 1300 + 500 = 1800. An edit made after that refresh waits only 100 ms, from
// 2000 to 2100.
TEST(DeviceSettingsFormTest, PartnerListsRefreshOneIntervalAfterTheLastEdit) {
  PartnerListRefresh refresh;
  refresh.LabelEdited(1000);
  refresh.LabelEdited(1300);  // a second edit restarts the wait
  EXPECT_FALSE(refresh.Tick(1799));
  EXPECT_TRUE(refresh.Tick(1800));
  EXPECT_FALSE(refresh.Running());
  refresh.LabelEdited(2000);
  EXPECT_FALSE(refresh.Tick(2099));
  EXPECT_TRUE(refresh.Tick(2100));
  EXPECT_EQ(PartnerCaption(true), QStringLiteral("Clip Sync Server"));
  EXPECT_EQ(PartnerCaption(false), QStringLiteral("Protect Server"));
}

// Each name list is a fixed part followed by device labels: 30 + 16 for servers, 21 + 16 for VTRs
// and 8 + 8 for routers. Label n therefore stands at the fixed count plus n - 1, which puts router
// 2 at 8 + 1 = 9.
TEST(DeviceSettingsFormTest, KnobNamesFollowTheLabelsOfTheOpening) {
  foundation::SettingsStore store = Load(
      "[RTR 2]\r\nRTR_Label=Master\r\n[VTR 16]\r\nVTR_Label=Deck P\r\n"
      "[Zyrk 16]\r\nZyrk_Label=Last\r\n");
  const QStringList server = KnobKeyNames(KnobKeyClass::kServer, store);
  const QStringList vtr = KnobKeyNames(KnobKeyClass::kVtr, store);
  const QStringList router = KnobKeyNames(KnobKeyClass::kRouter, store);
  ASSERT_EQ(server.size(), 46);
  ASSERT_EQ(vtr.size(), 37);
  ASSERT_EQ(router.size(), 16);
  EXPECT_EQ(server[29], QStringLiteral("Display TC / Label"));
  // A channel without a stored label appears under a default name.
  EXPECT_EQ(server[30], QStringLiteral("Zyrk# 1"));
  EXPECT_EQ(server[45], QStringLiteral("Last"));
  EXPECT_EQ(vtr[20], QStringLiteral("Standby On/Off"));
  EXPECT_EQ(vtr[36], QStringLiteral("Deck P"));
  EXPECT_EQ(router[7], QStringLiteral("Take"));
  EXPECT_EQ(router[9], QStringLiteral("Master"));
  // One past the last entry gives an empty name.
  EXPECT_EQ(KnobKeyName(router, 16), QString());

  KnobKeySettingsForm form = KnobKeySettingsFromStore(store);
  form.router[30] = 5;  // beyond the twenty keys: passes through as held
  // Key positions count from 0 while the stored map counts from 1, so key 0 lands in
  // RtrButtonMap[1]. Position 20 is past the twenty keys, and the call must leave RtrButtonMap[21]
  // at 0.
  form.SetCode(KnobKeyClass::kRouter, 0, 0);
  form.SetCode(KnobKeyClass::kRouter, 20, 3);  // no such key
  EXPECT_EQ(form.Code(KnobKeyClass::kRouter, 0), 0);
  EXPECT_EQ(form.Code(KnobKeyClass::kRouter, 1), 7);
  StoreKnobKeySettings(form, store);
  EXPECT_EQ(store.RtrButtonMap[1], 0);
  EXPECT_EQ(store.RtrButtonMap[21], 0);
  EXPECT_EQ(store.RtrButtonMap[30], 5);
}

}  // namespace
}  // namespace windows
