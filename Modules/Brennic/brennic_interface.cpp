/*
 * Builds the clip-info, reader and VBI objects the host asks for, by joining the shared
 * StreamerManager with clip records fetched over its command link. InterfaceEx starts and stops
 * that manager and hands out the BrennicObject only while the manager counts as initialised. The
 * clip-based creators go through LoadRecord, and the two kinds of reader then need a streamer as
 * well. In the creators an exception reaches the host as null.
 */
#include "Modules/Brennic/brennic_interface.h"

#include "Modules/Brennic/audio_reader.h"
#include "Modules/Brennic/clip_info.h"
#include "Modules/Brennic/vbi_stream.h"
#include "Modules/Brennic/video_reader.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {

std::uint8_t InterfaceEx::Connect(BrennicDefinitions::ConnectionConfig* config) {
  try {
    return manager_.Connect(config);
  } catch (...) {
    // An exception looks to the host like a 0 from the manager itself.
    return 0;
  }
}

void InterfaceEx::Shutdown() {
  try {
    manager_.Shutdown();
  } catch (...) {
  }
}

BrennicDefinitions::CBrennicObj* InterfaceEx::GetBrennic() {
  // The object is held by reference, so this class neither creates nor frees it.
  return manager_.Initialised() ? &brennic_ : nullptr;
}

RecordPtr BrennicObject::LoadRecord(ClipId key) {
  CZyrkSocket* link = manager_.CommandSocket();
  if (link == nullptr) return nullptr;
  return LoadIdRecord(*link, manager_.services(), key, true, ProcessProxyH264Setting());
}

BrennicDefinitions::CClipInfoObj* BrennicObject::OpenClipInfo(std::uint32_t clip_id_low,
                                                              std::uint32_t clip_id_high) {
  try {
    // A null record is passed on to CClipInfo, whereas the reader creators stop at one. A non-null
    // result here therefore doesn't prove that a record was loaded.
    return new CClipInfo(manager_, LoadRecord(ClipId::FromWords(clip_id_low, clip_id_high)));
  } catch (...) {
    return nullptr;
  }
}

BrennicDefinitions::CClipInfoObj* BrennicObject::OpenClipInfoByName(const char16_t* name) {
  try {
    const std::u16string_view text = Utf16View(name);
    CZyrkSocket* link = manager_.CommandSocket();
    if (text.empty() || link == nullptr) return nullptr;
    bool found = false;
    ClipId key;
    // At most 36 UTF-16 units take part in the lookup, so a 40-unit name is searched by its first
    // 36. The call has to succeed and also report a match; otherwise the key is not used.
    if (!link->LookupName(text.substr(0, 36), &found, &key) || !found) return nullptr;
    return new CClipInfo(manager_, LoadRecord(key));
  } catch (...) {
    return nullptr;
  }
}

BrennicDefinitions::CVideoBufferReaderObj* BrennicObject::CreateVideoReader(
    std::uint32_t clip_id_low, std::uint32_t clip_id_high, int kind) {
  try {
    // The record comes before the streamer, so an unknown clip returns without having acquired
    // one.
    RecordPtr record = LoadRecord(ClipId::FromWords(clip_id_low, clip_id_high));
    if (record == nullptr) return nullptr;
    MediaStreamer* streamer = manager_.AcquireStreamer(kind);
    if (streamer == nullptr) return nullptr;
    auto* reader = new CVideoBufferReader(manager_, std::move(record), streamer);
    // Registration is what lets CreateAudioReaderEx recognise this reader later through
    // FindVideoReader.
    manager_.AddVideoReader(reader);
    return reader;
  } catch (...) {
    return nullptr;
  }
}

BrennicDefinitions::CAudioBufferReaderObj* BrennicObject::CreateAudioReader(
    std::uint32_t clip_id_low, std::uint32_t clip_id_high) {
  // Null options skip the search for a video reader, so this path takes an audio streamer from the
  // manager.
  return CreateAudioReaderEx(clip_id_low, clip_id_high, nullptr);
}

BrennicDefinitions::CAudioBufferReaderObj* BrennicObject::CreateAudioReaderEx(
    std::uint32_t clip_id_low, std::uint32_t clip_id_high, const void* options) {
  try {
    RecordPtr record = LoadRecord(ClipId::FromWords(clip_id_low, clip_id_high));
    if (record == nullptr) return nullptr;
    // The block is only compared with the open video readers, never read: a reader the host
    // names lends its streamer, anything else takes an idle audio streamer.
    VideoReaderEntry* video = options != nullptr ? manager_.FindVideoReader(options) : nullptr;
    MediaStreamer* streamer =
        video != nullptr ? video->Streamer() : manager_.AcquireAudioStreamer();
    if (streamer == nullptr) return nullptr;
    // The last argument tells the reader whether its streamer is shared with a video reader or
    // came from the audio streamers.
    return new CAudioBufferReader(manager_, std::move(record), streamer, video != nullptr);
  } catch (...) {
    return nullptr;
  }
}

BrennicDefinitions::CStreamVbiQefObj* BrennicObject::CreateVbiStream() {
  try {
    return new CStreamVbiQef(manager_);
  } catch (...) {
    return nullptr;
  }
}

void BrennicObject::MarkStreamersDirty() {
  try {
    manager_.MarkStreamersDirty();
  } catch (...) {
  }
}

void BrennicObject::CloseStreamersOf(int kind) {
  try {
    manager_.CloseStreamersOf(kind);
  } catch (...) {
  }
}

void BrennicObject::CloseAudioStreamers() {
  try {
    manager_.CloseAudioStreamers();
  } catch (...) {
  }
}

std::uint64_t BrennicObject::GetClipIdByName(const char16_t* name) {
  return manager_.GetClipIdByName(name);
}

}  // namespace brennic
