// The simulated GPI board's state file: any contents read as a state or as "damaged", never
// both; a state that was read writes back and reads again the same, and the board's calls
// work on whatever the file holds.

#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "platform/gpio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int bit = input.IntInRange(0, 17);
  const bool on = input.Bool();
  const std::filesystem::path file = fuzz::WriteScratchFile("GPI_BOARD.TXT", input.Rest());

  std::string error;
  const std::optional<platform::SimulatedGpioState> state =
      platform::ReadSimulatedGpioState(file, &error);
  FUZZ_CHECK(state.has_value() || !error.empty());
  if (state) {
    FUZZ_CHECK(platform::WriteSimulatedGpioState(file, *state));
    FUZZ_CHECK(platform::ReadSimulatedGpioState(file) == state);
  }

  platform::SimulatedGpioBoard board(file);
  platform::GpioHandle handle = 0;
  if (board.SeaIo_OpenDevice(0, &handle) == 0) {
    board.SeaIo_WriteBit(handle, bit, on, 0);
    platform::GpioReadBuffer buffer{};
    board.SeaIo_ReadByte(handle, 0, buffer, 2);
    board.SeaIo_CloseDevice(handle);
  }
  return 0;
}
