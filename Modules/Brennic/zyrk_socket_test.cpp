#include "Modules/Brennic/zyrk_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/transaction_socket.h"

namespace brennic {
namespace {

using testing::FakeClip;
using testing::FakeMediaServer;
using testing::KeyOf;
using testing::RecordingRirade;

std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof(b), "%02X ", c);
    out += b;
  }
  return out;
}

LinkTuning FastLink() {
  LinkTuning t;
  t.start_poll_ms = 5;
  t.first_period_ms = 5;
  t.connected_period_ms = 10;
  t.closed_period_ms = 10;
  t.stopping_period_ms = 10;
  t.idle_wake_wait_ms = 10;
  t.repair_poll_ms = 10;
  t.stop_wait_ms = 500;
  t.connect_timeout_ms = 500;
  return t;
}

class CommandLinkTest : public ::testing::Test {
 protected:
  CommandLinkTest() : services_(testing::TestServices(rirade_, "NEWS-12AB")) {
    context_.notice = &notice_;
  }
  ~CommandLinkTest() override { SetVideoStandard(kStandard525); }

  std::unique_ptr<CZyrkSocket> MakeLink() {
    auto link = std::make_unique<CZyrkSocket>(services_, &context_);
    link->SetLinkTuning(FastLink());
    link->job_poll_interval_ms = 1;
    return link;
  }
  // A link that is up and, with `first`, registered like the manager's.
  std::unique_ptr<CZyrkSocket> Connected(bool first = true) {
    auto link = MakeLink();
    EXPECT_TRUE(link->Start(2000, u"127.0.0.1", server_.command_port(), false));
    EXPECT_TRUE(server_.WaitFor([&] { return link->IsOpen(); }));
    if (first) link->OnConnected(true);
    server_.ClearRequests();
    return link;
  }

  RecordingRirade rirade_;
  Services services_;
  RemoteDisconnectNotice notice_;
  LinkContext context_;
  FakeMediaServer server_;
};

TEST_F(CommandLinkTest, RegistrationRunsInItsOrder) {
  server_.Configure([](testing::ServerSettings& s) { s.device_type = 0x01; });
  auto link = MakeLink();
  ASSERT_TRUE(link->Start(2000, u"127.0.0.1", server_.command_port(), false));
  ASSERT_TRUE(server_.WaitFor([&] { return link->IsOpen(); }));
  server_.ClearRequests();
  link->OnConnected(true);
  EXPECT_EQ(VideoStandard(), kStandard625);
  EXPECT_TRUE(link->wide_ids.load());
  EXPECT_EQ(link->max_id_length.load(), 32u);
  EXPECT_TRUE(link->long_descriptions.load());
  EXPECT_TRUE(link->OffersExtendedFields());
  EXPECT_EQ(link->DomainLetters(), u"ab");

  std::vector<std::string> order;
  for (const auto& r : server_.Requests()) {
    const std::string head = Hex(r.substr(0, 2));
    if (head != "C4 B3 " && head != "CF 44 ") order.push_back(head);  // job polls, expiries
  }
  const std::vector<std::string> expected = {"00 11 ", "C0 C3 ", "C1 C7 ", "C1 AC ",
                                             "C4 B1 ", "C8 B1 ", "CF B9 ", "CF C2 ",
                                             "CF C4 ", "CC 84 ", "CF B9 ", "C8 B0 "};
  EXPECT_EQ(order, expected);
  const auto creates = server_.RequestsOf(0xCF, 0xB9);
  ASSERT_EQ(creates.size(), 2u);
  // The placeholder from 00:00:00:00 to the last frame of a 625-line day, length 32.
  EXPECT_EQ(Hex(creates[0]),
            Hex(S({0xCF, 0xB9, 0x12, 0x7E, 0x7E, 0x7E, 0x02, 0x0C, 0x01, 0x03, 0x0B,
                   0,    0,    0,    0,    0x24, 0x59, 0x59, 0x23, 0x00, 0x20})));
  EXPECT_EQ(static_cast<std::uint8_t>(creates[1].back()), 36);
  const auto names = server_.RequestsOf(0xCF, 0xC2);
  ASSERT_EQ(names.size(), 1u);
  // count, a = 36, zero key, "~~~12AB" in UTF-16LE.
  EXPECT_EQ(Hex(names[0]), Hex(S({0xCF, 0xC2, 24, 0,   36, 0,   0, 0,   0, 0,   0, 0,   0, '~',
                                  0,    '~',  0,  '~', 0,  '1', 0, '2', 0, 'A', 0, 'B', 0})));
  const auto stations = server_.RequestsOf(0xC8, 0xB0);
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0], S({0xC8, 0xB0, '1', '2', 'A', 'B', 0, 0, 0, 0}));
  EXPECT_FALSE(link->registration_id.IsZero());
  EXPECT_EQ(server_.RequestsOf(0xCC, 0x84)[0].substr(2, 8),
            std::string(link->registration_id.bytes.begin(), link->registration_id.bytes.end()));
}

