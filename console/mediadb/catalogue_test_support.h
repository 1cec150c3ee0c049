#pragma once

// Shared helpers of the catalogue tests: clips with just the fields a test cares about.

#include <QString>

#include "console/mediadb/catalogue_record.h"

namespace mediadb::test_support {

inline ClipInfoRecord Clip(const QString& id) {
  ClipInfoRecord c;
  c.RequestedId = id;
  c.ReplyId = id;
  c.IdMatches = -1;
  c.KillDate = QStringLiteral("2030-01-01");
  return c;
}

}  // namespace mediadb::test_support
