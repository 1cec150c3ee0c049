/*
 * Delivers the VBI data for timeline frames from clips that a server sends over a data socket. The
 * caller's thread maps a frame to a field and, when the frame enters another timeline entry,
 * starts a new transfer. The fetch thread then reads records, adapts their line width and fills
 * the slot ring, where the caller waits for its field. transfer_lock_ is held while one record is
 * received, and work_lock_ covers replacing the socket and the work buffer. Where locks nest, the
 * order is transfer, work, slots.
 */
#include "Modules/Brennic/vbi_stream.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

// Starting size of the receive buffer; larger payloads make it grow.
constexpr std::size_t kReceiveBufferBytes = 2u << 20;

std::int64_t Round(double v) { return static_cast<std::int64_t>(v + 0.5); }

}  // namespace

CStreamVbiQef::CStreamVbiQef(StreamerManager& manager)
    : manager_(manager), services_(manager.services()), slots_(services_.own_allocator) {
  // Started in the constructor body, when the members the thread uses already exist. GetVbi
  // answers -2 until the thread has set running_.
  fetch_thread_ = std::thread(&CStreamVbiQef::FetchThread, this);
}

// Release must have joined the fetch thread before this runs, because destroying a joinable
// std::thread ends the program.
CStreamVbiQef::~CStreamVbiQef() = default;

// Stops the thread before freeing what it uses, then deletes the object, which must therefore come
// from new and not be touched afterwards.
void CStreamVbiQef::Release() {
  stop_.store(true);
  quit_.Set();
  {
    // A receive that waits for data ends at once.
    std::lock_guard guard(work_lock_);
    // Shutting down wakes a blocked receive but keeps the handle open until the thread has been
    // joined.
    if (data_socket_ != nullptr) ::shutdown(data_socket_->Handle(), SHUT_RDWR);
  }
  if (fetch_thread_.joinable()) fetch_thread_.join();
  data_socket_.reset();
  picture_decoder_.reset();
  slots_.FreeSlots();
  clips_.clear();
  delete this;
}

// Keeps the caller's pointer, so the timeline must stay alive while it is set. Returns the number
// of entries, or 0 for a null or empty timeline and after an exception.
int CStreamVbiQef::SetTimeline(const BrennicDefinitions::VbiTimeline* timeline) {
  try {
    clips_.clear();
    // These point into the old timeline and its clips. Clearing them makes the next GetVbi look
    // its entry up afresh.
    current_entry_ = nullptr;
    current_clip_ = nullptr;
    timeline_ = timeline;
    if (timeline == nullptr || timeline->Entries == nullptr) return 0;
    const auto* first = timeline->Entries->First;
    const auto* end = timeline->Entries->End;
    if (first == nullptr || end == nullptr || end <= first) return 0;
    CZyrkSocket* link = manager_.CommandSocket();
    for (const auto* e = first; e != end; ++e) {
      RecordPtr record;
      if (link != nullptr) {
        record = LoadIdRecord(*link, services_, ClipId::FromWords(e->ClipIdLow, e->ClipIdHigh),
                              true, ProcessProxyH264Setting());
      }
      // A null record is stored too, so that index i in clips_ belongs to entry i.
      clips_.push_back(std::move(record));
    }
    return static_cast<int>(end - first);
  } catch (...) {
    return 0;
  }
}

// Answers -2 while the thread is not running or no timeline is set, -1 for a frame without a
// field, and otherwise the code from FindField. Either output pointer may be null. The data stays
// in the ring's slot and is not copied.
int CStreamVbiQef::GetVbi(const void** data, int frame, std::uint32_t* size,
                          std::uint32_t timeout_ms) {
  auto clear = [&] {
    if (data != nullptr) *data = nullptr;
    if (size != nullptr) *size = 0;
  };
  try {
    if (!running_.load() || timeline_ == nullptr || timeline_->Entries == nullptr) {
      clear();
      return -2;
    }
    const std::int64_t f = PositionAt(frame);
    if (f == -1) {
      clear();
      return -1;
    }
    // FindField leaves these as they are when it answers kNothing, so they start empty.
    const std::uint8_t* found = nullptr;
    std::uint32_t bytes = 0;
    const int code = slots_.FindField(static_cast<std::int32_t>(f), static_cast<int>(timeout_ms),
                                      end_of_data_, &found, &bytes);
    if (data != nullptr) *data = found;
    if (size != nullptr) *size = bytes;
    return code;
  } catch (...) {
    clear();
    return -1;
  }
}