TEST_F(CommandLinkTest, RegistrationNamesFromComputerNameAndRegistry) {
  struct Case {
    std::u16string computer;
    bool node;
    std::uint32_t number;
    bool has_letters;
    std::u16string letters;
    std::u16string domain;
    std::u16string name;
    std::u16string station;
  };
  const Case cases[] = {
      {u"NEWS-12AB", false, 0, false, u"", u"ab", u"~~~12AB", u"12AB"},
      {u"NEWS-12AB", true, 7, true, u"XYzw", u"xyzw", u"~~~7XYzw", u"12AB"},
      {u"NEWS-12AB", true, 42, false, u"", u"", u"~~~42", u"12AB"},
      {u"AB12", false, 0, false, u"", u"ab12", u"~~~AB12", u"AB12"},
      {u"9-X-4QRSTUVW", false, 0, false, u"", u"qrstu", u"~~~X-4QRSTUVW", u"X-4QRSTUVW"},
  };
  for (const Case& c : cases) {
    const auto names =
        CZyrkSocket::MakeRegistrationNames(c.computer, c.node, c.number, c.has_letters, c.letters);
    EXPECT_EQ(names.domain_letters, c.domain) << ToUtf8(c.computer);
    EXPECT_EQ(names.name, c.name) << ToUtf8(c.computer);
    EXPECT_EQ(names.station, c.station) << ToUtf8(c.computer);
  }
}

TEST_F(CommandLinkTest, RegistrationReadsTheRegistryStore) {
  // The store is the test process's: the values go back to unusable (a text where a number is
  // read, an empty text) when the test ends.
  struct Cleanup {
    RecordingRirade& r;
    ~Cleanup() {
      r.WriteRegistryString(rirade::kRootCurrentUser, kRegistrationKey, kNodeNumberValue, u"");
      r.WriteRegistryString(rirade::kRootCurrentUser, kRegistrationKey, kDomainLettersValue, u"");
    }
  } cleanup{rirade_};
  ASSERT_EQ(
      rirade_.WriteRegistryDword(rirade::kRootCurrentUser, kRegistrationKey, kNodeNumberValue, 7),
      0);
  ASSERT_EQ(rirade_.WriteRegistryString(rirade::kRootCurrentUser, kRegistrationKey,
                                        kDomainLettersValue, u"Xy"),
            0);
  server_.Configure([](testing::ServerSettings& s) { s.max_id_length = 8; });
  auto link = Connected(true);
  EXPECT_EQ(link->DomainLetters(), u"xy");
  EXPECT_EQ(link->registration_id, ClipId::FromText("~~~7Xy"));
  EXPECT_TRUE(server_.RequestsOf(0xCF, 0xC2).empty()) << "8-character keys need no name job";
}

struct CommandCase {
  const char* name;
  std::function<bool(CZyrkSocket&)> call;
  std::string request;
  std::string reply;
};

