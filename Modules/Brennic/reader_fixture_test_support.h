/*
 * Sets up a whole library instance in one constructor, from settings and tuning to the connection
 * through the host interface. ConnectedLibrary passes its Rirade, its clock and any plug-in
 * objects to the manager by way of Services. VideoScript makes a script for the server that
 * answers a transfer with the encoded units whose fields lie in the requested range.
 */
#pragma once

// A connected library for the reader tests: the scripted server, Rirade, a manager with small
// time-outs and its host interface, and clips whose transfers serve encoded pictures, audio
// units or caption packets as the server would.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Brennic/brennic_interface.h"
#include "Modules/Brennic/clip_fixture_test_support.h"
#include "Modules/Brennic/fake_media_server_test_support.h"
#include "Modules/Brennic/ostrel_encoder_test_support.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/streamer_manager.h"
#include "Modules/Brennic/test_media_test_support.h"
#include "Modules/Brennic/zyrk_socket.h"
#include "platform/clock.h"

namespace brennic::testing {

// The defaults give one video and one audio streamer, without a picon or render streamer.
struct LibraryCounts {
  int video = 1;
  int picon = 0;
  int render = 0;
  int audio = 1;
  bool pal = false;
  bool no_worker_scaling = false;
  void* codec_interface = nullptr;           // the codec plug-in's object
  LibraryBinding* malvic_binding = nullptr;  // the worker library, when a test binds it
};

// Declaration order matters: services refers to rirade and clock, and the manager and interface
// build on what stands before them. Destruction runs the other way round.
class ConnectedLibrary {
 public:
  explicit ConnectedLibrary(const LibraryCounts& counts = {})
      : services(
            WithClock(TestServices(rirade), &clock, counts.codec_interface, counts.malvic_binding)),
        manager(services) {
    rirade.SetProduct(kProductVersionOption, 0);
    rirade.SetSetting(setting::kTimeoutMediaStreamerReadData, 2000);
    rirade.SetSetting(setting::kTimeoutMediaStreamerReadInitiate, 3000);
    rirade.SetSetting(setting::kTimeoutMediaStreamerSocketLoop, 2000);
    // The device type is changed before Connect, so it is in place when the library first meets
    // the server.
    if (counts.pal) server.Configure([](ServerSettings& s) { s.device_type = 0x01; });
    ManagerTuning t;
    t.connect_wait_ms = 2000;
    t.streamer.thread_stop_wait_ms = 3000;
    t.streamer.hand_over_wait_ms = 300;
    t.streamer.link.start_poll_ms = 5;
    t.streamer.link.first_period_ms = 5;
    t.streamer.link.closed_period_ms = 10;
    t.streamer.link.idle_wake_wait_ms = 20;
    t.streamer.data.readiness_slice_ms = 20;
    manager.SetTuning(t);
    manager.SetTransactionPort(server.data_port());
    BrennicDefinitions::ConnectionConfig c{};
    // sizeof counts bytes of the 16-bit text including its terminator.
    std::memcpy(c.ServerHost, u"127.0.0.1", sizeof(u"127.0.0.1"));
    c.CommandPort = server.command_port();
    c.VideoStreamers = counts.video;
    c.PiconStreamers = counts.picon;
    c.RenderStreamers = counts.render;
    c.AudioStreamers = counts.audio;
    c.NoWorkerScaling = counts.no_worker_scaling ? 1 : 0;
    EXPECT_EQ(interface_ex.Connect(&c), 1);
    // A failed Connect is recorded by EXPECT without ending the constructor, so there may be no
    // command socket here.
    if (manager.CommandSocket() != nullptr) manager.CommandSocket()->job_poll_interval_ms = 1;
  }
  ~ConnectedLibrary() {
    // Shutdown runs in the destructor body, while server and manager still exist. The video
    // standard is not a member, so it is put back for the next test.
    interface_ex.Shutdown();
    SetVideoStandard(kStandard525);
  }

  BrennicDefinitions::CBrennicObj* brennic() { return interface_ex.GetBrennic(); }

  // Static, because it runs in the initializer list before services exists. It changes and returns
  // its own copy of the argument.
  static Services WithClock(Services s, const platform::Clock* c, void* codec_interface,
                            LibraryBinding* malvic_binding) {
    s.clock = c;
    s.codec_interface = codec_interface;
    s.malvic_binding = malvic_binding;
    return s;
  }

  RecordingRirade rirade;
  platform::ManualClock clock;
  Services services;
  FakeMediaServer server;
  StreamerManager manager;
  BrennicObject brennic_object{manager};
  InterfaceEx interface_ex{manager, brennic_object};
};

// Serves the pictures of a stream as video records, one per frame (or per field for clips with
// a record a field), with a clip-information record first for 50 Hz clips.
inline TransferScript VideoScript(const EncodedVideo& video, std::uint32_t codec,
                                  bool field_records, bool is_50hz) {
  // Everything is captured by value, so the script stays usable after the caller's video is gone.
  return [video, codec, field_records, is_50hz](const TransferRequest& r, DataLink& link) {
    std::string out;
    if (is_50hz) out += ClipInfoRecord(1, ClipInfoPayload("CLIP", true, true));
    // Unit i starts at field i, or at 2i when a record holds a frame of two fields.
    const std::uint32_t step = field_records ? 1 : 2;
    for (std::size_t i = 0; i < video.units.size(); ++i) {
      const std::uint32_t field = static_cast<std::uint32_t>(i) * step;
      // The range is half open and tests a unit's first field. With first 6 and count 4, frame
      // units 3 and 4 are sent, with start fields 0 and 2 relative to the request; a request from
      // field 7 leaves out unit 3.
      if (field < r.first || field >= r.first + r.count) continue;
      VideoRecordSpec v;
      v.start_field = field - r.first;
      v.field_count = step;
      v.is_50hz = is_50hz;
      v.codec = codec;
      v.picture_type = video.keys[i] ? 2 : 0;
      v.picture = video.units[i];
      out += VideoRecord(v);
    }
    // The end record follows even when no unit lies in the range, and the whole answer goes out in
    // a single Send.
    out += EndRecord(1);
    link.Send(out);
  };
}

inline ClipId ClipKey(const std::string& text) { return ClipId::FromText(text); }

}  // namespace brennic::testing
