// The catalogue behind the browser against what a developer would otherwise pick: the same
// records in an in-memory SQLite database with the same nineteen sort orders as indexes, and the
// same filters and page fills as SQL queries. Each benchmark runs both sides on the same data in
// one iteration; the time column is the catalogue's, the counters give SQLite's time and the
// ratio sqlite/store (above 1: the catalogue is faster).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "console/mediadb/catalogue_grid.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_transfer_file.h"
#include "testing/catalogue_sender.h"

namespace {

using namespace mediadb;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The records are built once per count and kept until the program ends. Map entries don't move
// when another count is added, so references handed out earlier stay valid.
const std::vector<ClipInfoRecord>& Clips(int count) {
  static std::map<int, std::vector<ClipInfoRecord>> cache;
  auto& clips = cache[count];
  if (clips.empty()) {
    const QByteArray stream =
        testing_peers::BuildTransferStream(testing_peers::SyntheticTransferClips(count));
    // One decode context serves the whole stream: it is created before the walk and passed to the
    // decoding of every record.
    TransferDecodeContext context;
    WalkTransferStream(stream, [&](const TransferRecordParts& p) {
      clips.push_back(DecodeTransferRecord(p, context));
    });
  }
  return clips;
}

// The first load as the console does it: every clip through the add path, then the first
// listing, which builds the nineteen indexes.
std::unique_ptr<CatalogueStore> LoadStore(const platform::Clock& clock, int count) {
  auto store = std::make_unique<CatalogueStore>(clock);
  store->Allocate(CatalogueStore::CapacityForSetting(15));
  store->set_first_load(true);
  for (const ClipInfoRecord& c : Clips(count)) store->AddOrRefreshCatalogueRecord(c);
  store->set_first_load(false);
  // Without this listing the load time would leave out the index building. DoNotOptimize keeps the
  // size in use, so the compiler can't drop it as unused.
  benchmark::DoNotOptimize(store->BuildFilteredRecordList(0, QString(), kSortCode, true).size());
  return store;
}

// The catalogue's records as rows, in the columns the grid shows and sorts by.
struct Row {
  // The field order must follow the brace list in Rows: the texts first, then three doubles, then
  // two ints. It differs from the table's column order; Load maps each field to its column by
  // number.
  QByteArray shortid, code, description, dur, start, family, agency, type, videoformat, conjoin,
      codec, username, uf1, uf2, uf3, uf4;
  double killdate = 0, recdate = 0, attributes = 0;
  int status = 0, idtype = 0;
};

// The rows are read back from a loaded store, so SQLite gets the records as the catalogue holds
// them. The conversion to UTF-8 happens here, once per count, and stays out of the SQLite timings.
const std::vector<Row>& Rows(int count) {
  static std::map<int, std::vector<Row>> cache;
  auto& rows = cache[count];
  if (rows.empty()) {
    platform::SystemClock clock;
    const auto store = LoadStore(clock, count);
    // Record numbers run from 1 up to and including the capacity; slots not marked in use are
    // skipped. Load numbers the rows afresh from 1, so its num equals the store's record number
    // only as long as no slot before it was skipped.
    for (int n = 1; n <= store->capacity(); ++n) {
      const CatalogueRecord& r = store->record(n);
      if (r.INUSE != -1) continue;
      rows.push_back({r.SHORTID.toUtf8(), r.CODE.toUtf8(),  r.DESCRIPTION.toUtf8(),
                      r.DUR.toUtf8(),     r.START.toUtf8(), r.FAMILY.toUtf8(),
                      r.AGENCY.toUtf8(),  r.TYPE.toUtf8(),  r.VIDEOFORMAT.toUtf8(),
                      r.CONJOIN.toUtf8(), r.CODEC.toUtf8(), r.USERNAME.toUtf8(),
                      r.UF1.toUtf8(),     r.UF2.toUtf8(),   r.UF3.toUtf8(),
                      r.UF4.toUtf8(),     r.KILLDATE,       r.RECDATE,
                      r.ATTRIBUTES,       r.STATUS,         r.IDTYPE});
    }
  }
  return rows;
}

// Owns one in-memory connection. Statements from Prepare belong to the caller and must be
// finalized before this object goes, because sqlite3_close refuses to close a connection that
// still has some.
class Sqlite {
 public:
  Sqlite() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw std::runtime_error("sqlite open");
    Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // An index takes over its column's collation, so by_code orders without regard to ASCII case,
    // as ORDER BY code asks. NOCASE also lets SQLite's case-insensitive LIKE use an index for a
    // prefix pattern such as 'C00%'.
    Exec(
        "CREATE TABLE catalogue(num INTEGER PRIMARY KEY, shortid TEXT, code TEXT COLLATE NOCASE,"
        " description TEXT COLLATE NOCASE, dur TEXT, killdate REAL, start TEXT, status INTEGER,"
        " family TEXT COLLATE NOCASE, idtype INTEGER, attributes REAL,"
        " agency TEXT COLLATE NOCASE, type TEXT COLLATE NOCASE, recdate REAL, videoformat TEXT,"
        " conjoin TEXT COLLATE NOCASE, codec TEXT COLLATE NOCASE, username TEXT COLLATE NOCASE,"
        " uf1 TEXT COLLATE NOCASE, uf2 TEXT COLLATE NOCASE, uf3 TEXT COLLATE NOCASE,"
        " uf4 TEXT COLLATE NOCASE)");
  }
  ~Sqlite() { sqlite3_close(db_); }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // The message is copied before sqlite3_free releases it, since the exception outlives
      // SQLite's buffer.
      const std::string text = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(text);
    }
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    return statement;
  }

  // The same records, then one index per sort order.
  void Load(const std::vector<Row>& rows) {
    // One transaction spans all the inserts; otherwise each would be a transaction of its own and
    // the load would pay for that on every row.
    Exec("BEGIN");
    sqlite3_stmt* insert =
        Prepare("INSERT INTO catalogue VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    int num = 0;
    for (const Row& r : rows) {
      // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes, so the rows must
      // stay unchanged until the statement is bound again or finalized. Every parameter is bound
      // anew for each row, as a reset does not clear old bindings.
      auto text = [&](int column, const QByteArray& value) {
        sqlite3_bind_text(insert, column, value.constData(), static_cast<int>(value.size()),
                          SQLITE_STATIC);
      };
      sqlite3_bind_int(insert, 1, ++num);
      text(2, r.shortid);
      text(3, r.code);
      text(4, r.description);
      text(5, r.dur);
      sqlite3_bind_double(insert, 6, r.killdate);
      text(7, r.start);
      sqlite3_bind_int(insert, 8, r.status);
      text(9, r.family);
      sqlite3_bind_int(insert, 10, r.idtype);
      sqlite3_bind_double(insert, 11, r.attributes);
      text(12, r.agency);
      text(13, r.type);
      sqlite3_bind_double(insert, 14, r.recdate);
      text(15, r.videoformat);
      text(16, r.conjoin);
      text(17, r.codec);
      text(18, r.username);
      text(19, r.uf1);
      text(20, r.uf2);
      text(21, r.uf3);
      text(22, r.uf4);
      sqlite3_step(insert);
      // A statement that has been stepped must be reset before it accepts new bindings.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
    static const char* const kSorted[] = {
        "code",     "description", "dur",  "killdate", "start",       "status",  "family",
        "idtype",   "agency",      "type", "recdate",  "videoformat", "conjoin", "codec",
        "username", "uf1",         "uf2",  "uf3",      "uf4"};
    for (const char* column : kSorted) {
      // For "code" this gives CREATE INDEX by_code ON catalogue(code, num DESC), the very order
      // the queries ask for, so SQLite can read the index instead of sorting.
      const std::string sql =
          std::string("CREATE INDEX by_") + column + " ON catalogue(" + column + ", num DESC)";
      Exec(sql.c_str());
    }
  }

  // The record numbers a query lists.
  std::vector<int32_t> List(sqlite3_stmt* query) {
    std::vector<int32_t> out;
    while (sqlite3_step(query) == SQLITE_ROW) out.push_back(sqlite3_column_int(query, 0));
    sqlite3_reset(query);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

void BM_FirstLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Fetched before the timed loop. Building the rows also fills the Clips cache, so neither the
  // decoding nor the row conversion falls into the first iteration.
  const std::vector<Row>& rows = Rows(count);
  platform::SystemClock clock;
  double store_s = 0, sqlite_s = 0;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    auto store = LoadStore(clock, count);
    const double s = Seconds(t);
    t = Clock::now();
    {
      // The database closes at the end of this block, so SQLite's time covers opening, filling,
      // indexing and closing.
      Sqlite db;
      db.Load(rows);
    }
    sqlite_s += Seconds(t);
    store_s += s;
    state.SetIterationTime(s);
  }
  state.counters["sqlite_ms"] = 1000 * sqlite_s / state.iterations();
  // A ratio of totals: 1.2 s for SQLite against 0.4 s for the store gives 3.
  state.counters["sqlite/store"] = sqlite_s / store_s;
}
BENCHMARK(BM_FirstLoad)
    ->Arg(80000)
    ->Arg(250000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A filter re-tested over every record and listed in the current order.
void BM_FilterRetest(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  platform::SystemClock clock;
  const auto store = LoadStore(clock, count);
  Sqlite db;
  db.Load(Rows(count));
  // Filters and queries are paired by index and must select the same records; the catalogue's
  // wildcard is *, SQL's is %.
  const QString filters[] = {QStringLiteral("DESCRIPTION LIKE '*storm*'"),
                             QStringLiteral("AGENCY = 'NEWS' OR CODE LIKE 'C00*'")};
  sqlite3_stmt* queries[] = {
      db.Prepare("SELECT num FROM catalogue WHERE description LIKE '%storm%'"
                 " ORDER BY code, num DESC"),
      db.Prepare("SELECT num FROM catalogue WHERE agency = 'NEWS' OR code LIKE 'C00%'"
                 " ORDER BY code, num DESC")};
  double store_s = 0, sqlite_s = 0;
  int i = 0;
  for (auto _ : state) {
    // Alternates the two filters: 0, 1, 0, 1 and so on, so the reported time is a mix of both.
    const int which = i++ % 2;
    Clock::time_point t = Clock::now();
    benchmark::DoNotOptimize(
        store->BuildFilteredRecordList(0, filters[which], kSortCode, true).size());
    const double s = Seconds(t);
    t = Clock::now();
    benchmark::DoNotOptimize(db.List(queries[which]).size());
    sqlite_s += Seconds(t);
    store_s += s;
    state.SetIterationTime(s);
  }
  for (sqlite3_stmt* q : queries) sqlite3_finalize(q);
  state.counters["sqlite_ms"] = 1000 * sqlite_s / state.iterations();
  state.counters["sqlite/store"] = sqlite_s / store_s;
}
BENCHMARK(BM_FilterRetest)->Arg(80000)->Arg(250000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One page of 48 rows while scrolling down the whole catalogue, with the total for the status
// bar.
void BM_PageFill(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  platform::SystemClock clock;
  const auto store = LoadStore(clock, count);
  Sqlite db;
  db.Load(Rows(count));
  sqlite3_stmt* total = db.Prepare("SELECT count(*) FROM catalogue");
  // SQLite steps over the OFFSET rows before it returns the first, so a page costs more the
  // further down it lies. The twenty columns must match the cell loop below.
  sqlite3_stmt* page = db.Prepare(
      "SELECT code, description, dur, killdate, start, status, family, idtype, agency, type,"
      " recdate, videoformat, conjoin, codec, username, uf1, uf2, uf3, uf4, shortid"
      " FROM catalogue ORDER BY code, num DESC LIMIT 48 OFFSET ?");
  CatalogueViewState views;
  CatalogueGridState grid;
  CatalogueGridSettings settings;
  // A fixed day, so that the grid's work does not depend on when the benchmark runs.
  const CatalogueDate today = MakeCatalogueDate(2026, 12, 16);
  double store_s = 0, sqlite_s = 0;
  int step = 0;
  for (auto _ : state) {
    // With 80000 records the offset goes 0, 48, ... 79920 and then wraps to 16. It stays below
    // count - 48, so a full page always remains; count must be greater than 48.
    const int offset = (step++ * 48) % (count - 48);
    grid.bar.value = kCatalogueScrollMin + offset;
    Clock::time_point t = Clock::now();
    benchmark::DoNotOptimize(FillMediaGrid(*store, views, grid, 0, false, settings, today));
    const double s = Seconds(t);
    t = Clock::now();
    sqlite3_step(total);
    benchmark::DoNotOptimize(sqlite3_column_int(total, 0));
    sqlite3_reset(total);
    sqlite3_bind_int(page, 1, offset);
    std::vector<QString> cells;
    cells.reserve(48 * 20);
    while (sqlite3_step(page) == SQLITE_ROW) {
      for (int c = 0; c < 20; ++c) {
        // SQLite's text pointer holds only until the next step or reset, so the cell is copied at
        // once. A NULL column gives a null pointer and becomes an empty cell.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(page, c));
        cells.push_back(QString::fromUtf8(text ? text : ""));
      }
    }
    sqlite3_reset(page);
    benchmark::DoNotOptimize(cells.size());
    sqlite_s += Seconds(t);
    store_s += s;
    state.SetIterationTime(s);
  }
  // Both statements go before db is destroyed at the end of the function.
  sqlite3_finalize(total);
  sqlite3_finalize(page);
  state.counters["sqlite_us"] = 1e6 * sqlite_s / state.iterations();
  state.counters["sqlite/store"] = sqlite_s / store_s;
}
BENCHMARK(BM_PageFill)->Arg(80000)->Arg(250000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
