#include "Modules/Brennic/clip_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Modules/Brennic/brennic_interface.h"
#include "Modules/Brennic/clip_fixture_test_support.h"
#include "Modules/Brennic/clip_info.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/socket_archive.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

using BrennicDefinitions::UserDataEntry;
using BrennicDefinitions::UserDataList;

// A record built in memory: kind, flags, markers and GOP.
struct R {
  IdDataRecord record{};
  R(std::uint8_t kind, std::uint32_t flags, const char* marker = "", const char* name = "") {
    std::fill(std::begin(record.FormatMask), std::end(record.FormatMask), 0u);
    record.Header[8] = kind;
    record.Flags = flags;
    std::strncpy(reinterpret_cast<char*>(record.Header + 73), marker, 16);
    std::strncpy(reinterpret_cast<char*>(record.Header + 47), name, 26);
    WriteDuration(100);
  }
  void WriteDuration(std::uint32_t d) { SetDurationFrames(record, d); }
};

TEST(ClipRecordTest, ClassificationRules) {
  IdDataRecord parent{};
  parent.Flags = 0x04;
  struct Case {
    const char* name;
    R r;
    int type;
  };
  std::vector<Case> cases = {
      {"no essence", R(15, 0), 1},
      {"flag 4", R(1, 0x04), 2},
      {"project", R(1, 0x10, "@ZDQPRJ"), 14},
      {"virtual data", R(1, 0x20, "", "VIRTDATA"), 30},
      {"project Uxto", R(1, 0x10, "@ZDQPRJ", "@Uxto"), 29},
      {"other project", R(1, 0x10, "@X1"), 3},
      {"S marker", R(1, 0x08, "Sx"), 4},
      {"R marker", R(1, 0x08, "R"), 5},
      {"C marker", R(1, 0x08, "C1"), 6},
      {"server sequence", R(7, 0, "@ZDQSEQxx"), 21},
      {"sequence marker 2", R(7, 0, "@b1"), 11},
      {"sequence", R(7, 0), 7},
      {"user file", R(1, 0x21, "UserFile-G"), 8},
      {"marker 3", R(1, 0x08, "@C9"), 12},
      {"flagged 5", R(1, 0x08, "@E1"), 15},
      {"flagged 19", R(1, 0x08, "@R1"), 31},
      {"code 20 without flag", R(1, 0, "@S1"), 32},
      {"flagged 21", R(1, 0x08, "@T1"), 33},
      {"plain", R(1, 0), 0},
      {"two-letter marker", R(1, 0x08, "@A"), 0},
  };
  Case still{"still", R(1, 0), 9};
  still.r.WriteDuration(1);
  cases.push_back(still);
  Case inherited{"flag 4 of the parent", R(1, 0), 2};
  inherited.r.record.HasParent = 1;
  inherited.r.record.Parent = &parent;
  cases.push_back(inherited);
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyClip(c.r.record), c.type) << c.name;
  }
  R lower(1, 0x08, "@a1");
  EXPECT_TRUE(HasTypeMarker(lower.record, 1));
  R two(1, 0x08, "@A");
  EXPECT_FALSE(HasTypeMarker(two.record, 1));
  EXPECT_FALSE(HasTypeMarker(lower.record, 18));
}

TEST(ClipRecordTest, UsabilityAndUserFiles) {
  IdDataRecord p{};
  R r(1, 0x40);
  EXPECT_TRUE(IsUsable(r.record, true));
  r.record.Flags = 0x20;
  EXPECT_FALSE(IsUsable(r.record, true));
  EXPECT_TRUE(IsUsable(r.record, false));
  r.record.Flags = 0x44;
  EXPECT_TRUE(IsUsable(r.record, true)) << "0x04 with 0x40 is fine";
  r.record.HasParent = 1;
  r.record.Parent = &p;
  p.Flags = 0x80;
  EXPECT_FALSE(IsUsable(r.record, false));

  std::uint32_t bits = 0;
  R g(1, 0x21, "UserFile-G");
  EXPECT_TRUE(ParseUserFileMarker(g.record, &bits, 0));
  EXPECT_EQ(bits, 0x74u);
  bits = 0;
  R q(1, 0x21, "UserFile-QNV");
  EXPECT_FALSE(ParseUserFileMarker(q.record, &bits, 0));
  EXPECT_EQ(bits, 0x60u);
  bits = 0;
  EXPECT_FALSE(ParseUserFileMarker(g.record, &bits, 1)) << "variant 1 needs flags 0x20";
  R a(1, 0x20, "UserFile-AX");
  bits = 0;
  EXPECT_TRUE(ParseUserFileMarker(a.record, &bits, 1));
  EXPECT_EQ(bits, 0x10u + 0x71u);
}

