/*
 * Builds a clip's record from the server's answers and derives from it what the host wants to
 * know. LoadIdRecord fills the record and hangs a parent record behind it when the clip has one.
 * Flag and marker tests on that record feed ClassifyClip, whose type in turn feeds the GOP and
 * widescreen answers. FillMediaInfo combines the decoded format mask, the header and a fresh audio
 * query into one MediaInfo, and updates the record's AudioBits on the way.
 */
#include "Modules/Brennic/clip_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Modules/Brennic/media_helpers.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

constexpr std::size_t kNameField = 47;
constexpr std::size_t kNameFieldSize = 26;
constexpr std::size_t kTypeMarker = 73;
constexpr std::size_t kTypeMarkerSize = 16;

// The view spans the whole field, zero bytes included, so a caller that wants only the text cuts
// it with UpToNul. It points into the record and must not outlive it.
std::string_view Field(const IdDataRecord& r, std::size_t at, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(r.Header) + at, size);
}
std::string_view NameField(const IdDataRecord& r) { return Field(r, kNameField, kNameFieldSize); }
std::string_view TypeMarker(const IdDataRecord& r) {
  return Field(r, kTypeMarker, kTypeMarkerSize);
}
// The text up to its zero byte equals `text` exactly.
bool WholeText(std::string_view field, std::string_view text) { return UpToNul(field) == text; }
bool StartsWith(std::string_view field, std::string_view text) {
  return field.substr(0, text.size()) == text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const IdDataRecord* ParentOf(const IdDataRecord& r) { return r.HasParent ? r.Parent : nullptr; }

}  // namespace

// Reads the value twice with different defaults to tell a missing value from a stored 0: a missing
// one gives 0 and 0xFFFFFFFF, which differ, and is then written as 0. The first call decides for
// the object's life, even if it had no shared interface and left 0.
std::uint32_t ProxyH264Setting::Get(const Services& services) {
  std::call_once(once_, [&] {
    CSharedInterface* rirade = services.rirade;
    if (rirade == nullptr) return;
    const std::uint32_t a =
        rirade->ReadRegistryDword(rirade::kRootLocalMachine, kArkivoKey, kAssumeProxyH264Value, 0);
    const std::uint32_t b = rirade->ReadRegistryDword(rirade::kRootLocalMachine, kArkivoKey,
                                                      kAssumeProxyH264Value, 0xFFFFFFFFu);
    if (a == b) {
      value_ = a;
    } else {
      rirade->WriteRegistryDword(rirade::kRootLocalMachine, kArkivoKey, kAssumeProxyH264Value, 0);
      value_ = 0;
    }
  });
  return value_;
}

ProxyH264Setting& ProcessProxyH264Setting() {
  static ProxyH264Setting setting;
  return setting;
}

void RecordDeleter::operator()(IdDataRecord* record) const { FreeIdRecord(record); }

// Frees one parent level, which is enough for loaded records because LoadIdRecord refuses a parent
// that has a parent of its own.
void FreeIdRecord(IdDataRecord* record) {
  if (record == nullptr) return;
  if (record->Parent != nullptr) {
    delete record->Parent->UserStrings;
    delete record->Parent;
  }
  delete record->UserStrings;
  delete record;
}

RecordPtr NewIdRecord(const Services& services, ProxyH264Setting& proxy) {
  RecordPtr record(new IdDataRecord{});
  std::fill(std::begin(record->FormatMask), std::end(record->FormatMask), 0xFFFFFFFFu);
  record->AssumeProxyH264 = proxy.Get(services) == 1 ? 1 : 0;
  return record;
}

std::uint32_t StartTimecode(const IdDataRecord& r) { return ReadLe32(r.Header + 12); }
std::uint32_t DurationFrames(const IdDataRecord& r) { return ReadLe32(r.Header + 16); }
void SetDurationFrames(IdDataRecord& r, std::uint32_t frames) { WriteLe32(r.Header + 16, frames); }
ClipId RecordKey(const IdDataRecord& r) { return ClipId::FromBytes(r.Header); }