// Turns a timeline frame into a field number counted from the start of the current transfer.
// Entering another clip entry also starts that clip's transfer. Start is inside an entry and End
// outside, so a frame on the border of two adjoining entries matches the later one.
std::int64_t CStreamVbiQef::PositionAt(int frame) {
  const double r = timeline_->FieldRate;
  const std::uint64_t t0 = timeline_->StartTime;
  auto position = [&](std::uint64_t time) {
    return Round((static_cast<double>(time) - static_cast<double>(t0)) / 1e9 * r);
  };
  // Has to come before the division by the rate below.
  if (r <= 0) return -1;
  const auto t = static_cast<std::uint64_t>(static_cast<double>(t0) + frame / r * 1e9);
  // The frame is still in the current entry, so the running transfer goes on. After the end of
  // data the answer is -1 without a search of the ring.
  if (current_entry_ != nullptr && position(current_entry_->Start) <= frame &&
      frame < position(current_entry_->End)) {
    if (current_entry_->Kind != 0 || end_of_data_.load()) return -1;
    return FieldOfTime(*timeline_, *current_entry_, t, current_clip_ != nullptr) - first_field_;
  }
  // Makes the fetch thread leave its loop after the current record, while the new entry is being
  // set up.
  data_requested_.Reset();
  const auto* first = timeline_->Entries->First;
  const auto* end = timeline_->Entries->End;
  const BrennicDefinitions::VbiTimelineEntry* entry = nullptr;
  std::size_t index = 0;
  for (const auto* e = first; e != nullptr && e < end; ++e) {
    if (position(e->Start) <= frame && frame < position(e->End)) {
      entry = e;
      index = static_cast<std::size_t>(e - first);
      break;
    }
  }
  if (entry == nullptr) return -1 - first_field_;
  current_entry_ = entry;
  current_clip_ = index < clips_.size() ? clips_[index].get() : nullptr;
  if (entry->Kind != 0 || (entry->ClipIdLow == 0 && entry->ClipIdHigh == 0) ||
      current_clip_ == nullptr) {
    return -1;
  }
  const std::int64_t f = FieldOfTime(*timeline_, *entry, t, true);
  end_of_data_.store(false);
  picture_lines_.store(false);
  // The part of the entry that lies before the timeline's start. The comparison keeps the unsigned
  // subtraction from wrapping.
  const std::uint64_t skip = t0 > entry->Start ? t0 - entry->Start : 0;
  first_field_ = static_cast<std::int32_t>(Round((entry->SourceOffset + skip) / 1e9 * r));
  field_count_ = static_cast<std::int32_t>(
      Round((static_cast<double>(entry->End) - entry->Start - skip) / 1e9 * r));
  // A request in the middle of an entry starts the transfer there. At rate 50, an entry of 100
  // fields with offset 10 that is asked for field 35 gets first field 35 and count 75, and the
  // function returns 0.
  if (f > first_field_) {
    field_count_ -= static_cast<std::int32_t>(f - first_field_);
    first_field_ = static_cast<std::int32_t>(f);
  }
  field_divisor_.store(entry->FieldBased != 0 ? 1 : 2);
  // Doubling needs a field-based entry and halving one that is not, so the two flags are not set
  // together.
  double_fields_.store(entry->FieldBased != 0 && r <= 30);
  halve_fields_.store(r >= 50 && entry->FieldBased == 0);
  // Numbering restarts with the transfer, so fields left from the last one would match wrong
  // requests.
  slots_.ResetSlots();
  StartTransfer();
  return f - first_field_;
}

