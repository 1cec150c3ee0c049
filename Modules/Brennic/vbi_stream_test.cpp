/*
 * Runs a caption stream against a fake server and checks what it answers for frames of a timeline.
 * The fake clip's transfer sends records whose caption pairs carry their own field number, so the
 * bytes of an answer show which field it came from. The stream's thread has to be running before
 * the first request, and a request made before SetTimeline has to fail. The requests after it,
 * near and further on, have to be served by a single transfer.
 */
#include "Modules/Brennic/vbi_stream.h"

#include <gtest/gtest.h>

#include "Modules/Brennic/reader_fixture_test_support.h"

namespace brennic {
namespace {

using BrennicDefinitions::CStreamVbiQefObj;
using BrennicDefinitions::VbiTimeline;
using BrennicDefinitions::VbiTimelineEntries;
using BrennicDefinitions::VbiTimelineEntry;
using testing::ClipKey;
using testing::ConnectedLibrary;

// A block of two 1920-wide lines whose packets carry the field number in the pair.
std::string CaptionBlock(CaptionState& state, std::uint32_t field) {
  std::string block(8 + 2 * 1920, '\0');
  auto* b = reinterpret_cast<std::uint8_t*>(block.data());
  b[0] = 2;
  b[1] = 2;
  b[2] = 9;
  b[3] = 138;
  // Only the low six bits of the field fit, so fields 64 apart would look alike; field 12 gives
  // 0xCC.
  const std::uint8_t pair[2] = {static_cast<std::uint8_t>(0xC0 | (field & 0x3F)), 0x80};
  BuildCdp(state, 0, pair, b + 8);
  BuildCdp(state, 1, pair, b + 8 + 1920);
  return block;
}

TEST(VbiStreamTest, AnswersFromTheRecordsOfTheTimelinesClip) {
  ConnectedLibrary lib;
  testing::ClipSpec desc;
  desc.key = "CAPTION1";
  desc.duration = 600;
  testing::SetFormatBit(desc, 80 + 3);  // 1080 lines: ancillary captions 1920 wide
  testing::FakeClip clip = testing::MakeClip(desc);
  clip.transfer = [](const testing::TransferRequest& r, testing::DataLink& link) {
    CaptionState state;
    std::string out;
    // At most 30 records go out whatever count is asked for, which is enough for the highest frame
    // requested below, 12.
    for (std::uint32_t f = r.first; f < r.first + r.count && f < r.first + 30; ++f) {
      testing::VideoRecordSpec v;
      v.start_field = f - r.first;
      v.field_count = 1;
      v.ancillary2 = CaptionBlock(state, f);
      v.picture = "picture";
      out += testing::VideoRecord(v);
    }
    link.Send(out + testing::EndRecord(1));
  };
  lib.server.AddClip(clip);

  CStreamVbiQefObj* stream = lib.brennic()->CreateVbiStream();
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(lib.server.WaitFor([&] { return static_cast<CStreamVbiQef*>(stream)->Running(); }));
  // Both outputs start with wrong values so that the checks show the failing call resets them.
  const void* data = reinterpret_cast<const void*>(1);
  std::uint32_t size = 7;
  EXPECT_EQ(stream->GetVbi(&data, 0, &size, 100), -2) << "no timeline yet";
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);

  VbiTimelineEntry entries[2] = {};
  entries[0].ClipIdLow = ClipKey("CAPTION1").low();
  entries[0].ClipIdHigh = ClipKey("CAPTION1").high();
  entries[0].Speed = 1.0;
  entries[0].Start = 0;
  entries[0].End = 10'000'000'000ull;
  entries[0].FieldBased = 1;
  entries[1] = entries[0];
  entries[1].Kind = 1;
  entries[1].Start = entries[0].End;
  entries[1].End = 20'000'000'000ull;
  VbiTimelineEntries array{&entries[0], &entries[2]};
  VbiTimeline timeline{};
  timeline.Entries = &array;
  timeline.FieldRate = 60000.0 / 1001.0;
  timeline.LineWidth = 1920;
  timeline.RasterHeight = 1080;
  EXPECT_EQ(stream->SetTimeline(&timeline), 2);

  for (int frame : {3, 4, 12}) {
    ASSERT_EQ(stream->GetVbi(&data, frame, &size, 2000), 0) << frame << lib.rirade.Dump();
    std::uint8_t pair[2];
    ASSERT_TRUE(FindCaptionPair(static_cast<const std::uint8_t*>(data), size, 1920, 0, pair));
    EXPECT_EQ(pair[0], 0xC0 | frame) << frame;
  }
  ASSERT_EQ(lib.server.Transfers().size(), 1u) << "one transfer serves the entry";
  EXPECT_EQ(lib.server.Transfers()[0].flags, 0x80 + 34);
  // At 59.94 fields a second frame 700 is about 11.68 s in, inside the second entry, which runs
  // from 10 to 20 s in nanoseconds.
  EXPECT_EQ(stream->GetVbi(&data, 700, &size, 100), -1) << "an entry that is not a clip";
  stream->Release();
}

}  // namespace
}  // namespace brennic