void CopyClipName(char16_t* destination, std::u16string_view source) {
  TextToName(source, destination);
}

RecordPtr LoadIdRecord(CZyrkSocket& link, const Services& services, const ClipId& key,
                       bool follow_parent, ProxyH264Setting& proxy) {
  RecordPtr record = NewIdRecord(services, proxy);
  bool found = false;
  std::uint8_t data[95];
  if (!link.QueryIdData(key, &found, data) || !found) return nullptr;
  std::memcpy(record->Header, data, 95);
  // The word at 26-27 arrives high byte first; the swap makes it little-endian, like the header
  // numbers read with ReadLe32.
  std::swap(record->Header[26], record->Header[27]);
  // The server puts the parent's key in bytes 0-7. It is kept aside before the clip's own key
  // replaces it, so that RecordKey returns the key that was asked for.
  const ClipId source_key = ClipId::FromBytes(data);
  std::memcpy(record->Header, key.bytes.data(), 8);

  bool present = false;
  std::uint32_t flags = 0;
  if (!link.QueryIdStatus(key, &present, &flags) || !present) return nullptr;
  std::u16string name;
  if (!link.QueryIdName(key, &name)) return nullptr;
  CopyClipName(record->ClipName, name);
  if (!link.OffersExtendedFields()) return nullptr;
  const auto block = link.ServerBlock();
  CopyServerBlock(block.data(), *record);

  struct FieldRequest {
    std::uint8_t code;
    std::uint32_t max;
    void* target;
  };
  IdDataRecord& r = *record;
  const std::uint32_t description = link.long_descriptions.load() ? 120 : 25;
  // Requested in this order, stopping at the first failure. Each size limits what may be written
  // to its target, which is why the lengths taken from the link are capped at 25.
  std::vector<FieldRequest> fields = {
      {7, 32, r.Field7},
      {8, 32, r.Field8},
      {1, 19, r.Field1},
      {12, description, r.Field12},
      {13, 15, r.Field13},
      {14, std::min<std::uint32_t>(link.user_field_length[0], 25), r.Field14},
      {15, std::min<std::uint32_t>(link.user_field_length[1], 25), r.Field15},
      {16, std::min<std::uint32_t>(link.user_field_length[2], 25), r.Field16},
      {17, std::min<std::uint32_t>(link.user_field_length[3], 25), r.Field17},
      {0, 8, r.Field0},
      {4, 16, r.FormatMask},
      {11, 32, r.Field11},
      {6, 16, r.Field6},
      {22, 2, r.Field22},
      {23, 32, r.AudioTrackFlags},
  };
  if (LowResServer()) fields.push_back({5, 4, r.SecondEssence});
  for (const FieldRequest& f : fields) {
    if (!link.QueryIdField(key, f.code, f.max, static_cast<std::uint8_t*>(f.target))) {
      return nullptr;
    }
  }
  r.HasParent = source_key != key ? 1 : 0;
  // With 8-character IDs the name is asked for again, and its trailing spaces are dropped before
  // it replaces the first one.
  if (link.max_id_length.load() == 8) {
    std::u16string short_name;
    if (!link.QueryIdName(key, &short_name)) return nullptr;
    while (!short_name.empty() && short_name.back() == u' ') short_name.pop_back();
    CopyClipName(r.ClipName, short_name);
  }
  ClipAudio audio;
  // Audio is optional: a failed query or an unlisted depth leaves AudioBits as it was, and the
  // load goes on.
  if (link.QueryIdAudio(key, &audio)) {
    const std::uint32_t bits = audio.bits;
    if (bits == 8 || bits == 16 || bits == 20 || bits == 24 || bits == 32) r.AudioBits = bits;
  }
  r.Flags = flags;
  if (!r.HasParent) return record;
  // The parent is loaded with follow_parent false, so a parent with its own parent returns null
  // here and the whole load fails. This keeps the chain at one level and stops two clips that name
  // each other from recursing forever.
  if (!follow_parent) return nullptr;
  RecordPtr parent = LoadIdRecord(link, services, source_key, false, proxy);
  if (parent == nullptr) return nullptr;
  r.Parent = parent.release();
  return record;
}

