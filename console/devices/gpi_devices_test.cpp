#include "console/devices/gpi_devices.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "console/devices/devices_test_support.h"
#include "console/devices/modbus.h"
#include "console/foundation/settings_store.h"
#include "testing/loopback_peer.h"
#include "testing/modbus_box_peer.h"
#include "testing/pty_pair.h"

namespace devices {
namespace {

using testing_peers::ModbusBoxPeer;
using testing_peers::WaitUntil;

TEST(ModbusTest, CrcTableAndFrames) {
  ModbusCrcTable table{};
  BuildModbusCrcTable(table);
  EXPECT_EQ(table[0], 0x0000);
  EXPECT_EQ(table[1], 0xC0C1);
  EXPECT_EQ(table[255], 0x4040);
  EXPECT_EQ(ModbusCrc16(table, "123456789"), Bytes({0x37, 0x4B}));
  EXPECT_EQ(ModbusCrc16(table, Bytes({0x01, 0x05, 0x00, 0x03, 0xFF, 0x00})), Bytes({0x7C, 0x3A}));
  // The box's own bitwise CRC agrees on every frame the console sends.
  EXPECT_EQ(BuildModbusCoilFrame(table, 1, 3, true),
            Bytes({0x01, 0x05, 0x00, 0x03, 0xFF, 0x00, 0x7C, 0x3A}));
  EXPECT_EQ(BuildModbusCoilFrame(table, 247, 15, false),
            ModbusBoxPeer::WithCrc(Bytes({0xF7, 0x05, 0x00, 0x0F, 0x00, 0x00})));
  EXPECT_EQ(BuildModbusReadRequest(table, 247),
            ModbusBoxPeer::WithCrc(Bytes({0xF7, 0x02, 0x00, 0x00, 0x00, 0x0F})));
}

// The GPI hardware with a simulated board in a temporary folder and no box.
class GpiDevicesTest : public ::testing::Test {
 protected:
  GpiDevicesTest()
      : board_file_(dir_.filePath(QStringLiteral("GPI_BOARD.TXT")).toStdString()),
        board_(board_file_),
        gpi_(settings_, board_, tables_, [this] {
          ++handled_;
          seen_.push_back(InputWord());
        }) {}

  ModbusCrcTable Table() {
    ModbusCrcTable t{};
    BuildModbusCrcTable(t);
    return t;
  }
  QByteArray Reply(int function, int low, int high) {
    return ModbusBoxPeer::WithCrc(Bytes({247, function, 2, low, high}));
  }
  // Inputs 1..16 of the table as bits 0..15.
  std::uint16_t InputWord() const {
    std::uint16_t word = 0;
    for (int n = 1; n <= 16; ++n) {
      if (tables_.GpiInputFlags[static_cast<std::size_t>(n)]) word |= std::uint16_t(1 << (n - 1));
    }
    return word;
  }

