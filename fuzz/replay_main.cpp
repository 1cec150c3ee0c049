// The driver that stands in for libFuzzer in the ordinary builds: it feeds every file of the
// folders (or the files) it is given to the target's entry function once, so CI replays each
// corpus and every kept finding without clang. A crash or sanitizer report fails the test, and
// so does one input that runs longer than the time limit, naming the file.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input being run, for the time-limit message; written before each run so the signal
// handler only reads it.
char current_input[4096];

void OnTimeLimit(int) {
  const char head[] = "fuzz replay: time limit exceeded on ";
  (void)!write(STDERR_FILENO, head, sizeof head - 1);
  (void)!write(STDERR_FILENO, current_input, strnlen(current_input, sizeof current_input));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(70);
}

std::vector<std::filesystem::path> Inputs(const std::vector<std::string>& args) {
  std::vector<std::filesystem::path> files;
  for (const std::string& arg : args) {
    const std::filesystem::path path(arg);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name[0] != '.') files.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(path, error)) {
      files.push_back(path);
    }
    // A folder that does not exist (no finding kept yet) is no fault.
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<std::filesystem::path> files = Inputs(args);
  if (files.empty()) {
    // A target without seeds replays nothing and would pass unseen: every target keeps a corpus.
    std::fprintf(stderr, "fuzz replay: no inputs found (a target needs seeds in fuzz/corpus/)\n");
    return 1;
  }
  unsigned limit_seconds = 10;
  if (const char* text = std::getenv("FUZZ_REPLAY_TIMEOUT")) limit_seconds = std::atoi(text);
  signal(SIGALRM, OnTimeLimit);

  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::snprintf(current_input, sizeof current_input, "%s", file.c_str());
    alarm(limit_seconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    alarm(0);
  }
  std::printf("fuzz replay: %zu inputs\n", files.size());
  return 0;
}
