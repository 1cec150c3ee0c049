/*
 * Checks the settings form in both directions: the fixed lists, the mapping of stored codes to
 * positions and back, values that match no entry, and the rounding of font sizes. The cases fill a
 * store, make a form from it and store the form again, so they also guard the offsets that loading
 * and storing must share.
 */
#include "console/foundation/general_settings_form.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Lengths are checked as well as texts, because the form code compares stored codes with these
// counts.
TEST(GeneralSettingsForm, ListsHoldTheirEntriesExactly) {
  const QStringList hours = MaxRecordDurationEntries();
  ASSERT_EQ(hours.size(), 24);
  EXPECT_EQ(hours.first(), QStringLiteral("01:00:00;00"));
  EXPECT_EQ(hours.last(), QStringLiteral("24:00:00;00"));
  EXPECT_EQ(UdpAddressEntries(), QStringList({"UDP 1", "UDP 2", "UDP 3", "UDP 4", "UDP 5", "UDP 6",
                                              "UDP 7", "UDP 8", "UDP 9"}));
  EXPECT_EQ(MaxRecordsEntries().size(), 16);
  // Index 10 is the first entry after the step grows from 10,000 to 25,000.
  EXPECT_EQ(MaxRecordsEntries()[10], QStringLiteral("125,000"));
  EXPECT_EQ(KnobPortEntries().size(), 20);
  EXPECT_EQ(KnobPortEntries().last(), QStringLiteral("Com Port 20"));
  EXPECT_EQ(KnobTypeEntries(), QStringList({"DNF ST300", "JLC-ES-SloMo"}));
  EXPECT_EQ(KnobSpeedEntries(), QStringList({" 1 X ", " 2 X ", " 4 X ", " 8 X ", " 16 X "}));
  EXPECT_EQ(KnobRangeEntries(), QStringList({" 0 To 25 X ", " 0 To 60 X ", " 0 To 100 X "}));
  EXPECT_EQ(KnobJogSpeedEntries(), QStringList({" Slow ", " Medium ", " Fast "}));
  const QStringList banks = BankRecallEntries();
  // The size is asserted, not just expected, so that a shorter list stops the test before it is
  // indexed.
  ASSERT_EQ(banks.size(), 11);
  EXPECT_EQ(banks[0], QStringLiteral("Disabled"));
  EXPECT_EQ(banks[1], QStringLiteral("Recall Bank 0"));
  EXPECT_EQ(banks[10], QStringLiteral("Recall Bank 9"));
}

TEST(GeneralSettingsForm, StoredCodesMapToListPositionsAndBack) {
  SettingsStore store;
  // Settings counted from 1, such as these hours, the address and the port, must come out one
  // lower as positions; those counted from 0 must stay the same.
  store.ZyrkMaxRecordHours = 5;
  store.ArkivoRecordsIndex = 7;
  store.BankRecall = 0;
  store.ZyrkUdpAddress = QStringLiteral("3");
  store.SearchKnobComPort = 2;
  store.SearchKnobType = true;
  store.SearchKnobSpeed = 4;
  GeneralSettingsForm form = GeneralSettingsFromStore(store);
  EXPECT_EQ(form.max_record_position, 4);
  // Looks the position up in the list, which ties the stored index 7 to the text the user sees.
  EXPECT_EQ(MaxRecordsEntries()[form.max_records_position], QStringLiteral("80,000"));
  EXPECT_EQ(form.bank_recall_position, 0);
  EXPECT_EQ(form.udp_position, 2);
  EXPECT_EQ(form.knob_port_position, 1);
  EXPECT_EQ(form.knob_type_position, 1);
  EXPECT_EQ(form.knob_speed_position, 4);

  // These are the last positions of their lists, so an upper bound or offset that is one out would
  // show after storing.
  form.max_record_position = 23;
  form.max_records_position = 15;
  form.bank_recall_position = 10;
  form.udp_position = 8;
  form.knob_type_position = 0;
  StoreGeneralSettings(form, store);
  // Bank recall is written only by this second step; without it the store would still hold 0.
  StoreGeneralSettingsLate(form, store);
  EXPECT_EQ(store.ZyrkMaxRecordHours, 24);
  EXPECT_EQ(store.ArkivoRecordsIndex, 15);
  EXPECT_EQ(store.BankRecall, 10);
  EXPECT_EQ(store.ZyrkUdpAddress, QStringLiteral("9"));
  EXPECT_FALSE(store.SearchKnobType);
}

TEST(GeneralSettingsForm, AValueWithoutAnEntryShowsNoneAndIsKept) {
  SettingsStore store;
  // Each value misses its list in its own way: 30 hours lies beyond the 24 entries, index 16 is
  // one past the last, the address has no number, and port 0 would be position -1.
  store.ZyrkMaxRecordHours = 30;
  store.ArkivoRecordsIndex = 16;
  store.ZyrkUdpAddress = QStringLiteral("x");
  store.SearchKnobComPort = 0;
  const GeneralSettingsForm form = GeneralSettingsFromStore(store);
  EXPECT_EQ(form.max_record_position, -1);
  EXPECT_EQ(form.max_records_position, -1);
  EXPECT_EQ(form.udp_position, -1);
  EXPECT_EQ(form.knob_port_position, -1);
  // Storing goes into a copy that already holds the odd values, so finding them afterwards shows
  // that the -1 positions were skipped.
  SettingsStore stored = store;
  StoreGeneralSettings(form, stored);
  EXPECT_EQ(stored.ZyrkMaxRecordHours, 30);
  EXPECT_EQ(stored.ArkivoRecordsIndex, 16);
  EXPECT_EQ(stored.ZyrkUdpAddress, QStringLiteral("x"));
  EXPECT_EQ(stored.SearchKnobComPort, 0);
}

TEST(GeneralSettingsForm, FontSizesRoundHalvesToEven) {
  SettingsStore store;
  GeneralSettingsForm form = GeneralSettingsFromStore(store);
  // 8.25 simply rounds down. The two halves tell the rules apart: rounding halves up would give 11
  // for 10.5, and cutting off the fraction would give 11 for 11.5.
  form.fonts[1] = {QStringLiteral("Arial"), 8.25, true, false};
  form.fonts[2] = {QStringLiteral("Courier"), 10.5, false, true};
  form.fonts[3] = {QStringLiteral("Tahoma"), 11.5, false, false};
  StoreGeneralSettings(form, store);
  EXPECT_EQ(store.FontSizes[1], 8);
  EXPECT_EQ(store.FontSizes[2], 10);
  EXPECT_EQ(store.FontSizes[3], 12);
  EXPECT_EQ(store.FontNames[2], QStringLiteral("Courier"));
  EXPECT_TRUE(store.FontBold[1]);
  EXPECT_TRUE(store.FontItalic[2]);
}

}  // namespace
}  // namespace foundation
