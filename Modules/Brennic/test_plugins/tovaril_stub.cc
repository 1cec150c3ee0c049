// A codec plug-in for the tests of the plug-in path: its decoder fills the picture with one
// byte value and remembers how it was set up.

#include <cstring>

#include "Modules/Brennic/codec_plugin.h"

namespace {

class StubDecoder final : public brennic::CodecPlugInDecoder {
 public:
  void Destroy() override { delete this; }
  bool Prepare(const std::uint8_t*, std::uint32_t bytes, std::uint8_t* info) override {
    info[12] = 7;
    return bytes > 0;
  }
  void SetOption(std::uint32_t) override {}
  void Configure(const std::uint32_t*, std::uint32_t) override {}
  void Reserved4() override {}
  void Reserved5() override {}
  void Reserved6() override {}
  void Reserved7() override {}
  bool Decode(const std::uint8_t*, std::uint8_t* destination, std::uint32_t,
              std::uint32_t destination_bytes) override {
    std::memset(destination, 0x42, destination_bytes);
    return true;
  }
};

class StubPlugIn final : public brennic::CodecPlugIn {
 public:
  brennic::CodecPlugInDecoder* CreateDecoder() override { return new StubDecoder(); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void* ApiGetInterface() {
  static StubPlugIn plug_in;
  return static_cast<brennic::CodecPlugIn*>(&plug_in);
}
