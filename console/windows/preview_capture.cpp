/*
 * Turns numbered set-up calls into actions on a capture device. Each call is first mapped by
 * CaptureActionOf and then run by SetUp, which remembers whether the device opened. The open call
 * therefore has to precede the frame rate and picture start, while the display choice works in any
 * order.
 */
#include "console/windows/preview_capture.h"

#include <algorithm>

namespace windows {

CaptureAction CaptureActionOf(const CaptureStep& step) {
  switch (step.dispatch_id) {
    case 154:
      return step.value != 0 ? CaptureAction::kOpenDevice : CaptureAction::kAccept;
    case 29:
      return CaptureAction::kFrameRate;
    case 27:
      return step.value != 0 ? CaptureAction::kStartPicture : CaptureAction::kAccept;
    case 39:
      return CaptureAction::kDirectDisplay;
    case 28:
      return CaptureAction::kScaledDisplay;
    default:
      // Input numbers and the like: the system's default video input stands for them all.
      return CaptureAction::kAccept;
  }
}

int NearestCaptureFormat(const std::vector<CaptureFormat>& formats, double rate) {
  int best = -1;
  double best_distance = 0;
  long long best_area = 0;
  for (int i = 0; i < static_cast<int>(formats.size()); ++i) {
    const CaptureFormat& f = formats[static_cast<size_t>(i)];
    const double low = std::min(f.min_rate, f.max_rate);
    const double high = std::max(f.min_rate, f.max_rate);
    // Distance is 0 inside the range, otherwise the gap to the nearer end. For a rate of 29.97, a
    // fixed 30 format is about 0.03 away and a 5 to 60 format is 0 away, so the latter wins even
    // with a smaller picture.
    const double distance = rate < low ? low - rate : rate > high ? rate - high : 0;
    const long long area = static_cast<long long>(f.width) * f.height;
    // Strict comparisons keep the earlier format when distance and area are both equal.
    if (best < 0 || distance < best_distance || (distance == best_distance && area > best_area)) {
      best = i;
      best_distance = distance;
      best_area = area;
    }
  }
  return best;
}

bool CaptureSetUp::SetUp(const CaptureStep& step) {
  switch (CaptureActionOf(step)) {
    case CaptureAction::kAccept:
      return true;
    case CaptureAction::kOpenDevice:
      open_ = device_.OpenDefaultInput();
      return open_;
    case CaptureAction::kFrameRate: {
      if (!open_) return false;
      const int index = NearestCaptureFormat(device_.Formats(), step.value);
      // An empty format list gives -1, which is refused here without calling UseFormat.
      return index >= 0 && device_.UseFormat(index);
    }
    case CaptureAction::kStartPicture:
      return open_ && device_.StartPicture();
    case CaptureAction::kDirectDisplay:
      return device_.ChooseDisplay(true);
    case CaptureAction::kScaledDisplay:
      return device_.ChooseDisplay(false);
  }
  return false;
}

}  // namespace windows
