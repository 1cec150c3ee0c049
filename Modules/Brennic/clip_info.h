#pragma once

// The clip-information object the host opens by key or by name: the clip's record and its
// user-data transfers over a transaction socket.

#include <cstdint>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_record.h"

namespace brennic {

class StreamerManager;

class CClipInfo final : public BrennicDefinitions::CClipInfoObj {
 public:
  CClipInfo(StreamerManager& manager, RecordPtr record)
      : manager_(manager), record_(std::move(record)) {}

  void Release() override;
  IdDataRecord* GetIdData(IdDataRecord** record) override;
  bool ReadUserData(BrennicDefinitions::UserDataList* list, bool force) override;
  bool WriteUserData(BrennicDefinitions::UserDataList* list) override;
  bool IsValid() override { return valid_; }

  // The wait between starting a read transfer and reading its data.
  int read_delay_ms = 100;

 private:
  bool Read(BrennicDefinitions::UserDataList& list, bool force);
  bool Write(const BrennicDefinitions::UserDataList& list);

  StreamerManager& manager_;
  bool valid_ = true;
  RecordPtr record_;
};

}  // namespace brennic
