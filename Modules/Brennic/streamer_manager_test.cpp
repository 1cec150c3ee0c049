#include "Modules/Brennic/streamer_manager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "Modules/Brennic/brennic_interface.h"
#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/library_binding.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

using BrennicDefinitions::ConnectionConfig;
using testing::FakeMediaServer;

ManagerTuning FastManager() {
  ManagerTuning t;
  t.connect_wait_ms = 300;
  t.local_connect_wait_ms = 100;
  t.streamer.thread_stop_wait_ms = 2000;
  t.streamer.link.start_poll_ms = 5;
  t.streamer.link.first_period_ms = 5;
  t.streamer.link.closed_period_ms = 10;
  t.streamer.link.idle_wake_wait_ms = 10;
  t.streamer.link.stop_wait_ms = 500;
  t.streamer.data.readiness_slice_ms = 20;
  return t;
}

ConnectionConfig Config(std::uint16_t port, int picon, int video, int render, int audio) {
  ConnectionConfig c{};
  std::memcpy(c.ServerHost, u"127.0.0.1", sizeof(u"127.0.0.1"));
  c.CommandPort = port;
  c.PiconStreamers = picon;
  c.VideoStreamers = video;
  c.RenderStreamers = render;
  c.AudioStreamers = audio;
  return c;
}

std::string ErrorText(const ConnectionConfig& c) {
  return ToUtf8(UpToNul(std::u16string_view(c.ErrorText, 1000)));
}

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() : services_(testing::TestServices(rirade_)), manager_(services_) {
    rirade_.SetProduct(kProductVersionOption, 6);
    manager_.SetTuning(FastManager());
  }
  ~ManagerTest() override { SetVideoStandard(kStandard525); }

  testing::RecordingRirade rirade_;
  Services services_;
  FakeMediaServer server_;
  StreamerManager manager_;
  BrennicObject brennic_{manager_};
  InterfaceEx interface_{manager_, brennic_};
};

TEST_F(ManagerTest, ConnectBuildsThePoolsInOrderAndLendsThem) {
  ConnectionConfig c = Config(server_.command_port(), 1, 2, 1, 1);
  EXPECT_EQ(interface_.GetBrennic(), nullptr);
  ASSERT_EQ(interface_.Connect(&c), 1) << ErrorText(c);
  EXPECT_EQ(interface_.GetBrennic(), &brennic_);
  const auto pooled = manager_.PooledStreamers();
  ASSERT_EQ(pooled.size(), 4u);
  EXPECT_EQ(pooled[0]->Kind(), kPiconStreamer);
  EXPECT_EQ(pooled[1]->Kind(), kVideoStreamer);
  EXPECT_EQ(pooled[2]->Kind(), kVideoStreamer);
  EXPECT_EQ(pooled[3]->Kind(), kRenderStreamer);
  for (MediaStreamer* s : pooled) {
    EXPECT_EQ(s->DataKind(), kDataKindCompressed);
    EXPECT_NE(s->CommandSocket(), manager_.CommandSocket()) << "each opens its own link";
  }
  ASSERT_EQ(manager_.AudioStreamers().size(), 1u);
  EXPECT_EQ(manager_.AudioStreamers()[0]->DataKind(), kDataKindAudio);
  // Manager link plus one of each streamer.
  EXPECT_EQ(server_.CommandConnectionsAccepted(), 6);

  MediaStreamer* first = manager_.AcquireStreamer(kVideoStreamer);
  MediaStreamer* second = manager_.AcquireStreamer(kVideoStreamer);
  EXPECT_EQ(first, pooled[1]);
  EXPECT_EQ(second, pooled[2]);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(manager_.AcquireStreamer(kVideoStreamer), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50))
      << "no waiting for a streamer to come back";
  manager_.ReleaseStreamer(first);
  EXPECT_EQ(manager_.AcquireStreamer(kVideoStreamer), first);
  MediaStreamer* audio = manager_.AcquireAudioStreamer();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(manager_.AcquireAudioStreamer(), nullptr);
  manager_.ReleaseAudioStreamer(audio);
  EXPECT_EQ(manager_.AcquireAudioStreamer(), audio);

  ConnectionConfig again = Config(server_.command_port(), 0, 0, 0, 0);
  EXPECT_EQ(interface_.Connect(&again), 1) << "a second Connect changes nothing";
  EXPECT_EQ(manager_.PooledStreamers().size(), 4u);

  interface_.Shutdown();
  EXPECT_EQ(interface_.GetBrennic(), nullptr);
  EXPECT_TRUE(manager_.PooledStreamers().empty());
  ConnectionConfig single = Config(server_.command_port(), 0, 1, 0, 0);
  ASSERT_EQ(interface_.Connect(&single), 1) << "after Shutdown Connect starts over";
  ASSERT_EQ(manager_.PooledStreamers().size(), 1u);
  MediaStreamer* only = manager_.PooledStreamers()[0];
  EXPECT_EQ(only->DataKind(), kDataKindAll) << "a single video streamer takes every record";
  EXPECT_EQ(only->CommandSocket(), manager_.CommandSocket()) << "and shares the manager's link";
}

