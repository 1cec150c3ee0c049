/*
 * Checks the way of a still picture from raw block to host bitmap, first in pieces and then end to
 * end. Block builds payloads with a little-endian corner header for PictureBitmap, and the DIB
 * test drives conversion and scaling with a few hand-made pixels. PiconFetchTest connects a
 * StreamerManager to a scripted server; its tests install a transfer script before calling Fetch,
 * then look at the stored fields, at what Draw paints or at the exception.
 */
#include "Modules/Brennic/picon_picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/ostrel_encoder_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/streamer_manager.h"

namespace brennic {
namespace {

using testing::DataLink;
using testing::TransferRequest;

// The buffer is filled whole with `value`, then the four corners overwrite its first 16 bytes.
// `pixel_bytes` is independent of the corners, so a test can describe a rectangle larger than the
// data behind it.
std::vector<std::uint8_t> Block(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                std::size_t pixel_bytes, std::uint8_t value) {
  std::vector<std::uint8_t> b(16 + pixel_bytes, value);
  WriteLe32(b.data(), static_cast<std::uint32_t>(x0));
  WriteLe32(b.data() + 4, static_cast<std::uint32_t>(y0));
  WriteLe32(b.data() + 8, static_cast<std::uint32_t>(x1));
  WriteLe32(b.data() + 12, static_cast<std::uint32_t>(y1));
  return b;
}

// The view points into the payload itself, so `full` has to outlive `view`; an empty `owned` shows
// that no raster was allocated.
TEST(PiconBitmapTest, WholeRasterIsUsedWhereItLies) {
  const auto full = Block(0, 0, 720, 576, 720 * 576 * 4, 7);
  const BitmapView view = PictureBitmap(full, 0, kStandard625);
  EXPECT_EQ(view.pixels, full.data() + 16) << "no copy";
  EXPECT_TRUE(view.owned.empty());
  EXPECT_EQ(view.height, 576);
  EXPECT_EQ(PictureBitmap(Block(0, 0, 720, 486, 720 * 486 * 4, 7), 0, kStandard525).owned.size(),
            0u);

  // These types give no picture even though the payload holds a complete raster.
  for (std::uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 9u}) {
    EXPECT_EQ(PictureBitmap(full, type, kStandard625).pixels, nullptr) << type;
  }
  EXPECT_EQ(PictureBitmap({}, 0, kStandard625).pixels, nullptr);
}

TEST(PiconBitmapTest, PartialBlocksAreClippedToRasterAndPayload) {
  // A block from (700, 480) to (740, 500): 40 pixels a row, of which 20 lie inside; the payload
  // holds only 3 rows of the 20.
  const auto block = Block(700, 480, 740, 500, 40 * 4 * 3, 9);
  // Each payload row spans 40 pixels, 160 bytes, although 20 are kept, so the 480 bytes cover rows
  // 480, 481 and 482.
  const BitmapView view = PictureBitmap(block, 0, kStandard525);
  ASSERT_EQ(view.owned.size(), 720u * 486 * 4);
  auto at = [&](int x, int y) { return view.pixels[(y * 720 + x) * 4]; };
  EXPECT_EQ(at(700, 480), 9);
  EXPECT_EQ(at(719, 482), 9);
  EXPECT_EQ(at(699, 480), 0);
  EXPECT_EQ(at(700, 483), 0) << "rows beyond the payload stay clear";
  // The width 0x7FFFFFFF + 5 does not fit in 32 signed bits and the origin lies outside the
  // raster; a picture must come back all the same.
  const auto nonsense = Block(-5, -5, 0x7FFFFFFF, 0x7FFFFFFF, 64, 1);
  EXPECT_NE(PictureBitmap(nonsense, 0, kStandard525).pixels, nullptr);
}

TEST(DibTest, MakeConvertAndScale) {
  EXPECT_TRUE(MakeDib(4, 4, 16).empty());
  // Rows are padded to 4 bytes: five 24-bit pixels take 15 bytes and occupy 16, while five 32-bit
  // pixels fill 20 exactly.
  const auto d24 = MakeDib(5, 2, 24);
  EXPECT_EQ(d24.size(), 40u + 16 * 2);
  EXPECT_EQ(ReadDibInfo(d24.data()).bits, 24);
  EXPECT_EQ(MakeDib(5, 2, 32).size(), 40u + 20 * 2);

  // Two rows, top-down: the DIB holds them bottom-up.
  BitmapView b16;
  b16.width = 2;
  b16.height = 2;
  b16.bits = 16;
  b16.stride = 4;
  // Little-endian 5-6-5 pixels: 0xFFFF and 0x001F in the first row, 0xF800 and 0x07E0 in the
  // second.
  b16.owned = {0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0xE0, 0x07};
  b16.pixels = b16.owned.data();
  const auto dib = BitmapToDib(b16);
  ASSERT_EQ(dib.size(), 40u + 8 * 2);
  const std::uint8_t* rows = dib.data() + 40;
  // Bottom row of the DIB is the first bitmap row: white, then pure blue.
  EXPECT_EQ(std::vector<std::uint8_t>(rows + 8, rows + 14),
            (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0}));
  // Top row: pure red, pure green.
  EXPECT_EQ(std::vector<std::uint8_t>(rows, rows + 6),
            (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0}));
  b16.bits = 8;
  EXPECT_TRUE(BitmapToDib(b16).empty());

  // DIB rows run from the bottom, so pixels 0-7 are the two lower rows with 40 and the rest the
  // two upper rows with 200.
  auto source = MakeDib(4, 4, 32);
  for (int i = 0; i < 16; ++i) {
    std::uint8_t* p = source.data() + 40 + i * 4;
    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(i < 8 ? 40 : 200);
  }
  auto box = MakeDib(2, 2, 24);
  ASSERT_TRUE(ScaleDib(source.data(), box.data()));
  EXPECT_EQ(box[40], 40);
  EXPECT_EQ(box[40 + 8], 200);
  // One target row covers 4/3 source rows. The middle one runs from 1.33 to 2.67, half in each
  // tone, which gives (40 + 200) / 2 = 120.
  auto area = MakeDib(3, 3, 32);
  ASSERT_TRUE(ScaleDib(source.data(), area.data()));
  EXPECT_EQ(area[40 + (1 * 3 + 1) * 4], 120) << "the middle pixel straddles both halves";
  // The buffer made for 24 bits is larger than a 16-bit picture of this size needs, so the refusal
  // rests on the depth alone.
  auto sixteen = MakeDib(2, 2, 24);
  WriteDibHeader(sixteen.data(), 2, 2, 16);
  EXPECT_FALSE(ScaleDib(source.data(), sixteen.data())) << "only 24 and 32-bit targets";
}

