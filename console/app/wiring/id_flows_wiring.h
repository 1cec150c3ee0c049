#pragma once

// The ID flows' part of the composed console, registered with the station once: the flows on
// the server link, the ID validation's records behind them, the catalogue walk's row status,
// the catalogue's ID texts handed on to the flows, and the timer that gives up server jobs that
// never end ("timeIdJobs", from load on). The job limit is General_Settings/Server_Job_Timeout
// of the settings file, in seconds (300 when it is not set).

#include <QString>
#include <cstdint>

namespace station {
struct StationParts;
}
namespace rundown {
class IdValidation;
}

namespace serverlink {

class ChannelViewSink;
class IdFlows;

// What other areas reach; everything lives as long as the registry.
struct IdFlowsWiring {
  // The requesters fill its state() before their first request; the ID dialogs implement
  // IdFlowEffects and pass it to SetEffects().
  IdFlows* flows = nullptr;
};

// `views` is the one view sink the link writes to (the main window's); `validation` the ID
// validation (FoundationWiring::id_validation). Call after the catalogue is wired.
IdFlowsWiring RegisterWithStation(station::StationParts& parts, ChannelViewSink& views,
                                  rundown::IdValidation& validation);

// The job limit in milliseconds from the settings file's General_Settings/Server_Job_Timeout
// (seconds; a missing, unreadable or non-positive value gives 300 s).
std::int64_t JobLimitFromSettingsFile(const QString& settings_file);

}  // namespace serverlink
