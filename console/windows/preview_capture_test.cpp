// The capture control's set-up on this platform: what each of the panel's calls does to the
// device, the format chosen for the frame rate, and the calls a device refuses.

#include "console/windows/preview_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace windows {
namespace {

TEST(PreviewCaptureTest, EachSetUpCallMapsToOneAction) {
  struct Row {
    bool pal;
    bool overlay;
  };
  using A = CaptureAction;
  const std::vector<A> common = {A::kAccept,    A::kAccept, A::kAccept, A::kOpenDevice,
                                 A::kFrameRate, A::kAccept, A::kAccept, A::kStartPicture};
  const Row rows[] = {
      {false, false},
      {false, true},
      {true, false},
      {true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.pal) + "/" + std::to_string(r.overlay));
    const std::vector<CaptureStep> steps = PreviewCaptureSetUp(r.pal, r.overlay);
    ASSERT_EQ(steps.size(), 9u);
    for (size_t i = 0; i < common.size(); ++i) {
      EXPECT_EQ(CaptureActionOf(steps[i]), common[i]) << "step " << i + 1;
    }
    EXPECT_EQ(CaptureActionOf(steps[8]), r.overlay ? A::kDirectDisplay : A::kScaledDisplay);
    EXPECT_EQ(steps[4].value, r.pal ? 25 : 29.97);
  }
  // Told to close the device or stop the picture, the control leaves the device alone.
  EXPECT_EQ(CaptureActionOf({CaptureStep::kMethodBool, 154, 0}), A::kAccept);
  EXPECT_EQ(CaptureActionOf({CaptureStep::kBool, 27, 0}), A::kAccept);
}

TEST(PreviewCaptureTest, NearestFormatToTheFrameRate) {
  const CaptureFormat vga30{640, 480, 30, 30};
  const CaptureFormat hd30{1280, 720, 30, 30};
  const CaptureFormat vga25{640, 480, 25, 25};
  const CaptureFormat range{320, 240, 5, 60};
  const CaptureFormat hd15{1280, 720, 15, 15};
  const CaptureFormat reversed{720, 576, 30, 24};  // a device that reports max before min
  struct Row {
    const char* name;
    std::vector<CaptureFormat> formats;
    double rate;
    int expected;
  };
  const Row rows[] = {
      {"none", {}, 25, -1},
      {"the only one, however far", {hd15}, 29.97, 0},
      {"PAL takes the 25 one", {vga30, vga25}, 25, 1},
      {"NTSC takes the 30 one", {vga25, vga30}, 29.97, 1},
      {"of two equally near, the larger picture", {vga30, hd30}, 29.97, 1},
      {"of two equal, the first", {vga30, vga30}, 29.97, 0},
      {"within a range beats near", {vga30, range}, 29.97, 1},
      {"15 is farther from 25 than 30", {hd15, vga30}, 25, 1},
      {"a reversed range still holds the rate", {hd15, reversed}, 25, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NearestCaptureFormat(r.formats, r.rate), r.expected) << r.name;
  }
}

// A device that takes what it is told and can be made to refuse any one call.
class FakeDevice : public CaptureDevice {
 public:
  bool OpenDefaultInput() override { return Call("open", present); }
  std::vector<CaptureFormat> Formats() const override { return formats; }
  bool UseFormat(int index) override {
    used_format = index;
    return Call("format", true);
  }
  bool StartPicture() override { return Call("start", true); }
  bool ChooseDisplay(bool d) override {
    direct = d;
    return Call(d ? "direct" : "scaled", true);
  }

  bool present = true;
  std::string refuse;
  std::vector<CaptureFormat> formats = {{640, 480, 30, 30}, {720, 576, 25, 25}};
  std::vector<std::string> calls;
  int used_format = -1;
  bool direct = false;

 private:
  bool Call(const std::string& name, bool ok) {
    calls.push_back(name);
    return ok && name != refuse;
  }
};

std::vector<bool> RunSetUp(CaptureDevice& device, bool pal, bool overlay) {
  CaptureSetUp set_up(device);
  std::vector<bool> taken;
  for (const CaptureStep& step : PreviewCaptureSetUp(pal, overlay)) {
    taken.push_back(set_up.SetUp(step));
  }
  return taken;
}

TEST(PreviewCaptureTest, ADeviceIsOpenedSetToTheNearestFormatStartedAndShown) {
  FakeDevice device;
  EXPECT_EQ(RunSetUp(device, /*pal=*/true, /*overlay=*/true), std::vector<bool>(9, true));
  EXPECT_EQ(device.calls, (std::vector<std::string>{"open", "format", "start", "direct"}));
  EXPECT_EQ(device.used_format, 1);
  EXPECT_TRUE(device.direct);
}

TEST(PreviewCaptureTest, ARefusedCallIsSkippedAndTheNextRuns) {
  // No device: the calls that need one are refused; the display choice still holds.
  FakeDevice none;
  none.present = false;
  std::vector<bool> taken = RunSetUp(none, false, false);
  EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false, false, true, true, false, true}));
  EXPECT_EQ(none.calls, (std::vector<std::string>{"open", "scaled"}));

  // A device that refuses the format still starts and is shown.
  FakeDevice stubborn;
  stubborn.refuse = "format";
  taken = RunSetUp(stubborn, false, true);
  EXPECT_FALSE(taken[4]);
  EXPECT_TRUE(taken[7]);
  EXPECT_TRUE(taken[8]);
  EXPECT_EQ(stubborn.calls, (std::vector<std::string>{"open", "format", "start", "direct"}));

  // A device without formats refuses the frame rate without being asked to use one.
  FakeDevice bare;
  bare.formats.clear();
  taken = RunSetUp(bare, true, false);
  EXPECT_FALSE(taken[4]);
  EXPECT_TRUE(taken[7]);
  EXPECT_EQ(bare.used_format, -1);

  // One that fails to start leaves the display choice standing.
  FakeDevice dead;
  dead.refuse = "start";
  taken = RunSetUp(dead, true, true);
  EXPECT_FALSE(taken[7]);
  EXPECT_TRUE(taken[8]);
  EXPECT_TRUE(dead.direct);
}

}  // namespace
}  // namespace windows
