// What every part of the library reaches through one record: the shared services library's
// system object (options, logs), its memory exports, the scaler's and the transcoder's exports,
// the calibration data and the registry of live objects. The process's record calls the real
// libraries; tests give a record whose calls they watch or fail.

#ifndef MODULES_MALVIC_SERVICES_H_
#define MODULES_MALVIC_SERVICES_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/Chromant/transcode_descriptor.h"
#include "Modules/Malvic/image_layout.h"
#include "Modules/Rirade/shared_interface.h"
#include "Modules/Scalvor/scalvor_api.h"

namespace malvic {

class CalibrationData;
class ObjectRegistry;

// Every block of this library is counted under this data id.
inline constexpr std::int32_t kMalvicDataId = 77;

// Kind words of the memory requests (the shared library does not interpret them).
enum class MemoryKind : std::uint32_t { kBuffer = 0, kObject = 4, kList = 8 };

// Rirade's options and log categories used here.
inline constexpr int kOptionCalibrationOn = 128;
inline constexpr int kOptionDownConvertFilterEnable = 30;
inline constexpr int kOptionUpConvertFilterEnable = 31;
inline constexpr std::uint32_t kCalibrationLogCategory = 36;

struct MemoryCalls {
  void* (*alloc)(std::uint32_t size, std::int32_t data_id, std::uint32_t kind, std::uint32_t array,
                 std::uint32_t, std::uint32_t, std::uint32_t,
                 std::int32_t) = &ApiSharedCustomMemoryAlloc;
  void (*release)(void* block, std::int32_t data_id, std::uint32_t kind,
                  std::uint32_t array) = &ApiSharedCustomMemoryRelease;
};

// The scaler library's exports, by name.
struct ScalvorCalls {
  decltype(&DspScaler) scaler = &DspScaler;
  decltype(&DspSubPixelScaler) sub_pixel_scaler = &DspSubPixelScaler;
  decltype(&DspNonUniformScaler) non_uniform_scaler = &DspNonUniformScaler;
  decltype(&DspScalerHelper) scaler_helper = &DspScalerHelper;
  decltype(&DspSubPixelScalerHelper) sub_pixel_scaler_helper = &DspSubPixelScalerHelper;
  decltype(&DspFilter) filter = &DspFilter;
  decltype(&DspSubPixelFilter) sub_pixel_filter = &DspSubPixelFilter;
  decltype(&DspCreateFrameRateConverter) create_frame_rate_converter = &DspCreateFrameRateConverter;
  decltype(&DspCreateMipMaps) create_mip_maps = &DspCreateMipMaps;
  decltype(&DspCreateMotionVectors) create_motion_vectors = &DspCreateMotionVectors;
  decltype(&DspFrameRateConvert) frame_rate_convert = &DspFrameRateConvert;
};

// One of the transcoder's converters.
using ConvertExport = std::int32_t (*)(const chromant::TranscodeDescriptor* descriptor);

inline std::int32_t CallConverter(ConvertExport converter,
                                  const chromant::TranscodeDescriptor* descriptor) {
  return converter(descriptor);
}

struct ChromantCalls {
  std::int32_t (*call)(ConvertExport converter,
                       const chromant::TranscodeDescriptor* descriptor) = &CallConverter;
};

unsigned ProcessorCount();

struct Services {
  CSharedInterface* rirade = nullptr;
  MemoryCalls memory;
  ScalvorCalls scalvor;
  ChromantCalls chromant;
  CalibrationData* calibration = nullptr;
  ObjectRegistry* registry = nullptr;
  unsigned (*processor_count)() = &ProcessorCount;
  // Asked before each worker thread is made; a test answers false to make that creation fail.
  bool (*may_start_thread)(unsigned index) = nullptr;
};

// A zero-filled block from the shared memory service, or null (also for 0 bytes or more than a
// 32-bit count can ask for).
void* AllocateBlock(const Services& services, std::size_t bytes, MemoryKind kind, bool array);
void ReleaseBlock(const Services& services, void* block, MemoryKind kind, bool array);

bool BoolOption(const Services& services, int index);
std::int32_t SettingValue(const Services& services, int index);

// printf-style lines to the shared library's logs.
void LogCategory(const Services& services, std::uint32_t category, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogError(const Services& services, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

std::u16string Widen(const std::string& text);

// A buffer of the shared memory service that gives itself back.
class OwnedBlock {
 public:
  OwnedBlock() = default;
  OwnedBlock(const Services& services, std::size_t bytes, MemoryKind kind, bool array)
      : services_(&services),
        data_(static_cast<std::uint8_t*>(AllocateBlock(services, bytes, kind, array))),
        size_(data_ != nullptr ? bytes : 0),
        kind_(kind),
        array_(array) {}
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  OwnedBlock(OwnedBlock&& other) noexcept { *this = static_cast<OwnedBlock&&>(other); }
  OwnedBlock& operator=(OwnedBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      services_ = other.services_;
      data_ = other.data_;
      size_ = other.size_;
      kind_ = other.kind_;
      array_ = other.array_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  ~OwnedBlock() { Reset(); }

  void Reset() {
    if (data_ != nullptr) ReleaseBlock(*services_, data_, kind_, array_);
    data_ = nullptr;
    size_ = 0;
  }
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  const Services* services_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  MemoryKind kind_ = MemoryKind::kBuffer;
  bool array_ = false;
};

}  // namespace malvic

#endif  // MODULES_MALVIC_SERVICES_H_
