/*
 * Turns a table of package banks into the bytes of a bank file and back, and stores or deletes
 * single banks in memory. BuildBankFile measures the texts, then a Writer fills a buffer of
 * exactly that size; ParseBankFile runs a Reader over the same fields in the same order, so the
 * writing and reading sides have to change together. Parsing fills a table of its own, and the
 * caller's table is swapped only after the whole file was accepted, so a failed read leaves it as
 * it was. Numbers are stored low byte first, and in-use flags are 0 or -1.
 */
#include "console/playout/package_bank_file.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace playout {

namespace {

// The largest length the 16-bit count in front of a text can hold; longer texts are cut to it when
// written.
constexpr int kMaxTextBytes = 65535;

// Writes into a buffer sized beforehand: every UTF-16 unit of a text becomes one byte of the
// code page, so the file's size is known before a byte is written.
class Writer {
 public:
  // The buffer must have room for everything that follows, because no write checks for its end.
  explicit Writer(char* out) : p_(out) {}
  char* end() const { return p_; }
  void U8(std::uint8_t v) { *p_++ = static_cast<char>(v); }
  void I16(std::int16_t v) {
    // Going through the unsigned type keeps the bit pattern: -1 becomes FF FF and 1 becomes 01 00.
    const auto u = static_cast<std::uint16_t>(v);
    U8(static_cast<std::uint8_t>(u & 0xFF));
    U8(static_cast<std::uint8_t>(u >> 8));
  }
  void Text(const QString& text) {
    const qsizetype length = TextBytes(text);
    // A length above 32767 turns negative as a signed value but keeps its bits: 40000 is passed as
    // -25536, and the reader casts it back to 40000.
    I16(static_cast<std::int16_t>(static_cast<std::uint16_t>(length)));
    // Plain ASCII, which nearly every ID and description is, goes unit for unit.
    bool ascii = true;
    for (qsizetype i = 0; i < length; ++i) ascii = ascii && text[i].unicode() < 0x80;
    if (ascii) {
      for (qsizetype i = 0; i < length; ++i) *p_++ = static_cast<char>(text[i].unicode());
      return;
    }
    const QByteArray bytes = platform::ToAnsi(QStringView(text).left(length));
    std::memcpy(p_, bytes.constData(), static_cast<std::size_t>(length));
    p_ += length;
  }
  // Smallest unit first: 01:02:03 and 4 frames is stored as 04 03 02 01. Reader::Time relies on
  // the same order.
  void Time(const ItemTime& t) {
    U8(t.frames);
    U8(t.seconds);
    U8(t.minutes);
    U8(t.hours);
  }
  template <std::size_t N>
  void Bytes(const std::array<std::uint8_t, N>& bytes) {
    std::memcpy(p_, bytes.data(), N);
    p_ += N;
  }
  // Used both for measuring and for writing, so a cut text counts the same in both.
  static qsizetype TextBytes(const QString& text) {
    return std::min<qsizetype>(text.size(), kMaxTextBytes);
  }

 private:
  char* p_;
};

// Reading past the end returns 0 and sets a failure mark that is not cleared again. Callers can
// thus read a whole run of fields and ask once at the end. The bytes are viewed, not copied, and
// must outlive the reader.
class Reader {
 public:
  explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  qsizetype position() const { return pos_; }
  bool failed() const { return failed_; }