// Each of the first 96 bits stands for one format: bits 0-2 of its index are the rate, bit 3 the
// variant, the rest the raster. Index 35 gives rate 3, variant 0, raster 2. When several are set,
// the highest wins. An all-zero mask returns false and leaves codes unchanged.
bool DecodeFormatMask(const IdDataRecord& record, FormatCodes* codes) {
  const std::uint32_t* mask = record.FormatMask;
  if ((mask[0] | mask[1] | mask[2] | mask[3]) == 0) return false;
  for (std::uint32_t i = 0; i < 96; ++i) {
    if ((mask[i / 32] >> (i % 32)) & 1) {
      codes->rate = i & 7;
      codes->variant = (i >> 3) & 1;
      codes->raster = i >> 4;
    }
  }
  codes->reduced =
      (mask[3] & 0x100) != 0 || (record.AssumeProxyH264 == 1 && EssenceKind(record) == 10 &&
                                 (codes->raster == 0 || codes->raster == 2));
  return true;
}

double FrameRateOfCode(std::uint32_t rate) {
  switch (rate) {
    case 0:
    case 1:
      return 24.0;
    case 2:
      return 25.0;
    case 3:
    case 4:
      return 30000.0 / 1001.0;
    case 5:
      return 50.0;
    default:
      return 60000.0 / 1001.0;
  }
}

bool IsDoubleRate(std::uint32_t rate) { return rate >= 5; }

// Needs '@', the code's letter in either case, at least one more character, and a zero in the last
// byte. Codes 1-17 map to A-Q and 19-21 to R-T; 18 has no letter. @ZDQPRJ matches no code, since
// none maps to Z.
bool HasTypeMarker(const IdDataRecord& record, int code) {
  char letter = 0;
  if (code >= 1 && code <= 17) {
    letter = static_cast<char>('A' + code - 1);
  } else if (code == 19) {
    letter = 'R';
  } else if (code == 20) {
    letter = 'S';
  } else if (code == 21) {
    letter = 'T';
  } else {
    return false;
  }
  const std::string_view m = TypeMarker(record);
  return m[0] == '@' && LowerAscii(m[1]) == LowerAscii(letter) && m[2] != '\0' && m[15] == '\0';
}

// Adds to *bits, so the caller starts it at 0 and ignores it when the result is false, as it may
// have changed by then. Flags must equal the wanted value exactly. The tenth character selects the
// class and up to three more add options: UserFile-GN gives 0x40 + 0x04 = 0x44, while UserFile-G
// without options gives 0x74.
bool ParseUserFileMarker(const IdDataRecord& record, std::uint32_t* bits, int variant) {
  const std::u16string text = FromAnsi(UpToNul(TypeMarker(record)));
  if (text.empty()) return false;
  const std::uint32_t wanted = variant == 1 ? 0x20 : 0x21;
  if (record.Flags != wanted || text.substr(0, 9) != u"UserFile-" || text.size() < 10) {
    return false;
  }
  if (text.size() == 10) {
    *bits += 0x70;
  } else {
    for (std::size_t i = 10; i <= 12 && i < text.size(); ++i) {
      if (text[i] == u'N') *bits += 0x40;
      if (text[i] == u'V') *bits += 0x20;
      if (text[i] == u'X') *bits += 0x10;
    }
  }
  switch (text[9]) {
    case u'A':
      *bits += 0x71;
      return true;
    case u'G':
      *bits += 0x04;
      return true;
    case u'T':
      *bits += 0x08;
      return true;
    case u'U':
      *bits += 0x02;
      return true;
    default:
      return false;
  }
}

