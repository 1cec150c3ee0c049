/*
 * Turns the reader's picture descriptions into the worker library's parameter blocks and runs them
 * through its interface. Each WorkerLibrary operation returns false when no interface was
 * obtained; otherwise it fills a zeroed block with the shared helpers and reports whether the call
 * returned 0. FixedHdScaler reuses that interface and adds a worker pool, which it creates on the
 * first run and keeps until destruction. Pixel buffers always belong to the caller.
 */
#include "Modules/Brennic/worker_library.h"

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/library_binding.h"
#include "Modules/Malvic/malvic_interface.h"

namespace brennic {
namespace {

using MalvicDefinitions::CInterface;
using MalvicDefinitions::MalvicImage;
using MalvicDefinitions::MalvicRegion;

// A bare cast with no null check: callers test api_ or enabled() first, or hold a pool that only a
// working interface could have made.
CInterface* Api(void* api) { return static_cast<CInterface*>(api); }

bool Is16Bit(std::int32_t format) { return format == 0 || format == 1; }

// Conversions pass `field` as true, scaling and colour adjustment as false; the region spans the
// full picture either way.
MalvicRegion Whole(int width, int height, bool field) {
  return {static_cast<std::uint8_t>(field ? 1 : 0), 0, 0, static_cast<std::uint32_t>(width),
          static_cast<std::uint32_t>(height)};
}

MalvicImage Image(std::uint8_t* buffer, int width, int height, std::size_t stride,
                  std::uint32_t format) {
  // Zeroed first, so the orientation, range and definition flags stay 0 unless a caller sets them.
  MalvicImage image{};
  image.Buffer = buffer;
  image.Width = static_cast<std::uint32_t>(width);
  image.Height = static_cast<std::uint32_t>(height);
  image.Stride = static_cast<std::uint32_t>(stride);
  image.Format = format;
  return image;
}

// The 16-bit picture of the reader as a conversion side.
MalvicImage UyvySide(const std::uint8_t* uyvy, int width, int height, bool full_range) {
  // Serves as source and as target, hence the const_cast; as a target, the buffer must really be
  // writable. The stride assumes packed rows: 1920 pixels give 3840 bytes.
  MalvicImage image = Image(const_cast<std::uint8_t*>(uyvy), width, height,
                            static_cast<std::size_t>(width) * 2, MalvicDefinitions::kFormatUYVY16I);
  // The flag follows width alone: 720 sets it, 1280 does not.
  image.StandardDefinition = width < 721 ? 1 : 0;
  image.FullRange = full_range ? 1 : 0;
  return image;
}

MalvicDefinitions::MalvicConvertParams Conversion(const MalvicImage& in, const MalvicImage& out,
                                                  int width, int height) {
  MalvicDefinitions::MalvicConvertParams p{};
  p.In = in;
  p.Out = out;
  p.InRegion = Whole(width, height, true);
  p.OutRegion = Whole(width, height, true);
  p.FieldsAsFrame = 1;
  p.ConstantAlpha = 255;
  p.OpWidth = static_cast<std::uint32_t>(width);
  p.OpHeight = static_cast<std::uint32_t>(height);
  return p;
}

// The scale block both scalers fill: whole images, no field work, no bands.
MalvicDefinitions::MalvicScaleParams ScaleBlock(const MalvicDefinitions::MalvicFilterSettings* s,
                                                const MalvicImage& in, const MalvicImage& out) {
  MalvicDefinitions::MalvicScaleParams p{};
  // Only the pointer is stored, so the settings must stay alive until the scale call is done.
  p.FilterSettings = s;
  p.In = in;
  p.Out = out;
  // Regions come from the images themselves, so a source already halved to one field gets a
  // matching region.
  p.InRegion = Whole(static_cast<int>(in.Width), static_cast<int>(in.Height), false);
  p.OutRegion = Whole(static_cast<int>(out.Width), static_cast<int>(out.Height), false);
  return p;
}

// Bottom-up unless the flip asks otherwise: a flipped 16-bit destination and, unflipped, every
// RGB one.
std::uint32_t DestinationOrientation(std::int32_t format, bool flip) {
  // Unflipped, formats 0 and 1 give 0 and RGB gives 1; flipped, the two swap.
  return (flip ? Is16Bit(format) : !Is16Bit(format)) ? 1 : 0;
}

}  // namespace

std::uint32_t ToMalvicImageFormat(std::int32_t format) {
  switch (format) {
    case 0:
      return MalvicDefinitions::kFormatUYVY16I;
    case 1:
      return MalvicDefinitions::kFormatYUYV16I;
    case 2:
      return MalvicDefinitions::kFormatBGR24I;
    case 3:
      return MalvicDefinitions::kFormatBGR32I;
    default:
      throw CBrennicException(u"Invalid buffer format!");
  }
}

WorkerLibrary::WorkerLibrary(LibraryBinding* binding) {
  // The interface is borrowed: this class never releases it, and a null one makes every operation
  // return false.
  if (binding != nullptr) api_ = binding->CallEntry();
}

bool WorkerLibrary::ClampLegalInPlace(std::uint8_t* uyvy, int width, int height) const {
  if (api_ == nullptr) return false;
  // Both sides name the same buffer and differ only in the range flag, full on input and not on
  // output, which is what makes this an in-place range conversion.
  auto p = Conversion(UyvySide(uyvy, width, height, true), UyvySide(uyvy, width, height, false),
                      width, height);
  p.ConvertFullRange = 1;
  p.ClampLegal = 1;
  return Api(api_)->ConvertPixelFormat(&p) == 0;
}

bool WorkerLibrary::ConvertFromUyvy(const std::uint8_t* uyvy, int width, int height,
                                    const WorkerPicture& out, bool full_range) const {
  if (api_ == nullptr) return false;
  MalvicImage target =
      Image(out.buffer, width, height, out.stride, ToMalvicImageFormat(out.format));
  target.StandardDefinition = width < 721 ? 1 : 0;
  target.FullRange = full_range ? 1 : 0;
  const bool rgb = !Is16Bit(out.format);
  // For RGB, the orientation flag and FlipVertical are set together; YUYV output leaves both at 0.
  target.Orientation = rgb ? 1 : 0;
  auto p = Conversion(UyvySide(uyvy, width, height, full_range), target, width, height);
  p.FlipVertical = rgb ? 1 : 0;
  // Exactly one of the two is on: full-range input is range-converted, anything else is clamped to
  // legal levels.
  p.ConvertFullRange = full_range ? 1 : 0;
  p.ClampLegal = full_range ? 0 : 1;
  return Api(api_)->ConvertPixelFormat(&p) == 0;
}

bool WorkerLibrary::ConvertBgraToUyvy(const std::uint8_t* bgra, int width, int height,
                                      std::uint8_t* uyvy) const {
  if (api_ == nullptr) return false;
  MalvicImage source = Image(const_cast<std::uint8_t*>(bgra), width, height,
                             static_cast<std::size_t>(width) * 4, MalvicDefinitions::kFormatBGR32I);
  source.StandardDefinition = width < 721 ? 1 : 0;
  source.Orientation = 1;
  auto p = Conversion(source, UyvySide(uyvy, width, height, false), width, height);
  p.FlipVertical = 1;
  p.ClampLegal = 1;
  return Api(api_)->ConvertPixelFormat(&p) == 0;
}

bool WorkerLibrary::AdjustColor(const WorkerPicture& picture,
                                const PictureAdjustment& adjustment) const {
  if (api_ == nullptr) return false;
  MalvicDefinitions::MalvicColorAdjustParams p{};
  p.In = Image(picture.buffer, picture.width, picture.height, picture.stride,
               ToMalvicImageFormat(picture.format));
  // Input and output describe the same buffer, so the result overwrites the picture. Neutral
  // settings are not skipped here; the library is called regardless.
  p.Out = p.In;
  p.InRegion = Whole(picture.width, picture.height, false);
  p.OutRegion = p.InRegion;
  p.OpWidth = static_cast<std::uint32_t>(picture.width);
  p.OpHeight = static_cast<std::uint32_t>(picture.height);
  p.Contrast = adjustment.contrast;
  p.Brightness = adjustment.brightness;
  p.Saturation = adjustment.saturation;
  p.Hue = adjustment.hue;
  return Api(api_)->AdjustColor(&p) == 0;
}

bool WorkerLibrary::Scale(const WorkerPicture& source, const WorkerPicture& destination, bool picon,
                          bool progressive, bool flip) const {
  if (api_ == nullptr) return false;
  const std::uint32_t format = ToMalvicImageFormat(source.format);
  MalvicDefinitions::MalvicFilterSettings settings{};
  settings.FilterType = picon ? 1 : 0;
  // An interlaced source gives its first field: every other line, as a picture of half height.
  MalvicImage in =
      Image(source.buffer, source.width, progressive ? source.height : source.height / 2,
            progressive ? source.stride : source.stride * 2, format);
  in.StandardDefinition = source.width < 721 ? 1 : 0;
  in.Orientation = Is16Bit(source.format) ? 0 : 1;
  MalvicImage out =
      Image(destination.buffer, destination.width, destination.height, destination.stride, format);
  out.StandardDefinition = destination.width < 721 ? 1 : 0;
  out.Orientation = DestinationOrientation(destination.format, flip);
  const auto p = ScaleBlock(&settings, in, out);
  return Api(api_)->Scale(&p) == 0;
}

FixedHdScaler::FixedHdScaler(LibraryBinding* binding, bool enabled)
    : library_(enabled ? binding : nullptr), enabled_(enabled) {}

FixedHdScaler::~FixedHdScaler() {
  if (workers_ != nullptr) {
    // The pool must go back through the interface that created it; Run sets workers_ only after
    // enabled() has confirmed that interface.
    Api(library_.api_)->DestroyObject(static_cast<MalvicDefinitions::CAnyObject*>(workers_));
  }
}

// Only the width ever changes: 1440x1080 to 1920x1080 qualifies, while a source already 1920 wide
// does not. Run does not repeat this check, so callers ask first.
bool FixedHdScaler::Handles(int source_width, int source_height, int width, int height) {
  return (source_height == 1080 && height == 1080 && width == 1920 &&
          (source_width == 1440 || source_width == 1280)) ||
         (source_width == 960 && source_height == 720 && width == 1280 && height == 720);
}

bool FixedHdScaler::Run(const WorkerPicture& source, const WorkerPicture& destination,
                        bool clamp_legal, bool flip) {
  if (!enabled()) return false;
  CInterface* api = Api(library_.api_);
  const std::uint32_t format = ToMalvicImageFormat(source.format);
  MalvicDefinitions::MalvicFilterSettings settings{};
  settings.ScalerMode = 2;
  // StandardDefinition stays 0 on both images, which agrees with the width test used elsewhere,
  // since every size Handles accepts is at least 960 wide.
  MalvicImage in = Image(source.buffer, source.width, source.height, source.stride, format);
  in.FullRange = clamp_legal ? 1 : 0;
  in.Orientation = Is16Bit(source.format) ? 0 : 1;
  MalvicImage out =
      Image(destination.buffer, destination.width, destination.height, destination.stride, format);
  out.FullRange = in.FullRange;
  out.Orientation = DestinationOrientation(destination.format, flip);
  MalvicDefinitions::DataScale job{};
  job.Params = ScaleBlock(&settings, in, out);
  job.AtomicTime = 6.0;
  // Later runs reuse the pool. If creation fails, workers_ stays null, this run scales directly
  // below, and the next run tries again.
  if (workers_ == nullptr) {
    const MalvicDefinitions::WorkerPoolConfig config{0, 0};
    workers_ = api->CreateScalerWorkers(&config);
  }
  if (workers_ != nullptr) {
    // Once a pool exists its result is final: a failed job returns false without trying the direct
    // scale.
    return api->ScaleOnWorkers(static_cast<MalvicDefinitions::CAnyObject*>(workers_), &job) == 0;
  }
  return api->Scale(&job.Params) == 0;
}

}  // namespace brennic
