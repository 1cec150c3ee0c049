// The resizer: fits one image into another by a mode (place, fit, tile, stretch, letterbox,
// crop to fill, 16:9 to 14:9), keeping interlaced fields apart when asked. Its scaling runs as a
// scale job on a worker pool that the resizer makes on first use and keeps.

#ifndef MODULES_MALVIC_RESIZER_H_
#define MODULES_MALVIC_RESIZER_H_

#include <cstdint>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/objects.h"
#include "Modules/Malvic/services.h"

namespace malvic {

class CWorkerScaler;

using MalvicDefinitions::MalvicResizerConfig;
using MalvicDefinitions::MalvicResizeRequest;

struct ResizeRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  bool operator==(const ResizeRect&) const = default;
};

struct ResizeGeometry {
  ResizeRect source;
  ResizeRect destination;
};

// The geometry of the scaling modes (both resizers): the part of the source that is scaled and
// where it goes. Modes 12 and 13 ask the scaler's coefficient query for the fit; mode 14 with
// neither image 16:9 uses the whole images.
ResizeGeometry ScalingGeometry(const Services& services, const MalvicResizeRequest& request,
                               std::uint32_t src_aspect, std::uint32_t dst_aspect);

// The aspect fit of (aw, ah) centred into (bw, bh): the destination rectangle (the source
// rectangle is the whole of (aw, ah)).
ResizeRect AspectFit(std::int32_t aw, std::int32_t ah, std::int32_t bw, std::int32_t bh);

// The image record of one side of a request.
MalvicImage RequestImage(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                         std::uint32_t stride, std::uint8_t* buffer);

// The request describes real images: buffers, sizes, and lines long enough for the pixels.
bool RequestUsable(const MalvicResizeRequest& request);

// Offset of the placing modes 0 and 2 to 9.
void PlacementOffset(const MalvicResizeRequest& request, std::int64_t* x, std::int64_t* y);

// Copies the source at (x, y) into the destination, clipped to both (both planes for the alpha
// formats); tiles for mode 10.
void PlacedCopy(const MalvicResizeRequest& request, std::int64_t x, std::int64_t y);
void TileCopy(const MalvicResizeRequest& request);

// Mode 1's fitted size: the source scaled into the destination keeping its pixel aspect, the
// width rounded up to a multiple of 4.
void FitSize(const MalvicResizeRequest& request, std::uint32_t* width, std::uint32_t* height);

class CResizer final : public MalvicObject {
 public:
  CResizer(const Services& services, const MalvicResizerConfig& config);
  ~CResizer() override;

  void Resize(const MalvicResizeRequest& request);

  std::uint32_t worker_count() const { return worker_count_; }
  const ResizeGeometry& geometry() const { return geometry_; }
  CWorkerScaler* pool() const { return pool_; }

  // For tests: every scale job is shown to this hook before it runs.
  void SetJobObserver(void (*observer)(const MalvicDefinitions::DataScale& job, void* context),
                      void* context) {
    observer_ = observer;
    observer_context_ = context;
  }

 private:
  void PadOrCrop(const MalvicResizeRequest& request);
  void PlaceFitOrTile(const MalvicResizeRequest& request);
  void ScaleOnPool(const MalvicResizeRequest& request, std::uint8_t filter);

  std::uint32_t worker_count_;
  std::uint32_t reserved_;
  ResizeGeometry geometry_;
  CWorkerScaler* pool_ = nullptr;
  void (*observer_)(const MalvicDefinitions::DataScale&, void*) = nullptr;
  void* observer_context_ = nullptr;
};

}  // namespace malvic

#endif  // MODULES_MALVIC_RESIZER_H_
