#include "console/foundation/station/startup_steps.h"

#include <exception>

namespace station {

const std::vector<StartupStepOperation>& StartupOperations() {
  using O = StepOwner;
  static const std::vector<StartupStepOperation> kOperations = {
      {1, "SetSettingsPaths", O::kStation, ""},
      {2, "LoadSettings", O::kStation, ""},
      {3, "CheckSingleInstance", O::kStation, ""},
      {4, "InitStatusColourTypes", O::kArea, "rundown grid"},
      {4, "InitSelectColourTypes", O::kArea, "rundown grid"},
      {4, "LoadGridSettings", O::kArea, "rundown grid"},
      {4, "ApplyPlaylistLabels", O::kMainWindow, ""},
      {5, "LoadUsers", O::kStation, ""},
      {6, "BuildModbusCrcTable", O::kArea, "devices (GPI)"},
      {7, "ResetMosRegisterCountdown", O::kArea, "newsroom (MOS)"},
      {8, "LoadAgencyFilter", O::kStation, ""},
      {9, "SetGridDeleteCaption", O::kStation, ""},
      {10, "SetUserLabelCaptions", O::kMainWindow, ""},
      {11, "LoadMenuCaptions", O::kMainWindow, ""},
      {12, "SetToolbarTips", O::kMainWindow, ""},
      {13, "CreateNewsLinkRundownEntries", O::kMainWindow, ""},
      {14, "SetWindowCaption", O::kMainWindow, ""},
      {15, "LaunchPiconTool", O::kStation, ""},
      {16, "ListenCatalogueTransfer", O::kStation, ""},
      {17, "ApplyBackupMode", O::kMainWindow, ""},
      {18, "CheckZyrkUdpAddress", O::kStation, ""},
      {19, "ResetBankMarks", O::kStation, ""},
      {20, "SetUpRollMasterButtons", O::kMainWindow, ""},
      {21, "SetActiveAddresses", O::kStation, ""},
      {22, "BindDeviceServerSockets", O::kArea, "devices (device-server client)"},
      {23, "ListenPlaylistServer", O::kStation, ""},
      {24, "CreateINewsLineups", O::kArea, "newsroom (iNews)"},
      {24, "ListenINews", O::kArea, "newsroom (iNews)"},
      {25, "CreateKtrxRundowns", O::kArea, "newsroom (KTRX)"},
      {25, "ListenKtrx", O::kArea, "newsroom (KTRX)"},
      {26, "CreateMosRunningOrders", O::kArea, "newsroom (MOS)"},
      {27, "WriteProgramStarted", O::kStation, ""},
      {28, "SetFocusControlMarks", O::kMainWindow, ""},
      {29, "AllocateCatalogue", O::kStation, ""},
      {29, "LoadCatalogueBrowser", O::kArea, "catalogue browser"},
      {30, "OpenGpiBoard", O::kArea, "devices (GPI)"},
      {31, "CreatePlayListsFolder", O::kStation, ""},
      {32, "ShowSplash", O::kArea, "foundation windows (splash)"},
      {33, "CreateIdDialogLists", O::kArea, "ID dialogs"},
      {33, "LoadUserFieldLists", O::kArea, "ID dialogs"},
      {33, "SizePackageBank", O::kArea, "package builder"},
      {33, "SetChannelStartingValues", O::kStation, ""},
      {34, "SetSearchMenuCaptions", O::kMainWindow, ""},
      {35, "LoadRouterIcons", O::kMainWindow, ""},
      {35, "LoadRouterNameLists", O::kArea, "devices (router name lists)"},
      {36, "EnableKnobSettingsMenu", O::kMainWindow, ""},
      {37, "OpenKnobPort", O::kStation, ""},
      {38, "OpenModbusPort", O::kArea, "devices (GPI)"},
      {39, "LoadReplayBanks", O::kStation, ""},
      {40, "LoadPackageAutoSave", O::kStation, ""},
      {41, "ResetPreviewFlags", O::kArea, "preview panel"},
      {41, "ConnectReplayPeers", O::kArea, "replay module (peer client)"},
      {42, "ReportNetworkProblem", O::kStation, ""},
  };
  return kOperations;
}

bool RunStartupSequence(const AreaRegistry& registry, StartupContext& context,
                        const std::function<void(int, const QString&, bool)>& on_operation) {
  for (const StartupStepOperation& operation : StartupOperations()) {
    const QString name = QString::fromLatin1(operation.name);
    const bool registered = registry.HasStartupOperation(name);
    if (on_operation) on_operation(operation.step, name, registered);
    try {
      registry.RunStartupOperation(name, context);
    } catch (const std::exception&) {
      // A failing step is passed over; the next one runs.
    } catch (...) {
    }
    if (context.ended) return false;
  }
  return true;
}

}  // namespace station
