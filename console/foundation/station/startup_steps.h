#pragma once

// The console's start-up: 42 steps in a fixed order, each made of named operations. The station
// and the main window register their own operations; every other area registers its operations
// under the names below, and the start-up calls them at their step. An operation nobody has
// registered is passed over, as is one that fails: every step runs even when an earlier one
// failed. Only the single-instance check (step 3) can end the start-up early.

#include <QString>
#include <functional>
#include <vector>

#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/startup_context.h"

namespace station {

// Who provides an operation.
enum class StepOwner { kStation, kMainWindow, kArea };

struct StartupStepOperation {
  int step;
  const char* name;
  StepOwner owner;
  // For operations of other areas: which area provides it.
  const char* area;
};

// Every operation of the start-up, in the order they run.
const std::vector<StartupStepOperation>& StartupOperations();

// Runs the start-up: every operation in order through the registry. `on_operation` (optional)
// hears each operation's name before it runs, whether registered or not. Returns false when the
// start-up ended early (another copy runs).
bool RunStartupSequence(
    const AreaRegistry& registry, StartupContext& context,
    const std::function<void(int step, const QString& name, bool registered)>& on_operation = {});

// Operation names (those of other areas are the registration points).
namespace op {
inline const QString kSetSettingsPaths = QStringLiteral("SetSettingsPaths");
inline const QString kLoadSettings = QStringLiteral("LoadSettings");
inline const QString kCheckSingleInstance = QStringLiteral("CheckSingleInstance");
inline const QString kInitStatusColourTypes = QStringLiteral("InitStatusColourTypes");
inline const QString kInitSelectColourTypes = QStringLiteral("InitSelectColourTypes");
inline const QString kLoadGridSettings = QStringLiteral("LoadGridSettings");
inline const QString kApplyPlaylistLabels = QStringLiteral("ApplyPlaylistLabels");
inline const QString kLoadUsers = QStringLiteral("LoadUsers");
inline const QString kBuildModbusCrcTable = QStringLiteral("BuildModbusCrcTable");
inline const QString kResetMosRegisterCountdown = QStringLiteral("ResetMosRegisterCountdown");
inline const QString kLoadAgencyFilter = QStringLiteral("LoadAgencyFilter");
inline const QString kSetGridDeleteCaption = QStringLiteral("SetGridDeleteCaption");
inline const QString kSetUserLabelCaptions = QStringLiteral("SetUserLabelCaptions");
inline const QString kLoadMenuCaptions = QStringLiteral("LoadMenuCaptions");
inline const QString kSetToolbarTips = QStringLiteral("SetToolbarTips");
inline const QString kCreateNewsLinkRundownEntries = QStringLiteral("CreateNewsLinkRundownEntries");
inline const QString kSetWindowCaption = QStringLiteral("SetWindowCaption");
inline const QString kLaunchPiconTool = QStringLiteral("LaunchPiconTool");
inline const QString kListenCatalogueTransfer = QStringLiteral("ListenCatalogueTransfer");
inline const QString kApplyBackupMode = QStringLiteral("ApplyBackupMode");
inline const QString kCheckZyrkUdpAddress = QStringLiteral("CheckZyrkUdpAddress");
inline const QString kResetBankMarks = QStringLiteral("ResetBankMarks");
inline const QString kSetUpRollMasterButtons = QStringLiteral("SetUpRollMasterButtons");
inline const QString kSetActiveAddresses = QStringLiteral("SetActiveAddresses");
inline const QString kBindDeviceServerSockets = QStringLiteral("BindDeviceServerSockets");
inline const QString kListenPlaylistServer = QStringLiteral("ListenPlaylistServer");
inline const QString kCreateINewsLineups = QStringLiteral("CreateINewsLineups");
inline const QString kListenINews = QStringLiteral("ListenINews");
inline const QString kCreateKtrxRundowns = QStringLiteral("CreateKtrxRundowns");
inline const QString kListenKtrx = QStringLiteral("ListenKtrx");
inline const QString kCreateMosRunningOrders = QStringLiteral("CreateMosRunningOrders");
inline const QString kWriteProgramStarted = QStringLiteral("WriteProgramStarted");
inline const QString kSetFocusControlMarks = QStringLiteral("SetFocusControlMarks");
inline const QString kAllocateCatalogue = QStringLiteral("AllocateCatalogue");
inline const QString kLoadCatalogueBrowser = QStringLiteral("LoadCatalogueBrowser");
inline const QString kOpenGpiBoard = QStringLiteral("OpenGpiBoard");
inline const QString kCreatePlayListsFolder = QStringLiteral("CreatePlayListsFolder");
inline const QString kShowSplash = QStringLiteral("ShowSplash");
inline const QString kCreateIdDialogLists = QStringLiteral("CreateIdDialogLists");
inline const QString kLoadUserFieldLists = QStringLiteral("LoadUserFieldLists");
inline const QString kSizePackageBank = QStringLiteral("SizePackageBank");
inline const QString kSetChannelStartingValues = QStringLiteral("SetChannelStartingValues");
inline const QString kSetSearchMenuCaptions = QStringLiteral("SetSearchMenuCaptions");
inline const QString kLoadRouterIcons = QStringLiteral("LoadRouterIcons");
inline const QString kLoadRouterNameLists = QStringLiteral("LoadRouterNameLists");
inline const QString kEnableKnobSettingsMenu = QStringLiteral("EnableKnobSettingsMenu");
inline const QString kOpenKnobPort = QStringLiteral("OpenKnobPort");
inline const QString kOpenModbusPort = QStringLiteral("OpenModbusPort");
inline const QString kLoadReplayBanks = QStringLiteral("LoadReplayBanks");
inline const QString kLoadPackageAutoSave = QStringLiteral("LoadPackageAutoSave");
inline const QString kResetPreviewFlags = QStringLiteral("ResetPreviewFlags");
inline const QString kConnectReplayPeers = QStringLiteral("ConnectReplayPeers");
inline const QString kReportNetworkProblem = QStringLiteral("ReportNetworkProblem");
// File operations the station calls from its steps 39 and 40 with StartupContext::path set.
inline const QString kReadReplayBankFile = QStringLiteral("ReadReplayBankFile");
inline const QString kReadBankFile = QStringLiteral("ReadBankFile");
}  // namespace op

}  // namespace station