TEST(ClipRecordTest, GopPatternsAndLongGop) {
  struct Case {
    int n, m;
    const char16_t* pattern;
  };
  const Case cases[] = {{15, 3, u"IBBPBBPBBPBBPBB"},
                        {12, 1, u"IPPPPPPPPPPP"},
                        {1, 1, u"I"},
                        {12, 0, u"I"},
                        {0, 3, u"IBB"}};
  for (const Case& c : cases) {
    R r(1, 0);
    r.record.Header[9] = static_cast<std::uint8_t>(c.n);
    r.record.Header[10] = static_cast<std::uint8_t>(c.m);
    EXPECT_EQ(BuildGopPattern(r.record), c.pattern) << c.n << " " << c.m;
    EXPECT_EQ(IsLongGop(r.record), std::u16string(c.pattern) != u"I");
  }
  R project(1, 0x10, "@X");
  EXPECT_EQ(BuildGopPattern(project.record), u"");
  EXPECT_TRUE(IsLongGop(project.record)) << "an empty pattern counts as long-GOP";
  R dv(5, 0);
  EXPECT_FALSE(IsLongGop(dv.record));
}

TEST(ClipRecordTest, FormatMaskHighestBitWins) {
  R r(1, 0);
  FormatCodes codes;
  EXPECT_FALSE(DecodeFormatMask(r.record, &codes));
  r.record.FormatMask[2] = 0x80000000u;  // bit 95
  r.record.FormatMask[0] = 0x1;
  ASSERT_TRUE(DecodeFormatMask(r.record, &codes));
  EXPECT_EQ(codes.rate, 7u);
  EXPECT_EQ(codes.variant, 1u);
  EXPECT_EQ(codes.raster, 5u);
  EXPECT_FALSE(codes.reduced);
  std::fill(std::begin(r.record.FormatMask), std::end(r.record.FormatMask), 0xFFFFFFFFu);
  FormatCodes all;
  ASSERT_TRUE(DecodeFormatMask(r.record, &all));
  EXPECT_EQ(all.raster, 5u);
  EXPECT_TRUE(all.reduced);

  R proxy(10, 0);
  proxy.record.FormatMask[0] = 1u << 2;  // raster 0, rate 2
  proxy.record.AssumeProxyH264 = 1;
  ASSERT_TRUE(DecodeFormatMask(proxy.record, &codes));
  EXPECT_TRUE(codes.reduced) << "proxy H.264 clips are reduced";
}

TEST(ClipRecordTest, Widescreen) {
  R hd(1, 0);
  hd.record.FormatMask[2] = 1u << (80 - 64);  // raster 5
  EXPECT_TRUE(IsWidescreen(hd.record));
  R sd(1, 0);
  sd.record.FormatMask[0] = 1u << 2;
  EXPECT_FALSE(IsWidescreen(sd.record));
  sd.record.Header[8] |= 0x10;
  EXPECT_TRUE(IsWidescreen(sd.record));
  R named(1, 0x08, "@A1", "A_12_A_B");
  EXPECT_EQ(ClassifyClip(named.record), 10);
  EXPECT_TRUE(IsWidescreen(named.record));
  R other(1, 0x08, "@A1", "A_12_A_C");
  other.record.Header[8] |= 0x10;
  EXPECT_FALSE(IsWidescreen(other.record)) << "types 10 and 25 go by their name only";
}

TEST(ClipRecordTest, MediaInfoDefaultsAndSamples) {
  SetVideoStandard(kStandard625);
  R r(1, 0);
  r.WriteDuration(25);
  MediaInfo info{};
  FillMediaInfo(nullptr, r.record, &info);
  EXPECT_EQ(info.Width, 720u);
  EXPECT_EQ(info.Height, 576u);
  EXPECT_DOUBLE_EQ(info.FrameRate, 25.0);
  EXPECT_EQ(info.AudioSamples, 48000u);
  EXPECT_EQ(info.AudioBits, 16u);
  EXPECT_EQ(info.AudioSampleRate, 48000u);
  SetVideoStandard(kStandard525);
  r.WriteDuration(1);
  info = MediaInfo{};
  FillMediaInfo(nullptr, r.record, &info);
  EXPECT_EQ(info.Height, 480u);
  EXPECT_NEAR(info.FrameRate, 29.97002997002997, 1e-12);
  EXPECT_EQ(info.AudioSamples, 1602u);

  // Raster 5 at 59.94 (format bit 86), reduced: coded 1440 wide, 1280 for DV (kind 6) on a
  // 525-line system; double rate doubles the counts.
  R hd(1, 0);
  hd.record.FormatMask[2] = 1u << (86 - 64);
  hd.record.FormatMask[3] = 0x100;
  hd.WriteDuration(10);
  WriteLe32(hd.record.Header + 12, FramesToTimecode(1800, kStandard525, true));
  info = MediaInfo{};
  FillMediaInfo(nullptr, hd.record, &info);
  EXPECT_EQ(info.Width, 1920u);
  EXPECT_EQ(info.CodedWidth, 1440u);
  EXPECT_EQ(info.DurationFrames, 20u);
  EXPECT_EQ(info.StartFrame, 3600u);
  EXPECT_EQ(info.DropFrame, 1);
  EXPECT_TRUE(info.Widescreen);
  hd.record.Header[8] = 6;
  FillMediaInfo(nullptr, hd.record, &info);
  EXPECT_EQ(info.CodedWidth, 1280u);
}

