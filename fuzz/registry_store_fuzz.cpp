// The library's registry store file (machine.reg) as another process or a damaged disk may leave
// it: whatever it holds loads without a crash, and a change saved over it loses none of the values
// that were read from it (damaged lines go aside, never into the new file's readable values).
// The keys and names to look up come first in the input, so the fuzzer can match them to lines.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Modules/Rirade/registry_store.h"
#include "Modules/Rirade/utf16.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"

namespace {

std::u16string Wide(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  std::vector<std::pair<std::u16string, std::u16string>> lookups;
  for (int count = input.IntInRange(0, 4); count > 0; --count) {
    std::u16string key = Wide(input.Chunk());
    std::u16string name = Wide(input.Chunk());
    lookups.emplace_back(std::move(key), std::move(name));
  }
  const bool set_first = input.Bool();

  const std::filesystem::path folder = fuzz::ScratchFolder() / "registry";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  const std::string_view file = input.Rest();
  fuzz::WriteScratchFile(std::string("registry/") + rirade::RegistryStore::kMachineFile, file);

  std::vector<std::optional<rirade::RegistryValue>> before;
  {
    rirade::RegistryStore store(folder);
    if (set_first) store.OpenKey(1, u"Software\\Fuzz");
    for (const auto& [key, name] : lookups) before.push_back(store.Query(1, key, name));
    FUZZ_CHECK(store.SetValue(1, u"Software\\Fuzz", u"Added", rirade::RegistryValue::Dword(7)));
  }
  rirade::RegistryStore reread(folder);
  FUZZ_CHECK(reread.Query(1, u"Software\\Fuzz", u"Added") == rirade::RegistryValue::Dword(7));
  for (std::size_t i = 0; i < lookups.size(); ++i) {
    const auto& [key, name] = lookups[i];
    if (rirade::EqualsIgnoringCase(rirade::NormalizeKeyPath(key), u"Software\\Fuzz") &&
        rirade::EqualsIgnoringCase(name, u"Added")) {
      continue;  // the value the change itself stored
    }
    FUZZ_CHECK(reread.Query(1, key, name) == before[i]);
  }
  return 0;
}
