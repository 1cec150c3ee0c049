#pragma once

// The worker image library as the video reader uses it: legal clamping and format conversion of
// its 16-bit pictures, colour adjustment, scaling, and the fixed-HD scaler on a worker pool. The
// library is reached through its one export, bound by name at run time; this header keeps its
// types out of the reader (its export shares this library's export name).
//
// Every operation answers whether the worker library did the work, so the reader can fall back
// to its own code and a true read always leaves a picture.

#include <cstddef>
#include <cstdint>

namespace brennic {

class LibraryBinding;

// A picture handed to the worker library: `format` is the reader's buffer format (0 UYVY, 1 YUYV,
// 2 BGR, 3 BGRA).
struct WorkerPicture {
  std::uint8_t* buffer = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  std::int32_t format = 0;
};

// The reader's buffer format as the worker library's image code: 0 -> 4 (UYVY16I), 1 -> 6
// (YUYV16I), 2 -> 2 (BGR24I), 3 -> 0 (BGR32I); CBrennicException "Invalid buffer format!" else.
std::uint32_t ToMalvicImageFormat(std::int32_t format);

struct PictureAdjustment {
  std::int8_t contrast = 0;
  std::int8_t brightness = 0;
  std::int8_t saturation = 0;
  std::uint16_t hue = 180;
  bool Neutral() const { return contrast == 0 && brightness == 0 && saturation == 0 && hue == 180; }
};

class WorkerLibrary {
 public:
  // Loads the library through the binding (once per process) and takes its interface; without
  // a binding, the library or its interface, nothing is available.
  explicit WorkerLibrary(LibraryBinding* binding);

  bool available() const { return api_ != nullptr; }

  // Full range to studio range in place, clamped to legal levels, on a UYVY picture.
  bool ClampLegalInPlace(std::uint8_t* uyvy, int width, int height) const;
  // A top-down UYVY picture into `out` (YUYV, or RGB written bottom-up).
  bool ConvertFromUyvy(const std::uint8_t* uyvy, int width, int height, const WorkerPicture& out,
                       bool full_range) const;
  // A bottom-up 32-bit picture into a top-down UYVY one.
  bool ConvertBgraToUyvy(const std::uint8_t* bgra, int width, int height, std::uint8_t* uyvy) const;
  // Colour adjustment in place.
  bool AdjustColor(const WorkerPicture& picture, const PictureAdjustment& adjustment) const;
  // The general scale of a source picture (its first field unless `progressive`) to the whole
  // destination; `flip` writes the destination bottom-up.
  bool Scale(const WorkerPicture& source, const WorkerPicture& destination, bool picon,
             bool progressive, bool flip) const;

 private:
  friend class FixedHdScaler;
  void* api_ = nullptr;  // the worker library's interface
};

// The fixed-HD scaler of a reader (1440 or 1280 to 1920 wide, 960 to 1280): its worker pool is
// made on first use and destroyed with the scaler.
class FixedHdScaler {
 public:
  FixedHdScaler(LibraryBinding* binding, bool enabled);
  ~FixedHdScaler();
  FixedHdScaler(const FixedHdScaler&) = delete;
  FixedHdScaler& operator=(const FixedHdScaler&) = delete;

  bool enabled() const { return enabled_ && library_.available(); }
  bool has_workers() const { return workers_ != nullptr; }

  // Whether the sizes are one of the fixed-HD conversions.
  static bool Handles(int source_width, int source_height, int width, int height);

  bool Run(const WorkerPicture& source, const WorkerPicture& destination, bool clamp_legal,
           bool flip);

 private:
  WorkerLibrary library_;
  bool enabled_;
  void* workers_ = nullptr;  // the library's worker object
};

}  // namespace brennic
