#pragma once

// Small helpers shared across the console: number padding, the name-box key filter, file
// slices for the playlist server and the start of the picon tool.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace foundation {

// The value's decimal text ("-" for a negative value), left-padded with zeros to `width`; a
// text that is already as long as `width` comes back unchanged (12345 for width 4).
QString PadNumber(int value, int width);

// Description, agency, type and user-field boxes: backspace, space, "-", digits, letters and
// "_" pass; every other key gives 0. Unicode mode does not matter here.
int FilterNameKey(int key);

// `length` bytes of the file from byte `start` (the first byte is 1), each byte one ANSI
// character; shorter at the end of the file, empty past it, for a blank path, a start below 1
// or a file that cannot be read.
QString ReadFileSlice(const QString& path, std::int32_t start, std::int32_t length);

// The picon tool's program name and the one argument it is started with.
inline QString PiconToolProgram() { return QStringLiteral("Corvel"); }
inline QString PiconToolArgument() { return QStringLiteral("Vortan"); }

// Starts the picon tool without waiting for it: from `program_dir` when it is there, else by the
// platform's search of the program path. Any failure is silent. True when a start was made.
bool LaunchPiconTool(const QString& program_dir);

// Appends to a log file that is opened and closed for this one write, so each line reaches the
// disk at once. When the file's folder is missing, `make_folder` runs and the append is tried
// once more. True when every byte was written.
bool AppendToLogFile(const QString& path, const QByteArray& bytes,
                     const std::function<void()>& make_folder);

}  // namespace foundation