TEST_F(CommandLinkTest, EveryCommandIsByteExact) {
  auto link = Connected(true);
  const ClipId id = ClipId::FromText("CLIP0001");
  const std::string key = "CLIP0001";
  std::uint32_t u = 0;
  bool found = false;
  ClipId out;
  std::u16string text;
  std::uint8_t tc[4] = {};
  std::uint8_t record[95] = {};
  DeviceType type;
  ClipAudio audio;
  const std::vector<CommandCase> cases = {
      {"DeviceTypeRequest",
       [&](CZyrkSocket& l) {
         return l.DeviceTypeRequest(&type) && type.bit3 && !type.bit2 && type.is_625;
       },
       S({0x00, 0x11}), S({0x12, 0x11, 0x00, 0x09})},
      {"CurrentTimeSense 1",
       [&](CZyrkSocket& l) { return l.CurrentTimeSense(1, tc) && tc[3] == 0x10; },
       S({0x61, 0x0C, 0x01}), S({0x74, 0x14, 0x01, 0x02, 0x03, 0x10})},
      {"CurrentTimeSense 4", [&](CZyrkSocket& l) { return l.CurrentTimeSense(4, tc); },
       S({0x61, 0x0C, 0x04}), S({0x74, 0x00, 0x01, 0x02, 0x03, 0x10})},
      {"StandbyOn", [&](CZyrkSocket& l) { return l.StandbyOn(); }, S({0x20, 0x05}),
       S({0x10, 0x01})},
      {"QueryMaxIdLength", [&](CZyrkSocket& l) { return l.QueryMaxIdLength(&u) && u == 64; },
       S({0xC0, 0xC3}), S({0xD1, 0xC3, 64})},
      {"QueryDescriptionLimit",
       [&](CZyrkSocket& l) { return l.QueryDescriptionLimit(&u) && u == 0x01020304; },
       S({0xC1, 0xC7, 0x06}), S({0xD4, 0xC7, 1, 2, 3, 4})},
      {"SetClientMode", [&](CZyrkSocket& l) { return l.SetClientMode(1); }, S({0xC1, 0xAC, 1}),
       S({0x10, 0x01})},
      {"SetPollMasks", [&](CZyrkSocket& l) { return l.SetPollMasks(3, 0x01020304); },
       S({0xC8, 0xB1, 0, 0, 0, 3, 1, 2, 3, 4}), S({0x10, 0x01})},
      {"QueryServerIdentity",
       [&](CZyrkSocket& l) { return l.QueryServerIdentity(&text) && text == u"V3x\u00e9"; },
       S({0xC4, 0xB1, 0, 0, 0, 2}), S({0xDF, 0xB1, 4, 'V', '3', 'x', 0xE9})},
      {"SelectStation", [&](CZyrkSocket& l) { return l.SelectStation(id); }, S({0xC8, 0xB0}) + key,
       S({0x10, 0x01})},
      {"SetIdMode", [&](CZyrkSocket& l) { return l.SetIdMode(id, 4, 0x102); },
       S({0xCC, 0x84}) + key + S({0, 4, 1, 2}), S({0x10, 0x01})},
      {"QueryJobStatus", [&](CZyrkSocket& l) { return l.QueryJobStatus(0x0A0B0C0D, &u) && u == 1; },
       S({0xC4, 0xB3, 0x0A, 0x0B, 0x0C, 0x0D}), S({0xD4, 0xB3, 0, 0, 0, 1})},
      {"QueryJobResult", [&](CZyrkSocket& l) { return l.QueryJobResult(5, &out) && out == id; },
       S({0xC4, 0xB4, 0, 0, 0, 5}), S({0xD8, 0xB4}) + key},
      {"LookupName found",
       [&](CZyrkSocket& l) { return l.LookupName(u"Ab", &found, &out) && found && out == id; },
       S({0xCF, 0xC4, 4, 'A', 0, 'b', 0}), S({0xD8, 0xC4}) + key},
      {"LookupName missing",
       [&](CZyrkSocket& l) { return l.LookupName(u"Ab", &found, &out, true) && !found; },
       S({0xCF, 0xC4, 2, 'A', 'b'}), S({0xD0, 0xC4})},
      {"QueryIdData missing",
       [&](CZyrkSocket& l) { return l.QueryIdData(id, &found, record) && !found; },
       S({0xC8, 0x4A}) + key, S({0xD0, 0x00})},
      {"QueryIdStatus",
       [&](CZyrkSocket& l) {
         bool p = false;
         return l.QueryIdStatus(id, &p, &u) && p && u == 0x1234;
       },
       S({0xC8, 0x84}) + key, S({0xD2, 0x84, 0xF2, 0x34})},
      {"QueryIdAudio",
       [&](CZyrkSocket& l) {
         return l.QueryIdAudio(id, &audio) && audio.bits == 24 && audio.channels == 4;
       },
       S({0xC8, 0xCA}) + key, S({0xD6, 0xCA, 24, 0, 0x80, 0, 0, 0x07})},
      {"QueryIdValue", [&](CZyrkSocket& l) { return l.QueryIdValue(17, id, &u) && u == 9; },
       S({0xC9, 0xC9, 17}) + key, S({0xD4, 0xC9, 0, 0, 0, 9})},
      {"StartTransfer",
       [&](CZyrkSocket& l) {
         return l.StartTransfer(id, 0x0100007F, 0x3412, false, 34, 10, 20, &u) && u == 7;
       },
       S({0xCF, 0xA0, 0x18, 0x00, 0x7F, 0, 0, 1, 0x12, 0x34, 0xA2}) + key +
           S({0, 0, 0, 10, 0, 0, 0, 20}),
       S({0xD4, 0xA0, 0, 0, 0, 7})},
      {"StartUserTransfer",
       [&](CZyrkSocket& l) { return l.StartUserTransfer(id, 0x0100007F, 0x3412, true, 17, &u); },
       S({0xCF, 0xA0, 0x10, 0x00, 0x7F, 0, 0, 1, 0x12, 0x34, 17}) + key,
       S({0xD4, 0xA0, 0, 0, 0, 8})},
      {"StartUserTransferEx",
       [&](CZyrkSocket& l) {
         return l.StartUserTransferEx(id, 0x0100007F, 0x3412, 0, false, 17, &u);
       },
       S({0xCF, 0xA1, 0x12, 0x00, 0x7F, 0, 0, 1, 0x12, 0x34, 0x91}) + key + S({0, 0}),
       S({0xD4, 0xA1, 0, 0, 0, 8})},
      {"NextMark",
       [&](CZyrkSocket& l) {
         std::uint32_t i = 0, o = 0;
         return l.NextMark(id, 0x01000000, &i, &o) && i == 0x01000001 && o == 0x01000010;
       },
       S({0xCC, 0xC5}) + key + S({0, 0, 0, 1}), S({0xD8, 0xC5, 1, 0, 0, 1, 0x10, 0, 0, 1})},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = c.reply;
    server_.SetResponder([reply](const std::string&) { return reply; });
    server_.ClearRequests();
    EXPECT_TRUE(c.call(*link)) << "LastError " << link->LastError();
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Hex(requests[0]), Hex(c.request));
  }

  // A reply with the wrong header is refused with LastError 3, and it breaks the link: the
  // stream is out of step with the requests. The link is reopened and the next query answered.
  const int accepted = server_.CommandConnectionsAccepted();
  server_.SetResponder([](const std::string&) { return S({0xD4, 0xC7, 0, 0, 0, 1}); });
  EXPECT_FALSE(link->QueryMaxIdLength(&u));
  EXPECT_EQ(link->LastError(), kErrorUnexpectedReply);
  server_.SetResponder(nullptr);
  EXPECT_TRUE(server_.WaitFor([&] { return server_.CommandConnectionsAccepted() > accepted; }));
  EXPECT_TRUE(link->QueryMaxIdLength(&u));
  EXPECT_EQ(u, 64u);
  server_.SetResponder([](const std::string&) { return S({0x10, 0x01}); });
  u = 0;
  EXPECT_FALSE(link->QueryJobStatus(1, &u));
  EXPECT_EQ(u, 0xFFFFFFFFu) << "an unexpected reply sets the status";
}

