/*
 * Runs both boards through the calls a console makes and checks the simulated one against a real
 * file in a temporary folder. The tests edit that file behind the board's back, which works
 * because the board reads it afresh on each access. Failure cases check the returned code and also
 * that the handle or the file is left as it should be.
 */
#include "platform/gpio.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace platform {
namespace {

// The assertion here ends just this helper, not the calling test, which runs on with the failure
// recorded.
void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

QByteArray ReadText(const QString& path) {
  QFile f(path);
  // The marker keeps a file that cannot be opened apart from an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(NoGpioBoardTest, EveryCallFails) {
  NoGpioBoard board;
  // Starts non-zero so that the check below proves opening clears it.
  GpioHandle handle = 7;
  GpioReadBuffer buffer{};
  EXPECT_NE(board.SeaIo_OpenDevice(0, &handle), kGpioOk);
  EXPECT_EQ(handle, 0);
  EXPECT_NE(board.SeaIo_WriteBit(handle, 3, true, 0), kGpioOk);
  EXPECT_NE(board.SeaIo_ReadByte(handle, 0, buffer, 1), kGpioOk);
  EXPECT_NE(board.SeaIo_CloseDevice(handle), kGpioOk);
}

TEST(SimulatedGpioBoardTest, InputsComeFromTheFileAndOutputsGoBackIntoIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("GPI_BOARD.TXT");
  // Covers the tolerated forms at once: a comment, CR LF endings, an upper-case key, blanks around
  // the "=", a one-digit value and an unknown key whose value is not hex.
  WriteText(path, "# contacts\r\n  INPUTS = 8105 \r\noutputs=0\r\nother=zz\r\n");
  SimulatedGpioBoard board(path.toStdString());

  GpioHandle handle = 0;
  ASSERT_EQ(board.SeaIo_OpenDevice(0, &handle), kGpioOk);
  GpioReadBuffer buffer{};
  ASSERT_EQ(board.SeaIo_ReadByte(handle, 0, buffer, 1), kGpioOk);
  EXPECT_EQ(buffer[0], 0x05);
  ASSERT_EQ(board.SeaIo_ReadByte(handle, 1, buffer, 1), kGpioOk);
  EXPECT_EQ(buffer[0], 0x81);

  EXPECT_EQ(board.SeaIo_WriteBit(handle, 15, true, 0), kGpioOk);
  EXPECT_EQ(board.SeaIo_WriteBit(handle, 0, true, 0), kGpioOk);
  EXPECT_EQ(board.SeaIo_WriteBit(handle, 0, false, 0), kGpioOk);
  // Output 0 went on and off again while 15 stayed on, and the inputs came through three rewrites
  // unchanged.
  EXPECT_EQ(ReadSimulatedGpioState(path.toStdString()),
            (SimulatedGpioState{.inputs = 0x8105, .outputs = 0x8000}));
  EXPECT_TRUE(ReadText(path).contains("outputs=8000\n"));

  // A contact closed by editing the file is seen on the next read.
  ASSERT_TRUE(WriteSimulatedGpioState(path.toStdString(), {.inputs = 0x0200, .outputs = 0x8000}));
  ASSERT_EQ(board.SeaIo_ReadByte(handle, 1, buffer, 1), kGpioOk);
  // 0x0200 is bit 9, so input 10, which is bit 1 of the second byte.
  EXPECT_EQ(buffer[0], 0x02);

  // The first numbers out of range: outputs end at 15 and input bytes at 1.
  EXPECT_EQ(board.SeaIo_WriteBit(handle, 16, true, 0), kGpioBadArgument);
  EXPECT_EQ(board.SeaIo_ReadByte(handle, 2, buffer, 1), kGpioBadArgument);
  EXPECT_EQ(board.SeaIo_CloseDevice(handle), kGpioOk);
  EXPECT_EQ(board.SeaIo_ReadByte(handle, 0, buffer, 1), kGpioNoBoard);
}

TEST(SimulatedGpioBoardTest, MissingOrDamagedFileIsNoBoardAndIsNeverOverwritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("GPI_BOARD.TXT");
  SimulatedGpioBoard board(path.toStdString());
  GpioHandle handle = 0;
  EXPECT_EQ(board.SeaIo_OpenDevice(0, &handle), kGpioNoBoard);
  EXPECT_EQ(handle, 0);

  WriteText(path, "inputs=0001\n");
  EXPECT_EQ(board.SeaIo_OpenDevice(1, &handle), kGpioNoBoard);  // only board 0 exists
  ASSERT_EQ(board.SeaIo_OpenDevice(0, &handle), kGpioOk);

  // Damaged while open: reads and writes fail and the file stays as it is.
  for (const QByteArray& damaged :
       {QByteArray("inputs=12345\n"), QByteArray("inputs=0x1\n"), QByteArray("just words\n")}) {
    // In turn: five digits, an x that is no hex digit, and a line without "=".
    WriteText(path, damaged);
    GpioReadBuffer buffer{};
    EXPECT_EQ(board.SeaIo_ReadByte(handle, 0, buffer, 1), kGpioIoError) << damaged.constData();
    EXPECT_EQ(board.SeaIo_WriteBit(handle, 1, true, 0), kGpioIoError);
    // A write must parse the old state first, so it stops before touching a damaged file.
    EXPECT_EQ(ReadText(path), damaged);
  }
}

}  // namespace
}  // namespace platform