bool ProjectFlag(const IdDataRecord& r) {
  const IdDataRecord* p = ParentOf(r);
  return (r.Flags & 0x10) != 0 || (p != nullptr && (p->Flags & 0x10) != 0);
}

// Flag 0x40 cancels 0x04. On the clip itself it also cancels a 0x04 inherited from the parent; on
// the parent it cancels only the parent's own.
bool Flag4Effective(const IdDataRecord& r) {
  if ((r.Flags & 0x40) != 0) return false;
  const IdDataRecord* p = ParentOf(r);
  return (r.Flags & 0x04) != 0 ||
         (p != nullptr && (p->Flags & 0x04) != 0 && (p->Flags & 0x40) == 0);
}

// Strict additionally rejects 0x20. Bit 0x02 counts only on the clip itself, so a parent carrying
// it does not make its child unusable.
bool IsUsable(const IdDataRecord& r, bool strict) {
  auto bad4 = [](std::uint32_t f) { return (f & 0x04) != 0 && (f & 0x40) == 0; };
  if ((r.Flags & (strict ? 0xB2u : 0x92u)) != 0 || bad4(r.Flags)) return false;
  const IdDataRecord* p = ParentOf(r);
  if (p == nullptr) return true;
  return (p->Flags & (strict ? 0xB0u : 0x90u)) == 0 && !bad4(p->Flags);
}

namespace {

// Kind 7 passes without flag 0x08 here; FlaggedMarker insists on the flag.
bool Marker(const IdDataRecord& r, int code) {
  if ((r.Flags & 0x08) != 0) return HasTypeMarker(r, code);
  return EssenceKind(r) == 7 && HasTypeMarker(r, code);
}

bool FlaggedMarker(const IdDataRecord& r, int code) {
  return (r.Flags & 0x08) != 0 && HasTypeMarker(r, code);
}

bool FlaggedLetter(const IdDataRecord& r, char letter) {
  return (r.Flags & 0x08) != 0 && TypeMarker(r)[0] == letter;
}

// Parallel arrays: the type for kFlaggedCodes[i] is kFlaggedTypes[i], so code 5 gives 15 and 19
// gives 31. Change both together.
constexpr int kFlaggedCodes[] = {5, 6, 15, 16, 17, 7, 8, 9, 10, 11, 12, 13, 14, 19};
constexpr int kFlaggedTypes[] = {15, 16, 26, 27, 28, 17, 18, 19, 20, 22, 23, 24, 25, 31};

}  // namespace

// A strictly usable one-frame clip that none of the markers listed below claims. Code 20 is not
// among them, so a still carrying it classifies as 9, not 32.
bool IsStill(const IdDataRecord& r) {
  if (!IsUsable(r, true) || DurationFrames(r) != 1) return false;
  if ((r.Flags & 0x08) == 0 && EssenceKind(r) == 7) return false;
  if (FlaggedLetter(r, 'S') || FlaggedLetter(r, 'R') || FlaggedLetter(r, 'C')) return false;
  if (EssenceKind(r) == 15) return false;
  for (int code = 1; code <= 4; ++code) {
    if (Marker(r, code)) return false;
  }
  for (int code : {5, 6, 15, 16, 17, 7, 8, 9, 10, 11, 12, 13, 21, 14, 19}) {
    if (FlaggedMarker(r, code)) return false;
  }
  return true;
}

bool IsProjectMarker(const IdDataRecord& r) {
  return ProjectFlag(r) && WholeText(TypeMarker(r), "@ZDQPRJ");
}

bool IsVirtualDataClip(const IdDataRecord& r) {
  return (r.Flags & 0x20) != 0 && WholeText(NameField(r), "VIRTDATA");
}

