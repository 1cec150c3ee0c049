// One rundown row as a record text, the unit of playlist files and of the playlist server's row
// replies, in both forms: any bytes parse, and a row that was read is written back (when it can
// be written at all) so that reading it again gives the same row.

#include <QByteArrayView>
#include <cstdint>

#include "console/foundation/packed_date.h"
#include "console/rundown/event_record_text.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool wide = input.Bool();
  const QByteArray record = fuzz::ToByteArray(input.Rest());

  const rundown::RundownEvent event =
      wide ? rundown::ParseEventRecordTextWide(record) : rundown::ParseEventRecordText(record);
  const std::optional<QByteArray> built =
      wide ? rundown::BuildEventRecordTextWide(event) : rundown::BuildEventRecordText(event);
  if (!built) return 0;
  const rundown::RundownEvent again =
      wide ? rundown::ParseEventRecordTextWide(*built) : rundown::ParseEventRecordText(*built);
  // The packed form holds the years 1900 to 2027; a damaged date that rolls over beyond them
  // is written as no date.
  rundown::RundownEvent expected = event;
  if (foundation::DateToPackedDate(event.AirDate).isEmpty()) {
    expected.AirDate = foundation::PackedDateToDate(QByteArray(2, '\0'));
  }
  FUZZ_CHECK(again == expected);
  return 0;
}
