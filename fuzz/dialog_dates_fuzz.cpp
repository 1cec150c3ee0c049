// The dates the ID dialogs read back from their fields and from remembered settings: any text,
// as UTF-8 or as ANSI bytes. A date read is a valid date, and the form the dialogs write it in
// reads back as the same day.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

#include "console/mediadb/id_dialog_context.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool ansi = input.Bool();
  const QByteArray bytes = fuzz::ToByteArray(input.Rest());
  const QString text = ansi ? platform::FromAnsi(bytes) : QString::fromUtf8(bytes);

  const QDate date = mediadb::ReadDialogDate(text);
  if (!date.isNull()) {
    FUZZ_CHECK(date.isValid());
    FUZZ_CHECK(mediadb::ReadDialogDate(mediadb::DialogDateText(date)) == date);
  }
  return 0;
}