  QTemporaryDir dir_;
  std::filesystem::path board_file_;
  platform::SimulatedGpioBoard board_;
  foundation::SettingsStore settings_;
  station::GpiTables tables_;
  int handled_ = 0;
  // The inputs each time the input handling ran.
  std::vector<std::uint16_t> seen_;
  GpiDevices gpi_;
};

TEST_F(GpiDevicesTest, ModbusRepliesAreCheckedBeforeTheyCount) {
  const QByteArray good = Reply(0x02, 0x05, 0x80);  // inputs 1, 3 and 16
  QByteArray damaged = good;
  damaged[3] = 0x07;
  const struct {
    const char* what;
    QByteArray reply;
    int handled;
  } cases[] = {
      {"short", good.left(6), 0},
      {"a coil echo of 8 bytes", ModbusBoxPeer::WithCrc(Bytes({247, 5, 0, 3, 0xFF, 0})), 0},
      {"bad CRC", damaged, 0},
      {"another function, CRC good", Reply(0x01, 0xFF, 0xFF), 0},
      {"good", good, 1},
      {"the same again", good, 1},
  };
  for (const auto& c : cases) {
    gpi_.ParseModbusInputReply(c.reply);
    EXPECT_EQ(handled_, c.handled) << c.what;
  }
  EXPECT_EQ(gpi_.ModbusLastReply(), good);
  std::array<bool, 33> wanted{};
  wanted[1] = wanted[3] = wanted[16] = true;
  EXPECT_EQ(tables_.GpiInputFlags, wanted);

  // A check box changed an input in between: the repeated reply still counts for nothing.
  tables_.GpiInputFlags[3] = false;
  gpi_.ParseModbusInputReply(good);
  EXPECT_EQ(handled_, 1);
  EXPECT_FALSE(tables_.GpiInputFlags[3]);
}

TEST_F(GpiDevicesTest, LocalBoardInputsAreHandledOnlyWhenTheyChange) {
  EXPECT_FALSE(gpi_.OpenGpiBoard());  // no state file: no board
  gpi_.SetGpiOutput(2, true);         // fails quietly
  ASSERT_TRUE(platform::WriteSimulatedGpioState(board_file_, {.inputs = 0x0000, .outputs = 0}));
  ASSERT_TRUE(gpi_.OpenGpiBoard());

  gpi_.LocalPollTick();
  gpi_.LocalPollTick();
  EXPECT_EQ(handled_, 0);  // all open, as the table starts

  ASSERT_TRUE(platform::WriteSimulatedGpioState(board_file_, {.inputs = 0x0210, .outputs = 0}));
  gpi_.LocalPollTick();
  gpi_.LocalPollTick();
  EXPECT_EQ(handled_, 1);
  EXPECT_TRUE(tables_.GpiInputFlags[5]);
  EXPECT_TRUE(tables_.GpiInputFlags[10]);
  EXPECT_FALSE(tables_.GpiInputFlags[9]);

  gpi_.SetGpiOutput(15, true);
  gpi_.SetGpiOutput(16, true);  // no such output
  gpi_.SetGpiOutput(-1, true);
  EXPECT_EQ(platform::ReadSimulatedGpioState(board_file_)->outputs, 0x8000);
  gpi_.CloseGpiBoard();
  EXPECT_FALSE(gpi_.BoardOpen());
}

TEST_F(GpiDevicesTest, ModbusPortThatCannotOpenIsReported) {
  EXPECT_EQ(gpi_.OpenModbusPort().failure_text, QString());  // Com_Port 0: no box
  settings_.VedEvuvoSettings.ComPort = 7;
  settings_.SerialPortDevices[7] = dir_.filePath(QStringLiteral("no-such-tty"));
  const GpiDevices::PortOpenResult result = gpi_.OpenModbusPort();
  EXPECT_FALSE(result.opened);
  EXPECT_TRUE(result.failure_text.endsWith(
      QStringLiteral(" (VedEvuvo Com Port  7).  Port will be disabled.")))
      << result.failure_text.toStdString();
  EXPECT_GT(result.failure_text.size(), 50);
  gpi_.ModbusPollTick();  // a closed port is not polled
  gpi_.SetGpiOutput(1, true);
}

// The box, unit 247, on the far end of a pseudo-terminal pair whose near end is its port.
class ModbusBoxTest : public GpiDevicesTest {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    pty_ = std::make_unique<testing_peers::PtyPair>();
    ASSERT_TRUE(pty_->ok());
    box_ = std::make_unique<ModbusBoxPeer>(pty_->end_b(), 247);
    ASSERT_TRUE(box_->ok());
    settings_.VedEvuvoSettings.ComPort = 3;
    settings_.VedEvuvoSettings.ModBusAddress = 247;
    settings_.SerialPortDevices[3] = pty_->end_a();
    ASSERT_TRUE(gpi_.OpenModbusPort().opened);
  }

