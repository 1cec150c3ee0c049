/*
 * Decides which still pictures of a clip are missing and has the picon library make them, or
 * deletes them all. A pass works out the frame numbers, checks the ID, initialises the library and
 * only then goes through the letters, so a short clip or a refused ID reaches neither the library
 * nor the disk. Making and deleting share the ID check and the file naming. Settings and server
 * are read through a reference to shared state, so a change counts from the next pass.
 */
#include "tools/corvel/picon_pass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "console/foundation/settings_rules.h"
#include "platform/paths.h"
#include "platform/picon.h"
#include "platform/text.h"
#include "tools/corvel/picon_log.h"

namespace corvel {
namespace {

QByteArray WithoutPadding(QByteArray id) {
  while (id.endsWith('\0')) id.chop(1);
  return id;
}

// NaN and infinity give 0. Other values are clamped before the cast, because converting a double
// outside the int32 range is undefined behaviour.
std::int32_t Whole(double value) {
  const double rounded = foundation::RoundHalfEven(value);
  if (!std::isfinite(rounded)) return 0;
  return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

}  // namespace

std::optional<std::array<std::int32_t, 4>> PiconFrameNumbers(double length,
                                                             std::int32_t default_frame,
                                                             bool only_first_picture) {
  // Written as a negated "greater than" so that a NaN length also ends here.
  if (!(length > default_frame)) return std::nullopt;
  std::array<std::int32_t, 4> frames{default_frame, 0, 0, 0};
  if (!only_first_picture) {
    // The division drops the remainder and D's neighbour C is built from that result: length 103
    // gives 25 and 75, not 77.
    const std::int32_t quarter = Whole(length) / 4;
    frames[1] = quarter;
    frames[2] = 3 * quarter;
    // The end picture lies ten frames before the end. Length 12 gives frame 2, while length 11
    // leaves 1, which is not above 1, so D becomes 0 and is skipped.
    frames[3] = length - 10 > 1 ? Whole(length - 10) : 0;
  }
  return frames;
}

std::optional<QString> PiconFileId(const QByteArray& id) {
  const QByteArray name = WithoutPadding(id);
  if (name.isEmpty() || name.contains("..")) return std::nullopt;
  for (char c : name) {
    // Without this cast a byte such as 0xE9 would be negative where char is signed, and accented
    // names would be refused as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\') return std::nullopt;
  }
  return platform::FromAnsi(name);
}

QString PiconIdText(const QByteArray& id) {
  QString text = platform::FromAnsi(WithoutPadding(id));
  for (QChar& c : text) {
    if (c.unicode() < 32 || c.unicode() == 127) c = u'?';
  }
  return text;
}

bool PiconFileExists(const QString& path) { return QFileInfo(path).isFile(); }

PiconPass::PiconPass(const platform::DataRoot& data_root, const PiconToolState& state,
                     platform::PiconLibrary& library, PiconLog& log)
    : data_root_(data_root), state_(state), library_(library), log_(log) {}

QString PiconPass::PictureFile(const QString& file_id, char letter) const {
  // No separator is added: a SavePath of "\Picons" without its last backslash would give
  // "\PiconsID1-A.BMP". The ID must have passed PiconFileId.
  return data_root_.Map(state_.settings.SavePath + file_id + u'-' + QChar(letter) +
                        QStringLiteral(".BMP"));
}

std::optional<QString> PiconPass::CheckedId(const QByteArray& id) {
  std::optional<QString> file_id = PiconFileId(id);
  if (!file_id) {
    log_.Write(QStringLiteral("Picon ID refused, it cannot name a picon file: \"") +
               PiconIdText(id) + u'"');
  }
  return file_id;
}

void PiconPass::RunPiconPass(const PiconRequest& request, bool only_first_picture) {
  const PiconSettings& s = state_.settings;
  const auto frames = PiconFrameNumbers(request.Length, s.DefaultFrame, only_first_picture);
  if (!frames) return;
  const std::optional<QString> file_id = CheckedId(request.Id);
  if (!file_id) return;

  // Done in every pass, even if all files turn out to exist, so the library follows the server
  // chosen at that moment.
  const int init =
      library_.G_Initialize(platform::ToAnsi(state_.CurrentServerAddress()).toStdString());
  if (init != platform::kPiconOk) {
    log_.Write(QStringLiteral("Picon Intialize has failed.  Please check IP address in "
                              "configuration.  Result code = ") +
               QString::number(init));
    return;
  }
  for (size_t k = 0; k < kPiconLetters.size(); ++k) {
    const QString file = PictureFile(*file_id, kPiconLetters[k]);
    if (PiconFileExists(file) || (*frames)[k] < 1) continue;
    // A picon folder that is not there yet is made, as a new installation has none.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const int result =
        library_.G_GetPicon(platform::ToAnsi(*file_id).toStdString(),
                            QFile::encodeName(file).toStdString(), (*frames)[k], s.SizeX, s.SizeY);
    const QString details = *file_id + QStringLiteral(".  File name = ") + file +
                            QStringLiteral(".  Result= ") + QString::number(result);
    if (result != platform::kPiconOk) {
      log_.Write(QStringLiteral("Picon Failed for ID= ") + details);
      // Pictures made so far stay, and the next pass tries again from the first missing one.
      return;
    }
    log_.Write(QStringLiteral("Picon created for ID= ") + details);
  }
}

void PiconPass::DeleteOldPicons(const QByteArray& id) {
  const std::optional<QString> file_id = CheckedId(id);
  if (!file_id) return;
  for (char letter : kPiconLetters) QFile::remove(PictureFile(*file_id, letter));
}

}  // namespace corvel