// Members are built in declaration order, since manager_ needs services_ and that needs rirade_.
// Destruction runs backwards, so the manager goes while the server still exists.
class PiconFetchTest : public ::testing::Test {
 protected:
  PiconFetchTest() : services_(testing::TestServices(rirade_)), manager_(services_) {
    ManagerTuning t;
    t.connect_wait_ms = 1000;
    t.streamer.link.start_poll_ms = 5;
    t.streamer.link.first_period_ms = 5;
    t.streamer.data.readiness_slice_ms = 20;
    // Tuning and port are set before Connect, so the connection starts with the short waits and
    // the fake server's data port.
    manager_.SetTuning(t);
    manager_.SetTransactionPort(server_.data_port());
    BrennicDefinitions::ConnectionConfig c{};
    std::memcpy(c.ServerHost, u"127.0.0.1", sizeof(u"127.0.0.1"));
    c.CommandPort = server_.command_port();
    EXPECT_EQ(manager_.Connect(&c), 1);
  }
  ~PiconFetchTest() override { SetVideoStandard(kStandard525); }

  testing::RecordingRirade rirade_;
  Services services_;
  testing::FakeMediaServer server_;
  StreamerManager manager_;
};

TEST_F(PiconFetchTest, FetchesTwoFieldsOnAPrivateConnection) {
  server_.SetTransferScript([](const TransferRequest&, DataLink& link) {
    testing::VideoRecordSpec v;
    v.version = 0;
    const auto block = Block(0, 0, 720, 486, 720 * 486 * 4, 0x33);
    v.picture.assign(block.begin(), block.end());
    link.Send(testing::VideoRecord(v));
    v.version = 1;
    v.picture = "second";
    link.Send(testing::VideoRecord(v));
  });
  PiconPicture picon(manager_);
  picon.first_data_delay_ms = 0;
  picon.Fetch(ClipId::FromText("CLIP0001"), 0, 3);
  // Both fields come in a single transfer: the argument 3 must reach the server as first field 6
  // with a count of 2.
  const auto transfers = server_.Transfers();
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0].first, 6u);
  EXPECT_EQ(transfers[0].count, 2u);
  EXPECT_EQ(transfers[0].flags, 6) << "flag 1, data kind 6";
  // The stored payload keeps its 16-byte corner header. The second one is too short to hold a
  // header, yet its bytes are kept as they came.
  EXPECT_EQ(picon.first_picture().size(), 16u + 720 * 486 * 4);
  EXPECT_EQ(picon.second_picture(), std::vector<std::uint8_t>({'s', 'e', 'c', 'o', 'n', 'd'}));

  // 72 pixels of 3 bytes make 216 bytes, already a multiple of 4, hence the 216 in the row offsets
  // below.
  std::vector<std::uint8_t> target = MakeDib(72, 48, 24);
  picon.Draw(target.data());
  EXPECT_EQ(target[40], 0x33);

  picon.letterbox = true;
  picon.Draw(target.data());
  // Band of 72 x 40 rows centred: rows 0-3 and 44-47 are black.
  EXPECT_EQ(target[40 + 0 * 216], 0);
  EXPECT_EQ(target[40 + 4 * 216], 0x33);
  EXPECT_EQ(target[40 + 44 * 216], 0);
  // The flag takes effect at drawing time, with the fetched fields still in place.
  picon.no_picture_b = true;
  picon.Draw(target.data());
  EXPECT_EQ(target[40 + 20 * 216], 0) << "no picture: plain black";
}

