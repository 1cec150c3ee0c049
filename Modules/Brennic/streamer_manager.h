#pragma once

// The library's connection to one video server: the shared command link and the fixed pools of
// media streamers created at Connect and lent to readers until Shutdown. The process keeps one
// (behind ApiGetInterface); tests make their own with their services and time-outs.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "Modules/Brennic/base_socket.h"
#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/media_streamer.h"
#include "Modules/Brennic/services.h"
#include "Modules/Brennic/transaction_socket.h"

namespace brennic {

class CZyrkSocket;

// An open video reader as the manager lists it.
class VideoReaderEntry {
 public:
  virtual void MarkRefreshSegments() = 0;
  virtual MediaStreamer* Streamer() = 0;
  // The address the host holds the reader by.
  virtual const void* HostAddress() const = 0;

 protected:
  ~VideoReaderEntry() = default;
};

// Waits of Connect. The defaults are the system's; tests shorten them.
struct ManagerTuning {
  int connect_wait_ms = 10500;
  int local_connect_wait_ms = 1000;
  StreamerTuning streamer;
};

class StreamerManager {
 public:
  explicit StreamerManager(const Services& services);
  ~StreamerManager();
  StreamerManager(const StreamerManager&) = delete;
  StreamerManager& operator=(const StreamerManager&) = delete;

  static constexpr std::int32_t kDefaultCommandPort = 557;

  // 1 when connected and pooled; a second Connect before Shutdown changes nothing.
  std::uint8_t Connect(BrennicDefinitions::ConnectionConfig* config);
  void Shutdown();

  bool Initialised() const { return initialised_.load(); }
  bool Local() const { return link_context_.local.load(); }

  MediaStreamer* AcquireStreamer(std::int32_t kind);
  MediaStreamer* AcquireAudioStreamer();
  void ReleaseStreamer(MediaStreamer* streamer);
  void ReleaseAudioStreamer(MediaStreamer* streamer);
  void CloseStreamersOf(std::int32_t kind);
  void CloseAudioStreamers();
  // The clip's key (first byte lowest) or 0.
  std::uint64_t GetClipIdByName(const char16_t* name);

  CZyrkSocket* CommandSocket() const { return command_.get(); }
  const std::u16string& ServerHost() const { return server_host_; }
  std::int32_t CommandPort() const { return command_port_; }
  // Port of the transaction sockets of picons, user data and VBI streams.
  std::int32_t TransactionPort() const { return transaction_port_.load(); }
  void SetTransactionPort(std::int32_t port) { transaction_port_.store(port); }
  bool AllRecordTypesOff() const { return all_record_types_off_; }
  std::uint8_t CacheOption() const { return cache_option_; }
  bool NoWorkerScaling() const { return no_worker_scaling_; }
  const Services& services() const { return services_; }

  void SetTuning(const ManagerTuning& tuning) { tuning_ = tuning; }
  const ManagerTuning& tuning() const { return tuning_; }

  // The open video readers (filled and emptied by the readers).
  void AddVideoReader(VideoReaderEntry* reader);
  void RemoveVideoReader(VideoReaderEntry* reader);
  // The open reader the host holds at `host_address`, or null; the address is only compared.
  VideoReaderEntry* FindVideoReader(const void* host_address);
  void MarkStreamersDirty();

  std::vector<MediaStreamer*> PooledStreamers();
  std::vector<MediaStreamer*> AudioStreamers();

 private:
  void ConnectSteps(BrennicDefinitions::ConnectionConfig* config);
  void DestroyStreamer(std::unique_ptr<MediaStreamer>& streamer);

  const Services services_;
  ManagerTuning tuning_;
  std::mutex lock_;       // Connect and Shutdown
  std::mutex pool_lock_;  // lending
  std::int32_t picon_count_ = 0;
  std::int32_t video_count_ = 0;
  std::int32_t render_count_ = 0;
  std::int32_t command_port_ = kDefaultCommandPort;
  std::atomic<std::int32_t> transaction_port_{kDefaultTransactionPort};
  std::vector<std::unique_ptr<MediaStreamer>> streamers_;
  std::vector<std::unique_ptr<MediaStreamer>> audio_streamers_;
  std::vector<std::uint8_t> in_use_;
  std::vector<std::uint8_t> audio_in_use_;
  std::unique_ptr<std::counting_semaphore<>> pool_semaphore_;
  std::unique_ptr<std::counting_semaphore<>> audio_semaphore_;
  bool all_record_types_off_ = false;
  bool reserved0_off_ = false;
  std::uint8_t cache_option_ = 0;
  bool attempted_ = false;
  bool no_worker_scaling_ = false;
  std::u16string server_host_;
  LinkContext link_context_;
  std::unique_ptr<CZyrkSocket> command_;
  std::atomic<bool> initialised_{false};
  std::uint32_t picture_words_[5] = {};

  std::mutex readers_lock_;
  std::list<VideoReaderEntry*> video_readers_;
};

}  // namespace brennic