TEST_F(CommandLinkTest, FieldsNamesAndIdDataFollowTheTextRules) {
  auto link = Connected(true);
  const ClipId id = ClipId::FromText("CLIP0002");
  FakeClip clip;
  clip.key = KeyOf("CLIP0002");
  clip.name = "Interview";
  clip.id_data[0] = 0x42;
  clip.id_data[94] = 0x24;
  clip.fields[7] = std::string("W\0i\0", 4);
  clip.fields[4] = std::string(20, '\x11');
  server_.AddClip(clip);

  std::uint8_t record[95] = {};
  bool found = false;
  ASSERT_TRUE(link->QueryIdData(id, &found, record));
  EXPECT_TRUE(found);
  EXPECT_EQ(record[0], 0x42);
  EXPECT_EQ(record[94], 0x24);

  std::u16string name;
  ASSERT_TRUE(link->QueryIdName(id, &name));
  EXPECT_EQ(name, u"Interview");

  std::vector<std::uint8_t> field(CVirtualRecorder::FieldOutputSize(7, 32), 0xEE);
  ASSERT_TRUE(link->QueryIdField(id, 7, 32, field.data()));
  EXPECT_EQ(field[0], 'W');
  EXPECT_EQ(field[2], 'i');
  EXPECT_EQ(field[4], 0) << "the output is cleared first";
  std::vector<std::uint8_t> mask(16, 0xEE);
  ASSERT_TRUE(link->QueryIdField(id, 4, 16, mask.data()));
  EXPECT_EQ(mask[15], 0x11) << "binary fields are cut to their size";

  // 8-bit servers: text is converted, names too.
  link->wide_ids.store(false);
  server_.Configure([](testing::ServerSettings& s) { s.max_id_length = 36; });
  clip.fields[12] = "Caf\xE9";
  server_.AddClip(clip);
  std::vector<std::uint8_t> description(CVirtualRecorder::FieldOutputSize(12, 2), 0xEE);
  ASSERT_TRUE(link->QueryIdField(id, 12, 2, description.data()));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(description.data()), 2), u"Ca");

  // An empty field reply (DF C3 00) is three bytes and leaves the output clear.
  server_.SetResponder([](const std::string&) { return S({0xDF, 0xC3, 0x00}); });
  std::vector<std::uint8_t> empty(4, 0xEE);
  ASSERT_TRUE(link->QueryIdField(id, 0, 4, empty.data()));
  EXPECT_EQ(empty, std::vector<std::uint8_t>(4, 0));
  ASSERT_TRUE(link->QueryIdName(id, &name));
  EXPECT_EQ(name, u"CLIP0002") << "an empty name gives the key";
}

