#pragma once

// The picon tool's settings, kept in "Corvel.ini" beside the program: up to four video servers
// and where and how the picons are made.

#include <QString>
#include <array>
#include <cstdint>

namespace corvel {

inline constexpr int kServerCount = 4;

// A server on the station's network, as the console's own defaults place its video servers.
inline QString DefaultServerAddress() { return QStringLiteral("192.168.0.101"); }
// The folder "Picons" in the program folder: the data root maps the leading backslash there and
// finds the folder whatever case it is spelt in, so the shot box's "PICONS" is the same folder.
inline QString DefaultSavePath() { return QStringLiteral("\\Picons\\"); }

struct PiconSettings {
  std::array<QString, kServerCount + 1> ServerAddress;  // 1..4; empty: not configured
  QString SavePath = DefaultSavePath();                 // a prefix of the picon file names
  std::int32_t SizeX = 100;
  std::int32_t SizeY = 56;
  std::int32_t DefaultFrame = 10;

  bool operator==(const PiconSettings&) const = default;
};

// The settings' numbers from a text: its leading number, rounded to a whole number; 0 when it
// has none.
std::int32_t PiconNumber(const QString& text);

// LoadPiconSettings: every key with its default; addresses and the path trimmed.
PiconSettings LoadPiconSettings(const QString& settings_file);
// SavePiconSettings: the four addresses, then the path and the three numbers, in one atomic
// write. False with the reason when the file could not be written.
bool SavePiconSettings(const QString& settings_file, const PiconSettings& settings,
                       QString* error = nullptr);

}  // namespace corvel
