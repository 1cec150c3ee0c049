#pragma once

// The two interface objects the host talks to, over one streamer manager. The process keeps
// one pair (entry.cpp); tests build their own around their manager. Every operation catches
// what its work raises: nothing leaves the library.

#include <cstdint>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_record.h"
#include "Modules/Brennic/streamer_manager.h"

namespace brennic {

class BrennicObject final : public BrennicDefinitions::CBrennicObj {
 public:
  explicit BrennicObject(StreamerManager& manager) : manager_(manager) {}

  BrennicDefinitions::CClipInfoObj* OpenClipInfo(std::uint32_t clip_id_low,
                                                 std::uint32_t clip_id_high) override;
  BrennicDefinitions::CClipInfoObj* OpenClipInfoByName(const char16_t* name) override;
  BrennicDefinitions::CVideoBufferReaderObj* CreateVideoReader(std::uint32_t clip_id_low,
                                                               std::uint32_t clip_id_high,
                                                               int kind) override;
  BrennicDefinitions::CAudioBufferReaderObj* CreateAudioReader(std::uint32_t clip_id_low,
                                                               std::uint32_t clip_id_high) override;
  BrennicDefinitions::CAudioBufferReaderObj* CreateAudioReaderEx(std::uint32_t clip_id_low,
                                                                 std::uint32_t clip_id_high,
                                                                 const void* options) override;
  BrennicDefinitions::CStreamVbiQefObj* CreateVbiStream() override;
  void MarkStreamersDirty() override;
  void CloseStreamersOf(int kind) override;
  void CloseAudioStreamers() override;
  std::uint64_t GetClipIdByName(const char16_t* name) override;

 private:
  // The clip's id-data record over the command link; null without a link or record.
  RecordPtr LoadRecord(ClipId key);

  StreamerManager& manager_;
};

class InterfaceEx final : public BrennicDefinitions::CInterface {
 public:
  InterfaceEx(StreamerManager& manager, BrennicObject& brennic)
      : manager_(manager), brennic_(brennic) {}

  std::uint8_t Connect(BrennicDefinitions::ConnectionConfig* config) override;
  void Shutdown() override;
  BrennicDefinitions::CBrennicObj* GetBrennic() override;

 private:
  StreamerManager& manager_;
  BrennicObject& brennic_;
};

}  // namespace brennic