TEST(TimecodeTest, WeightTablesAndDropFrame) {
  const std::uint32_t tc = FramesToTimecode(1800, kStandard525, true);
  EXPECT_EQ(tc, 0x00010002u | kDropFrameBit);
  EXPECT_EQ(TimecodeToFrames(tc, kStandard525), 1800);
  EXPECT_EQ(TimecodeToFrames(tc, kStandard525, true), 1802) << "non-drop counting asked";
  EXPECT_EQ(FramesToTimecode(3598, kStandard525, true), 0x00020002u | kDropFrameBit);
  EXPECT_EQ(TimecodeToFrames(kNoTimecode, kStandard625), -1);
  EXPECT_EQ(FramesToTimecode(-1, kStandard625, false), kNoTimecode);
  EXPECT_EQ(FramesToTimecode(90000, kStandard625, false), 0x01000000u);
  EXPECT_EQ(TimecodeFromText("24:00:00:00", kStandard525, true), 0x24000000u | kDropFrameBit);
  const TimecodeWeights custom = {0, 0, 0, 0, 0, 0, 100, 7};
  EXPECT_EQ(TimecodeToFrames(0x12, 9, false, &custom), 1 * 100 + 2 * 7);
}

class ClipInfoServerTest : public ::testing::Test {
 protected:
  ClipInfoServerTest() : services_(testing::TestServices(rirade_)), manager_(services_) {
    ManagerTuning t;
    t.streamer.link.start_poll_ms = 5;
    t.streamer.link.first_period_ms = 5;
    t.streamer.data.readiness_slice_ms = 20;
    manager_.SetTuning(t);
    manager_.SetTransactionPort(server_.data_port());
    BrennicDefinitions::ConnectionConfig c{};
    std::memcpy(c.ServerHost, u"127.0.0.1", sizeof(u"127.0.0.1"));
    c.CommandPort = server_.command_port();
    EXPECT_EQ(manager_.Connect(&c), 1);
    manager_.CommandSocket()->job_poll_interval_ms = 1;
  }

  testing::RecordingRirade rirade_;
  Services services_;
  testing::FakeMediaServer server_;
  StreamerManager manager_;
  BrennicObject brennic_{manager_};
};

TEST_F(ClipInfoServerTest, LoadsRecordsWithTheirParent) {
  testing::ClipSpec parent;
  parent.key = "PARENT01";
  parent.flags = 0x10;
  testing::ClipSpec child;
  child.key = "CHILD001";
  child.name = "Child clip";
  child.source_key = "PARENT01";
  child.adjust_word = 0x0102;
  child.audio_bits = 24;
  testing::SetFormatBit(child, 80 + 6);  // 1080 at 59.94
  server_.AddClip(testing::MakeClip(parent));
  auto child_clip = testing::MakeClip(child);
  child_clip.fields[7] = std::string("N\0o\0t\0e\0", 8);
  server_.AddClip(child_clip);

  ProxyH264Setting proxy;
  RecordPtr record =
      LoadIdRecord(*manager_.CommandSocket(), services_, ClipId::FromText("CHILD001"), true, proxy);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::u16string(record->ClipName), u"Child clip");
  EXPECT_EQ(RecordKey(*record), ClipId::FromText("CHILD001"));
  EXPECT_EQ(record->Header[26] | (record->Header[27] << 8), 0x0102) << "in host order";
  EXPECT_TRUE(record->HasParent);
  ASSERT_NE(record->Parent, nullptr);
  EXPECT_EQ(record->Parent->Flags, 0x10u);
  EXPECT_TRUE(ProjectFlag(*record)) << "the parent's project flag counts";
  EXPECT_EQ(record->AudioBits, 24u);
  EXPECT_EQ(std::u16string(record->Field7, 4), u"Note");
  EXPECT_EQ(std::memcmp(record->ServerBlock, manager_.CommandSocket()->ServerBlock().data(), 16),
            0);

  testing::ClipSpec grandchild;
  grandchild.key = "GRAND001";
  grandchild.source_key = "CHILD001";
  server_.AddClip(testing::MakeClip(grandchild));
  EXPECT_EQ(
      LoadIdRecord(*manager_.CommandSocket(), services_, ClipId::FromText("GRAND001"), true, proxy),
      nullptr)
      << "a parent with a parent cannot be loaded";
  EXPECT_EQ(
      LoadIdRecord(*manager_.CommandSocket(), services_, ClipId::FromText("NOTHERE1"), true, proxy),
      nullptr);

  // The host's view: an object even without a record; none for unknown names.
  BrennicDefinitions::CClipInfoObj* info = brennic_.OpenClipInfo(
      ClipId::FromText("NOTHERE1").low(), ClipId::FromText("NOTHERE1").high());
  ASSERT_NE(info, nullptr);
  IdDataRecord* out = reinterpret_cast<IdDataRecord*>(1);
  EXPECT_EQ(info->GetIdData(&out), nullptr);
  EXPECT_EQ(out, nullptr);
  info->Release();
  EXPECT_EQ(brennic_.OpenClipInfoByName(u"No such clip"), nullptr);
  EXPECT_EQ(brennic_.OpenClipInfoByName(u""), nullptr);
  BrennicDefinitions::CClipInfoObj* named = brennic_.OpenClipInfoByName(u"Child clip");
  ASSERT_NE(named, nullptr);
  ASSERT_NE(named->GetIdData(nullptr), nullptr);
  named->Release();
}