// Replaces the data connection and asks the server for the fields from first_field_ on. On false,
// data_requested_ stays reset and the fetch thread keeps waiting.
bool CStreamVbiQef::StartTransfer() {
  CZyrkSocket* link = manager_.CommandSocket();
  auto socket = std::make_unique<CTransactionSocket>(services_);
  socket->SetPort(manager_.TransactionPort());
  socket->SetTuning(manager_.tuning().streamer.data);
  {
    // The fetch thread lets go of the old connection before it is replaced.
    std::lock_guard work(work_lock_);
    // A receive in progress holds transfer_lock_, so the old connection is shut down before that
    // lock is requested; otherwise this could wait for the receive's time-out.
    if (data_socket_ != nullptr) ::shutdown(data_socket_->Handle(), SHUT_RDWR);
  }
  std::lock_guard guard(transfer_lock_);
  {
    std::lock_guard work(work_lock_);
    data_socket_.reset();
  }
  // Cleared again because the receive that was just cut off may have set it through EndTransfer.
  end_of_data_.store(false);
  try {
    // The command below names the local address and port, so the connection has to exist first.
    socket->Connect(manager_.ServerHost());
  } catch (const CBrennicException&) {
    return false;
  }
  if (link == nullptr || current_clip_ == nullptr) return false;
  // Converts to the server's counting. At rate 25 with a frame-based entry, first field 35 becomes
  // 70; MarkFilled divides by the same factor on the way back.
  std::int64_t first = static_cast<std::int64_t>(first_field_) * field_divisor_.load();
  std::int64_t count = static_cast<std::int64_t>(field_count_) * field_divisor_.load();
  if (double_fields_.load()) {
    first *= 2;
    count *= 2;
  }
  if (halve_fields_.load()) {
    first /= 2;
    count /= 2;
  }
  // Negative values are raised to 0 first, as the cast would turn them into huge counts.
  if (!link->StartTransfer(RecordKey(*current_clip_), socket->LocalAddress(), socket->LocalPort(),
                           false, 34, static_cast<std::uint32_t>(std::max<std::int64_t>(0, first)),
                           static_cast<std::uint32_t>(std::max<std::int64_t>(0, count)), &job_)) {
    return false;
  }
  {
    std::lock_guard work(work_lock_);
    data_socket_ = std::move(socket);
  }
  header_size_ = kHeaderSizeV0;
  if (link->WaitJob(job_, false).status == 2) return false;
  clip_info_ = BrennicDefinitions::MediaInfo{};
  FillMediaInfo(link, *current_clip_, &clip_info_);
  FormatCodes codes;
  const bool tall_clip =
      DecodeFormatMask(*current_clip_, &codes) && (codes.raster == 1 || codes.raster == 3);
  // With a tall clip and a different raster height, records without ancillary data get their lines
  // from the decoded picture.
  picture_lines_.store(tall_clip && timeline_->RasterHeight != clip_info_.CodedHeight);
  // Set last, when the socket, the clip information and the flags are ready for the fetch thread.
  data_requested_.Set();
  return true;
}

// Sleeps until a transfer is requested, then receives record by record until the request is reset.
// Waking for quit_ ends the thread.
void CStreamVbiQef::FetchThread() {
  receive_buffer_.resize(kReceiveBufferBytes);
  slots_.ResetSlots();
  running_.store(true);
  for (;;) {
    // Back to the default before each transfer; a clip-info record may set it again.
    tall_raster_.store(false);
    if (modules::Event::WaitAny({&quit_, &data_requested_}, std::chrono::milliseconds(-1)) != 1) {
      break;
    }
    while (data_requested_.IsSet() && !stop_.load()) {
      // Taken anew for each record, so that StartTransfer can get in between two of them.
      std::lock_guard guard(transfer_lock_);
      if (data_socket_ == nullptr) break;
      Receive();
    }
  }
  running_.store(false);
}

// Readers waiting in FindField see the end flag and give up, and resetting the request stops the
// fetch loop.
void CStreamVbiQef::EndTransfer() {
  end_of_data_.store(true);
  data_requested_.Reset();
}

// quit_ is the abort event, so Release need not wait out the ten seconds. Failure is taken from
// the return value.
bool CStreamVbiQef::ReceiveExact(void* buffer, std::size_t bytes) {
  ReceiveRequest request;
  request.buffer = buffer;
  request.count = static_cast<std::int32_t>(bytes);
  request.timeout_ms = 10000;
  request.raise = false;
  request.abort_event = &quit_;
  return data_socket_->Receive(request);
}

