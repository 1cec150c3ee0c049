#include "platform/gpio.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"

namespace platform {
namespace {

// Strips CR as well, since the file is read in binary mode and CR LF lines keep theirs.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<std::uint16_t> ParseHexWord(const std::string& text) {
  // Four digits at most, so the value cannot overflow 16 bits; a "0x" prefix fails on its x.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint16_t value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    // "8105" builds up as 0x8, 0x81, 0x810, 0x8105.
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

// Fills four digits from the right, low nibble first, so 5 becomes "0005".
std::string HexWord(std::uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value = static_cast<std::uint16_t>(value >> 4)) {
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

}  // namespace

int NoGpioBoard::SeaIo_OpenDevice(int, GpioHandle* handle) {
  // The handle is cleared even though opening fails, so the caller is left with "no board" and not
  // an old value.
  if (handle != nullptr) *handle = 0;
  return kGpioNoBoard;
}
int NoGpioBoard::SeaIo_CloseDevice(GpioHandle) { return kGpioNoBoard; }
int NoGpioBoard::SeaIo_WriteBit(GpioHandle, int, bool, int) { return kGpioNoBoard; }
int NoGpioBoard::SeaIo_ReadByte(GpioHandle, int, GpioReadBuffer&, int) { return kGpioNoBoard; }

std::optional<SimulatedGpioState> ReadSimulatedGpioState(const std::filesystem::path& file,
                                                         std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<SimulatedGpioState> {
    if (error != nullptr) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  SimulatedGpioState state;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) return fail("line " + std::to_string(number) + " damaged");
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const auto value = ParseHexWord(Trim(line.substr(equals + 1)));
    // Checked before the value is judged, so an unknown key may hold anything, but its line still
    // needs an "=".
    if (key != "inputs" && key != "outputs") continue;
    // A key given twice keeps its last value, and one not given stays 0.
    if (!value) return fail("line " + std::to_string(number) + ": not a hex value");
    (key == "inputs" ? state.inputs : state.outputs) = *value;
  }
  // Tells a read error from the plain end of the file, as both end the loop.
  if (in.bad()) return fail("cannot be read");
  return state;
}

// The file is rebuilt from the state alone, with its own heading comment, so comments and unknown
// keys of the earlier text are not carried over.
bool WriteSimulatedGpioState(const std::filesystem::path& file, const SimulatedGpioState& state,
                             std::string* error) {
  std::ostringstream out;
  out << "# Simulated GPI board: bit k of inputs is input k + 1, bit k of outputs is output k\n"
      << "inputs=" << HexWord(state.inputs) << "\n"
      << "outputs=" << HexWord(state.outputs) << "\n";
  return WriteFileAtomically(file, out.str(), error);
}

SimulatedGpioBoard::SimulatedGpioBoard(std::filesystem::path state_file)
    : state_file_(std::move(state_file)) {}

int SimulatedGpioBoard::SeaIo_OpenDevice(int device, GpioHandle* handle) {
  if (handle == nullptr) return kGpioBadArgument;
  *handle = 0;
  // Opening parses the file just to prove it is usable; the contacts read here are dropped.
  if (device != 0 || !ReadSimulatedGpioState(state_file_)) return kGpioNoBoard;
  open_ = true;
  *handle = kHandle;
  return kGpioOk;
}

// There is one open flag, not a count: a single close ends the board for everyone holding the
// handle.
int SimulatedGpioBoard::SeaIo_CloseDevice(GpioHandle handle) {
  if (!IsOpen(handle)) return kGpioNoBoard;
  open_ = false;
  return kGpioOk;
}

int SimulatedGpioBoard::SeaIo_WriteBit(GpioHandle handle, int bit, bool state, int) {
  if (!IsOpen(handle)) return kGpioNoBoard;
  if (bit < 0 || bit >= kGpioOutputCount) return kGpioBadArgument;
  // Read just before writing, so inputs edited in the meantime are kept.
  auto current = ReadSimulatedGpioState(state_file_);
  if (!current) return kGpioIoError;
  const auto mask = static_cast<std::uint16_t>(1u << bit);
  // Bit 15 has mask 0x8000: on turns 0001 into 8001, off turns 8001 back into 0001. The other
  // outputs keep their state.
  current->outputs =
      static_cast<std::uint16_t>(state ? (current->outputs | mask) : (current->outputs & ~mask));
  return WriteSimulatedGpioState(state_file_, *current) ? kGpioOk : kGpioIoError;
}

int SimulatedGpioBoard::SeaIo_ReadByte(GpioHandle handle, int byte_index, GpioReadBuffer& buffer,
                                       int) {
  if (!IsOpen(handle)) return kGpioNoBoard;
  if (byte_index < 0 || byte_index >= kGpioInputBytes) return kGpioBadArgument;
  const auto current = ReadSimulatedGpioState(state_file_);
  if (!current) return kGpioIoError;
  // With inputs 0x8105, byte 0 gives 0x05 and byte 1, shifted by 8, gives 0x81. The rest of the
  // buffer is left alone.
  buffer[0] = static_cast<std::uint8_t>(current->inputs >> (8 * byte_index));
  return kGpioOk;
}

}  // namespace platform
