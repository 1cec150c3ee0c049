#pragma once

// The preview panel's capture control on this platform: the panel's nine set-up calls become
// actions on a capture device (open the system's default video input, pick the picture format
// nearest the frame rate, start the picture, choose how it is drawn). The device is reached
// through plain values only, so the mapping runs and tests without one.

#include <vector>

#include "console/windows/preview_panel.h"

namespace windows {

// One picture format a capture device offers: its size and the frame rates it can run at.
struct CaptureFormat {
  int width = 0;
  int height = 0;
  double min_rate = 0;
  double max_rate = 0;
};

// What one set-up call does to the device here. The calls whose meaning has no counterpart on
// this platform are accepted and change nothing.
enum class CaptureAction {
  kAccept,
  kOpenDevice,
  kFrameRate,
  kStartPicture,
  kDirectDisplay,
  kScaledDisplay,
};

CaptureAction CaptureActionOf(const CaptureStep& step);

// The index of the format whose frame rates come nearest `rate` (0 when `rate` lies within its
// range); of formats equally near, the one with the larger picture, then the first. -1 when
// there is none.
int NearestCaptureFormat(const std::vector<CaptureFormat>& formats, double rate);

// The device as the set-up drives it. Each call answers false when the device refuses it.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // The system's default video input; false when the machine has none.
  virtual bool OpenDefaultInput() = 0;
  virtual std::vector<CaptureFormat> Formats() const = 0;
  virtual bool UseFormat(int index) = 0;
  virtual bool StartPicture() = 0;
  // Direct rendering by the video widget, or a scaled copy of each frame. The choice belongs to
  // the control, not the device, so it holds without a device too.
  virtual bool ChooseDisplay(bool direct) = 0;
};

// Runs the panel's set-up calls on a device.
class CaptureSetUp : public PreviewCapture {
 public:
  explicit CaptureSetUp(CaptureDevice& device) : device_(device) {}
  bool SetUp(const CaptureStep& step) override;

 private:
  CaptureDevice& device_;
  bool open_ = false;
};

}  // namespace windows