TEST_F(CommandLinkTest, EightCharacterKeysAnswerLocally) {
  auto link = Connected(true);
  link->max_id_length.store(8);
  std::u16string name;
  ASSERT_TRUE(link->QueryIdName(ClipId::FromText("ABCDEFGH"), &name));
  EXPECT_EQ(name, u"ABCDEFGH");
  bool found = false;
  ClipId id;
  ASSERT_TRUE(link->LookupName(u"XYZ", &found, &id));
  EXPECT_TRUE(found);
  EXPECT_EQ(id, ClipId::FromText("XYZ"));
  std::uint8_t tc[4];
  EXPECT_FALSE(link->CurrentTimeSense(2, tc));
  EXPECT_EQ(link->LastError(), kErrorBadArgument);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(CommandLinkTest, NegativeAcknowledgementKeepsItsCode) {
  auto link = Connected(true);
  server_.NakNext(0x42);
  std::uint32_t n = 0;
  EXPECT_FALSE(link->QueryMaxIdLength(&n));
  EXPECT_EQ(link->LastError(), kErrorNak);
  EXPECT_EQ(link->NakCode(), 0x42);
  EXPECT_EQ(rirade_.Count("Brennic - ReadFromVtr - NAK condition."), 1);
  EXPECT_TRUE(link->QueryMaxIdLength(&n)) << "the link stays usable";
}

TEST_F(CommandLinkTest, WaitJobGivesUpAfterItsQueries) {
  auto link = Connected(true);
  link->job_poll_count = 7;
  server_.SetResponder([](const std::string& r) -> std::optional<std::string> {
    if (static_cast<std::uint8_t>(r[1]) == 0xB3) return S({0xD4, 0xB3, 0, 0, 0, 0});
    return std::nullopt;
  });
  const JobWait wait = link->WaitJob(3, true);
  EXPECT_TRUE(wait.answered);
  EXPECT_EQ(wait.status, 0u);
  EXPECT_EQ(server_.RequestsOf(0xC4, 0xB3).size(), 7u);
  server_.ClearRequests();
  link->WaitJob(3, false);
  EXPECT_EQ(server_.RequestsOf(0xC4, 0xB3).size(), 1u);
}

TEST_F(CommandLinkTest, ABrokenLinkIsRepairedOncePerEpoch) {
  rirade_.SetSetting(setting::kTimeoutCommandSocketReconnect, 1000);
  auto link = Connected(true);
  server_.DropCommandConnections();
  // The worker notices the close, reopens; the next exchange waits for it.
  ASSERT_TRUE(server_.WaitFor([&] { return !link->IsUsable(); }, 1000));
  std::uint32_t n = 0;
  EXPECT_TRUE(link->QueryMaxIdLength(&n));
  EXPECT_GE(rirade_.CountContaining("command scoket connecton error:"), 1);
  EXPECT_EQ(rirade_.Count("Brennic - command socket closed."), 1);

  // A server that keeps refusing: one repair wait, then false at once.
  // The repair wait is long enough that "at once" below stays far from it on a loaded machine.
  rirade_.SetSetting(setting::kTimeoutCommandSocketReconnect, 600);
  server_.RefuseCommandConnections(true);
  server_.DropCommandConnections();
  ASSERT_TRUE(server_.WaitFor([&] { return !link->IsUsable(); }, 1000));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link->QueryMaxIdLength(&n));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(590));
  EXPECT_EQ(rirade_.Count("Brennic - timed out while waiting on command socket re-connect."), 1);
  EXPECT_EQ(rirade_.Count("Brennic - failed to fix command socket connection."), 1);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link->QueryMaxIdLength(&n));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(rirade_.Count("Brennic - command socket failed to start."), 1)
      << "failed opens are logged once per epoch";
}

TEST_F(CommandLinkTest, AWaiterThatFindsTheLinkRepairedLeavesItsRepairWaitToTheConnection) {
  auto link = Connected(true);
  // The worker can repair the link between a waiter's usability test and its take of the repair
  // wait: taken then, the new connection would have none left for its own break.
  EXPECT_TRUE(link->TakeFixAllowed());
  rirade_.SetSetting(setting::kTimeoutCommandSocketReconnect, 600);
  server_.RefuseCommandConnections(true);
  server_.DropCommandConnections();
  ASSERT_TRUE(server_.WaitFor([&] { return !link->IsUsable(); }, 1000));
  const auto start = std::chrono::steady_clock::now();
  std::uint32_t n = 0;
  EXPECT_FALSE(link->QueryMaxIdLength(&n));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(590));
  EXPECT_EQ(rirade_.Count("Brennic - timed out while waiting on command socket re-connect."), 1);
}

TEST_F(CommandLinkTest, StalledRepliesTimeOutAndBreakTheLink) {
  rirade_.SetSetting(setting::kTimeoutCommandSocketAccess, 100);
  auto link = Connected(true);
  server_.SetResponder([](const std::string&) { return std::string(); });
  std::uint32_t n = 0;
  EXPECT_FALSE(link->QueryMaxIdLength(&n));
  server_.SetResponder(nullptr);
  // The worker reopens the link and the next exchange goes through.
  EXPECT_TRUE(link->QueryMaxIdLength(&n));
  EXPECT_GE(server_.CommandConnectionsAccepted(), 2);
}

