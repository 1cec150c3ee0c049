#include "console/app/wiring/id_flows_wiring.h"

#include <QObject>

#include "console/app/wiring/id_status_records.h"
#include "console/foundation/activity_log.h"
#include "console/mediadb/catalogue_link.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/ini_qt.h"

namespace serverlink {

namespace {

const QString kJobTimer = QStringLiteral("timeIdJobs");
constexpr int kJobTimerMs = 500;

class IdFlowsArea : public QObject {
 public:
  IdFlowsArea(station::StationParts& parts, ChannelViewSink& views,
              rundown::IdValidation& validation)
      : QObject(&parts.registry),
        checks_(parts.link, parts.reply_handlers, parts.messages),
        flows_(parts.link, parts.reply_handlers, views, parts.bindings, parts.prompt, checks_),
        validation_port_(validation, parts.settings, parts.clock),
        walk_status_(
            validation, parts.settings, parts.clock,
            [&parts] {
              return parts.catalogue.first_load() || parts.reply_handlers.CatalogueLoading();
            },
            [&parts] { return parts.reply_handlers.LongTextMode(); }) {
    flows_.Register();
    flows_.SetValidation(&validation_port_);
    flows_.SetAudioChannelModes(&parts.tables.AudioChannelCount);
    flows_.hooks().walk_id_missing = [&parts](int channel) {
      parts.catalogue_refresh.OnClipInfoMissing(channel);
    };
    flows_.hooks().job_limit_ms = [this, &parts] {
      if (job_limit_ms_ == 0 && !parts.settings_file_path.isEmpty()) {
        job_limit_ms_ = JobLimitFromSettingsFile(parts.settings_file_path);
      }
      return job_limit_ms_ > 0 ? job_limit_ms_ : kDefaultJobLimitMs;
    };
    parts.catalogue_refresh.set_walk_observer(&walk_status_);
    mediadb::WireCatalogueIdText(
        parts.link, parts.reply_handlers,
        {parts.catalogue_refresh, parts.catalogue, parts.categories, {}},
        [this](int channel, int tag, const QByteArray& payload, const QString& text) {
          flows_.OnIdText(channel, tag, payload, text);
        });
    parts.registry.AddTimer(kJobTimer, kJobTimerMs, /*running_at_load=*/true,
                            [this] { flows_.jobs().Tick(); });
  }

  IdFlows& flows() { return flows_; }

 private:
  ReplyChecks checks_;
  IdFlows flows_;
  ValidationRecordPort validation_port_;
  CatalogueWalkStatus walk_status_;
  std::int64_t job_limit_ms_ = 0;
};

}  // namespace

std::int64_t JobLimitFromSettingsFile(const QString& settings_file) {
  bool ok = false;
  const double seconds =
      platform::ReadIniValue(settings_file, QStringLiteral("General_Settings"),
                             QStringLiteral("Server_Job_Timeout"), QStringLiteral("300"))
          .trimmed()
          .toDouble(&ok);
  if (!ok || !(seconds > 0) || seconds > 86400) return kDefaultJobLimitMs;
  return static_cast<std::int64_t>(seconds * 1000);
}

IdFlowsWiring RegisterWithStation(station::StationParts& parts, ChannelViewSink& views,
                                  rundown::IdValidation& validation) {
  auto* area = new IdFlowsArea(parts, views, validation);
  return {&area->flows()};
}

}  // namespace serverlink
