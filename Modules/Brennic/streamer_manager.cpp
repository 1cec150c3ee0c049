/*
 * Opens the command link to a server, fills two pools of media streamers, lends streamers out and
 * takes everything down again. Connect makes one attempt, and Shutdown clears the state so that
 * another can follow. lock_ keeps Connect and Shutdown apart and is taken before pool_lock_, which
 * guards the streamer lists and their in-use flags. The video readers are a separate list under
 * readers_lock_, and the manager does not own them.
 */
#include "Modules/Brennic/streamer_manager.h"

#include <algorithm>
#include <cstring>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/wide_text.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {

StreamerManager::StreamerManager(const Services& services) : services_(services) {}

StreamerManager::~StreamerManager() { Shutdown(); }

// Runs under lock_, taken by Connect. The link comes first because the streamers receive pointers
// to its context and, in one case, to the command socket itself.
void StreamerManager::ConnectSteps(BrennicDefinitions::ConnectionConfig* config) {
  command_ = std::make_unique<CZyrkSocket>(services_, &link_context_);
  command_->SetLinkTuning(tuning_.streamer.link);
  const int wait = config->LocalMode != 0 ? tuning_.local_connect_wait_ms : tuning_.connect_wait_ms;
  const bool started = command_->Start(wait, server_host_, command_port_, false);
  // A failed start is treated like a requested local mode: all streamer counts below become 0 and
  // no pool is built.
  if (!started || config->LocalMode != 0) link_context_.local.store(true);
  const bool local = link_context_.local.load();
  if (!local) command_->OnConnected(true);

  const std::int32_t picon = local ? 0 : std::max(0, config->PiconStreamers);
  const std::int32_t video = local ? 0 : std::max(0, config->VideoStreamers);
  const std::int32_t render = local ? 0 : std::max(0, config->RenderStreamers);
  const std::int32_t audio = local ? 0 : std::max(0, config->AudioStreamers);
  // When the connection consists of a single video streamer, that streamer shares the command
  // socket and takes every data kind. In any other mix the streamers get no command socket.
  const bool single_video = audio == 0 && picon == 0 && render == 0 && video == 1;
  const std::int32_t pool = picon + video + render;
  if (pool > 0) {
    const std::int32_t base_kind = config->AllRecordTypes == 0 ? kDataKindCompressed : kDataKindAll;
    struct Group {
      std::int32_t count;
      std::int32_t kind;
    };
    for (const Group& g : {Group{picon, kPiconStreamer}, Group{video, kVideoStreamer},
                           Group{render, kRenderStreamer}}) {
      for (std::int32_t i = 0; i < g.count; ++i) {
        const bool shares = single_video && g.kind == kVideoStreamer;
        const std::int32_t data_kind = shares ? kDataKindAll : base_kind;
        auto streamer = std::make_unique<MediaStreamer>(services_);
        MediaStreamer* raw = streamer.get();
        {
          // The streamer and its flag are added under one lock, so both lists keep the same
          // indexes. The raw pointer stays good when the vector grows, because only the unique_ptr
          // moves, and Open can run without the lock.
          std::lock_guard guard(pool_lock_);
          streamers_.push_back(std::move(streamer));
          in_use_.push_back(0);
        }
        if (g.kind == kPiconStreamer) ++picon_count_;
        if (g.kind == kVideoStreamer) ++video_count_;
        if (g.kind == kRenderStreamer) ++render_count_;
        MediaStreamer::OpenArgs args;
        args.host = server_host_;
        args.data_kind = data_kind;
        args.kind = g.kind;
        args.command = shares ? command_.get() : nullptr;
        args.command_port = command_port_;
        args.link_context = &link_context_;
        args.fill_audio_gaps = all_record_types_off_;
        args.cache_option = cache_option_;
        args.tuning = tuning_.streamer;
        raw->Open(args);
      }
    }
    // One permit for each streamer in the pool, to match the flags that start at 0.
    pool_semaphore_ = std::make_unique<std::counting_semaphore<>>(pool);
  }
  if (audio > 0) {
    for (std::int32_t i = 0; i < audio; ++i) {
      auto streamer = std::make_unique<MediaStreamer>(services_);
      MediaStreamer* raw = streamer.get();
      {
        std::lock_guard guard(pool_lock_);
        // Audio streamers have their own list, flags and semaphore, so lending them does not use
        // up permits of the other pool.
        audio_streamers_.push_back(std::move(streamer));
        audio_in_use_.push_back(0);
      }
      MediaStreamer::OpenArgs args;
      args.host = server_host_;
      args.data_kind = kDataKindAudio;
      args.kind = kAudioStreamer;
      args.command = nullptr;
      args.command_port = command_port_;
      args.link_context = &link_context_;
      args.fill_audio_gaps = all_record_types_off_;
      args.tuning = tuning_.streamer;
      raw->Open(args);
    }
    audio_semaphore_ = std::make_unique<std::counting_semaphore<>>(audio);
  }
  if (!local) {
    // Set after the pools are filled, so a result of 1 from Connect means that they exist.
    initialised_.store(true);
    link_context_.initialised.store(true);
  }
  // Connect does not get here with initialised_ already set, so a local link ends in this
  // exception.
  if (!initialised_.load()) throw CBrennicException(u"Server connection failed.");
}

