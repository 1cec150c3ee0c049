#pragma once

// The property a reader's fuzz target checks on every run: what the reader handed over is the
// run's frames that no disturbance touches, in order, each once, with anything at all (nothing,
// one frame or more) only where the run may read otherwise.

#include <cstddef>
#include <vector>

namespace fuzz {

// `expected`: the run's frames in order, nullptr where anything may stand.
template <typename Frame>
bool ReadAsExpected(const std::vector<const Frame*>& expected, const std::vector<Frame>& read) {
  // Matched as a pattern with wildcards: on a mismatch the last wildcard takes one frame more.
  std::size_t e = 0;
  std::size_t r = 0;
  std::size_t wildcard = expected.size();
  std::size_t resume = 0;
  while (r < read.size()) {
    if (e < expected.size() && expected[e] != nullptr && *expected[e] == read[r]) {
      ++e;
      ++r;
    } else if (e < expected.size() && expected[e] == nullptr) {
      wildcard = e++;
      resume = r;
    } else if (wildcard < expected.size()) {
      e = wildcard + 1;
      r = ++resume;
    } else {
      return false;
    }
  }
  while (e < expected.size() && expected[e] == nullptr) ++e;
  return e == expected.size();
}

}  // namespace fuzz
