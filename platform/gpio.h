#pragma once

// The GPI contact board, as the console's GPI code drives it: open the board, close it, switch
// one of its 16 outputs, read one byte (eight contacts) of its 16 inputs. Every call answers 0
// for success and a non-zero code for a failure, and a failing call changes nothing.
//
// No such board is fitted to the machines this runs on, so two boards stand in for it:
// - NoGpioBoard: nothing is fitted; opening fails, as it does on a console without a board.
// - SimulatedGpioBoard: a board whose contacts live in a small text file, so the GPI flows can
//   be run and tested. Closing an input is editing the file; the outputs the console switches
//   are written back into it:
//       # Simulated GPI board
//       inputs=0005      (hex; bit k is input k + 1, so inputs 1 and 3 are closed)
//       outputs=8000     (hex; bit k is output k, so output 15 is on)
//   The board is present while the file exists and reads cleanly.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// An open board; 0 is no board.
using GpioHandle = std::intptr_t;

inline constexpr int kGpioOk = 0;
inline constexpr int kGpioNoBoard = 1;      // nothing fitted, or the board is not open
inline constexpr int kGpioBadArgument = 2;  // a bit or byte number the board does not have
inline constexpr int kGpioIoError = 3;      // the board could not be read or written

inline constexpr int kGpioOutputCount = 16;
inline constexpr int kGpioInputBytes = 2;
// The caller's buffer for one input byte; the byte read lands in its first element.
using GpioReadBuffer = std::array<std::uint8_t, 32>;

class GpioBoard {
 public:
  virtual ~GpioBoard() = default;
  // Opens board `device` (the console opens board 0).
  virtual int SeaIo_OpenDevice(int device, GpioHandle* handle) = 0;
  virtual int SeaIo_CloseDevice(GpioHandle handle) = 0;
  // Output `bit` 0..15 on or off; `flags` is passed as 0.
  virtual int SeaIo_WriteBit(GpioHandle handle, int bit, bool state, int flags) = 0;
  // The eight inputs of input byte `byte_index` (0: inputs 1..8, 1: inputs 9..16) into
  // buffer[0], bit 0 the lowest input; `count` is passed as 1.
  virtual int SeaIo_ReadByte(GpioHandle handle, int byte_index, GpioReadBuffer& buffer,
                             int count) = 0;
};

class NoGpioBoard final : public GpioBoard {
 public:
  int SeaIo_OpenDevice(int device, GpioHandle* handle) override;
  int SeaIo_CloseDevice(GpioHandle handle) override;
  int SeaIo_WriteBit(GpioHandle handle, int bit, bool state, int flags) override;
  int SeaIo_ReadByte(GpioHandle handle, int byte_index, GpioReadBuffer& buffer, int count) override;
};

// The contacts of a simulated board: bit k of `inputs` is input k + 1, bit k of `outputs` is
// output k.
struct SimulatedGpioState {
  std::uint16_t inputs = 0;
  std::uint16_t outputs = 0;
  friend bool operator==(const SimulatedGpioState&, const SimulatedGpioState&) = default;
};

// Reads a state file; nothing when it is missing or damaged (a value that is not 1 to 4 hex
// digits, a line that is neither a comment nor "key=value"). Unknown keys are ignored.
std::optional<SimulatedGpioState> ReadSimulatedGpioState(const std::filesystem::path& file,
                                                         std::string* error = nullptr);
// Writes a state file atomically.
bool WriteSimulatedGpioState(const std::filesystem::path& file, const SimulatedGpioState& state,
                             std::string* error = nullptr);

class SimulatedGpioBoard final : public GpioBoard {
 public:
  explicit SimulatedGpioBoard(std::filesystem::path state_file);

  int SeaIo_OpenDevice(int device, GpioHandle* handle) override;
  int SeaIo_CloseDevice(GpioHandle handle) override;
  int SeaIo_WriteBit(GpioHandle handle, int bit, bool state, int flags) override;
  int SeaIo_ReadByte(GpioHandle handle, int byte_index, GpioReadBuffer& buffer, int count) override;

  const std::filesystem::path& state_file() const { return state_file_; }

 private:
  bool IsOpen(GpioHandle handle) const { return open_ && handle == kHandle; }

  static constexpr GpioHandle kHandle = 1;
  std::filesystem::path state_file_;
  bool open_ = false;
};

}  // namespace platform