TEST_F(CommandLinkTest, BadBytesCostNoMoreThanTheReplyTheyOverlap) {
  // Replies that time out come to an end here, so that the rows that wait for them stay short;
  // good replies still have time on a loaded machine.
  rirade_.SetSetting(setting::kTimeoutCommandSocketAccess, 400);
  // Job queries of this test are answered with their own job number, so a reply read for
  // another exchange shows.
  constexpr std::uint32_t kMarker = 0x5A5A0000;
  constexpr std::uint32_t kOverlapped = kMarker;
  auto echo = [](std::uint32_t job) {
    return S({0xD4, 0xB3, static_cast<int>(job >> 24), static_cast<int>((job >> 16) & 0xFF),
              static_cast<int>((job >> 8) & 0xFF), static_cast<int>(job & 0xFF)});
  };
  const std::string frame = echo(kOverlapped);
  std::string garbage;
  for (int i = 0; i < 4000; ++i) garbage.push_back(static_cast<char>(i * 37 + 11));
  constexpr std::size_t kWhole = std::string::npos;
  struct Case {
    const char* name;
    std::string reply;      // what answers the overlapped exchange
    std::size_t held_from;  // the reply's bytes from here on come after that exchange ended
    bool trickled = false;  // the reply goes out one byte every 3 to 10 ms
  };
  const Case cases[] = {
      {"a stray byte before the reply", S({0x00}) + frame, kWhole},
      {"a stray byte after the reply", frame + S({0x00}), kWhole},
      {"a body shorter than its length says, its tail late", frame, 4},
      {"a cut header, the rest late", frame, 1},
      {"a length byte beyond the data", S({0xDF, 0xB3, 0xFF, 1, 2, 3}), kWhole},
      {"a length short of the data", S({0xD2, 0xB3}) + frame.substr(2), kWhole},
      {"a long run of garbage", garbage + frame, kWhole},
      {"a stray 00 before the reply, on a slow line", S({0x00}) + frame, kWhole, true},
      {"a stray byte inside the reply, on a slow line",
       frame.substr(0, 3) + S({0x00}) + frame.substr(3), kWhole, true},
      {"a length short of the data, on a slow line", S({0xD2, 0xB3}) + frame.substr(2), kWhole,
       true},
      {"the reply twice, on a slow line", frame + frame, kWhole, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = c.reply;
    server_.SetResponder([reply, echo](const std::string& r) -> std::optional<std::string> {
      if (r.size() != 6 || static_cast<std::uint8_t>(r[0]) != 0xC4 ||
          static_cast<std::uint8_t>(r[1]) != 0xB3) {
        return std::nullopt;
      }
      std::uint32_t job = 0;
      for (int i = 2; i < 6; ++i) job = (job << 8) | static_cast<std::uint8_t>(r[i]);
      if ((job & 0xFFFF0000) != kMarker) return std::nullopt;
      return job == kOverlapped ? reply : echo(job);
    });
    auto released = std::make_shared<std::atomic<bool>>(false);
    if (c.held_from != kWhole) {
      server_.HoldBackNextReply(c.held_from, [released] { return released->load(); });
    }
    if (c.trickled) server_.TrickleNextReply(3, 10);
    // The worker looks at an idle link only when woken, so what the reads leave behind is theirs
    // to deal with.
    auto link = MakeLink();
    LinkTuning tuning = FastLink();
    tuning.idle_wake_wait_ms = 60000;
    link->SetLinkTuning(tuning);
    ASSERT_TRUE(link->Start(2000, u"127.0.0.1", server_.command_port(), false));
    ASSERT_TRUE(server_.WaitFor([&] { return link->IsOpen(); }));

    std::uint32_t status = 0;
    link->QueryJobStatus(kOverlapped, &status);  // the one exchange allowed to fail
    released->store(true);
    for (std::uint32_t k = 1; k <= 3; ++k) {
      status = 0;
      EXPECT_TRUE(link->QueryJobStatus(kMarker + k, &status)) << "exchange " << k;
      EXPECT_EQ(status, kMarker + k) << "exchange " << k;
    }
    link.reset();
    server_.SetResponder(nullptr);
  }
}

// A byte that begins no reply gives no reply's length: 00 D4 is not read as a whole reply, even
// by an exchange that looks at no header, and the link that brought it is reopened.
TEST_F(CommandLinkTest, NoReplyIsReadFromAByteThatBeginsNone) {
  auto link = Connected(false);
  const int accepted = server_.CommandConnectionsAccepted();
  server_.SetResponder([](const std::string& r) -> std::optional<std::string> {
    if (static_cast<std::uint8_t>(r[0]) != 0xC4) return std::nullopt;
    return S({0x00, 0xD4});
  });
  std::uint8_t reply[16] = {};
  std::size_t received = 0;
  EXPECT_FALSE(link->Exchange({0xC4, 0xB3, 0, 0, 0, 1}, reply, sizeof(reply), &received));
  EXPECT_EQ(received, 0u);
  EXPECT_EQ(link->LastError(), kErrorUnexpectedReply);
  server_.SetResponder(nullptr);
  EXPECT_TRUE(server_.WaitFor([&] { return server_.CommandConnectionsAccepted() > accepted; }));
}

// A line that delivers slowly: every reply comes one byte every 3 to 10 ms, and ahead of some
// the server sends a stray 00. A query that a stray byte runs into may fail, and the link mends;
// every query is answered with its own answer or not at all, and every other query is answered.
TEST_F(CommandLinkTest, AStrayByteOnASlowLineCostsOnlyTheQueryItRunsInto) {
  rirade_.SetSetting(setting::kTimeoutCommandSocketReconnect, 5000);
  auto link = Connected(false);
  constexpr std::uint32_t kMarker = 0x5A5A0000;
  auto strayed = [](std::uint32_t k) { return k == 1 || k == 4; };
  server_.SetResponder([strayed](const std::string& r) -> std::optional<std::string> {
    if (r.size() != 6 || static_cast<std::uint8_t>(r[0]) != 0xC4 ||
        static_cast<std::uint8_t>(r[1]) != 0xB3 || r[2] != 0x5A || r[3] != 0x5A) {
      return std::nullopt;
    }
    const std::string answer = S({0xD4, 0xB3}) + r.substr(2);
    return strayed(static_cast<std::uint8_t>(r[5])) ? S({0x00}) + answer : answer;
  });
  server_.TrickleReplies(3, 10);
  for (std::uint32_t k = 1; k <= 6; ++k) {
    std::uint32_t status = 0;
    const bool answered = link->QueryJobStatus(kMarker + k, &status);
    if (answered) {
      EXPECT_EQ(status, kMarker + k) << "query " << k << " got another's answer";
    }
    if (!strayed(k)) {
      EXPECT_TRUE(answered) << "query " << k;
    }
  }
  server_.TrickleReplies(0, 0);
}

// A server that sends every answer again 50 ms later. The copies come between exchanges or
// inside one, ahead of the answer. With its small sends coalesced, each send also waits for this
// end's acknowledgement, which comes with its next request (or by itself 20 ms after the send): a
// copy then comes in an exchange with the answer held back behind it, and the next answer is held
// back until the next request, and so on for as long as the queries come back to back. Each of
// a run of back-to-back queries is answered with its own answer; a copy may cost the query it
// lands in, and none after it.
TEST_F(CommandLinkTest, LateCopiesOfRepliesCostNoQueryBehindTheOneTheyLandIn) {
  constexpr std::uint32_t kMarker = 0x5A5A0000;
  struct Row {
    const char* name;
    int ack_delay_ms;
  };
  for (const Row& row : {Row{"each send at once", 0}, Row{"small sends coalesced", 20}}) {
    SCOPED_TRACE(row.name);
    auto link = Connected(false);
    server_.SetResponder([](const std::string& r) -> std::optional<std::string> {
      if (r.size() != 6 || static_cast<std::uint8_t>(r[0]) != 0xC4 ||
          static_cast<std::uint8_t>(r[1]) != 0xB3) {
        return std::nullopt;
      }
      return S({0xD4, 0xB3}) + r.substr(2);
    });
    server_.RepeatReplies(50);
    server_.CoalesceSends(row.ack_delay_ms);
    // The queries go on for a while after the first copy has come, so that copies keep coming
    // between the exchanges and inside them.
    const int copies_before = server_.CopiesSent();
    std::optional<std::chrono::steady_clock::time_point> first_copy;
    int lost = 0;
    int others = 0;
    for (std::uint32_t k = 1; others <= 5; ++k) {
      const auto now = std::chrono::steady_clock::now();
      if (!first_copy && server_.CopiesSent() > copies_before) first_copy = now;
      if (first_copy && now - *first_copy > std::chrono::milliseconds(250)) break;
      std::uint32_t status = 0;
      if (!link->QueryJobStatus(kMarker + k, &status)) {
        ++lost;
      } else if (status != kMarker + k) {
        ++others;
        ADD_FAILURE() << "query " << k << " got the answer of " << status - kMarker;
      }
    }
    EXPECT_LE(lost, 1);
    server_.RepeatReplies(0);
    server_.CoalesceSends(0);
    link.reset();
    server_.SetResponder(nullptr);
  }
}

TEST_F(CommandLinkTest, AReplyOutOfStepWhileReconnectingLeavesTheRepairToTheNextOpen) {
  rirade_.SetSetting(setting::kTimeoutCommandSocketReconnect, 5000);
  auto link = Connected(false);
  // The reopened link's query of the description limit gets a reply with a byte behind it,
  // which breaks the link again while its connection thread has more queries to make.
  auto spoiled = std::make_shared<std::atomic<bool>>(false);
  server_.SetResponder([spoiled](const std::string& r) -> std::optional<std::string> {
    if (static_cast<std::uint8_t>(r[1]) != 0xC7 || spoiled->exchange(true)) return std::nullopt;
    return S({0xD4, 0xC7, 0, 0, 4, 0, 0x00});
  });
  const int accepted = server_.CommandConnectionsAccepted();
  server_.DropCommandConnections();
  ASSERT_TRUE(server_.WaitFor([&] { return spoiled->load(); }));
  // Once the link has read that reply and broken (or been reopened after it): a query that came
  // before would find the link whole and then broken under it.
  ASSERT_TRUE(server_.WaitFor(
      [&] { return !link->IsUsable() || server_.CommandConnectionsAccepted() >= accepted + 2; }));
  std::uint32_t n = 0;
  EXPECT_TRUE(link->QueryMaxIdLength(&n));
  EXPECT_EQ(n, 64u);
  // Only a caller waits for a repair: the connection thread makes it.
  EXPECT_LE(rirade_.Count("Brennic - fixing command socket connection."), 1);
  EXPECT_EQ(rirade_.Count("Brennic - timed out while waiting on command socket re-connect."), 0);
}

TEST_F(CommandLinkTest, ServerDownAtStart) {
  std::uint16_t port = 0;
  {
    FakeMediaServer gone;
    port = gone.command_port();
  }
  auto link = MakeLink();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link->Start(200, u"127.0.0.1", port, false));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_TRUE(link->Stop());
}