  std::uint8_t U8() {
    if (pos_ >= bytes_.size()) {
      failed_ = true;
      return 0;
    }
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::int16_t I16() {
    // Two statements, because within a single expression the order of the two reads would not be
    // fixed and the bytes could swap.
    const std::uint16_t low = U8();
    const std::uint16_t high = U8();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  QString Text() {
    const qsizetype length = static_cast<std::uint16_t>(I16());
    // Checked before slicing, which needs a range inside the data. Comparing with the bytes left
    // refuses a count of 500 when 20 remain.
    if (failed_ || bytes_.size() - pos_ < length) {
      failed_ = true;
      return {};
    }
    const QByteArrayView bytes = bytes_.sliced(pos_, length);
    pos_ += length;
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return ascii ? QString::fromLatin1(bytes) : platform::FromAnsi(bytes);
  }
  ItemTime Time() {
    ItemTime t;
    t.frames = U8();
    t.seconds = U8();
    t.minutes = U8();
    t.hours = U8();
    return t;
  }
  template <std::size_t N>
  void Bytes(std::array<std::uint8_t, N>& bytes) {
    for (std::uint8_t& b : bytes) b = U8();
  }

 private:
  QByteArrayView bytes_;
  qsizetype pos_ = 0;
  bool failed_ = false;
};

// A value such as 1 is refused, which also catches data whose fields do not line up.
bool FlagValue(std::int16_t v) { return v == 0 || v == -1; }

// The order of these calls is the file format; ReadItem must mirror it field by field.
void WriteItem(Writer& w, const PackageItem& item) {
  w.I16(item.InUse);
  w.U8(item.State);
  w.Text(item.Id);
  w.Text(item.ShortId);
  w.Text(item.Description);
  w.I16(item.Number);
  w.U8(item.Transition);
  w.U8(item.MixRate);
  w.U8(item.Speed);
  w.I16(item.Reverse);
  w.Bytes(item.AudioLevel);
  w.Time(item.InPoint);
  w.Time(item.OutPoint);
  w.Time(item.Duration);
  w.Bytes(item.TotalTime);
  w.I16(item.AutoPlay);
  w.I16(item.Skip);
  w.Bytes(item.Reserved);
}

void ReadItem(Reader& r, PackageItem& item) {
  item.InUse = r.I16();
  item.State = r.U8();
  item.Id = r.Text();
  item.ShortId = r.Text();
  item.Description = r.Text();
  item.Number = r.I16();
  item.Transition = r.U8();
  item.MixRate = r.U8();
  item.Speed = r.U8();
  item.Reverse = r.I16();
  r.Bytes(item.AudioLevel);
  item.InPoint = r.Time();
  item.OutPoint = r.Time();
  item.Duration = r.Time();
  r.Bytes(item.TotalTime);
  item.AutoPlay = r.I16();
  item.Skip = r.I16();
  r.Bytes(item.Reserved);
}

// One bank, or false (with the reason) when the file ends inside it or a flag is not a flag.
bool ReadBank(Reader& r, PackageBank& bank, QString& error) {
  // Kept for the messages, which name where the bank begins rather than where reading stopped.
  const qsizetype start = r.position();
  bank.InUse = r.I16();
  bank.Name = r.Text();
  bank.Duration = r.Text();
  for (PackageItem& item : bank.Items) {
    ReadItem(r, item);
    // Comes before the flag test so that a file ending inside a row is reported as cut short, not
    // judged by the zeros read past its end.
    if (r.failed()) break;
    if (!FlagValue(item.InUse)) {
      error = QStringLiteral("a row of the bank at byte %1 has the in-use value %2")
                  .arg(start)
                  .arg(item.InUse);
      return false;
    }
  }
  r.Bytes(bank.Reserved);
  if (r.failed()) {
    error = QStringLiteral("the bank at byte %1 is cut short").arg(start);
    return false;
  }
  if (!FlagValue(bank.InUse)) {
    error =
        QStringLiteral("the bank at byte %1 has the in-use value %2").arg(start).arg(bank.InUse);
    return false;
  }
  return true;
}

}  // namespace

void SizePackageBank(PackageBankTable& table) {
  // Cleared first, so that resizing creates fresh banks instead of keeping old contents.
  table.clear();
  table.resize(kInitialBankCount);
}

QByteArray BuildBankFile(const PackageBankTable& table) {
  // The constant covers a bank with empty texts, so only the text bytes are added: a name like
  // Bank_3 adds six.
  qsizetype size = static_cast<qsizetype>(table.size()) * kEmptyPackageBankBytes;
  for (const PackageBank& bank : table) {
    size += Writer::TextBytes(bank.Name) + Writer::TextBytes(bank.Duration);
    for (const PackageItem& item : bank.Items) {
      size += Writer::TextBytes(item.Id) + Writer::TextBytes(item.ShortId) +
              Writer::TextBytes(item.Description);
    }
  }
  // Left unfilled because the writer covers every byte; the assertion at the end checks that in
  // debug builds.
  QByteArray out(size, Qt::Uninitialized);
  Writer w(out.data());
  for (const PackageBank& bank : table) {
    w.I16(bank.InUse);
    w.Text(bank.Name);
    w.Text(bank.Duration);
    for (const PackageItem& item : bank.Items) WriteItem(w, item);
    w.Bytes(bank.Reserved);
  }
  Q_ASSERT(w.end() == out.data() + out.size());
  return out;
}

BankFileParse ParseBankFile(QByteArrayView bytes) {
  BankFileParse parse;
  // Starts at full size, so a file with fewer banks leaves the remaining ones empty.
  SizePackageBank(parse.table);
  Reader r(bytes);
  PackageBank beyond;
  for (std::size_t k = 0; !r.AtEnd(); ++k) {
    // Banks within the table are read in place; one beyond it only once it is known in use.
    const bool inside = k < parse.table.size();
    PackageBank& bank = inside ? parse.table[k] : beyond;
    if (!ReadBank(r, bank, parse.error)) {
      // Banks read before the bad one are discarded too; a partial table is not handed out.
      parse.table.clear();
      return parse;
    }
    ++parse.records;
    if (inside) continue;
    // Unused banks past the table are counted but do not make it grow.
    if (bank.InUse != -1) {
      ++parse.dropped;
      continue;
    }
    // The bank keeps its position k from the file, with kBankGrowth empty ones after it; skipped
    // positions before it become empty banks.
    parse.table.resize(k + kBankGrowth + 1);
    parse.table[k] = std::move(beyond);
    // The bank was moved from, so it is reset before it serves the next record.
    beyond = PackageBank{};
  }
  parse.ok = true;
  return parse;
}

BankFileResult ReadBankFile(const QString& path, PackageBankTable& table) {
  BankFileResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = file.errorString();
    return result;
  }
  const QByteArray bytes = file.readAll();
  // readAll reports no failure by itself and may return a part of the file, so the error state is
  // asked separately.
  if (file.error() != QFileDevice::NoError) {
    result.error = file.errorString();
    return result;
  }
  return ReadBankBytes(bytes, table);
}

BankFileResult ReadBankBytes(QByteArrayView bytes, PackageBankTable& table) {
  BankFileResult result;
  BankFileParse parse = ParseBankFile(bytes);
  if (!parse.ok) {
    result.error = parse.error;
    return result;
  }
  table.swap(parse.table);
  result.ok = true;
  return result;
}

BankFileResult WriteBankFile(const QString& path, const PackageBankTable& table,
                             foundation::FileTime& write_time) {
  const QByteArray bytes = BuildBankFile(table);
  BankFileResult result;
  std::string error;
  result.ok = platform::WriteFileAtomically(
      path.toStdString(), std::string_view(bytes.constData(), bytes.size()), &error);
  if (!result.ok) result.error = QString::fromStdString(error);
  std::array<foundation::FileTime, 3> times{};
  // Taken after a failed write too, when it describes whatever file is at the path; 0 means that
  // the times could not be read.
  write_time = foundation::GetFileTimes(path, times) ? times[2] : 0;
  return result;
}

// Takes the first free slot, so a deleted bank's place is used again. The name carries the slot
// number: slot 4 gives Bank_4. A full table is not enlarged and yields -1.
int StoreListAsBank(PackageBankTable& table, const PackageList& list, bool is_pal) {
  for (std::size_t k = 0; k < table.size(); ++k) {
    PackageBank& bank = table[k];
    if (bank.InUse != 0) continue;
    bank = PackageBank{};
    bank.InUse = -1;
    bank.Items = list;
    bank.Name = QStringLiteral("Bank_%1").arg(k);
    bank.Duration = ListDuration(is_pal, list);
    return static_cast<int>(k);
  }
  return -1;
}

// An index outside the table is ignored. The slot is reset rather than erased, so the banks after
// it keep their numbers.
void DeleteBank(PackageBankTable& table, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return;
  table[static_cast<std::size_t>(index)] = PackageBank{};
}

}  // namespace playout
