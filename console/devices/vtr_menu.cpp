/*
 * Turns a soft key of a VTR window into its action: key 0 writes the labels, keys 1 and 2 cue the
 * VTR to a mark, keys 3 and 4 copy its current time into a mark, and keys 5 and 6 hand it to
 * another window. The marks live in the view, not here.
 */
#include "console/devices/vtr_menu.h"

#include "console/devices/nine_pin.h"
#include "console/foundation/bcd_time.h"

namespace devices {

const VtrMenuLabels& VtrMenuButtonLabels() {
  static const VtrMenuLabels labels = {QStringLiteral("Main Menu"), QStringLiteral("Goto In"),
                                       QStringLiteral("Goto Out"),  QStringLiteral("Mark In"),
                                       QStringLiteral("Mark Out"),  QStringLiteral("Fast Cue"),
                                       QStringLiteral("Digitize")};
  return labels;
}

void HandleVtrMenuButton(int button, int window, VtrWindowTables& windows,
                         const VtrStatusTable& vtrs, VtrViewSink& views, DeviceServerLink& link) {
  if (window < 1 || window > kVtrWindowCount) return;
  const int vtr = windows.VtrWindowVtr[static_cast<size_t>(window)];
  // For the mark 01:02:03;04 the command is 24 31, then 04 03 02 01 with the frames first, then
  // the checksum 5F.
  auto cue_to = [&](const QString& mark) {
    // The caption is sent as it stands; a caption that is no time code cues wherever its BCD
    // bytes point.
    const QByteArray command =
        QByteArray("\x24\x31", 2) + foundation::TimecodeToBcd(mark, /*drop_frame=*/false);
    link.SendDeviceServerCommand(kDeviceTypeVtr, vtr, AppendNinePinChecksum(command), 0);
  };
  switch (button) {
    case 0:
      views.ShowVtrMenuLabels(window, VtrMenuButtonLabels());
      break;
    case 1:
      cue_to(views.VtrMarkIn(window));
      break;
    case 2:
      cue_to(views.VtrMarkOut(window));
      break;
    case 3:
      views.SetVtrMarkIn(window, vtrs.VtrTimecode(vtr));
      break;
    case 4:
      views.SetVtrMarkOut(window, vtrs.VtrTimecode(vtr));
      break;
    case 5:
      views.OpenFastCuePad(kFastCueDeviceVtr, vtr);
      break;
    case 6:
      // The window is already claimed and its source VTR recorded before the view opens it; 0
      // means none was free.
      if (const int i = windows.TakeFreeDigitiseWindow(vtr); i != 0) views.OpenDigitiseWindow(i);
      break;
    default:
      break;
  }
}

}  // namespace devices