TEST_F(CommandLinkTest, RemoteDisconnectNoticeOncePerProcess) {
  rirade_.SetProduct(kProductVersionOption, 2);
  RemoteDisconnectNotice notice;
  notice.Report(services_);
  notice.Report(services_);
  EXPECT_EQ(rirade_.Count(
                "The remote QWLX is disconnected. Please exit and resolve it or relaunch and work "
                "in local mode."),
            1);
  rirade_.SetProduct(kProductVersionOption, 0);
  RemoteDisconnectNotice quiet;
  quiet.Report(services_);
  EXPECT_EQ(rirade_.CountContaining("remote QWLX"), 1);
}

TEST_F(CommandLinkTest, MarksAcrossMidnight) {
  auto link = Connected(true);
  SetVideoStandard(kStandard625);
  BrennicDefinitions::IdDataRecord record{};
  std::memcpy(record.Header, "CLIP0003", 8);
  record.Flags = 0x44;
  // 23:59:00:00 plus 2 minutes: the clip ends at 00:01:00:00.
  const std::uint32_t start = FramesToTimecode(2160000 - 1500, kStandard625, false);
  for (int i = 0; i < 4; ++i) record.Header[12 + i] = static_cast<std::uint8_t>(start >> (8 * i));
  const std::uint32_t duration = 3000;
  for (int i = 0; i < 4; ++i)
    record.Header[16 + i] = static_cast<std::uint8_t>(duration >> (8 * i));
  auto tc = [](std::int64_t f) { return FramesToTimecode(f, kStandard625, false); };
  const std::uint32_t end = tc(1500);
  FakeClip clip;
  clip.key = KeyOf("CLIP0003");
  clip.marks = {{start, end},                   // the whole clip: not taken
                {tc(2160000 - 1000), tc(100)},  // across midnight: taken
                {tc(200), tc(300)},             // after midnight: taken
                {tc(5000), tc(6000)}};          // outside: not taken
  server_.AddClip(clip);
  std::vector<std::int64_t> marks;
  ASSERT_TRUE(link->CollectMarks(record, &marks, false));
  EXPECT_EQ(marks, (std::vector<std::int64_t>{2159000, 100, 200, 300}));

  std::vector<std::int64_t> times;
  ASSERT_TRUE(link->CollectMarks(record, &times, true));
  EXPECT_EQ(times[2], 8000000000);

  record.Flags = 0x40;
  EXPECT_FALSE(link->CollectMarks(record, &marks, false)) << "needs status bits 6 and 2";
  record.Flags = 0x44;
  std::memcpy(record.Header, "~~~SL-01", 8);
  EXPECT_FALSE(link->CollectMarks(record, &marks, false));
}

}  // namespace
}  // namespace brennic
