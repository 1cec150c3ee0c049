#include "console/foundation/station/program_tables.h"

namespace station {

void ResetBankMarks(CueBankTable& channel_banks, VtrCueBankTable& vtr_banks) {
  const QString empty = QString::fromUtf16(kEmptyBank);
  for (int c = 1; c <= kChannelCount; ++c) channel_banks[c].fill(empty);
  for (int v = 1; v <= kCueBankVtrCount; ++v) vtr_banks[v].fill(empty);
}

void SetChannelStartingValues(ProgramTables& tables) {
  for (int c = 1; c <= kChannelCount; ++c) {
    tables.AudioChannelCount[c] = 4;
    tables.ShiftPlaySpeed[c] = 50;
    tables.KnobMode[c] = kKnobShuttle;
    tables.ChannelTimeText[c] = QStringLiteral("23:59:59;29");
  }
}

QString PlaylistWindowCaption(const QString& label, const QString& source_name) {
  return QStringLiteral("(") + label + QStringLiteral(") ") + source_name;
}

}  // namespace station
