#pragma once

// The picon pass: the four pictures of one clip ID, "<ID>-A.BMP" to "<ID>-D.BMP" in the picon
// folder, taken at the default frame, a quarter, three quarters and the end of the clip, made by
// the server product's picon library when their files are missing; and their removal when the
// server has deleted the clip.
//
// The ID comes from the server and names files, so it is checked before any file name is built:
// an ID that could reach outside the picon folder, or that is not a plain name, is refused and
// logged.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "tools/corvel/picon_settings.h"

namespace platform {
class DataRoot;
class PiconLibrary;
}  // namespace platform

namespace corvel {

class PiconLog;

// PiconRequest: the ID being handled, exactly as the server's list reply carries it, and the
// clip's length in frames.
struct PiconRequest {
  QByteArray Id;
  double Length = 0;
};

// The settings and the server in use, shared by the server link and the picon pass.
struct PiconToolState {
  PiconSettings settings;
  int CurrentServer = 1;  // 1..4

  QString CurrentServerAddress() const {
    return CurrentServer >= 1 && CurrentServer <= kServerCount
               ? settings.ServerAddress[static_cast<size_t>(CurrentServer)]
               : QString();
  }
};

inline constexpr std::array<char, 4> kPiconLetters = {'A', 'B', 'C', 'D'};

// The frame numbers of pictures A..D, or nothing when the clip is not longer than the default
// frame. A frame below 1 means the picture is not made.
std::optional<std::array<std::int32_t, 4>> PiconFrameNumbers(double length,
                                                             std::int32_t default_frame,
                                                             bool only_first_picture);

// The ID as it names files: the server's field without the NUL bytes that pad a short ID, in the
// ANSI code page. Nothing for an ID that is empty or holds a path separator, "..", NUL or another
// control character.
std::optional<QString> PiconFileId(const QByteArray& id);
// The ID for the operator's eyes (padding dropped, control characters shown as "?").
QString PiconIdText(const QByteArray& id);

// PiconFileExists: true for an existing file, false for a folder or a missing path.
bool PiconFileExists(const QString& path);

class PiconPass {
 public:
  PiconPass(const platform::DataRoot& data_root, const PiconToolState& state,
            platform::PiconLibrary& library, PiconLog& log);

  // RunPiconPass: makes the missing pictures of one ID and logs each result.
  void RunPiconPass(const PiconRequest& request, bool only_first_picture);
  // DeleteOldPicons: deletes the four picture files of the ID; failures are ignored.
  void DeleteOldPicons(const QByteArray& id);

  // The file of picture `letter` of a file ID (SavePath used as a plain prefix).
  QString PictureFile(const QString& file_id, char letter) const;

 private:
  std::optional<QString> CheckedId(const QByteArray& id);

  const platform::DataRoot& data_root_;
  const PiconToolState& state_;
  platform::PiconLibrary& library_;
  PiconLog& log_;
};

}  // namespace corvel
