/*
 * Produces output frames at a new rate by blending two neighbouring source frames, with motion
 * vectors when the mode asks for them. Configure must succeed first: it checks the settings,
 * prepares two frame sets and creates the engine's converter. Convert then maps the output frame
 * number to source frames n and n + 1, loads them into frame_a_ and frame_b_, lets the engine
 * blend them and copies the result to the caller. Frame sets are shared by use count, so a set
 * handed out by ConvertKeep is parked instead of overwritten. records_ owns every frame set until
 * Shutdown, while the other pointers to them only borrow.
 */
#include "Modules/Malvic/frame_rate_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Malvic/convert_dispatch.h"
#include "Modules/Malvic/copy_fill_flip.h"
#include "Modules/Malvic/image_layout.h"
#include "Modules/Malvic/kernels.h"

namespace malvic {

using MalvicDefinitions::GetFrameRecord;
using MalvicDefinitions::MalvicConvertParams;

// Translates an interface format number by table lookup, for example 4 to kUYVY16I. On a refused
// number it returns false and leaves the output untouched, so a caller that ignores the result
// must pass a number known to be valid.
bool EngineFormatOf(std::uint32_t format, imaging::ePixelFormat* engine) {
  // The position in the table is the format number. The entry at index 1 only keeps the later ones
  // in place, because that number is refused below.
  static constexpr imaging::ePixelFormat kMap[12] = {
      imaging::kBGR32I,        imaging::kBGR24I,        imaging::kBGR24I,
      imaging::kBGR24IA8P,     imaging::kUYVY16I,       imaging::kUYVY16IA8P,
      imaging::kYUYV16I,       imaging::kYUYV16IA8P,    imaging::kPixelFormat24,
      imaging::kPixelFormat34, imaging::kPixelFormat32, imaging::kPixelFormat33};
  if (format == 1 || format > 11) return false;
  *engine = kMap[format];
  return true;
}

namespace {

constexpr std::uint32_t kMotionMode = 2;
constexpr std::size_t kVectorBytes = sizeof(scalvor::DspMotionVector);
// Vector buffers are sized in raw bytes and then cast to DspMotionVector, so a change in the
// structure's size has to stop the build here.
static_assert(kVectorBytes == 24);

// Rounds up to a multiple of 16: 15 gives 16, 16 stays 16 and 17 gives 32.
std::uint64_t RoundUp16(std::uint64_t n) { return (n + 15) / 16 * 16; }

// Builds a descriptor over memory that someone else owns, so it is valid only as long as the
// buffer is. Geometry comes from the arguments, while orientation and colour space are taken from
// the image passed as like.
imaging::DspImage EngineImage(std::uint8_t* buffer, std::uint32_t width, std::uint32_t height,
                              std::uint32_t stride, std::uint32_t alpha_stride,
                              imaging::ePixelFormat format, const MalvicImage& like) {
  imaging::DspImage image{};
  image.Buffer.pBuffer = buffer;
  image.Buffer.ulBytes =
      static_cast<std::uint32_t>((std::uint64_t{stride} + alpha_stride) * height);
  image.Buffer.eBufferType = imaging::kBufferFrame;
  image.Buffer.Region = {{0, 0}, width, height};
  image.ulWidth = width;
  image.ulHeight = height;
  image.ePixelFormat = format;
  // Progressive holds for a single field too: its lines are stored one after another as a picture
  // of half the height.
  image.eInterlace = imaging::kProgressive;
  image.eImageOrientation = like.Orientation == 1 ? imaging::kBottomUp : imaging::kTopDown;
  image.eColorSpace =
      like.StandardDefinition != 0 ? imaging::kColorSpaceBt601 : imaging::kColorSpaceBt709;
  image.ulPrimaryStrideBytes = stride;
  image.ulSecondaryStrideBytes = alpha_stride;
  return image;
}

}  // namespace

FrameRateConverter::FrameRateConverter(const Services& services) : MalvicObject(services) {}

FrameRateConverter::~FrameRateConverter() { Shutdown(); }

// Gives the source frame at or before the output time. With a source rate of 30 and a destination
// rate of 60 the ratio is 0.5, so output frame 3 lies at 1.5 and uses source frames 1 and 2.
std::uint32_t FrameRateConverter::InputFrameOf(std::uint32_t output_frame, double ratio) {
  return static_cast<std::uint32_t>(std::trunc(static_cast<double>(output_frame) * ratio));
}

// Returns the remainder that InputFrameOf cuts off, in units of 1/16384, so both must use the same
// product. Output frame 3 at ratio 0.5 gives 8192, halfway between the two source frames. The
// result stays within 0 to 16383.
std::uint32_t FrameRateConverter::PhaseOf(std::uint32_t output_frame, double ratio) {
  const double x = static_cast<double>(output_frame) * ratio;
  return static_cast<std::uint32_t>(std::floor((x - std::floor(x)) * 16384.0));
}

// Fills in defaults, validates, and only then allocates. The converter counts as configured only
// after the engine has accepted the settings as well.
HResult FrameRateConverter::Configure(const FrameRateConverterConfig& config) {
  if (config.GetFrame == nullptr || config.SourceRate == 0 || config.DestinationRate == 0) {
    return kEInvalidArg;
  }
  // Zero in these settings means "use the default". The defaults go into a copy before the range
  // checks, so an omitted block size or step passes as 16 and is not refused as too small.
  FrameRateConverterConfig c = config;
  for (std::uint32_t& step : c.BlockStep) {
    if (step == 0) step = 16;
  }
  for (int i = 0; i < 5; ++i) {
    if (c.BlockWidth[i] == 0) c.BlockWidth[i] = 16;
    if (c.BlockHeight[i] == 0) c.BlockHeight[i] = 16;
    if (c.SearchRangeX[i] == 0) c.SearchRangeX[i] = 1;
    if (c.SearchRangeY[i] == 0) c.SearchRangeY[i] = 1;
    if (c.CostThreshold[i] == 0) c.CostThreshold[i] = 8;
  }
  if (c.Levels == 0) c.Levels = 3;
  if (c.OutputRate == 0) c.OutputRate = c.DestinationRate;
  const std::uint32_t f = c.Image.Format;
  has_alpha_ = f == 0 || f == 3 || f == 5 || f == 7 || f == 9 || f == 11;
  // Source frames per output frame: below 1 when the rate goes up, above 1 when it goes down.
  ratio_ = static_cast<double>(c.SourceRate) / static_cast<double>(c.DestinationRate);
  inverse_ratio_ = static_cast<double>(c.DestinationRate) / static_cast<double>(c.SourceRate);
  const auto within = [](std::uint32_t v) { return v >= 8 && v <= 32; };
  if (c.Levels > 5 || c.EngineLimit > 16384 || !within(c.BlockStep[0]) || !within(c.BlockStep[1])) {
    return kEInvalidArg;
  }
  // Only the levels in use are checked. A search range may reach a quarter of the region, so a
  // region 1920 wide allows at most 480, and one narrower than 4 fails even with the default range
  // of 1.
  for (std::uint32_t i = 0; i < c.Levels; ++i) {
    if (!within(c.BlockWidth[i]) || !within(c.BlockHeight[i]) ||
        c.SearchRangeX[i] > c.Region.Width / 4 || c.SearchRangeY[i] > c.Region.Height / 4 ||
        c.CostThreshold[i] > 255) {
      return kEInvalidArg;
    }
  }
  // The engine blends planar pictures only: without the motion path the frame store must be one.
  if (c.Mode != kMotionMode && c.WorkFormat != 10 && c.WorkFormat != 11) return kEInvalidArg;
  if (c.Region.Width == 0 || c.Region.Height == 0) return kEInvalidArg;
  // SetUpFrameSet reads config_ and alpha_processed_, so both have to be in place before the first
  // frame set is built.
  config_ = c;
  alpha_processed_ = has_alpha_ && c.ProcessAlpha != 0;

  frame_a_ = NewFrameSet();
  if (const HResult r = SetUpFrameSet(*frame_a_); r != kSOk) {
    ReleaseFrameSet(*frame_a_, true);
    frame_a_ = nullptr;
    return r;
  }
  frame_b_ = NewFrameSet();
  if (const HResult r = SetUpFrameSet(*frame_b_); r != kSOk) {
    ReleaseFrameSet(*frame_a_, true);
    ReleaseFrameSet(*frame_b_, true);
    frame_a_ = frame_b_ = nullptr;
    return r;
  }

  if (c.Mode != kMotionMode) {
    // Without a search every block keeps the zero vector: a plain blend.
    const std::uint32_t w = c.Region.Width;
    const std::uint32_t h = c.Region.Field != 0 ? c.Region.Height / 2 : c.Region.Height;
    // Rows are rounded up and columns get one extra. For 1920 x 1080 with steps of 16 this is 121
    // x 68 = 8228 vectors.
    const std::uint64_t blocks = (std::uint64_t{w} / c.BlockStep[0] + 1) *
                                 ((std::uint64_t{h} + c.BlockStep[1] - 1) / c.BlockStep[1]);
    still_vectors_ = OwnedBlock(services(), blocks * kVectorBytes, MemoryKind::kBuffer, false);
    if (!still_vectors_) return kEOutOfMemory;
    still_field_ = {static_cast<std::int32_t>(c.CostThreshold[0]),
                    static_cast<std::int32_t>(c.BlockWidth[0]),
                    static_cast<std::int32_t>(c.BlockHeight[0]),
                    static_cast<std::int32_t>(c.SearchRangeX[0]),
                    static_cast<std::int32_t>(c.SearchRangeY[0]),
                    static_cast<std::int32_t>(c.BlockStep[0]),
                    static_cast<std::int32_t>(c.BlockStep[1]),
                    0,
                    reinterpret_cast<scalvor::DspMotionVector*>(still_vectors_.data())};
  }

  scalvor::DspFrameRateConverterConfig engine{};
  engine.ulFirstWord = c.SourceRate;
  engine.ulSecondWord = c.DestinationRate;
  engine.fValues[0] = c.EngineValue;
  engine.ulWords[0] = c.Image.Width;
  engine.ulWords[1] = c.Image.Height;
  engine.lWidth = static_cast<std::int32_t>(c.Region.Width);
  engine.lHeight = static_cast<std::int32_t>(c.Region.Height);
  engine.ulMode = c.Mode;
  // Levels past the pyramid's are no search of ours: they stay 0 for the engine's defaults, so
  // that settings no level uses cannot make the engine refuse the configuration.
  for (std::uint32_t i = 0; i < c.Levels; ++i) {
    engine.ulThreshold[i] = c.CostThreshold[i];
    engine.ulBlockWidth[i] = c.BlockWidth[i];
    engine.ulBlockHeight[i] = c.BlockHeight[i];
    engine.ulRangeX[i] = c.SearchRangeX[i];
    engine.ulRangeY[i] = c.SearchRangeY[i];
    engine.bSmooth[i] = c.Smooth[i];
    engine.bCarried2[i] = c.LevelBytes[i];
  }
  engine.ulCarried2 = c.EngineLimit;
  engine.ulStepX = c.BlockStep[0];
  engine.ulStepY = c.BlockStep[1];
  engine.bCarried1 = c.MipMapNearest;
  engine.ulCarried3[0] = c.EngineWord1;
  engine.ulCarried3[1] = c.EngineWord2;
  engine.bCarried3 = c.EngineByte;
  engine.ulCarried4[0] = c.EngineWord3;
  engine.ulCarried4[1] = c.EngineWord4;
  engine.bFlag = c.EngineFlag;
  scalvor::DspHandle handle = nullptr;
  if (services().scalvor.create_frame_rate_converter(&engine, &handle) != kSOk) return kEUnexpected;
  engine_ = handle;
  // Convert and ConvertKeep refuse to run until this is set, which keeps them from using a missing
  // engine handle.
  configured_ = true;
  return kSOk;
}

// The set is allocated on its own and owned through a unique_ptr, so the returned pointer stays
// valid when records_ grows.
FrameSet* FrameRateConverter::NewFrameSet() {
  records_.push_back(std::make_unique<FrameSet>());
  return records_.back().get();
}

// Allocates the picture store and, in motion mode, the pyramids and vector buffers, and points the
// descriptors into them. It loads no picture: FrameNumber stays at kNoFrame until LoadFrame
// succeeds.
HResult FrameRateConverter::SetUpFrameSet(FrameSet& set) {
  const FrameRateConverterConfig& c = config_;
  const bool field = c.Region.Field != 0;
  const std::uint32_t w = c.Region.Width;
  const std::uint32_t h = field ? c.Region.Height / 2 : c.Region.Height;
  const bool motion = c.Mode == kMotionMode;
  // The motion path picks its own planar format and ignores WorkFormat: 11 when alpha is
  // processed, otherwise 10.
  const std::uint32_t format = motion ? (alpha_processed_ ? 11 : 10) : c.WorkFormat;
  imaging::ePixelFormat engine_format{};
  if (!EngineFormatOf(format, &engine_format)) return kEInvalidArg;
  const std::uint32_t bpp = ConvertPixelSize(format);
  std::uint32_t stride, alpha_stride;
  if (motion) {
    stride = w;
    alpha_stride = alpha_processed_ ? w : 0;
  } else {
    stride = w * bpp;
    alpha_stride = w * bpp;
  }
  const bool planar = format == 10 || format == 11;
  // Planar stores hold the chroma plane behind the luma plane and the alpha plane behind both.
  const std::uint64_t bytes =
      std::uint64_t{stride} * h * (planar ? 2 : 1) +
      (HasAlphaPlane(format) ? std::uint64_t{format == 11 ? w : alpha_stride} * h : 0);
  if (bytes == 0) return kEInvalidArg;

  // SetUp is cleared first and set again only at the very end, so a set whose allocation failed
  // halfway is never taken for a ready one.
  set.SetUp = 0;
  set.UseCount = 0;
  set.ReuseCount = 0;
  set.FrameNumber = FrameSet::kNoFrame;
  set.HasForwardVectors = set.HasBackwardVectors = 0;
  set.vectors_from_ = FrameSet::kNoFrame;
  set.LumaLevels = {};
  set.AlphaLevels = {};
  for (int i = 0; i < 5; ++i) {
    set.LumaForward[i] = set.LumaBackward[i] = set.AlphaForward[i] = set.AlphaBackward[i] = {};
  }
  set.store_ = OwnedBlock(services(), bytes, MemoryKind::kBuffer, false);
  if (!set.store_) return kEOutOfMemory;
  set.Store = EngineImage(set.store_.data(), w, h, stride, format == 11 ? w : alpha_stride,
                          engine_format, c.Image);

  if (motion) {
    const std::uint64_t block_grid =
        ((std::uint64_t{h} + c.BlockHeight[0] - 1) / c.BlockHeight[0]) *
        ((std::uint64_t{w} + c.BlockWidth[0] - 1) / c.BlockWidth[0]);
    // The engine indexes its blocks by the step grid; the buffer holds whichever grid is larger.
    const std::uint64_t step_grid = (std::uint64_t{w} / c.BlockStep[0] + 1) *
                                    ((std::uint64_t{h} + c.BlockStep[1] - 1) / c.BlockStep[1]);
    // With 16 x 16 blocks and steps of 16, a 1920 x 1080 picture has 120 x 68 = 8160 blocks but
    // 121 x 68 = 8228 step positions, so the step grid decides. Blocks smaller than the step can
    // make the block grid the larger one.
    const std::uint64_t blocks = std::max(block_grid, step_grid);
    const std::uint32_t levels = c.Levels;
    // Makes one pyramid and its vector records from two allocations, each cut into slices per
    // level. It serves luma and alpha alike.
    const auto build = [&](OwnedBlock& pyramid, OwnedBlock& vectors, scalvor::DspMipChain& chain,
                           scalvor::DspMotionVectorField* records) -> HResult {
      vectors = OwnedBlock(services(), levels * blocks * kVectorBytes, MemoryKind::kBuffer, false);
      // The total uses the same rounding as the offsets below; if the two differed, the last level
      // would run past the buffer. For 1920 x 1080 and three levels it is 2073600 + 518400 +
      // 129600 = 2721600 bytes.
      std::uint64_t total = 0;
      for (std::uint32_t i = 0; i < levels; ++i)
        total += RoundUp16(std::uint64_t{w >> i} * (h >> i));
      pyramid = OwnedBlock(services(), total, MemoryKind::kBuffer, false);
      if (!vectors || !pyramid) return kEOutOfMemory;
      chain.ulCount = levels;
      std::uint64_t offset = 0;
      for (std::uint32_t i = 0; i < levels; ++i) {
        const std::uint32_t lw = w >> i, lh = h >> i;
        chain.Level[i] =
            EngineImage(pyramid.data() + offset, lw, lh, lw, 0, imaging::kPixelFormat263, c.Image);
        offset += RoundUp16(std::uint64_t{lw} * lh);
        // Block size, range and threshold differ by level, while all levels share one step. Level
        // i owns the vectors from i * blocks onward.
        records[i] = {static_cast<std::int32_t>(c.CostThreshold[i]),
                      static_cast<std::int32_t>(c.BlockWidth[i]),
                      static_cast<std::int32_t>(c.BlockHeight[i]),
                      static_cast<std::int32_t>(c.SearchRangeX[i]),
                      static_cast<std::int32_t>(c.SearchRangeY[i]),
                      static_cast<std::int32_t>(c.BlockStep[0]),
                      static_cast<std::int32_t>(c.BlockStep[1]),
                      0,
                      reinterpret_cast<scalvor::DspMotionVector*>(vectors.data() +
                                                                  i * blocks * kVectorBytes)};
      }
      return kSOk;
    };
    if (const HResult r = build(set.luma_pyramid_, set.vectors_, set.LumaLevels, set.LumaForward);
        r != kSOk) {
      return r;
    }
    if (alpha_processed_) {
      if (const HResult r =
              build(set.alpha_pyramid_, set.alpha_vectors_, set.AlphaLevels, set.AlphaForward);
          r != kSOk) {
        return r;
      }
    }
  }
  set.SetUp = 1;
  return kSOk;
}

// Gives up one hold and frees the buffers once none is left; with force they are freed whatever
// the count. A count of 2 drops to 1 and keeps everything. A set that is not set up is left alone,
// so releasing it again does nothing.
void FrameRateConverter::ReleaseFrameSet(FrameSet& set, bool force) {
  if (set.SetUp == 0) return;
  if (set.UseCount > 0) --set.UseCount;
  if (set.UseCount > 0 && !force) return;
  set.store_.Reset();
  set.luma_pyramid_.Reset();
  set.alpha_pyramid_.Reset();
  set.vectors_.Reset();
  set.alpha_vectors_.Reset();
  // The descriptors point into the buffers just freed, so they are cleared along with them.
  set.LumaLevels = {};
  set.AlphaLevels = {};
  for (int i = 0; i < 5; ++i) {
    set.LumaForward[i].pVectors = set.AlphaForward[i].pVectors = nullptr;
  }
  set.Store.Buffer.pBuffer = nullptr;
  set.ReuseCount = 0;
  set.SetUp = 0;
}

// Fetches one source frame through the callback, converts it into the store and, in motion mode,
// builds the luma pyramid from it. The set must already be set up, since all targets are its
// existing buffers.
HResult FrameRateConverter::LoadFrame(FrameSet& set, std::uint32_t n) {
  const FrameRateConverterConfig& c = config_;
  GetFrameRecord record{};
  record.Context1 = c.Context1;
  record.Context2 = c.Context2;
  // Frame numbers inside the converter count from zero; FirstFrame is added only for the callback.
  record.InputFrame = c.FirstFrame + n;
  record.Image = c.Image;
  record.Region = c.Region;
  // Failure is the starting value, and an exception from the callback ends as the same error, so
  // it cannot unwind through the converter.
  std::int32_t got = -1;
  try {
    got = c.GetFrame(&record);
  } catch (...) {
    got = -1;
  }
  if (got != 0) return kEUnexpected;

  // Import into the store; one field of an interlaced frame through the conversion's field walk.
  MalvicConvertParams import{};
  import.In = record.Image;
  import.InRegion = c.Region;
  import.Out = {set.Store.Buffer.pBuffer,
                set.Store.ulWidth,
                set.Store.ulHeight,
                set.Store.ulPrimaryStrideBytes,
                c.Mode == kMotionMode ? set.Store.ulSecondaryStrideBytes
                                      : (c.WorkFormat == 11 ? set.Store.ulWidth : 0),
                record.Image.StandardDefinition,
                record.Image.FullRange,
                record.Image.Orientation,
                c.Mode == kMotionMode ? (alpha_processed_ ? 11u : 10u) : c.WorkFormat};
  import.OutRegion = {0, 0, 0, set.Store.ulWidth, set.Store.ulHeight};
  import.FieldsAsFrame = 1;
  import.ConstantAlpha = 255;
  import.OpWidth = set.Store.ulWidth;
  import.OpHeight = set.Store.ulHeight;
  if (c.Region.Field != 0) {
    const bool bottom_up = record.Image.Orientation == 1;
    // For the same FieldSelect, bottom-up storage consults the opposite flag from top-down
    // storage.
    const std::uint8_t selected =
        bottom_up ? (record.FieldSelect != 0 ? record.FieldFlag1 : record.FieldFlag0)
                  : (record.FieldSelect != 0 ? record.FieldFlag0 : record.FieldFlag1);
    import.FieldsAsFrame = 0;
    import.InRegion.Field = 1;
    // The chosen field begins on the second line, so the walk over every other line has to start
    // one line lower.
    if (selected != 0) ++import.InRegion.Y;
  }
  if (ConvertPixelFormat(services(), import) != kSOk) return kEUnexpected;

  if (c.Mode == kMotionMode) {
    // Copies one full-resolution plane, one byte per pixel, into level 0 of a pyramid.
    const auto plane_copy = [&](std::uint8_t* from, scalvor::DspMipChain& chain) {
      MalvicDefinitions::MalvicCopyParams copy{};
      const std::uint32_t w = set.Store.ulWidth, h = set.Store.ulHeight;
      copy.In = {from, w, h, w, 0, 0, 0, 0, 12};
      copy.Out = {chain.Level[0].Buffer.pBuffer, w, h, w, 0, 0, 0, 0, 12};
      copy.InRegion = copy.OutRegion = {0, 0, 0, w, h};
      return CopyImage(copy);
    };
    if (plane_copy(set.store_.data(), set.LumaLevels) != kSOk) return kEUnexpected;
    if (alpha_processed_) {
      const std::uint64_t plane = std::uint64_t{set.Store.ulWidth} * set.Store.ulHeight;
      // Luma and chroma take w * h bytes each, which puts the alpha plane at twice the plane size.
      if (plane_copy(set.store_.data() + 2 * plane, set.AlphaLevels) != kSOk) return kEUnexpected;
    }
    scalvor::DspMipMapParams mip{};
    mip.Image = set.Store;
    // Luma is the first plane in the store, so the pyramid levels' own format makes this
    // descriptor stand for that plane alone.
    mip.Image.ePixelFormat = imaging::kPixelFormat263;
    mip.pChain = &set.LumaLevels;
    mip.ulKind = c.MipMapNearest == 0 ? 1 : 0;
    if (services().scalvor.create_mip_maps(engine_, &mip) != kSOk) return kEUnexpected;
  }
  // The number is written only after every step has succeeded, so a failed load is not later
  // mistaken for this frame. The count of 1 is the converter's own hold, and vectors from the
  // buffers' previous frame no longer apply.
  set.FrameNumber = n;
  set.UseCount = 1;
  set.HasForwardVectors = 0;
  set.HasBackwardVectors = 0;
  set.vectors_from_ = FrameSet::kNoFrame;
  return kSOk;
}

// Runs the engine's search over the two luma pyramids and leaves the vectors in b's forward
// records, the ones Convert later passes to the blend. Both frames must be loaded.
HResult FrameRateConverter::ComputeMotionVectors(FrameSet& a, FrameSet& b) {
  const bool a_older = a.FrameNumber < b.FrameNumber;
  // The engine's candidate lists take the 3 x 3 neighbourhood when A holds vectors in the
  // direction the pair needs, the causal ones otherwise.
  const std::int32_t mode =
      (a_older && a.HasForwardVectors != 0) || (!a_older && a.HasBackwardVectors != 0) ? 1 : 0;
  scalvor::DspMotionVectorParams params{};
  params.pChainA = &b.LumaLevels;
  params.pChainB = &a.LumaLevels;
  for (std::uint32_t i = 0; i < b.LumaLevels.ulCount && i < 5; ++i) {
    b.LumaForward[i].lCandidateMode = mode;
    params.pField[i] = &b.LumaForward[i];
    params.bSmooth[i] = config_.Smooth[i];
  }
  params.lWidth = static_cast<std::int32_t>(b.Store.ulWidth);
  params.lHeight = static_cast<std::int32_t>(b.Store.ulHeight);
  return services().scalvor.create_motion_vectors(engine_, &params);
}

// Prepares a planar output frame, new or taken from the cache. A buffer of exactly the needed size
// is kept, so recycling normally allocates nothing.
HResult FrameRateConverter::SetUpOutputFrame(OutputFrame& frame) {
  const FrameRateConverterConfig& c = config_;
  const std::uint32_t w = c.Region.Width;
  const std::uint32_t h = c.Region.Field != 0 ? c.Region.Height / 2 : c.Region.Height;
  frame.FrameNumber = 0;
  frame.Tag = 0;
  frame.HoldCount = 0;
  frame.Hits = 0;
  frame.Image = c.Image;
  frame.Image.Width = w;
  frame.Image.Height = h;
  frame.Image.Format = alpha_processed_ ? 11 : 10;
  frame.Image.Stride = w;
  frame.Image.AlphaStride = alpha_processed_ ? w : 0;
  frame.Region = {0, 0, 0, w, h};
  const std::uint64_t bytes = (2ull * w + frame.Image.AlphaStride) * h;
  if (bytes == 0) return kEInvalidArg;
  if (!frame.buffer || frame.buffer.size() != bytes) {
    frame.buffer = OwnedBlock(services(), bytes, MemoryKind::kBuffer, false);
    if (!frame.buffer) return kEOutOfMemory;
  }
  frame.Image.Buffer = frame.buffer.data();
  frame.Allocated = 1;
  return kSOk;
}

// Converts a finished planar frame into the caller's image and format. It serves cached frames and
// new ones alike.
HResult FrameRateConverter::CopyOutputFrame(const OutputFrame& frame,
                                            const FrameRequest& request) const {
  MalvicConvertParams copy{};
  copy.In = frame.Image;
  copy.InRegion = frame.Region;
  copy.InRegion.Field = 0;
  copy.Out = request.Out;
  copy.OutRegion = request.OutRegion;
  copy.FlipVertical = request.FlipVertical;
  copy.ConvertFullRange = request.ConvertFullRange;
  copy.StreamingStores = request.StreamingStores;
  copy.ClampLegal = request.ClampLegal;
  copy.ConstantAlpha = 255;
  copy.OpWidth = frame.Image.Width;
  copy.OpHeight = frame.Image.Height;
  if (request.OutRegion.Field != 0) {
    // Consecutive output frames go to alternate fields: the other field starts one line on.
    const bool even = (frame.FrameNumber & 1) == 0;
    // With FieldOrder 0, even output frames start at the region's first line and odd ones a line
    // lower; any other value swaps the two.
    if ((even && request.FieldOrder != 0) || (!even && request.FieldOrder == 0)) {
      ++copy.OutRegion.Y;
    }
  }
  return ConvertPixelFormat(services(), copy);
}

// Remembers a set that someone else still holds, so that Convert can pick it up again. A set
// picked up stays in the list, hence the check against adding it twice.
void FrameRateConverter::Park(FrameSet* set) {
  if (std::find(parked_.begin(), parked_.end(), set) == parked_.end()) parked_.push_back(set);
}

// Makes the slot hold source frame n, and may replace the slot's pointer to do so. A set with only
// the converter's hold is overwritten; one with further holds is parked and a fresh set takes its
// place.
HResult FrameRateConverter::Hold(FrameSet*& slot, std::uint32_t n) {
  if (Holds(slot, n)) return kSOk;
  if (slot != nullptr && slot->UseCount > 0) {
    if (slot->UseCount == 1) {
      // Only the converter held it: keep the buffers for the new frame.
      slot->UseCount = 0;
      slot->FrameNumber = FrameSet::kNoFrame;
    } else {
      --slot->UseCount;
      Park(slot);
      slot = NewFrameSet();
    }
  }
  if (slot == nullptr) slot = NewFrameSet();
  if (slot->SetUp == 0) {
    if (const HResult r = SetUpFrameSet(*slot); r != kSOk) return r;
  }
  return LoadFrame(*slot, n);
}

// Answers from the cache if it can. Otherwise it brings both frame sets into place with as few
// loads as possible, renews the vectors, blends and delivers.
HResult FrameRateConverter::Convert(const FrameRequest& request) {
  if (!configured_) return kEInvalidArg;
  const bool caching = config_.NoCache == 0;
  if (caching) {
    for (auto& cached : cache_) {
      if (cached->FrameNumber == request.FrameNumber && cached->Tag == request.CacheTag) {
        ++cached->Hits;
        (void)CopyOutputFrame(*cached, request);
        return kSOk;
      }
    }
  }
  const std::uint32_t n = InputFrameOf(request.FrameNumber, ratio_);

  if (caching) {
    // Swaps the slot's set for a parked one that already has the wanted frame, which saves a load.
    // The old set loses the converter's hold and the parked one gains it.
    const auto take_parked = [&](FrameSet*& slot, std::uint32_t wanted) {
      if (slot == nullptr || slot->UseCount == 0 || slot->FrameNumber == wanted) return;
      for (FrameSet* parked : parked_) {
        if (parked != slot && Holds(parked, wanted)) {
          ReleaseFrameSet(*slot, false);
          slot = parked;
          ++slot->UseCount;
          ++slot->ReuseCount;
          return;
        }
      }
    };
    take_parked(frame_a_, n);
    take_parked(frame_b_, n + 1);
  }

  // Reached when neither slot has its frame. One of them may still hold a frame the other slot
  // needs, and exchanging the sets then saves a load.
  if (!Holds(frame_a_, n) && !Holds(frame_b_, n + 1) && frame_a_ != nullptr &&
      frame_a_->SetUp != 0) {
    if (Holds(frame_b_, n)) {
      // Stepping forward, as from frames 4 and 5 to 5 and 6: B becomes A together with its pyramid
      // and vectors, and the old A's buffers are free for frame 6.
      FrameSet* old_a = frame_a_;
      if (old_a->UseCount > 0) --old_a->UseCount;
      if (old_a->UseCount == 0) {
        frame_a_ = frame_b_;
        frame_b_ = old_a;
        // Without this the set would still claim its old frame. With no hold left and no number,
        // Hold loads straight into its buffers.
        frame_b_->FrameNumber = FrameSet::kNoFrame;
        frame_b_->HasForwardVectors = 0;
      } else {
        Park(old_a);
        frame_a_ = frame_b_;
        frame_b_ = NewFrameSet();
      }
    } else if (Holds(frame_a_, n + 1)) {
      // Stepping back, as from frames 5 and 6 to 4 and 5: A becomes B, and the old B takes the
      // earlier frame unless others still hold it.
      FrameSet* old_b = frame_b_;
      if (old_b != nullptr && old_b->UseCount > 0) --old_b->UseCount;
      if (old_b != nullptr && old_b->UseCount == 0) {
        frame_b_ = frame_a_;
        frame_a_ = old_b;
        frame_a_->FrameNumber = FrameSet::kNoFrame;
        frame_a_->HasBackwardVectors = 0;
      } else {
        if (old_b != nullptr) Park(old_b);
        frame_b_ = frame_a_;
        frame_a_ = NewFrameSet();
      }
    }
  }

  if (const HResult r = Hold(frame_a_, n); r != kSOk) return r;
  if (const HResult r = Hold(frame_b_, n + 1); r != kSOk) return r;

  const bool motion = config_.Mode == kMotionMode;
  // Vectors belong to a pair of frames, so B's are reused only if they were computed against the
  // present A. Several output frames between the same two source frames thus share one search.
  if (motion &&
      (frame_b_->HasForwardVectors == 0 || frame_b_->vectors_from_ != frame_a_->FrameNumber)) {
    // The flags change only on success, so after a failed search the next request for this pair
    // tries again.
    if (ComputeMotionVectors(*frame_a_, *frame_b_) == kSOk) {
      frame_b_->HasForwardVectors = 1;
      frame_b_->vectors_from_ = frame_a_->FrameNumber;
    }
  }

  // The cache keeps the most recent frames; the oldest one's buffer serves the new frame.
  std::unique_ptr<OutputFrame> frame;
  if (caching && cache_.size() >= kCachedFrames) {
    frame = std::move(cache_.front());
    cache_.pop_front();
  } else {
    frame = std::make_unique<OutputFrame>();
  }
  if (const HResult r = SetUpOutputFrame(*frame); r != kSOk) return r;
  frame->FrameNumber = request.FrameNumber;

  scalvor::DspFrameRateConvertParams call{};
  call.First = frame_a_->Store;
  call.Second = frame_b_->Store;
  imaging::ePixelFormat out_format{};
  EngineFormatOf(frame->Image.Format, &out_format);
  call.Output =
      EngineImage(frame->Image.Buffer, frame->Image.Width, frame->Image.Height, frame->Image.Stride,
                  frame->Image.AlphaStride, out_format, config_.Image);
  // Level 0 is the full-resolution level, and its record also carries the block layout the vectors
  // were made for.
  call.pField = motion ? &frame_b_->LumaForward[0] : &still_field_;
  const std::uint32_t phase = PhaseOf(request.FrameNumber, ratio_);
  call.lPhase = static_cast<std::int32_t>(phase);
  call.ulUnread = config_.EngineLimit;
  call.ulReselectThreshold = config_.ReselectThreshold;
  call.bFlags = config_.MotionCompensation;
  call.bDrawVectors = config_.DrawVectors;
  if (services().scalvor.frame_rate_convert(engine_, &call, 0) != kSOk) return kEUnexpected;
  if (alpha_processed_) {
    // The engine blends colour; the alpha planes are blended at the same phase.
    const std::uint64_t plane = std::uint64_t{frame->Image.Width} * frame->Image.Height;
    // Rounds the phase from 1/16384 to 1/256 units: 0 stays 0, 8192 becomes 128 and 16383 becomes
    // 256, the full weight.
    MixRun(frame->Image.Buffer + 2 * plane, frame_a_->store_.data() + 2 * plane,
           frame_b_->store_.data() + 2 * plane, plane, (phase + 32) >> 6, false, 32);
  }

  (void)CopyOutputFrame(*frame, request);
  // The frame enters the cache only here, after a successful blend. Without caching it is freed on
  // return.
  if (caching) {
    frame->Hits = 1;
    cache_.push_back(std::move(frame));
  }
  return kSOk;
}

// Does the work of Convert and also lends out the current pair of frame sets. The added hold on
// each makes later calls park these sets instead of overwriting them. It is added even when
// Convert fails; an unconfigured converter returns null pointers and adds none.
HResult FrameRateConverter::ConvertKeep(const FrameRequest& request, FramePair* pair) {
  if (!configured_) {
    pair->A = pair->B = nullptr;
    return kEInvalidArg;
  }
  const HResult r = Convert(request);
  pair->A = frame_a_;
  pair->B = frame_b_;
  if (frame_a_ != nullptr) ++frame_a_->UseCount;
  if (frame_b_ != nullptr) ++frame_b_->UseCount;
  return r;
}

// Forces every set free, whatever its count, so pointers obtained from ConvertKeep are invalid
// afterwards.
void FrameRateConverter::Shutdown() {
  cache_.clear();
  // Parked, current and handed-out frame sets all end here, each exactly once.
  for (auto& record : records_) ReleaseFrameSet(*record, true);
  records_.clear();
  parked_.clear();
  frame_a_ = frame_b_ = nullptr;
  still_vectors_.Reset();
  // The engine offers no release for its converter.
  engine_ = nullptr;
}

}  // namespace malvic
