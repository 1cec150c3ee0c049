// Picon file names come from clip IDs the catalogue and the servers send: whatever the ID, a
// name is either empty or "<ID>-<frame>.BMP" with nothing in it that leaves the picon folder,
// and the capped reader never hands back more than its cap.

#include <QString>
#include <cstdint>

#include "console/shotbox/picon_files.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int frame = input.IntInRange(0, 3);
  const int cap = input.IntInRange(0, 600);
  const std::string_view id_bytes = input.Chunk();
  const QString id = QString::fromUtf8(id_bytes.data(), static_cast<qsizetype>(id_bytes.size()));
  const QChar letter(u'A' + frame);
  const QString name = shotbox::PiconFileName(id, letter);
  if (!name.isEmpty()) {
    FUZZ_CHECK(name == id + u'-' + letter + QStringLiteral(".BMP"));
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(u".."));
    for (const QChar c : name) FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
  }
  const std::string_view rest = input.Rest();
  const QString path = QString::fromStdString(fuzz::WriteScratchFile("PICON-A.BMP", rest).string());
  const QByteArray read = shotbox::ReadCappedFile(path, cap);
  FUZZ_CHECK(read.size() <= cap);
  FUZZ_CHECK(read.isEmpty() ||
             read == QByteArray(rest.data(), static_cast<qsizetype>(rest.size())));
  shotbox::PiconStore store(QString::fromStdString(fuzz::ScratchFolder().string()));
  const shotbox::PiconPicture picture = store.Frame(QStringLiteral("PICON"), u'A');
  FUZZ_CHECK(picture.bytes.size() <= shotbox::kMaxPiconBytes);
  return 0;
}
