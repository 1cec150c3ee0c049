/*
 * Fetches the still picture of a clip from the media server and draws it into a bitmap that the
 * caller has prepared. Render derives the drawing flags from the clip record, then Fetch runs a
 * small transfer and keeps the payloads of up to two records, and Draw turns the first payload
 * into a full raster and scales it into the target. Draw relies on the clip type and payload left
 * by Fetch and on the flags set by Render, so the order matters. Most failures along the way are
 * thrown as CBrennicException.
 */
#include "Modules/Brennic/picon_picture.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/clip_record.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/streamer_manager.h"
#include "Modules/Brennic/transaction_socket.h"
#include "Modules/Brennic/zyrk_socket.h"

namespace brennic {
namespace {

constexpr std::int64_t kRasterWidth = 720;

// For these types PictureBitmap returns a view without setting pixels, which Draw treats as a
// failure.
bool HasNoPicture(std::uint32_t clip_type) {
  return (clip_type >= 1 && clip_type <= 6) || clip_type == 9;
}

[[noreturn]] void Fail() { throw CBrennicException(u""); }

}  // namespace

// The payload starts with four little-endian 32-bit values, the block's left, top, right and
// bottom, followed by 32-bit pixels. A block that covers the whole raster is used in place, so the
// payload must outlive the view; any other block is copied into a raster owned by the view.
BitmapView PictureBitmap(const std::vector<std::uint8_t>& payload, std::uint32_t clip_type,
                         std::int32_t standard) {
  BitmapView view;
  if (HasNoPicture(clip_type) || payload.size() < 16) return view;
  const std::int64_t height = standard == kStandard625 ? 576 : 486;
  view.width = static_cast<std::int32_t>(kRasterWidth);
  view.height = static_cast<std::int32_t>(height);
  view.bits = 32;
  view.stride = kRasterWidth * 4;
  const auto x0 = static_cast<std::int32_t>(ReadLe32(payload.data()));
  const auto y0 = static_cast<std::int32_t>(ReadLe32(payload.data() + 4));
  const auto x1 = static_cast<std::int32_t>(ReadLe32(payload.data() + 8));
  const auto y1 = static_cast<std::int32_t>(ReadLe32(payload.data() + 12));
  const std::size_t raster_bytes = static_cast<std::size_t>(kRasterWidth * height * 4);
  if (x0 == 0 && y0 == 0 && x1 == kRasterWidth && y1 == height &&
      payload.size() >= 16 + raster_bytes) {
    view.pixels = payload.data() + 16;
    return view;
  }
  view.owned.assign(raster_bytes, 0);
  view.pixels = view.owned.data();
  // Computed in 64 bits, because the edges come from the stream and their difference may not fit
  // in 32. An empty or reversed block leaves the raster black.
  const std::int64_t block_width = static_cast<std::int64_t>(x1) - x0;
  if (block_width <= 0) return view;
  const std::int64_t cx0 = std::max<std::int64_t>(0, x0);
  const std::int64_t cx1 = std::min<std::int64_t>(kRasterWidth, x1);
  const std::int64_t cy0 = std::max<std::int64_t>(0, y0);
  const std::int64_t cy1 = std::min<std::int64_t>(height, y1);
  for (std::int64_t y = cy0; y < cy1 && cx1 > cx0; ++y) {
    // Skips the rows and columns cut off by the raster edge. With x0 = -10 and x1 = 710, the first
    // visible row starts at byte 16 + 10 * 4 = 56 and copies 710 pixels.
    const std::int64_t from = 16 + ((y - y0) * block_width + (cx0 - x0)) * 4;
    std::int64_t bytes = (cx1 - cx0) * 4;
    // Offsets grow with y, so once the payload is used up no later row has data. A row that is
    // partly there is copied as far as it goes.
    if (from >= static_cast<std::int64_t>(payload.size())) break;
    bytes = std::min<std::int64_t>(bytes, static_cast<std::int64_t>(payload.size()) - from);
    std::memcpy(view.owned.data() + (y * kRasterWidth + cx0) * 4, payload.data() + from,
                static_cast<std::size_t>(bytes));
  }
  return view;
}

PiconPicture::PiconPicture(StreamerManager& manager) : manager_(manager) {}

void PiconPicture::Fetch(const ClipId& clip, std::uint32_t clip_type, std::int32_t field) {
  clip_ = clip;
  clip_type_ = clip_type;
  // Cleared before anything can fail, so a failed fetch does not leave the picture of an earlier
  // clip behind.
  first_.clear();
  second_.clear();
  CZyrkSocket* command = manager_.CommandSocket();
  if (command == nullptr) Fail();
  const Services& services = manager_.services();
  CTransactionSocket socket(services);
  socket.SetPort(manager_.TransactionPort());
  socket.SetTuning(manager_.tuning().streamer.data);
  // Must come before StartTransfer, which passes on this socket's local address and port.
  socket.Connect(manager_.ServerHost());
  std::uint32_t job = 0;
  // The position is doubled and two fields are requested: field 10 starts the transfer at 20 with
  // a count of 2.
  if (!command->StartTransfer(clip, socket.LocalAddress(), socket.LocalPort(), true, 6,
                              static_cast<std::uint32_t>(field) * 2, 2, &job)) {
    Fail();
  }
  if (command->WaitJob(job, false).status == 2) Fail();
  // For these types no data is read and both blocks stay empty.
  if (clip_type == 9 || clip_type == 1 || clip_type == 2 || clip_type == 3) return;

  // The first data may take a while; the wait ends with the data socket's receive time-out.
  std::this_thread::sleep_for(std::chrono::milliseconds(first_data_delay_ms));
  const auto start = std::chrono::steady_clock::now();
  // A negative setting counts as zero, which allows one readiness test before the fetch fails.
  const auto limit = std::chrono::milliseconds(
      std::max(0, services.Setting(setting::kTimeoutDataSocketReceive, 10000)));
  SocketTuning tuning = socket.Tuning();
  // Each test waits briefly, so the loop gets to compare the elapsed time with the limit.
  tuning.readable_wait_ms = readable_test_ms;
  socket.SetTuning(tuning);
  while (!socket.IsReadable(true)) {
    if (std::chrono::steady_clock::now() - start >= limit) Fail();
  }
  std::uint8_t header[kHeaderSizeV1];
  std::size_t size = kHeaderSizeV0;
  for (int record = 0; record < 2; ++record) {
    // The second record is optional; if no data is ready for it, the fetch ends normally with the
    // first.
    if (record > 0 && !socket.IsReadable(true)) break;
    // The header length depends on its version, 60 or 72 bytes, so the lead is read first to learn
    // how much follows.
    socket.ReceiveExact(header, kHeaderLead);
    size = HeaderSizeFor(header, size);
    socket.ReceiveExact(header + kHeaderLead, static_cast<std::int32_t>(size - kHeaderLead));
    // An invalid header ends the reading without an exception and keeps what was stored before it;
    // an unexpected type or an excessive size throws.
    if (!(size == kHeaderSizeV0 ? IsValidHeader60(header) : IsValidHeader72(header))) break;
    const HeaderView v(header, size);
    if (v.type() > kRecordClipInfo) Fail();
    const std::uint64_t payload = v.PayloadSize();
    // Checked before the size is used for the allocation and narrowed to 32 bits for the receive
    // call.
    if (payload > kMaxRecordPayload) Fail();
    const auto wait_start = std::chrono::steady_clock::now();
    while (payload > 0 && !socket.IsReadable(false)) {
      std::uint32_t status = 0;
      // Reached just while no data is readable: a nonzero status means the job is no longer
      // running, so waiting on is pointless.
      if (command->QueryJobStatus(job, &status) && status != 0) Fail();
      if (std::chrono::steady_clock::now() - wait_start >= limit) Fail();
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    std::vector<std::uint8_t> block(static_cast<std::size_t>(payload));
    if (payload > 0) socket.ReceiveExact(block.data(), static_cast<std::int32_t>(payload));
    (record == 0 ? first_ : second_) = std::move(block);
  }
}

// The target must already hold a DIB header, which supplies the size and depth, with room for the
// pixels behind it. A negative height marks top-down rows, hence the absolute value.
void PiconPicture::Draw(std::uint8_t* target) {
  const DibInfo info = ReadDibInfo(target);
  const std::uint32_t row = DibRowBytes(info.width, info.bits);
  const std::size_t pixels =
      static_cast<std::size_t>(row) * static_cast<std::size_t>(std::abs(info.height));
  if (clip_type_ == 15 || no_picture_a || no_picture_b || no_picture_c) {
    // Nothing fills the prepared pictures of these cases: the picture is plain black.
    std::memset(target + kDibHeaderSize, 0, pixels);
    return;
  }
  // The view may point into first_, which therefore has to stay unchanged until BitmapToDib has
  // run.
  const BitmapView bitmap = PictureBitmap(first_, clip_type_, VideoStandard());
  if (bitmap.pixels == nullptr) Fail();
  const std::vector<std::uint8_t> dib = BitmapToDib(bitmap);
  if (dib.empty()) Fail();
  if (!letterbox) {
    ScaleDib(dib.data(), target);
    return;
  }
  // The picture is squeezed into a 16:9 band centred between black bars: a 160 by 120 target gets
  // a band of 90 rows starting at row 15.
  const std::int32_t band_height = info.width * 9 / 16;
  // Same width and depth as the target, so one row size serves both in the copy below.
  std::vector<std::uint8_t> band = MakeDib(info.width, band_height, info.bits);
  if (band.empty()) return;
  ScaleDib(dib.data(), band.data());
  std::memset(target + kDibHeaderSize, 0, pixels);
  const std::int32_t offset = (std::abs(info.height) - band_height) / 2;
  for (std::int32_t y = 0; y < band_height; ++y) {
    const std::int32_t to = offset + y;
    // A target lower than the band loses rows at both ends: at 160 by 80 the offset is -5, and
    // five rows are skipped at the top and five at the bottom.
    if (to < 0 || to >= std::abs(info.height)) continue;
    std::memcpy(target + kDibHeaderSize + static_cast<std::size_t>(to) * row,
                band.data() + kDibHeaderSize + static_cast<std::size_t>(y) * row, row);
  }
}

// Fetch also runs for clips that end up black, so a failed transfer throws for them too. Byte 8 of
// the header packs the clip type in its low four bits and the letterbox mark in bit 4: 0x17 is
// type 7 with letterbox.
void PiconPicture::Render(const BrennicDefinitions::IdDataRecord& record, std::int32_t field,
                          std::uint8_t* target) {
  const std::uint32_t flags = record.Flags;
  is_sub_clip = (flags & 0x08) != 0;
  // A clip that cannot be played shows no picture.
  no_picture_a = !IsUsable(record, false);
  no_picture_b = Flag4Effective(record);
  // Project clips (with or without the "@Uxto" name) and virtual-data clips.
  no_picture_c = IsProjectMarker(record) || IsVirtualDataClip(record);
  // Bit 0x04 is removed before the test, so flags of 0x04 alone still count as plain, while 0x0C
  // does not.
  plain_flags = ((flags & ~0x04u) & (0x04 | 0x08 | 0x10 | 0x80)) == 0;
  letterbox = (record.Header[8] & 0x10) != 0;
  raw_video_clip = (flags & 0x08) == 0 && (record.Header[8] & 0x0F) == 7;
  Fetch(ClipId::FromBytes(record.Header), record.Header[8] & 0x0F, field);
  Draw(target);
}

}  // namespace brennic
