/*
 * Builds the two starting forms of a row, the NUL-filled empty record and the blank-padded new
 * event, and fits text to a fixed width. Fields that neither maker names keep the zero, null or
 * empty defaults of the struct.
 */
#include "console/rundown/rundown_event.h"

namespace rundown {

QString FixedText(const QString& text, int width) {
  // Returning here keeps the pad count below positive: at width 12 a text of 5 gains 7 blanks, one
  // of 15 loses 3 characters.
  if (text.size() >= width) return text.left(width);
  return text + QString(width - text.size(), QChar(u' '));
}

RundownEvent EmptyRundownEvent() {
  RundownEvent event;
  // These NULs count as content in operator==, so a row cleared to blanks or to empty strings
  // would not equal this one.
  const QChar nul(u'\0');
  event.ReconcileKey = QString(kReconcileKeyWidth, nul);
  event.Id = QString(kIdWidth, nul);
  event.Title = QString(kTitleWidth, nul);
  event.ReservedText8 = QString(kReservedText8Width, nul);
  event.ReservedText6 = QString(kReservedText6Width, nul);
  event.ServerId = QString(kServerIdWidth, nul);
  event.ServerId2 = QString(kServerIdWidth, nul);
  event.Id2 = QString(kIdWidth, nul);
  return event;
}

RundownEvent NewRundownEvent(const QDate& today) {
  RundownEvent event;
  const QChar blank(u' ');
  const QChar code255(QChar(0xFF));
  event.Type = kTypeServer;
  event.Reserved1 = 255;
  event.ReconcileKey = QString(kReconcileKeyWidth, blank);
  event.Id = QString(kIdWidth, blank);
  event.Title = QString(kTitleWidth, blank);
  event.AirDate = today;
  event.TransitionSpeed = 255;
  event.RollSpeed = 255;
  event.ReservedFlag3 = kSet;
  event.ReservedFlag4 = kSet;
  event.ReservedText8 = QString(kReservedText8Width, code255);
  event.ReservedText6 = QString(kReservedText6Width, code255);
  event.ServerId = QString(kServerIdWidth, blank);
  event.ServerId2 = QString(kServerIdWidth, blank);
  event.InUse = 1;
  event.Reserved4 = 1;
  event.Id2 = QString(kIdWidth, blank);
  return event;
}

}  // namespace rundown
