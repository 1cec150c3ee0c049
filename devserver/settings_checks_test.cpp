/*
 * Exercises the settings checks with plain values in place of dialog windows, comparing whole
 * messages so that wording and blanks are fixed too.
 */
#include "devserver/settings_checks.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

// The steps build on one list of 32 ports, changing a single condition at a time, so their order
// matters.
TEST(SettingsChecksTest, DuplicateUnitsAmongEnabledEntriesOfOneType) {
  std::vector<EquipmentChoice> ports(32);
  EXPECT_EQ(FindDuplicateUnit(ports), std::nullopt) << "nothing enabled";
  ports[3] = {true, 0, 2};  // port 4: VTR, unit 3
  ports[8] = {true, 1, 2};  // port 9: router, unit 3
  EXPECT_EQ(FindDuplicateUnit(ports), std::nullopt);
  // Type and unit now equal port 4's, so the disabled box is all that prevents a match.
  ports[8] = {false, 0, 2};  // port 9 disabled
  EXPECT_EQ(FindDuplicateUnit(ports), std::nullopt);
  ports[8].enabled = true;
  // Ports 4, 9 and 21 now all share type and unit, so the result also shows which pair is reported
  // first.
  ports[20] = {true, 0, 2};
  EXPECT_EQ(FindDuplicateUnit(ports), std::make_pair(4, 9)) << "the first pair, lower first";
  EXPECT_EQ(DuplicateComPortMessage(4, 9),
            QStringLiteral("Com port 4 and com port 9 have the same ID#.  ID numbers must be "
                           "unique for each equipment type."));
  EXPECT_EQ(DuplicateNetDeviceMessage(2, 5),
            QStringLiteral("Device port  2 and device port  5 have the same ID#.  ID numbers "
                           "must be unique for each equipment type."));
  EXPECT_EQ(NetDeviceVtrMessage(3),
            QStringLiteral("Device port  3 is set for a VTR.  VTR's are not supported over "
                           "network connections at this time."));
}

TEST(SettingsChecksTest, NetworkCardsNeedFourPartsAndAPort) {
  struct Case {
    std::vector<QString> addresses, ports;
    std::optional<QString> message;
  };
  const QString bad_address = QStringLiteral(" does not have a valid IP Address.");
  const QString bad_port = QStringLiteral(" does not have a valid port number.");
  // The second row has a blank address with port 0 and passes, because unused cards are skipped.
  // In the last row cards 1 and 3 are both wrong and only card 1 is reported.
  const Case cases[] = {
      {{"10.0.0.1", "", "", ""}, {"890", "890", "890", "890"}, std::nullopt},
      {{"10.0.0.1", "  ", "", ""}, {"890", "0", "0", "0"}, std::nullopt},
      {{"999.1.2.3", "", "", ""}, {"890", "", "", ""}, std::nullopt},  // values are not checked
      {{"1.2.3.", "", "", ""}, {"890", "", "", ""}, std::nullopt},     // an empty part passes
      {{"10.0.0.1", "10.0.0", "", ""}, {"890", "890", "", ""}, "Network card 2" + bad_address},
      {{"10.0.0.1", "", "", ""}, {"0", "", "", ""}, "Network card 1" + bad_port},
      {{"10.0.0.1", "", "", ""}, {"x", "", "", ""}, "Network card 1" + bad_port},
      {{"10.0", "", "1.2", ""}, {"890", "", "890", ""}, "Network card 1" + bad_address},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckNetworkCards(c.addresses, c.ports), c.message);
}

TEST(SettingsChecksTest, KeyFilters) {
  // Goes through every ASCII code, so a character let in by mistake is caught as well as one
  // wrongly refused.
  for (int code = 0; code < 128; ++code) {
    const QChar key(code);
    const bool digit = code >= '0' && code <= '9';
    EXPECT_EQ(AddressKeyAllowed(key), digit || code == '.' || code == '\b') << code;
    EXPECT_EQ(PortKeyAllowed(key), digit || code == '\b') << code;
  }
}

}  // namespace
}  // namespace devserver
