// The host's view of the media streamer client library: the one export, the interfaces in their
// slot order, and the blocks the host and the library exchange. A host loads libBrennic.so,
// calls ApiGetInterface, Connect once, then GetBrennic and the object factories; every object
// it gets is released through that object's own Release, and Shutdown ends the connection.
//
// Texts are UTF-16 (char16_t), zero-terminated in the fixed arrays. Blocks keep their members in
// the order given, each at its natural alignment.

#ifndef MODULES_BRENNIC_BRENNIC_HOST_H_
#define MODULES_BRENNIC_BRENNIC_HOST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define BRENNIC_EXPORT __attribute__((visibility("default")))

namespace BrennicDefinitions {

// The block the host passes to Connect: input, and output for ErrorText.
struct ConnectionConfig {
  std::uint8_t Reserved0;        // read and ignored
  std::uint8_t NoWorkerScaling;  // video readers neither bind nor use the worker library
  std::uint8_t CacheOption;      // picon reads also queue their second field
  std::uint8_t AllRecordTypes;   // 0: compressed frames only (data kind 34), gaps filled
  char16_t ServerHost[260];      // host name or dotted address; empty: this computer
  std::uint8_t Quiet;            // a failed Connect stays out of the error log
  char16_t ErrorText[1000];      // output: why Connect failed
  std::uint8_t LocalMode;        // try the server for 1 s only and stay unconnected
  std::int32_t VideoStreamers;
  std::int32_t PiconStreamers;
  std::int32_t RenderStreamers;
  std::int32_t AudioStreamers;
  std::int32_t CommandPort;  // 0 or negative: 557
};

// Presented and coded sizes, rate, time codes and audio layout of a clip.
struct MediaInfo {
  std::uint32_t Width;
  std::uint32_t Height;
  std::uint32_t CodedWidth;
  std::uint32_t CodedHeight;
  double FrameRate;
  std::uint8_t DropFrame;
  std::uint32_t StartFrame;
  std::uint32_t DurationFrames;
  std::uint8_t Widescreen;
  std::uint32_t AudioChannels;
  std::uint32_t AudioBits;
  std::uint32_t AudioSampleRate;  // always 48000
  std::uint64_t AudioSamples;
  std::uint32_t AudioCoding;  // 15 MPEG-coded, 1 some track compressed, else as given
};

// Three texts of a clip's user-string list (filled by the host or the server; the library only
// releases the list with the record).
struct UserStringEntry {
  std::u16string Text1;
  std::u16string Text2;
  std::u16string Text3;
};

// The clip record behind every clip object. Its layout is part of the interface.
struct IdDataRecord {
  std::uint8_t Header[95];  // the server's ID data; bytes 0-7 the key, 26-27 in host order
  std::uint8_t reserved0[3];
  char16_t ClipName[37];
  std::uint8_t reserved1[12];
  std::uint8_t HasParent;
  std::uint8_t reserved2[3];
  IdDataRecord* Parent;
  std::uint32_t reserved3[2];
  std::uint32_t Flags;
  std::uint8_t reserved4[256];
  std::uint8_t ServerBlock[16];
  std::uint8_t reserved5[4];
  std::uint8_t Field6[16];
  std::uint8_t AudioTrackFlags[32];
  std::uint8_t Field22[2];
  std::uint8_t reserved6[2];
  std::uint8_t Field0[8];
  std::uint8_t reserved7[8];
  char16_t Field7[32];
  std::uint8_t reserved8[2];
  std::uint8_t Field1[19];
  std::uint8_t reserved9;
  char16_t Field12[120];
  std::uint8_t reserved10[2];
  char16_t Field13[15];
  std::uint8_t reserved11[2];
  char16_t Field14[26];
  char16_t Field15[26];
  char16_t Field16[26];
  char16_t Field17[26];
  std::uint16_t PictureFormatWord;
  std::uint8_t reserved12[130];
  std::uint32_t FormatMask[4];
  std::uint8_t reserved13[82];
  char16_t Field8[32];
  std::uint8_t reserved14[2];
  char16_t Field11[32];
  std::uint8_t reserved15[522];
  std::uint8_t SecondEssence[4];
  std::uint8_t reserved16[2];
  std::uint32_t AudioBits;
  std::uint8_t reserved17[8];
  std::uint32_t reserved18;
  std::vector<UserStringEntry>* UserStrings;
  std::uint8_t reserved19[524];
  std::uint32_t AssumeProxyH264;
  std::uint8_t reserved20[16];
};

// One entry of a clip's user-data list; the list owns its entries.
struct UserDataEntry {
  std::uint32_t Number1 = 0;
  std::uint32_t Number2 = 0;
  std::u16string Text;
};
using UserDataList = std::vector<std::unique_ptr<UserDataEntry>>;

// The vertical-interval lines the host wants with a video frame.
struct VbiRequest {
  std::uint8_t Wanted;
  std::int32_t Kind;        // out: 1 lines from the server, 2 lines cut from the picture
  std::int32_t Standard;    // out: 1 525-line, 2 625-line
  std::int32_t LineFormat;  // out
  void* LinesBuffer;        // in
  std::uint32_t unused[4];
  std::int32_t Bytes;      // out
  std::int32_t LineWidth;  // out
};

// One frame request of a video reader.
struct VideoFrameRequest {
  std::uint32_t DecodeOption;
  const std::uint8_t* Cancel;  // a nonzero byte after the decode ends the request early
  std::int32_t Frame;
  std::int32_t Format;  // 0 UYVY, 1 YUYV, 2 BGR (24 bits), 3 BGRA (32 bits)
  std::int32_t Width;
  std::int32_t Height;
  std::int32_t FieldMode;  // 1 first field, 2 second field, 3 both
  std::uint32_t Sequential;
  std::int32_t Count;
  std::uint32_t unused9;
  std::uint32_t SequenceKey[2];
  void* Buffer;
  std::uint32_t unused13[3];
  std::uint32_t BufferSize;
  std::uint8_t FullRange;
  std::uint8_t ClampLegal;
  std::uint8_t unused17[2];
  VbiRequest* Vbi;
  std::uint8_t NoRetry;
  std::uint8_t NoAdjust;
  std::uint8_t unused19[2];
};

struct AudioSampleRequest {
  void* Buffer;
  std::uint32_t unused[3];
  std::int64_t Offset;
  std::int32_t Count;
  std::int32_t Mode;  // 2: two channels only
  std::int32_t NoRetry;
};

struct AudioRangeRequest {
  std::uint32_t FieldOffset;
  std::uint32_t FieldCount;
  std::uint8_t Restart;
};

// One clip on the host's timeline (64 bytes).
struct VbiTimelineEntry {
  std::uint32_t Kind;  // 0 a clip
  std::uint32_t unused1;
  std::uint32_t ClipIdLow;
  std::uint32_t ClipIdHigh;
  double Speed;
  std::uint8_t Reverse;
  std::uint8_t unused2[7];
  std::uint64_t SourceOffset;  // nanoseconds into the clip
  std::uint64_t Start;         // nanoseconds on the timeline
  std::uint64_t End;
  std::uint8_t FieldBased;
  std::uint8_t unused3[7];
};

// The host's array of timeline entries, as its first and end element.
struct VbiTimelineEntries {
  const VbiTimelineEntry* First;
  const VbiTimelineEntry* End;
};

struct VbiTimeline {
  const VbiTimelineEntries* Entries;
  std::uint32_t unused1;
  double FieldRate;  // timeline units per second
  std::uint64_t StartTime;
  std::uint32_t unused2[2];
  std::uint32_t LineWidth;
  std::uint32_t RasterHeight;
};

class CClipInfoObj {
 public:
  virtual void Release() = 0;
  virtual IdDataRecord* GetIdData(IdDataRecord** record) = 0;
  virtual bool ReadUserData(UserDataList* list, bool force) = 0;
  virtual bool WriteUserData(UserDataList* list) = 0;
  virtual bool IsValid() = 0;

