/*
 * Carries texts to the host's window by posted messages, in two ways. Information and error texts
 * are copied into a pooled record whose address travels in the message, and the host owns it until
 * ReturnRecord. Status texts stay in their item's entry; the message carries the item number, and
 * ReadStatusRecord fetches the text. One mutex guards the pool and another each entry.
 */
#include "Modules/Rirade/monitor_channel.h"

#include <cstring>

#include "Modules/Rirade/utf16.h"

namespace rirade {

void CopyMonitorText(std::u16string_view text, char16_t* out) {
  const std::u16string_view cut = CutUtf16(text, MonitorChannel::kTextUnits);
  // Records are reused, so the clear removes an earlier, longer text. With at most 399 units
  // copied, the last of the 400 stays zero.
  std::memset(out, 0, 400 * sizeof(char16_t));
  std::memcpy(out, cut.data(), cut.size() * sizeof(char16_t));
}

std::unique_ptr<MonitorChannel> MonitorChannel::Create(CMonitorWindow* window,
                                                       std::uint32_t info_id,
                                                       std::uint32_t status_id,
                                                       std::uint32_t error_id) {
  try {
    std::unique_ptr<MonitorChannel> channel(
        new MonitorChannel(window, info_id, status_id, error_id));
    // Room for every record up front means push_back cannot throw and leak the one just made.
    channel->pool_.reserve(kRecordCount);
    for (std::size_t i = 0; i < kRecordCount; ++i)
      channel->pool_.push_back(new MonitorTextRecord{});
    return channel;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

MonitorChannel::MonitorChannel(CMonitorWindow* window, std::uint32_t info_id,
                               std::uint32_t status_id, std::uint32_t error_id)
    : window_(window), info_id_(info_id), status_id_(status_id), error_id_(error_id) {}

MonitorChannel::~MonitorChannel() {
  for (MonitorTextRecord* record : pool_) delete record;
}

MonitorTextRecord* MonitorChannel::TakeRecord() {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr || pool_.empty()) return nullptr;
  MonitorTextRecord* record = pool_.back();
  pool_.pop_back();
  return record;
}

void MonitorChannel::ReturnRecord(MonitorTextRecord* record) {
  std::lock_guard lock(mutex_);
  pool_.push_back(record);
}

std::size_t MonitorChannel::free_records() const {
  std::lock_guard lock(mutex_);
  return pool_.size();
}

void MonitorChannel::PostText(std::uint32_t message, std::u16string_view text) {
  // With every record at the host, the text is dropped until records come back.
  MonitorTextRecord* record = TakeRecord();
  if (record == nullptr) return;
  CopyMonitorText(text, record->text);
  // Once the post succeeds the record is the host's and may already be back in the pool, so it is
  // not touched again. A refused post leaves it here to return.
  if (!window_->PostMonitorMessage(message, reinterpret_cast<std::uintptr_t>(record), 0)) {
    ReturnRecord(record);
  }
}

void MonitorChannel::PostInfoText(std::u16string_view text) { PostText(info_id_, text); }
void MonitorChannel::PostErrorText(std::u16string_view text) { PostText(error_id_, text); }

void MonitorChannel::PostStatusText(std::uint32_t item, std::u16string_view text) {
  if (item >= static_cast<std::uint32_t>(kStatusItemCount)) return;
  StatusEntry& entry = entries_[item];
  std::lock_guard lock(entry.mutex);
  CopyMonitorText(text, entry.text);
  // While a message is on its way, a newer text only replaces the one the host will read.
  if (entry.posted || window_ == nullptr) return;
  // Posted under the entry's lock, which ReadStatusRecord also takes, so the flag and the text
  // change together. A refused post leaves the flag false, and the next text tries again.
  entry.posted = window_->PostMonitorMessage(status_id_, item, 0);
}

void MonitorChannel::ReadStatusRecord(char16_t* buffer, std::uint32_t item) {
  if (buffer == nullptr || item >= static_cast<std::uint32_t>(kStatusItemCount)) return;
  StatusEntry& entry = entries_[item];
  std::lock_guard lock(entry.mutex);
  std::memcpy(buffer, entry.text, sizeof entry.text);
  entry.posted = false;
}

void MonitorChannel::DrainPendingMessages() {
  if (window_ == nullptr) return;
  for (const std::uint32_t message : {error_id_, info_id_, status_id_}) {
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    // No lock is held here, so the handlers can call ReturnRecord and ReadStatusRecord.
    while (window_->TakePendingMessage(message, &wparam, &lparam)) {
      window_->SendMonitorMessage(message, wparam, lparam);
    }
  }
}

}  // namespace rirade