// The tests run in order of precedence and the first hit wins, so moving one changes the type of
// clips that meet several. Kind 15 beats every flag, for example, and an effective flag 0x04 beats
// the project marker.
int ClassifyClip(const IdDataRecord& r) {
  const std::uint32_t kind = EssenceKind(r);
  const bool project = ProjectFlag(r);
  const bool prj_marker = WholeText(TypeMarker(r), "@ZDQPRJ");
  const bool uxto = WholeText(NameField(r), "@Uxto");
  if (kind == 15) return 1;
  if (Flag4Effective(r)) return 2;
  if (project && prj_marker && !uxto) return 14;
  if (IsVirtualDataClip(r)) return 30;
  if (project && prj_marker && uxto) return 29;
  // Together with the 14 and 29 cases this takes every clip with the project flag, so none gets
  // further.
  if (project && !prj_marker) return 3;
  if (FlaggedLetter(r, 'S')) return 4;
  if (FlaggedLetter(r, 'R')) return 5;
  if (FlaggedLetter(r, 'C')) return 6;
  if ((r.Flags & 0x08) == 0 && kind == 7) {
    if (StartsWith(TypeMarker(r), "@ZDQSEQ")) return 21;
    for (int code = 1; code <= 4; ++code) {
      if (Marker(r, code)) return 9 + code;
    }
    return 7;
  }
  std::uint32_t bits = 0;
  if (ParseUserFileMarker(r, &bits, 0)) return 8;
  if (IsStill(r)) return 9;
  // Kind 7 without flag 0x08 has returned by now, so Marker succeeds here only with the flag.
  for (int code = 1; code <= 4; ++code) {
    if (Marker(r, code)) return 9 + code;
  }
  for (std::size_t i = 0; i < std::size(kFlaggedCodes); ++i) {
    if (FlaggedMarker(r, kFlaggedCodes[i])) return kFlaggedTypes[i];
  }
  if (HasTypeMarker(r, 20)) return 32;
  if (FlaggedMarker(r, 21)) return 33;
  return 0;
}

bool TypeHasNoGop(int clip_type) {
  return (clip_type >= 10 && clip_type <= 29) || clip_type == 31 || clip_type == 33;
}

std::u16string BuildGopPattern(const IdDataRecord& r) {
  std::uint32_t bits = 0;
  if (EssenceKind(r) == 15 || ProjectFlag(r) || IsVirtualDataClip(r) ||
      ParseUserFileMarker(r, &bits, 0) || TypeHasNoGop(ClassifyClip(r))) {
    return {};
  }
  const int n = r.Header[9];
  const int m = r.Header[10];
  const std::u16string run(m >= 2 ? static_cast<std::size_t>(m - 1) : 0, u'B');
  std::u16string pattern = u"I" + run;
  if (m > 0) {
    for (int i = 0; i < n / m - 1; ++i) pattern += u"P" + run;
  }
  return pattern;
}

bool IsLongGop(const IdDataRecord& r) {
  const std::uint32_t kind = EssenceKind(r);
  const bool gop_kind = (kind >= 1 && kind <= 3) || kind == 9 || (kind >= 10 && kind <= 13);
  return gop_kind && BuildGopPattern(r) != u"I";
}

bool IsWidescreen(const IdDataRecord& r) {
  const int type = ClassifyClip(r);
  // For these two types the name alone decides: A_12_A_B is widescreen, and a name that does not
  // yield all four parts is not.
  if (type == 10 || type == 25) {
    const std::string name(UpToNul(NameField(r)));
    char a = 0;
    char b = 0;
    char c = 0;
    unsigned number = 0;
    return std::sscanf(name.c_str(), "%c_%u_%c_%c", &a, &number, &b, &c) == 4 && a == 'A' &&
           b == 'A' && c == 'B';
  }
  if (type == 21 && NameField(r)[0] == '4') return (r.Header[71] & 0x80) != 0;
  if ((r.PictureFormatWord & 0x4000) != 0 || (r.Header[8] & 0x10) != 0) return true;
  FormatCodes codes;
  if (!DecodeFormatMask(r, &codes)) return false;
  const std::uint32_t height =
      RasterSize(codes.raster <= 5 ? codes.raster : 0, EssenceKind(r), false).height;
  return height == 720 || height == 1080;
}