 protected:
  ~CClipInfoObj() = default;
};

class CVideoBufferReaderObj {
 public:
  virtual void Release() = 0;
  virtual void GetMediaInfo(MediaInfo* info) = 0;
  virtual bool ReadBuffer(VideoFrameRequest* request) = 0;
  virtual bool IsReady() = 0;
  virtual void ReportError() = 0;

 protected:
  ~CVideoBufferReaderObj() = default;
};

class CAudioBufferReaderObj {
 public:
  virtual void Release() = 0;
  virtual void GetMediaInfo(MediaInfo* info) = 0;
  virtual bool ReadSamples(AudioSampleRequest* request) = 0;
  virtual bool QueryRange(AudioRangeRequest* range) = 0;
  virtual void ReportError() = 0;

 protected:
  ~CAudioBufferReaderObj() = default;
};

class CStreamVbiQefObj {
 public:
  virtual void Release() = 0;
  virtual int SetTimeline(const VbiTimeline* timeline) = 0;
  // 0 with the field's data, -1 nothing there, -2 no timeline, -5 timed out.
  virtual int GetVbi(const void** data, int frame, std::uint32_t* size,
                     std::uint32_t timeout_ms) = 0;

 protected:
  ~CStreamVbiQefObj() = default;
};

class CBrennicObj {
 public:
  virtual CClipInfoObj* OpenClipInfo(std::uint32_t clip_id_low, std::uint32_t clip_id_high) = 0;
  virtual CClipInfoObj* OpenClipInfoByName(const char16_t* name) = 0;
  // kind: 0 video, 1 picon, 2 render.
  virtual CVideoBufferReaderObj* CreateVideoReader(std::uint32_t clip_id_low,
                                                   std::uint32_t clip_id_high, int kind) = 0;
  virtual CAudioBufferReaderObj* CreateAudioReader(std::uint32_t clip_id_low,
                                                   std::uint32_t clip_id_high) = 0;
  // Shares the streamer of the video reader `options` points at, when it is an open one.
  virtual CAudioBufferReaderObj* CreateAudioReaderEx(std::uint32_t clip_id_low,
                                                     std::uint32_t clip_id_high,
                                                     const void* options) = 0;
  virtual CStreamVbiQefObj* CreateVbiStream() = 0;
  virtual void MarkStreamersDirty() = 0;
  virtual void CloseStreamersOf(int kind) = 0;
  virtual void CloseAudioStreamers() = 0;
  // The clip's 8-byte identifier (first byte lowest), or 0.
  virtual std::uint64_t GetClipIdByName(const char16_t* name) = 0;

 protected:
  ~CBrennicObj() = default;
};

class CInterface {
 public:
  // 1 when connected with its streamer pools, else 0 (ErrorText says why).
  virtual std::uint8_t Connect(ConnectionConfig* config) = 0;
  virtual void Shutdown() = 0;
  // Null unless connected.
  virtual CBrennicObj* GetBrennic() = 0;

 protected:
  ~CInterface() = default;
};

}  // namespace BrennicDefinitions

extern "C" {

// The library's interface object, owned by the library; null when Rirade is missing.
BRENNIC_EXPORT BrennicDefinitions::CInterface* ApiGetInterface();

}  // extern "C"

#endif  // MODULES_BRENNIC_BRENNIC_HOST_H_
