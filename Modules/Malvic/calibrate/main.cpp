// CalibrateMalvic: measures on this computer how long the worker library's jobs take with 1, 2
// ... n workers and writes the results file that the library reads, into the folder
// "CalibrateMalvic" beside this program. The library starts it with the one argument "-s".
// "--workers=N" and "--repetitions=N" shorten a run by hand.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Modules/Malvic/calibration_runner.h"
#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Shared/computer_name.h"

int main(int argc, char** argv) {
  bool start = false;
  malvic::CalibrationRunOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-s") == 0) {
      start = true;
    } else if (std::strncmp(arg, "--workers=", 10) == 0) {
      options.max_workers = static_cast<std::uint32_t>(std::strtoul(arg + 10, nullptr, 10));
    } else if (std::strncmp(arg, "--repetitions=", 14) == 0) {
      options.repetitions = std::atoi(arg + 14);
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg);
      return 2;
    }
  }
  if (!start) {
    std::fprintf(stderr, "usage: %s -s [--workers=N] [--repetitions=N]\n", argv[0]);
    return 2;
  }
  MalvicDefinitions::CInterface* api = ApiGetInterface();
  if (api == nullptr) {
    std::fprintf(stderr, "the worker library could not start\n");
    return 1;
  }
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "cannot tell where this program lies: %s\n", error.message().c_str());
    return 1;
  }
  const platform::IniDocument results =
      malvic::RunCalibration(*api, options, modules::ComputerName());
  const std::filesystem::path file = malvic::ResultsFileBeside(self);
  std::string why;
  if (!malvic::WriteCalibrationResults(file, results, &why)) {
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  return 0;
}
