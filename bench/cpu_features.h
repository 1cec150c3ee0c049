#pragma once

// Every benchmark starts its output with the processor it ran on and the vector units that
// processor offers, so that a figure can be read against the machine it came from: the
// libraries and their peers pick their widest rows at run time.

#include <string>

namespace bench {

// "CPU: <brand>; vector: sse2 ssse3 ... avx2 fma; without: avx512f ...".
std::string CpuVectorFeatures();

// Writes that line to the standard output, before anything else the benchmark prints.
void PrintCpuVectorFeatures();

}  // namespace bench