TEST_F(PiconFetchTest, PictureLessTypesAndFailedTransfers) {
  int sent = 0;
  server_.SetTransferScript([&](const TransferRequest&, DataLink& link) {
    ++sent;
    link.SetJobStatus(1);
  });
  PiconPicture picon(manager_);
  picon.first_data_delay_ms = 0;
  picon.Fetch(ClipId::FromText("CLIP0001"), 9, 0);
  EXPECT_TRUE(picon.first_picture().empty()) << "the transfer starts but nothing is received";
  EXPECT_EQ(server_.Transfers().size(), 1u);

  server_.Configure([](testing::ServerSettings& s) { s.media_job_initial_status = 2; });
  EXPECT_THROW(picon.Fetch(ClipId::FromText("CLIP0001"), 0, 0), CBrennicException);

  // Data that never comes: the wait ends with the receive time-out.
  server_.Configure([](testing::ServerSettings& s) { s.media_job_initial_status = 0; });
  // The initial status is 0 again, so the next exception comes from the wait and not from a job
  // that starts as failed.
  server_.SetTransferScript([](const TransferRequest&, DataLink& link) { link.SetJobStatus(0); });
  rirade_.SetSetting(setting::kTimeoutDataSocketReceive, 100);
  picon.readable_test_ms = 20;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(picon.Fetch(ClipId::FromText("CLIP0001"), 0, 0), CBrennicException);
  // The bound lies far below the 5000 ms default of readable_test_ms, so it also shows that the
  // shortened waits are used.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace brennic