TEST_F(ClipInfoServerTest, ProxySettingIsReadOnceAndWrittenBack) {
  ProxyH264Setting fresh;
  EXPECT_EQ(fresh.Get(services_), 0u);
  EXPECT_EQ(
      rirade_.ReadRegistryDword(rirade::kRootLocalMachine, kArkivoKey, kAssumeProxyH264Value, 77),
      0u)
      << "a missing value is created as 0";
  rirade_.WriteRegistryDword(rirade::kRootLocalMachine, kArkivoKey, kAssumeProxyH264Value, 1);
  EXPECT_EQ(fresh.Get(services_), 0u) << "read once";
  ProxyH264Setting second;
  EXPECT_EQ(second.Get(services_), 1u);
  rirade_.WriteRegistryDword(rirade::kRootLocalMachine, kArkivoKey, kAssumeProxyH264Value, 0);
}

TEST_F(ClipInfoServerTest, UserDataTravelsBothWays) {
  testing::ClipSpec desc;
  server_.AddClip(testing::MakeClip(desc));
  BrennicDefinitions::CClipInfoObj* info = brennic_.OpenClipInfo(
      ClipId::FromText("CLIP0001").low(), ClipId::FromText("CLIP0001").high());
  ASSERT_NE(info, nullptr);
  auto* clip = static_cast<CClipInfo*>(info);
  clip->read_delay_ms = 1;

  UserDataList list;
  list.push_back(std::make_unique<UserDataEntry>());
  EXPECT_TRUE(info->ReadUserData(&list, false)) << "no user data on the server";
  EXPECT_EQ(list.size(), 1u) << "the list is left as it is";
  EXPECT_TRUE(server_.Transfers().empty()) << "without a connection";

  list[0]->Number1 = 1;
  list[0]->Number2 = 2;
  list[0]->Text = u"AB";
  ASSERT_TRUE(info->WriteUserData(&list));
  ASSERT_EQ(server_.Transfers().size(), 1u);
  EXPECT_EQ(server_.Transfers()[0].flags, 0x91);
  const std::string stored = server_.Clip(testing::KeyOf("CLIP0001"))->user_data;
  EXPECT_EQ(stored, std::string("\x01\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00"
                                "\xFF\xFE\xFF\x02\x41\x00\x42\x00",
                                21));

  server_.UpdateClip(testing::KeyOf("CLIP0001"), [](testing::FakeClip& c) { c.values[17] = 1; });
  UserDataList back;
  ASSERT_TRUE(info->ReadUserData(&back, false));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->Text, u"AB");
  EXPECT_TRUE(info->IsValid());

  // A stream of version 2: the read fails; the server still reports the transfer done, so the
  // clip stays valid.
  server_.UpdateClip(testing::KeyOf("CLIP0001"), [](testing::FakeClip& c) {
    c.user_data = std::string("\x02\x00\x00\x00\x00", 5);
  });
  EXPECT_FALSE(info->ReadUserData(&back, false));
  EXPECT_TRUE(info->IsValid());
  // When the server ends the transfer with a failure, the clip is no longer valid.
  server_.SetResponder([](const std::string& r) -> std::optional<std::string> {
    if (static_cast<std::uint8_t>(r[1]) == 0xB3) return std::string("\xD4\xB3\x00\x00\x00\x02", 6);
    return std::nullopt;
  });
  EXPECT_FALSE(info->ReadUserData(&back, false));
  EXPECT_FALSE(info->IsValid());
  info->Release();
}

}  // namespace
}  // namespace brennic