// Later calls only report the outcome of the first: after a failure they return 0 without trying
// again, until Shutdown clears attempted_. A null config returns 0 and does not count as an
// attempt.
std::uint8_t StreamerManager::Connect(BrennicDefinitions::ConnectionConfig* config) {
  if (config == nullptr) return 0;
  std::lock_guard guard(lock_);
  if (attempted_ || initialised_.load()) return initialised_.load() ? 1 : 0;
  attempted_ = true;
  no_worker_scaling_ = config->NoWorkerScaling != 0;
  // The host field is read up to its first zero, or for all 260 characters if it has none.
  server_host_ = std::u16string(UpToNul(std::u16string_view(config->ServerHost, 260)));
  all_record_types_off_ = config->AllRecordTypes == 0;
  reserved0_off_ = config->Reserved0 == 0;
  cache_option_ = config->CacheOption;
  command_port_ = config->CommandPort <= 0 ? kDefaultCommandPort : config->CommandPort;
  try {
    ConnectSteps(config);
  } catch (const CBrennicException& e) {
    const std::u16string message = u"Failed to initialize Brennic. " + std::u16string(e.Text());
    // Clearing the whole field first leaves no rest of an older, longer text behind the message.
    std::fill(std::begin(config->ErrorText), std::end(config->ErrorText), u'\0');
    CopyUtf16Bounded(message, config->ErrorText, 1000);
    // A library shows no dialog: the failure goes to the error log unless the host is quiet.
    if (config->Quiet == 0) services_.LogError(message);
  }
  return initialised_.load() ? 1 : 0;
}

// The pointer is null afterwards in both cases. When Close returns false the object is
// deliberately never freed, since its thread would go on using freed memory.
void StreamerManager::DestroyStreamer(std::unique_ptr<MediaStreamer>& streamer) {
  if (streamer == nullptr) return;
  if (streamer->Close()) {
    streamer.reset();
  } else {
    // A thread of it still runs: the streamer stays with what it uses.
    streamer.release();
  }
}

// Streamer pointers lent out earlier must not be used after this. It also works when nothing was
// connected, as every step accepts empty lists and null pointers.
void StreamerManager::Shutdown() {
  std::lock_guard guard(lock_);
  initialised_.store(false);
  link_context_.initialised.store(false);
  std::vector<std::unique_ptr<MediaStreamer>> pooled;
  std::vector<std::unique_ptr<MediaStreamer>> audio;
  {
    std::lock_guard pool(pool_lock_);
    // The lists are emptied under the lock and the streamers closed outside it, so other threads
    // find an empty pool instead of waiting for each Close.
    pooled.swap(streamers_);
    audio.swap(audio_streamers_);
    in_use_.clear();
    audio_in_use_.clear();
  }
  for (auto& s : pooled) DestroyStreamer(s);
  for (auto& s : audio) DestroyStreamer(s);
  pool_semaphore_.reset();
  audio_semaphore_.reset();
  link_context_.local.store(false);
  picon_count_ = video_count_ = render_count_ = 0;
  all_record_types_off_ = reserved0_off_ = false;
  cache_option_ = 0;
  std::fill(std::begin(picture_words_), std::end(picture_words_), 0u);
  attempted_ = false;
  // The command socket goes last, because a streamer may hold a plain pointer to it.
  if (command_ != nullptr) {
    if (command_->Stop()) {
      command_.reset();
    } else {
      command_.release();  // its thread still runs: the link is left to it
    }
  }
}

// Returns the first free streamer of the kind, or null at once if there is none. A flag of 0 goes
// with a free permit, since both change under pool_lock_, so the acquire is not expected to wait
// while holding the lock.
MediaStreamer* StreamerManager::AcquireStreamer(std::int32_t kind) {
  std::lock_guard guard(pool_lock_);
  for (std::size_t i = 0; i < streamers_.size(); ++i) {
    if (in_use_[i] == 0 && streamers_[i]->Kind() == kind) {
      if (pool_semaphore_ != nullptr) pool_semaphore_->acquire();
      in_use_[i] = 1;
      return streamers_[i].get();
    }
  }
  return nullptr;
}

