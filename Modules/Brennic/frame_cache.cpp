// The ring of a media streamer as a cache of received records: the reader that holds the
// streamer looks a field up, queues read-ahead, builds the chain of pictures a long-GOP decode
// needs, and waits for what is missing within its time-out.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Modules/Brennic/media_streamer.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {
namespace {

using CacheClock = std::chrono::steady_clock;

std::uint32_t PictureType(const StreamBuffer& slot) {
  const std::size_t size = ReadLe32(slot.header.data() + 8) == 1 ? kHeaderSizeV1 : kHeaderSizeV0;
  return HeaderView(slot.header.data(), size).picture_type();
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Integer division makes this a range test: with 12000 per field, values 12000 to 23999 give 1 and
// pass, while 24000 gives 2 and fails. Callers step by 2 fields on false.
bool MediaStreamer::OneFieldRecord(const StreamBuffer& slot) {
  if (ReadLe32(slot.header.data() + 8) != 1) return false;
  const std::uint64_t field = VideoStandard() == kStandard525 ? 12000 : 14400;
  return ReadLe64(slot.header.data() + 32) / field == 1;
}

// Puts the request history back to values that match no real request. The horizon 0x0EFFFFFF lies
// so far ahead that forward read-ahead stays idle until a query sets a real one, and -65535 equals
// no field from 0 up, so a chain walk cannot stop on it.
void MediaStreamer::ResetCacheState() {
  search_start_ = 0;
  last_request_clip_ = ClipId{};
  last_video_field_ = -1;
  last_audio_field_ = -1;
  video_horizon_ = 0x0EFFFFFF;
  audio_horizon_ = 0x0EFFFFFF;
  last_reference_field_ = -65535;
  pending_jump_ = false;
  jump_field_ = 0;
  jump_clip_ = ClipId{};
  chain_.Clear();
}

// Scans the ring once, starting at the slot of the last hit, and returns the match marked in_use.
// With a negative chain_length that many predecessors must be in the ring too, and the slot
// returned is the oldest of them, not the one holding `field`. Null means stopped, empty ring or
// no match.
StreamBuffer* MediaStreamer::FindBuffer(const ClipId& clip, std::int32_t field,
                                        std::int32_t data_kind, std::int32_t chain_length) {
  std::lock_guard guard(ring_lock_);
  if (stop_.IsSet() || ring_.empty()) return nullptr;
  const std::size_t n = ring_.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (stop_.IsSet()) return nullptr;
    const std::size_t i = (search_start_ + k) % n;
    StreamBuffer& s = *ring_[i];
    if (s.writing || s.clip_id != clip || s.field_count == 0) continue;
    bool match = false;
    if (data_kind == kDataKindCompressed || data_kind == kDataKindAll) {
      match = s.record_type == kRecordVideo && s.field_number == field;
    } else if (data_kind == kDataKindAudio) {
      // An audio record covers a span: one at field 100 with field_count 10 answers 100 to 109.
      // The 64-bit sum cannot overflow.
      match = s.record_type == kRecordAudio && s.field_number <= field &&
              static_cast<std::int64_t>(field) <
                  static_cast<std::int64_t>(s.field_number) + s.field_count;
    }
    if (!match) continue;
    if (data_kind != kDataKindAll) s.relative_field = 0;
    std::size_t result = i;
    if (chain_length < 0) {
      std::int32_t count = 0;
      // Predecessors are sought backwards in ring order, each one record length earlier. For field
      // 10, chain_length -2 and two-field records, field 8 gets relative_field -1, field 6 gets
      // -2, and the slot of field 6 is returned.
      std::int64_t wanted = static_cast<std::int64_t>(field) - (OneFieldRecord(s) ? 1 : 2);
      for (std::size_t back = 1; back < n && count > chain_length; ++back) {
        const std::size_t j = (i + n - back) % n;
        StreamBuffer& e = *ring_[j];
        if (e.writing || e.clip_id != clip || e.record_type != kRecordVideo ||
            e.field_number != wanted) {
          continue;
        }
        --count;
        e.relative_field = count;
        result = j;
        wanted -= OneFieldRecord(e) ? 1 : 2;
      }
      if (count != chain_length) continue;  // an incomplete chain does not count
    }
    // The next search begins here. in_use is set before ring_lock_ is released, so no other holder
    // of that lock sees the returned slot unmarked.
    search_start_ = result;
    ring_[result]->in_use = true;
    return ring_[result];
  }
  return nullptr;
}

// Matches spans and exact fields as FindBuffer does, but leaves in_use and search_start_ alone, so
// read-ahead can ask about a field without claiming its slot.
bool MediaStreamer::IsCached(const ClipId& clip, std::int32_t field, std::int32_t data_kind) {
  std::lock_guard guard(ring_lock_);
  for (StreamBuffer* s : ring_) {
    if (s->writing || s->clip_id != clip || s->field_count == 0) continue;
    if (data_kind == kDataKindAudio) {
      if (s->record_type == kRecordAudio && s->field_number <= field &&
          static_cast<std::int64_t>(field) <
              static_cast<std::int64_t>(s->field_number) + s->field_count) {
        return true;
      }
    } else if (s->record_type == kRecordVideo && s->field_number == field) {
      return true;
    }
  }
  return false;
}

// True when the query in current_ or one in pending_ covers the field, the end of a range being
// exclusive. Callers test it before they query, to avoid ordering a field twice.
bool MediaStreamer::IsRangePending(const ClipId& clip, std::int32_t field) {
  std::lock_guard guard(list_lock_);
  auto covers = [&](const ZyrkObject& q) {
    return q.clip == clip && q.field_offset <= static_cast<std::uint32_t>(field) &&
           static_cast<std::uint64_t>(field) <
               static_cast<std::uint64_t>(q.field_offset) + q.field_count;
  };
  // Has to precede the calls of covers, where a negative field cast to unsigned would become a
  // huge field number.
  if (field < 0) return false;
  if (current_ != nullptr && covers(*current_)) return true;
  return std::any_of(pending_.begin(), pending_.end(), covers);
}

// Walks forward to the first type-2 picture that follows a type-0 or type-1 picture met after
// `field` itself. With two-field records of types 2, 3, 0, 2 from field 100 the answer is 106; the
// type-2 picture at 100 does not count. Getting `field` back means no result: queries were already
// queued, the clip ended or wait_ms ran out.
std::int32_t MediaStreamer::FindEntryPoint(const ClipView& clip, std::int32_t field, int wait_ms,
                                           std::int32_t data_kind, std::int32_t unit) {
  {
    std::lock_guard guard(list_lock_);
    if (!pending_.empty()) return field;
  }
  const auto deadline = CacheClock::now() + std::chrono::milliseconds(wait_ms);
  bool passed_predicted = false;
  std::int32_t f = field;
  for (;;) {
    StreamBuffer* slot = FindBuffer(clip.key, f, data_kind, 0);
    if (slot == nullptr) {
      if (f < 0 || f >= clip.length_fields) return field;
      if (!IsRangePending(clip.key, f)) {
        // Near the end of the clip the query shrinks: with unit 10 at field 480 of 500 it asks for
        // 20 fields, not 50.
        const std::int64_t count = std::min<std::int64_t>(unit * 5, clip.length_fields - f);
        if (count <= 0) return field;
        QueryMediaData(clip.key, static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(count),
                       0, 0);
        video_horizon_ = static_cast<std::int32_t>(f + count);
        Sleep(5);
      }
      while ((slot = FindBuffer(clip.key, f, data_kind, 0)) == nullptr) {
        if (CacheClock::now() >= deadline) return field;
        Sleep(10);
      }
    }
    const std::uint32_t type = PictureType(*slot);
    const std::int32_t step = OneFieldRecord(*slot) ? 1 : 2;
    if ((type == 0 || type == 1) && f != field) {
      passed_predicted = true;
    } else if (type == 2 && passed_predicted) {
      return f;
    }
    f += step;
    if (CacheClock::now() >= deadline) return field;
  }
}

// Classifies the request against the previous one, builds the decode chain where one is needed,
// looks the field up, queries it on a miss or else may read ahead, then polls until the time-out.
// For a chain the slot returned is that of its oldest record, while chain_ holds the pictures to
// decode. Null follows a logged failure.
StreamBuffer* MediaStreamer::GetBuffer(const ClipView& clip, BufferRequest r) {
  std::int64_t timeout = services_.Setting(setting::kTimeoutMediaStreamerReadData, 10000);
  if (r.short_timeout) timeout = std::min<std::int64_t>(timeout, 5000);
  const bool audio = r.data_kind == kDataKindAudio;
  std::int32_t unit = r.data_kind == kDataKindCompressed && clip.field_records ? 6 : 10;
  if (r.reverse) unit = 2;
  std::int32_t step = clip.field_records ? 1 : 2;
  std::int32_t window = 60;
  if (audio) {
    window = 5 * unit;
    step = AudioUnitFields(VideoStandard());
  }
  const std::int32_t chunk = audio ? 15 * unit : 5 * unit;
  if (kind_ == kPiconStreamer) r.picon = true;
  if (kind_ == kRenderStreamer) r.prefetch = false;
  if (r.picon) r.prefetch = false;
  std::int32_t& horizon = r.data_kind == kDataKindCompressed ? video_horizon_ : audio_horizon_;
  const std::int32_t field = r.field;

  bool sequential = false;
  bool discontinuity = false;
  if (clip.key == last_request_clip_) {
    if (r.reverse) {
      sequential = audio
                       ? field > last_audio_field_ - 5 * unit + step
                       : last_video_field_ - 2 * unit + step <= field && field < last_video_field_;
    } else if (audio) {
      sequential = field < last_audio_field_ + 5 * unit - step;
    } else {
      // With last field 100, step 2 and unit 10, fields 101 to 108 count as sequential. In a
      // long-GOP clip anything but 102 is still a discontinuity, which forces a new chain.
      sequential = last_video_field_ < field && field <= last_video_field_ - step + unit;
      if (field <= last_video_field_) r.jump_search = false;
      if (clip.long_gop && field != last_video_field_ + step) discontinuity = true;
    }
  }
  if (r.reverse) {
    r.jump_search = false;
    discontinuity = true;
  }
  if (!sequential) r.prefetch = false;
  // Without read-ahead the stored horizon is parked where its later test cannot succeed: 0 in
  // reverse, a far field forward. A miss then sets it to a real value.
  if (!r.prefetch) horizon = r.reverse ? 0 : 0x0EFFFFFF;

  StreamBuffer* slot = nullptr;
  bool give_up = r.end_check && field >= clip.length_fields;
  std::int32_t chain_length = 0;
  const auto now = [] { return CacheClock::now(); };

  if (!give_up && clip.long_gop && !audio && (!r.prefetch || discontinuity)) {
    if (r.jump_search && r.data_kind == kDataKindCompressed && last_video_field_ != field - step) {
      const std::int32_t entry = FindEntryPoint(clip, field, static_cast<int>(timeout), 34, unit);
      if (entry != field) {
        pending_jump_ = true;
        jump_field_ = entry;
        jump_clip_ = clip.key;
      }
    }
    const auto deadline = now() + std::chrono::milliseconds(timeout);
    chain_.Clear();
    std::int32_t f = field;
    bool must_decode = false;
    bool entry_found = false;
    for (;;) {
      StreamBuffer* s = FindBuffer(clip.key, f, r.data_kind, 0);
      if (s == nullptr) {
        if (f >= 0 && !IsRangePending(clip.key, f)) {
          const std::int32_t count = r.long_chunk || clip.avc ? 5 * unit : unit;
          QueryMediaData(clip.key, static_cast<std::uint32_t>(std::max(0, f)),
                         static_cast<std::uint32_t>(count), 0, 0);
          Sleep(5);
        }
        while ((s = FindBuffer(clip.key, f, r.data_kind, 0)) == nullptr && now() < deadline) {
          Sleep(10);
        }
        if (s == nullptr) {
          chain_.Clear();
          give_up = true;
          break;
        }
      }
      const std::uint32_t type = PictureType(*s);
      // A type-3 picture is kept only when it is the requested one. Types 2, 3, 0, 3 at fields
      // 100, 102, 104 and 106 with a request for 106 give the chain 100, 104, 106. The walk also
      // ends at last_reference_field_ without adding that picture.
      const bool skip = (type == 3 && must_decode) || f == last_reference_field_;
      if (!skip) {
        // The picture starts behind the ancillary bytes. Limiting anc to payload_size keeps the
        // unsigned subtraction from wrapping.
        const std::uint32_t anc = std::min(s->ancillary_size, s->payload_size);
        chain_.Prepend(s->data + anc, s->payload_size - anc, type);
      }
      must_decode = true;
      if (type == 2) {
        entry_found = true;
        break;
      }
      if (f == last_reference_field_) break;
      const std::int32_t back = OneFieldRecord(*s) ? 1 : 2;
      if (f - back < 0) break;
      f -= back;
    }
    if (!give_up) {
      const std::int32_t record_step = clip.field_records ? 1 : 2;
      // Zero or negative, counted in records with skipped pictures included: from 106 back to 100
      // with step 2 it is -3, and FindBuffer then requires the records at 104, 102 and 100.
      chain_length = (f - field) / record_step;
      if (entry_found) last_reference_field_ = f + record_step;
    }
  }

  if (!give_up) {
    slot = FindBuffer(clip.key, field, r.data_kind, chain_length);
    const bool pending = IsRangePending(clip.key, field);
    if (slot == nullptr && !pending) {
      if (field >= clip.length_fields) {
        give_up = true;
      } else {
        const std::int32_t count = r.picon ? step : chunk;
        std::int64_t start = field;
        std::int64_t length = count;
        // In reverse the chunk ends with the requested record: field 100, step 2 and count 10
        // query 92 to 101, while field 4 queries only 0 to 5.
        if (r.reverse) {
          const std::int64_t end = static_cast<std::int64_t>(field) + step;
          start = std::max<std::int64_t>(0, end - count);
          length = end - start;
        } else {
          length = std::min<std::int64_t>(count, clip.length_fields - field);
        }
        // The wait is registered before the query goes out, so a quick delivery finds it in place.
        RegisterWait(field);
        QueryMediaData(clip.key, static_cast<std::uint32_t>(start),
                       static_cast<std::uint32_t>(length), 0, 0);
        slot = TakeDelivered(tuning_.hand_over_wait_ms);
        horizon = static_cast<std::int32_t>(r.reverse ? start : start + length);
      }
    } else if (r.prefetch) {
      if (r.reverse) {
        if (field < horizon && !IsRangePending(clip.key, horizon) &&
            !IsCached(clip.key, horizon, r.data_kind)) {
          const std::int32_t start = std::max(0, horizon - chunk);
          if (horizon > start) {
            QueryMediaData(clip.key, static_cast<std::uint32_t>(start),
                           static_cast<std::uint32_t>(horizon - start), 0, 0);
          }
          horizon = start;
        }
      } else if (static_cast<std::int64_t>(field) + window - step >= horizon &&
                 !IsRangePending(clip.key, horizon) && !IsCached(clip.key, horizon, r.data_kind) &&
                 horizon < clip.length_fields) {
        // With window 60, step 2 and horizon 200, this is reached once the field is at 142; a
        // chunk of 50 then covers 200 to 249 and moves the horizon to 250.
        const std::int64_t count = std::min<std::int64_t>(chunk, clip.length_fields - horizon);
        QueryMediaData(clip.key, static_cast<std::uint32_t>(horizon),
                       static_cast<std::uint32_t>(count), 0, 0);
        horizon = static_cast<std::int32_t>(horizon + count);
      }
    }
    if (r.picon && slot == nullptr) {
      bool open = false;
      {
        std::lock_guard guard(hand_over_lock_);
        open = waiting_ && wait_field_ == field;
      }
      if (open) slot = TakeDelivered(tuning_.hand_over_wait_ms);
    }
    // Orders the companion field in advance and leaves its wait registered, so a following picon
    // request for it can find the wait open in the block above.
    if (cache_option_ != 0 && r.picon && r.second_field != field) {
      RegisterWait(r.second_field);
      QueryMediaData(clip.key, static_cast<std::uint32_t>(std::max(0, r.second_field)),
                     static_cast<std::uint32_t>(step), 0, 0);
    }
  }
  // The history is updated on failure too, so the next request is judged against the last one
  // made, not the last one delivered.
  last_request_clip_ = clip.key;
  if (audio) {
    last_audio_field_ = field;
  } else if (r.data_kind == kDataKindCompressed) {
    last_video_field_ = field;
  }

  const std::int32_t frame_number = clip.reduced_numbers && clip.field_records ? field / 2 : field;
  if (!give_up && slot == nullptr) {
    const auto start = now();
    const auto deadline = start + std::chrono::milliseconds(timeout);
    while (slot == nullptr && now() < deadline) {
      if (!stop_.IsSet()) slot = FindBuffer(clip.key, field, r.data_kind, chain_length);
      if (slot == nullptr) Sleep(10);
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now() - start).count();
    if (waited > 0) {
      services_.LogCategory(audio ? kLogAudioWaits : kLogVideoWaits,
                            Format("%s Frame [%d] of  [ %s ] requested but was not cache; Wait "
                                   "time = %d ms",
                                   audio ? "Audio" : "Video", frame_number,
                                   ToUtf8(clip.name).c_str(), static_cast<int>(waited)));
    }
  }
  if (slot == nullptr) {
    services_.Log(Format("%s Frame [%d] of  [ %s ] requested but not delivered",
                         audio ? "Audio" : "Video", frame_number, ToUtf8(clip.name).c_str()));
    return nullptr;
  }
  const std::uint32_t type = PictureType(*slot);
  if (slot->record_type == kRecordVideo && type <= 2) last_reference_field_ = field;
  return slot;
}

// Returns the number of bytes written, 0 when the field is not cached, has no ancillary bytes or
// no destination is given. Reduced output keeps the first 1440 bytes of each 1920-byte line; when
// the sizes do not fit, the data is copied unchanged and cut at capacity.
std::uint32_t MediaStreamer::CopyAncillary(const ClipView& clip, std::int32_t field,
                                           bool reduced_1080, std::uint8_t* destination,
                                           std::uint32_t capacity) {
  StreamBuffer* slot = FindBuffer(clip.key, field, kDataKindCompressed, 0);
  if (slot == nullptr || destination == nullptr) return 0;
  const std::uint32_t size = std::min(slot->ancillary_size, slot->payload_size);
  if (size == 0) return 0;
  if (reduced_1080 && size >= 4) {
    const std::uint32_t lines = ReadLe32(slot->data);
    // Line count plus 2, rounded up to a multiple of 8: 10 lines give 16, so 19216 source bytes
    // are needed and 14416 are written. The 64-bit sums keep a huge line count from wrapping past
    // the checks.
    const std::uint64_t header = (static_cast<std::uint64_t>(lines) + 9) & ~7ull;
    if (header + static_cast<std::uint64_t>(lines) * 1920 <= size &&
        header + static_cast<std::uint64_t>(lines) * 1440 <= capacity) {
      std::memcpy(destination, slot->data, static_cast<std::size_t>(header));
      for (std::uint32_t i = 0; i < lines; ++i) {
        std::memcpy(destination + header + static_cast<std::size_t>(i) * 1440,
                    slot->data + header + static_cast<std::size_t>(i) * 1920, 1440);
      }
      return static_cast<std::uint32_t>(header + static_cast<std::uint64_t>(lines) * 1440);
    }
  }
  const std::uint32_t n = std::min(size, capacity);
  std::memcpy(destination, slot->data, n);
  return n;
}

}  // namespace brennic
