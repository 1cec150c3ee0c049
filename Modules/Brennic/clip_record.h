#pragma once

// The clip record behind every object the host gets for a clip: assembled from a fixed
// sequence of requests on the command link, kept for the object's life, and classified into the
// clip type, GOP structure, raster, rate, aspect and audio layout the readers need.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_id.h"
#include "Modules/Brennic/services.h"

namespace brennic {

class CZyrkSocket;
using BrennicDefinitions::IdDataRecord;
using BrennicDefinitions::MediaInfo;

// Registry key and value of the proxy setting (machine scope).
inline constexpr char16_t kArkivoKey[] = u"SOFTWARE\\Tirsek Corporation\\Arkivo";
inline constexpr char16_t kAssumeProxyH264Value[] = u"AssumeProxyH264";

// The process's cached "AssumeProxyH264": read once, written back as 0 when missing.
class ProxyH264Setting {
 public:
  std::uint32_t Get(const Services& services);

 private:
  std::once_flag once_;
  std::uint32_t value_ = 0;
};
ProxyH264Setting& ProcessProxyH264Setting();

struct RecordDeleter {
  void operator()(IdDataRecord* record) const;
};
using RecordPtr = std::unique_ptr<IdDataRecord, RecordDeleter>;

// A new record: all zero but the format mask (all ones) and the proxy setting.
RecordPtr NewIdRecord(const Services& services, ProxyH264Setting& proxy);
// Null when any request fails or does not find the clip, or when the parent cannot be had.
RecordPtr LoadIdRecord(CZyrkSocket& link, const Services& services, const ClipId& key,
                       bool follow_parent, ProxyH264Setting& proxy);
void FreeIdRecord(IdDataRecord* record);

// Header fields.
inline std::uint32_t EssenceKind(const IdDataRecord& r) { return r.Header[8] & 0x0F; }
std::uint32_t StartTimecode(const IdDataRecord& r);
std::uint32_t DurationFrames(const IdDataRecord& r);
void SetDurationFrames(IdDataRecord& r, std::uint32_t frames);
ClipId RecordKey(const IdDataRecord& r);

struct FormatCodes {
  std::uint32_t rate = 0;
  std::uint32_t variant = 0;
  std::uint32_t raster = 0;
  bool reduced = false;
};
bool DecodeFormatMask(const IdDataRecord& record, FormatCodes* codes);
double FrameRateOfCode(std::uint32_t rate);
bool IsDoubleRate(std::uint32_t rate);

bool HasTypeMarker(const IdDataRecord& record, int code);
bool ParseUserFileMarker(const IdDataRecord& record, std::uint32_t* bits, int variant);
bool ProjectFlag(const IdDataRecord& record);
bool Flag4Effective(const IdDataRecord& record);
bool IsUsable(const IdDataRecord& record, bool strict);
bool IsStill(const IdDataRecord& record);
int ClassifyClip(const IdDataRecord& record);
// The clip types without a GOP structure.
bool TypeHasNoGop(int clip_type);
std::u16string BuildGopPattern(const IdDataRecord& record);
bool IsLongGop(const IdDataRecord& record);
bool IsWidescreen(const IdDataRecord& record);
// Whole-text marker tests of the record's name and type fields.
bool IsProjectMarker(const IdDataRecord& record);
bool IsVirtualDataClip(const IdDataRecord& record);

// The media information of the clip; `link` answers the audio-format request (null: defaults).
void FillMediaInfo(CZyrkSocket* link, IdDataRecord& record, MediaInfo* info);
// The clip's samples at 48 kHz from its frame count (even).
std::uint64_t AudioSamplesOfDuration(std::uint32_t frames, std::int32_t standard);

// Clears a 37-unit name and copies at most 36 characters.
void CopyClipName(char16_t* destination, std::u16string_view source);

}  // namespace brennic
