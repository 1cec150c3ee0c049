#pragma once

// The ID status records of the rundown's ID validation as the server link's flows fill them:
// the validation's pending request (tags 20, 21, 91..98) and the catalogue walk's record of each
// listed clip (outside the start-up load), which goes to the playlist rows that name the clip.

#include <functional>

#include "console/mediadb/catalogue_refresh.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/id_flow_effects.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace serverlink {

// ValidationIdStatus: IdValidation::PendingIdRequest().
class ValidationRecordPort : public IdValidationPort {
 public:
  ValidationRecordPort(rundown::IdValidation& validation, const foundation::SettingsStore& settings,
                       const platform::Clock& clock)
      : validation_(validation), settings_(settings), clock_(clock) {}

  QString ShortId() const override;
  void SetShortId(const QString& id) override;
  void SetMissing() override;
  void TakeIdInformation(QByteArrayView info) override;
  void SetFlagBytes(QByteArrayView bytes) override;
  void SetField(int field, const QString& text) override;
  void CheckCifsClip() override;
  void Apply(int channel, bool second) override;

 private:
  rundown::IdStatusRecord& Record() { return validation_.PendingIdRequest(); }

  rundown::IdValidation& validation_;
  const foundation::SettingsStore& settings_;
  const platform::Clock& clock_;
};

// CatalogueIdStatus: IdValidation::LoadedClipIdStatus(), filled as the catalogue walks the
// server's list and applied to the rows with the second-ID rule. Nothing is done while the
// start-up load runs (`catalogue_loading`).
class CatalogueWalkStatus : public mediadb::CatalogueWalkObserver {
 public:
  CatalogueWalkStatus(rundown::IdValidation& validation, const foundation::SettingsStore& settings,
                      const platform::Clock& clock, std::function<bool()> catalogue_loading,
                      std::function<bool()> long_text_mode)
      : validation_(validation),
        settings_(settings),
        clock_(clock),
        catalogue_loading_(std::move(catalogue_loading)),
        long_text_mode_(std::move(long_text_mode)) {}

  void OnWalkClipInfo(int channel, const mediadb::ClipInfoRecord& record,
                      QByteArrayView info) override;
  void OnWalkIdFlags(int channel, QByteArrayView flag_bytes) override;
  void OnWalkField(int channel, int field, const QString& text) override;
  void OnWalkFieldsDone(int channel) override;

 private:
  bool Loading() const { return catalogue_loading_ && catalogue_loading_(); }
  rundown::IdStatusRecord& Record() { return validation_.LoadedClipIdStatus(); }

  rundown::IdValidation& validation_;
  const foundation::SettingsStore& settings_;
  const platform::Clock& clock_;
  std::function<bool()> catalogue_loading_;
  std::function<bool()> long_text_mode_;
};

// The text fields 1 (storage), 11 (conjoin ID), 12, 13 and 14..17 (user fields) into a record.
void SetIdStatusField(rundown::IdStatusRecord& record, int field, const QString& text);

}  // namespace serverlink