TEST_F(ManagerTest, FailedConnectsExplainThemselves) {
  std::uint16_t down = 0;
  {
    FakeMediaServer gone;
    down = gone.command_port();
  }
  struct Case {
    const char* name;
    std::uint16_t port;
    bool local_mode;
    bool quiet;
  };
  const Case cases[] = {{"local mode", server_.command_port(), true, false},
                        {"server down", down, false, false},
                        {"quiet", down, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rirade_.ClearLines();
    ConnectionConfig config = Config(c.port, 0, 1, 0, 1);
    config.LocalMode = c.local_mode ? 1 : 0;
    config.Quiet = c.quiet ? 1 : 0;
    config.ErrorText[999] = u'x';
    EXPECT_EQ(interface_.Connect(&config), 0);
    EXPECT_EQ(ErrorText(config), "Failed to initialize Brennic. Server connection failed.");
    EXPECT_EQ(config.ErrorText[999], u'\0') << "cleared first";
    EXPECT_TRUE(manager_.Local());
    EXPECT_TRUE(manager_.PooledStreamers().empty());
    EXPECT_EQ(interface_.GetBrennic(), nullptr);
    EXPECT_EQ(rirade_.Count("Failed to initialize Brennic. Server connection failed."),
              c.quiet ? 0 : 1);
    EXPECT_EQ(interface_.Connect(&config), 0) << "a second Connect answers at once";
    interface_.Shutdown();
  }
  ConnectionConfig zero = Config(0, 0, 0, 0, 0);
  zero.LocalMode = 1;
  interface_.Connect(&zero);
  EXPECT_EQ(manager_.CommandPort(), 557);
  interface_.Shutdown();
}

TEST_F(ManagerTest, ClipIdByNameAndClosingIdleStreamers) {
  testing::FakeClip clip;
  clip.key = testing::KeyOf("NEWS0042");
  clip.name = "Evening news";
  server_.AddClip(clip);
  ConnectionConfig c = Config(server_.command_port(), 0, 2, 0, 1);
  ASSERT_EQ(interface_.Connect(&c), 1) << ErrorText(c);
  BrennicDefinitions::CBrennicObj* b = interface_.GetBrennic();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetClipIdByName(u"Evening news"), ClipId::FromText("NEWS0042").value());
  EXPECT_EQ(b->GetClipIdByName(u"Unknown"), 0u);
  EXPECT_EQ(b->GetClipIdByName(u""), 0u);
  EXPECT_EQ(b->GetClipIdByName(nullptr), 0u);

  // Only idle streamers of the kind lose their data connection.
  MediaStreamer* busy = manager_.AcquireStreamer(kVideoStreamer);
  MediaStreamer* idle = manager_.PooledStreamers()[1];
  const std::size_t before = server_.Transfers().size();
  for (MediaStreamer* s : {busy, idle}) {
    s->QueryMediaData(ClipId::FromText("NEWS0042"), 0, 2, 16, 2);
  }
  ASSERT_TRUE(server_.WaitFor([&] { return server_.Transfers().size() == before + 2; }));
  ASSERT_TRUE(
      server_.WaitFor([&] { return busy->DataSocket().IsOpen() && idle->DataSocket().IsOpen(); }));
  b->CloseStreamersOf(kVideoStreamer);
  EXPECT_TRUE(busy->DataSocket().IsOpen());
  EXPECT_FALSE(idle->DataSocket().IsOpen());
}

TEST(LibraryBindingTest, AMissingLibraryIsTriedOnce) {
  LibraryBinding binding("libNoSuchLibraryAnywhere.so");
  EXPECT_FALSE(binding.Load());
  EXPECT_TRUE(binding.Attempted());
  EXPECT_EQ(binding.Entry(), nullptr);
  EXPECT_EQ(binding.CallEntry(), nullptr);
  binding.Unload();
  EXPECT_FALSE(binding.Attempted());
}

TEST(ExportTest, OnlyTheInterfaceIsExported) {
  testing::ProcessRirade();
  void* library = ::dlopen(BRENNIC_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  using GetInterface = BrennicDefinitions::CInterface* (*)();
  auto get = reinterpret_cast<GetInterface>(::dlsym(library, "ApiGetInterface"));
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(
      ::dlsym(library,
              "_ZN7brennic15StreamerManager7ConnectEPN18BrennicDefinitions16ConnectionConfigE"),
      nullptr);
  BrennicDefinitions::CInterface* iface = get();
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface, get()) << "one static object";
  EXPECT_EQ(iface->GetBrennic(), nullptr);
  ConnectionConfig config{};
  std::memcpy(config.ServerHost, u"127.0.0.1", sizeof(u"127.0.0.1"));
  config.LocalMode = 1;
  config.Quiet = 1;
  config.CommandPort = 1;  // nothing listens there
  EXPECT_EQ(iface->Connect(&config), 0);
  EXPECT_EQ(ErrorText(config), "Failed to initialize Brennic. Server connection failed.");
  iface->Shutdown();
  ::dlclose(library);
}

}  // namespace
}  // namespace brennic