  std::unique_ptr<testing_peers::PtyPair> pty_;
  std::unique_ptr<ModbusBoxPeer> box_;
};

TEST_F(ModbusBoxTest, WritesAndPollsOverASerialLine) {
  ModbusBoxPeer& box = *box_;

  gpi_.SetGpiOutput(4, true);
  gpi_.SetGpiOutput(4, false);
  ASSERT_TRUE(box.WaitForFrames(2));
  EXPECT_EQ(box.coil_writes(), (QList<ModbusBoxPeer::CoilWrite>{{4, true}, {4, false}}));

  box.SetInputs(0x8001);
  gpi_.ModbusPollTick();
  ASSERT_TRUE(WaitUntil([&] { return handled_ == 1; }));
  EXPECT_EQ(box.read_quantity(), 15);
  EXPECT_TRUE(tables_.GpiInputFlags[1]);
  EXPECT_TRUE(tables_.GpiInputFlags[16]);

  // Unchanged inputs cost nothing; the package builder stops the polls.
  gpi_.ModbusPollTick();
  ASSERT_TRUE(box.WaitForFrames(4));
  WaitUntil([] { return false; }, 50);
  EXPECT_EQ(handled_, 1);
  bool builder_open = true;
  gpi_.package_builder_open = [&] { return builder_open; };
  gpi_.ModbusPollTick();
  WaitUntil([] { return false; }, 50);
  EXPECT_EQ(box.read_requests(), 2);

  // Coil frames and polls back to back reach the box as whole frames, in order; echoed coil
  // frames are not taken for input replies.
  builder_open = false;
  box.SetEchoCoilWrites(true);
  box.SetInputs(0x0002);
  for (int k = 0; k < 20; ++k) {
    gpi_.SetGpiOutput(k % 16, k % 2 == 0);
    gpi_.ModbusPollTick();
  }
  ASSERT_TRUE(box.WaitForFrames(4 + 40));
  EXPECT_TRUE(box.bad_frames().isEmpty());
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(static_cast<int>(box.frames()[4 + k][1]), k % 2 == 0 ? 5 : 2) << k;
  }
  EXPECT_EQ(box.coil_writes().size(), 22);
}

// Bad bytes on the line ahead of a run of polls: every answer behind them is read, but for at most
// the one they run into, however the line cuts what it delivers into reads. An answer behind the
// start of a long reply waits for the next poll's answer, which tells it was none.
TEST_F(ModbusBoxTest, AnswersAfterBadBytesAreRead) {
  ModbusBoxPeer& box = *box_;

  QByteArray garbage;
  for (int i = 0; i < 700; ++i) garbage += static_cast<char>((i * 73 + 11) & 0xFF);
  const struct {
    const char* what;
    QByteArray bad;
  } rows[] = {
      {"a stray byte", Bytes({0x00})},
      {"a coil echo, read whole", ModbusBoxPeer::WithCrc(Bytes({247, 5, 0, 3, 0xFF, 0}))},
      {"a reply shorter than its byte count", ModbusBoxPeer::WithCrc(Bytes({247, 2, 3, 1, 2}))},
      {"a cut reply", Bytes({247, 2, 2, 0x11})},
      {"a wrong byte count", Bytes({247, 2, 0xF0, 1, 2, 0x55, 0xAA})},
      {"a long run of garbage", garbage},
  };
  std::uint16_t inputs = 0;
  std::int64_t sent = 0;
  for (const auto& row : rows) {
    box.Send(row.bad);
    sent += row.bad.size();
    seen_.clear();
    std::vector<std::uint16_t> answered;
    for (int k = 0; k < 4; ++k) {
      box.SetInputs(++inputs);
      answered.push_back(inputs);
      gpi_.ModbusPollTick();
      sent += kModbusInputReplySize;
      WaitUntil([&] {
        return (!seen_.empty() && seen_.back() == inputs) || gpi_.ModbusBytesRead() == sent;
      });
    }
    const std::vector<std::uint16_t> all_but_first(answered.begin() + 1, answered.end());
    EXPECT_TRUE(seen_ == answered || seen_ == all_but_first) << row.what;
    EXPECT_EQ(InputWord(), inputs) << row.what;
  }
  EXPECT_EQ(gpi_.ModbusBytesHeld(), 0);
  EXPECT_TRUE(box.bad_frames().isEmpty());
}

TEST_F(ModbusBoxTest, AnUnfinishedAnswerGoesAfterAQuietPollInterval) {
  ModbusBoxPeer& box = *box_;

  box.SetSilent(true);
  box.Send(Bytes({247, 2, 2, 0x11}));
  ASSERT_TRUE(WaitUntil([&] { return gpi_.ModbusBytesHeld() == 4; }));
  gpi_.ModbusPollTick();  // the bytes came within this interval: their rest may still come
  ASSERT_TRUE(box.WaitForFrames(1));
  EXPECT_EQ(gpi_.ModbusBytesHeld(), 4);
  gpi_.ModbusPollTick();  // an interval without a byte
  EXPECT_EQ(gpi_.ModbusBytesHeld(), 0);

  box.SetSilent(false);
  box.SetInputs(0x0100);
  gpi_.ModbusPollTick();
  ASSERT_TRUE(WaitUntil([&] { return handled_ == 1; }));
  EXPECT_EQ(seen_, std::vector<std::uint16_t>{0x0100});
}

}  // namespace
}  // namespace devices
