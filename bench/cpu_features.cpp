#include "bench/cpu_features.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace bench {
namespace {

#if defined(__x86_64__) || defined(__i386__)
std::string BrandString() {
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x80000004u) return "unknown";
  char brand[49] = {};
  for (unsigned int leaf = 0; leaf < 3; ++leaf) {
    unsigned int r[4] = {};
    __get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]);
    std::memcpy(brand + 16 * leaf, r, sizeof r);
  }
  std::string s(brand);
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  return first == std::string::npos ? "unknown" : s.substr(first, last - first + 1);
}

// A virtual machine's brand string may name only the maker's line, so the family and model
// (as the system reports them: extended fields added in) say which generation ran.
std::string FamilyAndModel() {
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return "";
  unsigned int family = (a >> 8) & 0xF;
  unsigned int model = (a >> 4) & 0xF;
  if (family == 0xF) family += (a >> 20) & 0xFF;
  if (family >= 6) model += ((a >> 16) & 0xF) << 4;
  return " (family " + std::to_string(family) + ", model " + std::to_string(model) + ")";
}
#endif

}  // namespace

std::string CpuVectorFeatures() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // __builtin_cpu_supports takes literals only; it also checks that the system saves the wide
  // registers, so a listed unit is one the process can use.
  const struct {
    const char* name;
    bool has;
  } units[] = {
      {"sse2", __builtin_cpu_supports("sse2") != 0},
      {"ssse3", __builtin_cpu_supports("ssse3") != 0},
      {"sse4.1", __builtin_cpu_supports("sse4.1") != 0},
      {"sse4.2", __builtin_cpu_supports("sse4.2") != 0},
      {"avx", __builtin_cpu_supports("avx") != 0},
      {"avx2", __builtin_cpu_supports("avx2") != 0},
      {"fma", __builtin_cpu_supports("fma") != 0},
      {"avx512f", __builtin_cpu_supports("avx512f") != 0},
      {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
      {"avx512vl", __builtin_cpu_supports("avx512vl") != 0},
      {"avx512vbmi", __builtin_cpu_supports("avx512vbmi") != 0},
      {"avx512vnni", __builtin_cpu_supports("avx512vnni") != 0},
  };
  std::string with, without;
  for (const auto& u : units) {
    std::string& to = u.has ? with : without;
    if (!to.empty()) to += ' ';
    to += u.name;
  }
  std::string line =
      "CPU: " + BrandString() + FamilyAndModel() + "; vector: " + (with.empty() ? "none" : with);
  if (!without.empty()) line += "; without: " + without;
  return line;
#else
  return "CPU: not x86; vector: not listed";
#endif
}

void PrintCpuVectorFeatures() {
  std::printf("%s\n", CpuVectorFeatures().c_str());
  std::fflush(stdout);
}

}  // namespace bench