// Counts two fields to a frame: 250 frames at 50 fields a second give 480000 samples. One frame of
// the 525 standard gives 1601.6, cut to 1601 and raised to 1602 to stay even.
std::uint64_t AudioSamplesOfDuration(std::uint32_t frames, std::int32_t standard) {
  const double rate = standard == kStandard525 ? 60000.0 / 1001.0 : 50.0;
  auto samples = static_cast<std::uint64_t>(static_cast<double>(frames) * 2.0 * 48000.0 / rate);
  if (samples % 2 != 0) ++samples;
  return samples;
}

void FillMediaInfo(CZyrkSocket* link, IdDataRecord& r, MediaInfo* info) {
  const std::int32_t standard = VideoStandard();
  const std::uint32_t kind = EssenceKind(r);
  FormatCodes codes;
  bool double_rate = false;
  bool reduced_kind10 = false;
  if (DecodeFormatMask(r, &codes)) {
    const std::uint32_t raster = codes.raster <= 5 ? codes.raster : 0;
    RasterDimensions presented = RasterSize(raster, kind, false);
    RasterDimensions coded = FullRasterSize(raster, kind, codes.reduced, standard == kStandard525);
    reduced_kind10 = kind == 10 && codes.reduced && (raster == 0 || raster == 2);
    if (reduced_kind10) presented = coded;
    if (LowResServer()) {
      presented = coded =
          standard == kStandard525 ? RasterDimensions{352, 240} : RasterDimensions{352, 288};
    }
    info->Width = presented.width;
    info->Height = presented.height;
    info->CodedWidth = coded.width;
    info->CodedHeight = coded.height;
    info->FrameRate = FrameRateOfCode(codes.rate);
    double_rate = IsDoubleRate(codes.rate);
  } else if (standard == kStandard525) {
    info->Width = info->CodedWidth = 720;
    info->Height = info->CodedHeight = 480;
    info->FrameRate = 30000.0 / 1001.0;
  } else {
    info->Width = info->CodedWidth = 720;
    info->Height = info->CodedHeight = 576;
    info->FrameRate = 25.0;
  }
  const std::uint32_t start = StartTimecode(r);
  info->DropFrame = standard == kStandard525 && (start & kDropFrameBit) != 0 ? 1 : 0;
  info->StartFrame = static_cast<std::uint32_t>(TimecodeToFrames(start, standard));
  info->DurationFrames = DurationFrames(r);
  // Timecode and duration count at the base rate, so a double-rate clip of 250 frames is reported
  // as 500.
  if (double_rate) {
    info->StartFrame *= 2;
    info->DurationFrames *= 2;
  }
  info->Widescreen = IsWidescreen(r) ? 1 : 0;

  std::uint32_t bits = 16;
  ClipAudio audio;
  if (link != nullptr && link->QueryIdAudio(RecordKey(r), &audio)) {
    bits = audio.bits;
    // AudioCoding is written only in these branches, so the caller must pass info already
    // initialized. This case reports 16 bits in place of the 8 received, and the channel count is
    // doubled below.
    if (bits == 8 && reduced_kind10) {
      info->AudioCoding = 15;
      bits = 16;
    } else {
      const std::uint32_t tracks = std::min<std::uint32_t>(audio.channels, 32);
      for (std::uint32_t i = 0; i < tracks; ++i) {
        if ((r.AudioTrackFlags[i] & 1) != 0) info->AudioCoding = 1;
      }
    }
  }
  info->AudioChannels = r.Header[34] * (reduced_kind10 ? 2u : 1u);
  info->AudioBits = bits;
  r.AudioBits = bits;
  info->AudioSampleRate = 48000;
  // Takes the record's own frame count, because info->DurationFrames may already be doubled.
  info->AudioSamples = AudioSamplesOfDuration(DurationFrames(r), standard);
}

}  // namespace brennic
