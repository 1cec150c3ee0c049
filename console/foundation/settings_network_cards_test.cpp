#include "console/foundation/settings_network_cards.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace foundation {
namespace {

TEST(SettingsNetworkCardsTest, AddressBoxesTakeDigitsPeriodAndBackspaceOnly) {
  for (int key : {int{'0'}, int{'5'}, int{'9'}, int{'.'}, 8})
    EXPECT_TRUE(NetworkAddressKeyAccepted(key)) << key;
  for (int key : {int{'a'}, int{'Z'}, int{' '}, int{'-'}, int{':'}, int{'/'}, 0, 13, 127}) {
    EXPECT_FALSE(NetworkAddressKeyAccepted(key)) << key;
  }
}

TEST(SettingsNetworkCardsTest, SaveStoresTrimmedBoxesAndAnEmptyBoxClearsTheCard) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Cadmere.INI"));
  SettingsStore store;
  LoadSettings(store, path);
  StoreNetworkCardAddresses(store, {QString(), QStringLiteral(" 10.0.0.5 "), QString(),
                                    QStringLiteral("10.0.2.5"), QString()});
  EXPECT_EQ(store.NetworkCardAddresses[1], QStringLiteral("10.0.0.5"));
  EXPECT_EQ(store.NetworkCardAddresses[2], QString());
  ASSERT_TRUE(SaveSettings(store));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("Network_Card_1_IP_Address=10.0.0.5\r\n"));
  EXPECT_TRUE(text.contains("Network_Card_2_IP_Address=\r\n"));
}

}  // namespace
}  // namespace foundation
