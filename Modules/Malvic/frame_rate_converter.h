// The frame-rate converter: output frame k is the engine's blend of the two input frames around
// its time, motion-compensated when asked. Input frames come from the host's GetFrame callback on
// the converting thread; the two current frames (with pyramids and motion vectors) slide along
// as consecutive output frames are asked for, so each input frame is fetched once.

#ifndef MODULES_MALVIC_FRAME_RATE_CONVERTER_H_
#define MODULES_MALVIC_FRAME_RATE_CONVERTER_H_

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/objects.h"
#include "Modules/Malvic/services.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace malvic {
class FrameRateConverter;
}

namespace MalvicDefinitions {

// One input frame in the converter's working format, with its luma (and alpha) pyramid and its
// motion vectors.
class FrameSet {
 public:
  static constexpr std::uint32_t kNoFrame = 0xFFFFFFFFu;

  std::uint32_t FrameNumber = kNoFrame;
  imaging::DspImage Store{};
  scalvor::DspMipChain LumaLevels{};
  scalvor::DspMipChain AlphaLevels{};
  scalvor::DspMotionVectorField LumaForward[5]{};
  scalvor::DspMotionVectorField LumaBackward[5]{};
  scalvor::DspMotionVectorField AlphaForward[5]{};
  scalvor::DspMotionVectorField AlphaBackward[5]{};
  std::uint32_t UseCount = 0;
  std::uint32_t ReuseCount = 0;
  std::uint8_t SetUp = 0;
  std::uint8_t HasForwardVectors = 0;
  std::uint8_t HasBackwardVectors = 0;

 private:
  friend class malvic::FrameRateConverter;
  // The input frame the forward vectors were searched against.
  std::uint32_t vectors_from_ = kNoFrame;
  malvic::OwnedBlock store_;
  malvic::OwnedBlock luma_pyramid_;
  malvic::OwnedBlock alpha_pyramid_;
  malvic::OwnedBlock vectors_;
  malvic::OwnedBlock alpha_vectors_;
};

}  // namespace MalvicDefinitions

namespace malvic {

using MalvicDefinitions::FramePair;
using MalvicDefinitions::FrameRateConverterConfig;
using MalvicDefinitions::FrameRequest;
using MalvicDefinitions::FrameSet;

// The engine's image format of an image code (codes 0 and 2 to 11).
bool EngineFormatOf(std::uint32_t format, imaging::ePixelFormat* engine);

// One converted frame.
struct OutputFrame {
  std::uint32_t FrameNumber = 0;
  std::uint8_t Tag = 0;
  MalvicImage Image{};
  MalvicRegion Region{};
  std::uint32_t HoldCount = 0;
  std::uint32_t Hits = 0;
  std::uint8_t Allocated = 0;
  OwnedBlock buffer;
};

class FrameRateConverter final : public MalvicObject {
 public:
  static constexpr std::size_t kCachedFrames = 8;

  explicit FrameRateConverter(const Services& services);
  ~FrameRateConverter() override;

  HResult Configure(const FrameRateConverterConfig& config);
  HResult Convert(const FrameRequest& request);
  HResult ConvertKeep(const FrameRequest& request, FramePair* pair);

  // The input frame and the Q14 phase of an output frame.
  static std::uint32_t InputFrameOf(std::uint32_t output_frame, double ratio);
  static std::uint32_t PhaseOf(std::uint32_t output_frame, double ratio);

  const FrameRateConverterConfig& config() const { return config_; }
  const FrameSet* frame_a() const { return frame_a_; }
  const FrameSet* frame_b() const { return frame_b_; }
  std::size_t parked() const { return parked_.size(); }
  std::size_t cached() const { return cache_.size(); }
  double ratio() const { return ratio_; }

 private:
  FrameSet* NewFrameSet();
  HResult SetUpFrameSet(FrameSet& set);
  HResult LoadFrame(FrameSet& set, std::uint32_t n);
  HResult ComputeMotionVectors(FrameSet& a, FrameSet& b);
  HResult SetUpOutputFrame(OutputFrame& frame);
  HResult CopyOutputFrame(const OutputFrame& frame, const FrameRequest& request) const;
  void ReleaseFrameSet(FrameSet& set, bool force);
  // Makes the slot hold input frame n: a frame set that holds another frame is emptied (or,
  // while the host holds it, parked and replaced), then set up and loaded.
  HResult Hold(FrameSet*& slot, std::uint32_t n);
  void Park(FrameSet* set);
  bool Holds(const FrameSet* set, std::uint32_t n) const {
    return set != nullptr && set->UseCount > 0 && set->FrameNumber == n;
  }
  void Shutdown();

  FrameRateConverterConfig config_{};
  bool configured_ = false;
  void* engine_ = nullptr;
  bool has_alpha_ = false;
  bool alpha_processed_ = false;
  double ratio_ = 0;
  double inverse_ratio_ = 0;
  // Every frame set record the converter made; they all end with the converter.
  std::vector<std::unique_ptr<FrameSet>> records_;
  std::vector<FrameSet*> parked_;
  FrameSet* frame_a_ = nullptr;
  FrameSet* frame_b_ = nullptr;
  std::list<std::unique_ptr<OutputFrame>> cache_;
  // The zero vectors a blend without motion search hands the engine.
  OwnedBlock still_vectors_;
  scalvor::DspMotionVectorField still_field_{};
};

}  // namespace malvic

#endif  // MODULES_MALVIC_FRAME_RATE_CONVERTER_H_
