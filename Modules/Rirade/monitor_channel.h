#pragma once

// The channel to the host's status monitor window: information and error texts travel in
// records from a pool of 1000 that the host gives back after showing them; each of the 26 status
// items keeps its latest text and posts one message until the host has read it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Modules/Rirade/shared_interface.h"

namespace rirade {

// `limit` units of `text` at most, not ending in half a surrogate pair, into `out` with a
// terminator; the units after it are cleared. `out` holds 400 units.
void CopyMonitorText(std::u16string_view text, char16_t* out);

class MonitorChannel {
 public:
  static constexpr std::size_t kRecordCount = 1000;
  static constexpr std::size_t kTextUnits = 399;

  // Null when the records cannot be had.
  static std::unique_ptr<MonitorChannel> Create(CMonitorWindow* window, std::uint32_t info_id,
                                                std::uint32_t status_id, std::uint32_t error_id);
  // Frees the records in the pool; records still with the host stay theirs.
  ~MonitorChannel();
  MonitorChannel(const MonitorChannel&) = delete;
  MonitorChannel& operator=(const MonitorChannel&) = delete;

  void PostInfoText(std::u16string_view text);
  void PostErrorText(std::u16string_view text);
  // Keeps the item's latest text and posts the item once until the host reads it.
  void PostStatusText(std::uint32_t item, std::u16string_view text);
  void ReadStatusRecord(char16_t* buffer_400_units, std::uint32_t item);
  void ReturnRecord(MonitorTextRecord* record);
  // Hands the messages still queued for the window to it synchronously, error texts first, then
  // information texts, then status items, so that the host shows them and gives the records
  // back. Runs on the window's thread, whose handlers call back into the library.
  void DrainPendingMessages();

  std::size_t free_records() const;

 private:
  MonitorChannel(CMonitorWindow* window, std::uint32_t info_id, std::uint32_t status_id,
                 std::uint32_t error_id);
  MonitorTextRecord* TakeRecord();
  void PostText(std::uint32_t message, std::u16string_view text);

  struct StatusEntry {
    std::mutex mutex;
    char16_t text[400] = {};
    bool posted = false;
  };

  CMonitorWindow* const window_;
  const std::uint32_t info_id_, status_id_, error_id_;
  mutable std::mutex mutex_;
  std::vector<MonitorTextRecord*> pool_;
  StatusEntry entries_[kStatusItemCount];
};

}  // namespace rirade
