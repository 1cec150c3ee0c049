#pragma once

// The library's own conversions between its 16-bit UYVY pictures and the host's other layouts,
// for when the worker library is not used: YUYV, and RGB (24 and 32 bits, rows bottom-up) with
// the BT.601 matrix up to 720 pixels a line and BT.709 above, studio range.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/Brennic/scale_kernels.h"

namespace brennic {

enum class HostLayout { kUyvy = 0, kYuyv = 1, kBgr24 = 2, kBgra = 3 };

// Bytes of a host line: pixels x 2, 3 or 4, rounded up to a multiple of 4.
std::size_t HostLineBytes(HostLayout layout, int width);

void ConvertFromUyvy(const std::uint8_t* source, std::ptrdiff_t source_pitch, int width, int height,
                     HostLayout layout, std::uint8_t* destination, std::ptrdiff_t destination_pitch,
                     bool bottom_up);

// A 32-bit picture (B, G, R, A) into UYVY; rows of the source are taken bottom-up when asked.
void ConvertBgraToUyvy(const std::uint8_t* source, std::ptrdiff_t source_pitch, int width,
                       int height, bool bottom_up, std::uint8_t* destination,
                       std::ptrdiff_t destination_pitch);

// Nearest-neighbour resampling of the readers without the worker library. 16-bit pictures are
// resampled in pixel pairs (4 bytes), others pixel by pixel; lines go bottom-up with `flip`.
// The tables are kept while the sizes stay the same.
class NearestResampler {
 public:
  explicit NearestResampler(const ScaleKernels& kernels = FastScaleKernels())
      : kernels_(&kernels) {}
  void Run(const std::uint8_t* source, int width, int height, std::size_t line_bytes,
           int bytes_per_pixel, std::uint8_t* destination, int out_width, int out_height,
           std::size_t out_line_bytes, bool flip);
  void Reset();

 private:
  const ScaleKernels* kernels_;
  std::vector<std::uint32_t> columns_;
  std::vector<std::uint32_t> lines_;
  int contiguous_units_ = 0;
  int alternate_units_ = 0;
  double column_step_ = 0;
  double line_step_ = 0;
};

}  // namespace brennic