// Reads one record: header lead, rest of the header, then the payload. Parts that are not used are
// read as well, since leftover bytes would be taken for the next header.
void CStreamVbiQef::Receive() {
  const auto start = std::chrono::steady_clock::now();
  SocketTuning tuning = data_socket_->Tuning();
  tuning.readable_wait_ms = readable_test_ms;
  data_socket_->SetTuning(tuning);
  // Polls in short waits, so that stop_ is noticed long before the total time runs out.
  while (!data_socket_->IsReadable(true)) {
    if (stop_.load()) return;
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(give_up_ms)) {
      EndTransfer();
      services_.Log(u"Timed out while waiting for data In VBI Qef.");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::uint8_t header[kHeaderSizeV1];
  if (!ReceiveExact(header, kHeaderLead)) return EndTransfer();
  // The word at offset 8 tells which header this is, and so how many bytes are still to come.
  header_size_ = ReadLe32(header + 8) != 0 ? kHeaderSizeV1 : kHeaderSizeV0;
  if (!ReceiveExact(header + kHeaderLead, header_size_ - kHeaderLead)) return EndTransfer();
  // Checked before the lengths and times in the header are used.
  if (!(header_size_ == kHeaderSizeV0 ? IsValidHeader60(header) : IsValidHeader72(header))) {
    services_.Log(u"CheckFormat failed in Vbi stream.");
    return EndTransfer();
  }
  const HeaderView v(header, header_size_);
  switch (v.type()) {
    case kRecordVideo: {
      std::int64_t field = 0;
      if (v.v1()) {
        // Version 1 headers give a start time. With 14400 ticks per field, 100800 ticks is field
        // 7.
        const std::uint64_t ticks =
            tall_raster_.load() ? 14400 : VideoFieldTicks(false, v.duration_ticks());
        field = static_cast<std::int64_t>(v.start_ticks() / ticks);
      } else {
        field = v.start_field_v0();
      }
      const std::uint64_t ancillary = v.video_part2();
      const std::uint64_t picture = v.video_part1();
      const std::uint64_t part3 = v.video_part3();
      // Records beyond the streamer's cap end the data rather than take the memory.
      if (ancillary > kMaxRecordPayload || picture > kMaxRecordPayload ||
          part3 > kMaxRecordPayload) {
        return EndTransfer();
      }
      if (receive_buffer_.size() < picture)
        receive_buffer_.resize(static_cast<std::size_t>(picture));
      // The third part comes first on the wire and is read only to reach the ancillary data.
      if (part3 > 0) {
        std::vector<std::uint8_t> drop(static_cast<std::size_t>(part3));
        if (!ReceiveExact(drop.data(), drop.size())) return EndTransfer();
      }
      if (ancillary != 0) {
        end_of_data_.store(false);
        VbiSlot* slot = slots_.TakeFreeSlot(stop_);
        // A null slot means stop_ is set, so there is no transfer state left to update.
        if (slot == nullptr) return;
        if (!slots_.EnsureCapacity(*slot, static_cast<std::uint32_t>(ancillary)) ||
            !ReceiveExact(slot->data, static_cast<std::size_t>(ancillary))) {
          return EndTransfer();
        }
        {
          std::lock_guard guard(slots_.lock());
          // EnsureCapacity set the size to 0, so it is entered after the data has arrived and
          // before the slot becomes busy.
          slot->size = static_cast<std::uint32_t>(ancillary);
        }
        if (field >= 0) {
          // If the width cannot be adapted, MarkFilled does nothing and the slot remains free for
          // the next record.
          const bool converted = AdaptLineWidth(*slot);
          slots_.MarkFilled(*slot, field, converted,
                            {field_divisor_.load(), double_fields_.load(), halve_fields_.load()},
                            stop_, [this](std::uint8_t* out, std::uint32_t room) {
                              return BuildBlankVanc(captions_, out, room);
                            });
        }
      } else if (!picture_lines_.load()) {
        return EndTransfer();
      }
      // The picture is read even when the ancillary data was used, to reach the next header.
      if (picture > 0 && !ReceiveExact(receive_buffer_.data(), static_cast<std::size_t>(picture))) {
        return EndTransfer();
      }
      if (ancillary == 0 && picture_lines_.load() && field >= 0) {
        VbiSlot* slot = slots_.TakeFreeSlot(stop_);
        if (slot == nullptr) return;
        // The first picture after a clip-info record asks the decoder to reopen.
        CaptureFromPicture(receive_buffer_.data(), static_cast<std::size_t>(picture), *slot,
                           info_came_);
        AdaptLineWidth(*slot);
        slots_.MarkFilled(*slot, field, true,
                          {field_divisor_.load(), double_fields_.load(), halve_fields_.load()},
                          stop_, [this](std::uint8_t* out, std::uint32_t room) {
                            return BuildBlankVanc(captions_, out, room);
                          });
      }
      info_came_ = false;
      break;
    }
    case kRecordAudio: {
      const std::uint64_t bytes = v.PayloadSize();
      if (bytes > kMaxRecordPayload) return EndTransfer();
      // Audio is read and dropped to keep the stream in step.
      std::vector<std::uint8_t> drop(static_cast<std::size_t>(bytes));
      if (bytes > 0 && !ReceiveExact(drop.data(), drop.size())) return EndTransfer();
      break;
    }
    case kRecordClipInfo: {
      const std::uint64_t bytes = v.PayloadSize();
      if (bytes > kMaxRecordPayload) return EndTransfer();
      if (receive_buffer_.size() < bytes) receive_buffer_.resize(static_cast<std::size_t>(bytes));
      if (bytes > 0 && !ReceiveExact(receive_buffer_.data(), static_cast<std::size_t>(bytes))) {
        return EndTransfer();
      }
      // Byte 60 of the clip information selects the tall raster, which changes both the ticks per
      // field and the rows of the decoded picture.
      tall_raster_.store(bytes > 60 && receive_buffer_[60] == 2);
      info_came_ = true;
      break;
    }
    case kRecordEndOfTransfer:
      // end_of_data_ is left alone here, so PositionAt goes on answering and the fields still in
      // the ring can be fetched.
      data_requested_.Reset();
      break;
    default:
      break;
  }
}

// Narrower clips, and a width of 0, count as 720; 1920 stays 1920.
std::uint32_t CStreamVbiQef::ClipLineWidth() const {
  return clip_info_.CodedWidth <= 720 ? 720 : clip_info_.CodedWidth;
}

// Converts a slot's block from the clip's line width to the timeline's. True means the block can
// be used, converted or not; at rates 25 and 50 it is left as it is.
bool CStreamVbiQef::AdaptLineWidth(VbiSlot& slot) {
  if (timeline_ == nullptr) return true;
  const double rate = timeline_->FieldRate;
  if (rate == 25 || rate == 50) return true;
  const std::uint32_t wanted = timeline_->LineWidth;
  const std::uint32_t width = ClipLineWidth();
  if (wanted == 0 || width == 0) return false;
  if (wanted == width) return true;
  std::lock_guard guard(work_lock_);
  std::uint32_t size = 0;
  {
    // The size is read before EnsureCapacity resets it. The guard ends here because EnsureCapacity
    // takes the same non-recursive lock.
    std::lock_guard slot_guard(slots_.lock());
    size = slot.size;
  }
  bool ok = false;
  if (width == 720) {
    ok = Line21ToVanc(captions_, slot.data, size, wanted, &work_buffer_, &services_);
  } else if (wanted == 720) {
    ok = VancToLine21(slot.data, size, width, &work_buffer_, &services_);
  } else {
    ok = VancToVanc(captions_, slot.data, size, width, wanted, &work_buffer_);
  }
  if (!ok || !slots_.EnsureCapacity(slot, static_cast<std::uint32_t>(work_buffer_.size()))) {
    return false;
  }
  // The result was built in work_buffer_, as EnsureCapacity may have replaced the slot's buffer.
  std::memcpy(slot.data, work_buffer_.data(), work_buffer_.size());
  std::lock_guard slot_guard(slots_.lock());
  slot.size = static_cast<std::uint32_t>(work_buffer_.size());
  return true;
}

// Decodes the picture to YUYV and copies VBI lines from its top rows into the slot. MarkFilled
// still has to make the slot visible.
bool CStreamVbiQef::CaptureFromPicture(const std::uint8_t* picture, std::size_t bytes,
                                       VbiSlot& slot, bool reopen) {
  const bool tall = tall_raster_.load();
  const int rows = tall ? 608 : 512;
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(rows) * 1440, 0);
  // Made at the first picture and kept for the following ones.
  if (picture_decoder_ == nullptr) picture_decoder_ = std::make_unique<Mpeg2VideoDecoder>();
  PieceList pieces;
  pieces.Create(picture, static_cast<std::uint32_t>(bytes), 2);
  PictureTarget target;
  target.data = frame.data();
  target.width = 720;
  target.height = rows;
  target.pitch = 1440;
  target.fourcc = kFourCcYuyv;
  picture_decoder_->Decode(pieces, target, false, reopen);
  if (tall) {
    slots_.CaptureLines(frame.data(), static_cast<std::uint32_t>(rows), 7, 22, 32, slot);
  } else {
    slots_.CaptureLines(frame.data(), static_cast<std::uint32_t>(rows), 21, 21, 22, slot);
  }
  return true;
}

}  // namespace brennic