MediaStreamer* StreamerManager::AcquireAudioStreamer() {
  std::lock_guard guard(pool_lock_);
  for (std::size_t i = 0; i < audio_streamers_.size(); ++i) {
    if (audio_in_use_[i] == 0) {
      if (audio_semaphore_ != nullptr) audio_semaphore_->acquire();
      audio_in_use_[i] = 1;
      return audio_streamers_[i].get();
    }
  }
  return nullptr;
}

// Expects one call for each streamer acquired, as every match gives back a permit. A pointer that
// is not in the pool, for example after Shutdown, is ignored.
void StreamerManager::ReleaseStreamer(MediaStreamer* streamer) {
  std::lock_guard guard(pool_lock_);
  for (std::size_t i = 0; i < streamers_.size(); ++i) {
    if (streamers_[i].get() == streamer) {
      in_use_[i] = 0;
      if (pool_semaphore_ != nullptr) pool_semaphore_->release();
      return;
    }
  }
}

void StreamerManager::ReleaseAudioStreamer(MediaStreamer* streamer) {
  std::lock_guard guard(pool_lock_);
  bool matched = false;
  for (std::size_t i = 0; i < audio_streamers_.size(); ++i) {
    if (audio_streamers_[i].get() == streamer) {
      audio_in_use_[i] = 0;
      matched = true;
    }
  }
  // Released only on a match, to keep the permits in step with the flags.
  if (matched && audio_semaphore_ != nullptr) audio_semaphore_->release();
}

// Closes the data sockets of idle streamers only. The streamers stay in the pool, and holding
// pool_lock_ keeps them from being lent out meanwhile.
void StreamerManager::CloseStreamersOf(std::int32_t kind) {
  std::lock_guard guard(pool_lock_);
  for (std::size_t i = 0; i < streamers_.size(); ++i) {
    if (in_use_[i] == 0 && streamers_[i]->Kind() == kind) streamers_[i]->CloseDataSocket();
  }
}

void StreamerManager::CloseAudioStreamers() {
  std::lock_guard guard(pool_lock_);
  for (std::size_t i = 0; i < audio_streamers_.size(); ++i) {
    if (audio_in_use_[i] == 0) audio_streamers_[i]->CloseDataSocket();
  }
}

// Returns 0 for every failure, be it an empty name, no command link, an unknown name or an
// exception; nothing is thrown to the caller. Only the first 36 characters of the name are looked
// up.
std::uint64_t StreamerManager::GetClipIdByName(const char16_t* name) {
  try {
    const std::u16string_view text = Utf16View(name);
    if (text.empty() || command_ == nullptr) return 0;
    bool found = false;
    ClipId id;
    if (!command_->LookupName(text.substr(0, 36), &found, &id) || !found) return 0;
    return id.value();
  } catch (...) {
    return 0;
  }
}

// Stores the plain pointer, so the reader must be removed before it is destroyed. Adding it twice
// takes two removals.
void StreamerManager::AddVideoReader(VideoReaderEntry* reader) {
  std::lock_guard guard(readers_lock_);
  video_readers_.push_back(reader);
}

void StreamerManager::RemoveVideoReader(VideoReaderEntry* reader) {
  std::lock_guard guard(readers_lock_);
  auto it = std::find(video_readers_.begin(), video_readers_.end(), reader);
  if (it != video_readers_.end()) video_readers_.erase(it);
}

// The lock ends with the call, so the caller must make sure that the returned reader stays alive.
VideoReaderEntry* StreamerManager::FindVideoReader(const void* host_address) {
  std::lock_guard guard(readers_lock_);
  for (VideoReaderEntry* r : video_readers_) {
    if (r->HostAddress() == host_address) return r;
  }
  return nullptr;
}

void StreamerManager::MarkStreamersDirty() {
  std::lock_guard guard(readers_lock_);
  // Holding the lock keeps a reader from being removed while it is being marked.
  for (VideoReaderEntry* r : video_readers_) r->MarkRefreshSegments();
}

// The result is a copy of the list, but the streamers still belong to the pool and Shutdown may
// destroy them.
std::vector<MediaStreamer*> StreamerManager::PooledStreamers() {
  std::lock_guard guard(pool_lock_);
  std::vector<MediaStreamer*> out;
  for (auto& s : streamers_) out.push_back(s.get());
  return out;
}

std::vector<MediaStreamer*> StreamerManager::AudioStreamers() {
  std::lock_guard guard(pool_lock_);
  std::vector<MediaStreamer*> out;
  for (auto& s : audio_streamers_) out.push_back(s.get());
  return out;
}

}  // namespace brennic
