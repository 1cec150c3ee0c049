// The INI document every settings file goes through: any bytes parse, an unedited document
// saves back byte for byte, and an edit changes its one value and nothing else, also after the
// saved text is read again.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "platform/ini.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Every value the document holds, by lower-case section and key, as the profile read finds it.
Values AllValues(const platform::IniDocument& document) {
  Values values;
  for (const std::string& section : document.SectionNames()) {
    for (const std::string& key : document.KeyNames(section)) {
      values.emplace(std::pair(Lower(section), Lower(key)), *document.Find(section, key));
    }
  }
  return values;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// What a read gives back of a written value: one line, trimmed, one pair of quotes removed.
std::string ReadBack(std::string_view value) {
  std::string line(value);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string_view v = Trim(line);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

// Section and key names as the programs spell them, beside those of the document itself.
constexpr const char* kNames[] = {"General_Settings", "Network_Settings", "USERS", "User_1",
                                  "Server_Channel_1", "Unicode",          "Key",   "x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int edits = input.IntInRange(0, 3);
  std::vector<std::pair<int, std::string>> plan;
  for (int i = 0; i < edits; ++i) {
    const int choice = input.Byte();
    plan.emplace_back(choice, std::string(input.Chunk()));
  }
  const std::string_view bytes = input.Rest();

  platform::IniDocument document(bytes);
  FUZZ_CHECK(document.Serialize() == bytes);
  // Reads never fail and never give more than the read buffer holds.
  const std::string read = document.Read("General_Settings", "Unicode", "default  ");
  FUZZ_CHECK(read.size() < platform::kIniReadBufferSize);

  for (const auto& [choice, value] : plan) {
    const std::vector<std::string> sections = document.SectionNames();
    std::string section;
    std::string key;
    if ((choice & 1) && !sections.empty()) {
      section = sections[(choice >> 1) % sections.size()];
      const std::vector<std::string> keys = document.KeyNames(section);
      key = keys.empty() ? kNames[(choice >> 4) % std::size(kNames)]
                         : keys[(choice >> 4) % keys.size()];
    } else {
      section = kNames[(choice >> 1) % std::size(kNames)];
      key = kNames[(choice >> 4) % std::size(kNames)];
    }
    Values expected = AllValues(document);
    expected[{Lower(section), Lower(key)}] = ReadBack(value);
    document.Write(section, key, value);
    FUZZ_CHECK(document.Find(section, key) == ReadBack(value));
    FUZZ_CHECK(AllValues(document) == expected);
    // Saved and read again, the file says the same.
    FUZZ_CHECK(AllValues(platform::IniDocument(document.Serialize())) == expected);
  }
  return 0;
}
