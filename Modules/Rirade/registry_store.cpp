#include "Modules/Rirade/registry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "Modules/Rirade/utf16.h"
#include "platform/atomic_file.h"

namespace rirade {

namespace fs = std::filesystem;

std::u16string NormalizeKeyPath(std::u16string_view key) {
  std::u16string out;
  for (char16_t c : key) {
    if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

namespace {

// Names and texts are written between double quotes in UTF-8; quote, backslash, control
// characters and lone surrogates are escaped, so any UTF-16 text survives the round trip.
void AppendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += ToUtf8(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F || high || low) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out += ToUtf8(text.substr(i, 1));
    }
    ++i;
  }
  out += '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `pos`; leaves `pos` behind the closing quote.
bool ParseQuoted(std::string_view line, std::size_t& pos, std::u16string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  std::string plain;
  out.clear();
  auto flush = [&] {
    out += FromUtf8(plain);
    plain.clear();
  };
  while (pos < line.size()) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      flush();
      return true;
    }
    if (c != '\\') {
      plain += c;
      ++pos;
      continue;
    }
    if (pos + 1 >= line.size()) return false;
    const char e = line[pos + 1];
    if (e == '"' || e == '\\') {
      plain += e;
      pos += 2;
    } else if (e == 'u') {
      if (pos + 6 > line.size()) return false;
      unsigned v = 0;
      for (int k = 0; k < 4; ++k) {
        const int d = HexDigit(line[pos + 2 + k]);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
      }
      flush();
      out += static_cast<char16_t>(v);
      pos += 6;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

RegistryStore::RegistryStore(fs::path folder, bool read_only)
    : folder_(std::move(folder)), read_only_(read_only) {}

fs::path RegistryStore::FileOf(int root) const {
  return folder_ / (root == 0 ? kUserFile : kMachineFile);
}

RegistryStore::FileStamp RegistryStore::StampOf(const fs::path& file) const {
  struct stat st {};
  FileStamp stamp;
  if (::stat(file.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.size = static_cast<std::uintmax_t>(st.st_size);
  stamp.inode = static_cast<std::uintmax_t>(st.st_ino);
  return stamp;
}

bool RegistryStore::Refresh(int root) {
  Root& r = roots_[root];
  const fs::path file = FileOf(root);
  const FileStamp stamp = StampOf(file);
  if (r.loaded && stamp == r.stamp) return r.readable;
  // Unsaved changes of a batch stay in memory; another process's copy is read only between them.
  if (r.loaded && r.dirty) return r.readable;
  r = Root{};
  r.loaded = true;
  r.stamp = stamp;
  if (!stamp.exists) {
    r.readable = true;
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return false;
  const std::string text = bytes.str();
  r.readable = true;

  Key* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Key paths are written quoted and escaped; a store written before that holds them bare,
      // up to the last bracket of the line.
      std::size_t quoted_end = 1;
      std::u16string quoted;
      if (ParseQuoted(line, quoted_end, quoted) && quoted_end + 1 == line.size() &&
          line[quoted_end] == ']') {
        current = &FindOrAddKey(r, quoted);
        continue;
      }
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos || close == 0) {
        r.damaged = true;
        current = nullptr;
        continue;
      }
      current = &FindOrAddKey(r, FromUtf8(line.substr(1, close - 1)));
      continue;
    }
    std::size_t pos = 0;
    std::u16string name;
    RegistryValue value;
    bool ok =
        current != nullptr && ParseQuoted(line, pos, name) && pos < line.size() && line[pos] == '=';
    if (ok) {
      ++pos;
      const std::string_view rest = line.substr(pos);
      if (rest.starts_with("dword:")) {
        const std::string_view digits = rest.substr(6);
        std::uint64_t v = 0;
        ok = !digits.empty() && digits.size() <= 10;
        for (char c : digits) {
          if (c < '0' || c > '9') ok = false;
          v = v * 10 + static_cast<std::uint64_t>(c - '0');
        }
        ok = ok && v <= 0xFFFFFFFFull;
        value = RegistryValue::Dword(static_cast<std::uint32_t>(v));
      } else if (rest.starts_with("sz:")) {
        std::size_t p = 3;
        value.type = RegistryType::kString;
        ok = ParseQuoted(rest, p, value.text) && p == rest.size();
      } else if (rest.starts_with("hex:")) {
        const std::string_view digits = rest.substr(4);
        value.type = RegistryType::kBinary;
        ok = digits.size() % 2 == 0;
        for (std::size_t i = 0; ok && i < digits.size(); i += 2) {
          const int hi = HexDigit(digits[i]);
          const int lo = HexDigit(digits[i + 1]);
          ok = hi >= 0 && lo >= 0;
          value.binary += static_cast<char>(hi * 16 + lo);
        }
      } else {
        ok = false;
      }
    }
    if (!ok) {
      r.damaged = true;
      continue;
    }
    bool replaced = false;
    for (Value& v : current->values) {
      if (EqualsIgnoringCase(v.name, name)) {
        v.value = value;
        replaced = true;
      }
    }
    if (!replaced) current->values.push_back({name, value});
  }
  if (r.damaged) r.damaged_bytes = text;
  return true;
}

RegistryStore::Key* RegistryStore::FindKey(Root& r, std::u16string_view key) {
  const std::u16string path = NormalizeKeyPath(key);
  for (Key& k : r.keys) {
    if (EqualsIgnoringCase(k.path, path)) return &k;
  }
  return nullptr;
}

RegistryStore::Key& RegistryStore::FindOrAddKey(Root& r, std::u16string_view key) {
  if (Key* k = FindKey(r, key)) return *k;
  r.keys.push_back({NormalizeKeyPath(key), {}});
  return r.keys.back();
}

bool RegistryStore::Save(int root) {
  Root& r = roots_[root];
  if (!r.dirty) return true;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (!fs::is_directory(folder_, ec)) return false;
  const fs::path file = FileOf(root);
  std::string error;
  if (r.damaged && !r.damaged_bytes.empty()) {
    // Lines this store could not read are not written back; keep the old file beside it.
    fs::path aside = file;
    aside += ".damaged";
    platform::WriteFileAtomically(aside, r.damaged_bytes, &error, 0600);
    r.damaged_bytes.clear();
  }
  std::string out = "# Rirade registry, ";
  out += root == 0 ? "current user\n" : "local machine\n";
  for (const Key& k : r.keys) {
    out += "\n[";
    AppendQuoted(out, k.path);
    out += "]\n";
    for (const Value& v : k.values) {
      AppendQuoted(out, v.name);
      out += '=';
      switch (v.value.type) {
        case RegistryType::kDword:
          out += "dword:" + std::to_string(v.value.dword);
          break;
        case RegistryType::kString:
          out += "sz:";
          AppendQuoted(out, v.value.text);
          break;
        case RegistryType::kBinary: {
          static const char kHex[] = "0123456789abcdef";
          out += "hex:";
          for (unsigned char c : v.value.binary) {
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          }
          break;
        }
      }
      out += '\n';
    }
  }
  if (!platform::WriteFileAtomically(file, out, &error, 0600)) return false;
  // A file made by hand or by an older copy may be readable by others; the logins in it may not.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  r.dirty = false;
  r.stamp = StampOf(file);
  return true;
}

bool RegistryStore::OpenKey(int root, std::u16string_view key) {
  if ((root != 0 && root != 1) || read_only_) return false;
  std::lock_guard lock(mutex_);
  if (!Refresh(root)) return false;
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) return false;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  // Keys are opened for full access: a store this process may not change is not opened at all.
  if (::access(folder_.c_str(), W_OK) != 0) return false;
  if (const fs::path file = FileOf(root);
      fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) {
    return false;
  }
  Root& r = roots_[root];
  if (FindKey(r, key) == nullptr) {
    FindOrAddKey(r, key);
    r.dirty = true;
    if (batch_depth_ == 0) Save(root);
  }
  return true;
}

std::optional<RegistryValue> RegistryStore::Query(int root, std::u16string_view key,
                                                  std::u16string_view name) {
  if (root != 0 && root != 1) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (!Refresh(root)) return std::nullopt;
  Key* k = FindKey(roots_[root], key);
  if (k == nullptr) return std::nullopt;
  for (const Value& v : k->values) {
    if (EqualsIgnoringCase(v.name, name)) return v.value;
  }
  return std::nullopt;
}

bool RegistryStore::SetValue(int root, std::u16string_view key, std::u16string_view name,
                             const RegistryValue& value) {
  if ((root != 0 && root != 1) || read_only_) return false;
  std::lock_guard lock(mutex_);
  if (!Refresh(root)) return false;
  Root& r = roots_[root];
  Key& k = FindOrAddKey(r, key);
  bool found = false;
  for (Value& v : k.values) {
    if (!EqualsIgnoringCase(v.name, name)) continue;
    found = true;
    if (v.value == value) return true;
    v.value = value;
  }
  if (!found) k.values.push_back({std::u16string(name), value});
  r.dirty = true;
  return batch_depth_ > 0 || Save(root);
}

bool RegistryStore::DeleteValue(int root, std::u16string_view key, std::u16string_view name) {
  if ((root != 0 && root != 1) || read_only_) return false;
  std::lock_guard lock(mutex_);
  if (!Refresh(root)) return false;
  Root& r = roots_[root];
  Key* k = FindKey(r, key);
  if (k == nullptr) return false;
  const auto before = k->values.size();
  std::erase_if(k->values, [&](const Value& v) { return EqualsIgnoringCase(v.name, name); });
  if (k->values.size() == before) return false;
  r.dirty = true;
  return batch_depth_ > 0 || Save(root);
}

void RegistryStore::BeginBatch() {
  std::lock_guard lock(mutex_);
  ++batch_depth_;
}

bool RegistryStore::EndBatch() {
  std::lock_guard lock(mutex_);
  if (batch_depth_ == 0 || --batch_depth_ > 0) return true;
  bool ok = true;
  for (int root = 0; root < 2; ++root) ok = Save(root) && ok;
  return ok;
}

}  // namespace rirade
