// Storage costs measured against plain file I/O of the same bytes in the same run.
// Lookups should stay within 2x of simply reading their file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "trader/storage/lookups.h"
#include "trader/storage/record_file.h"

namespace {

using namespace orvex::storage;

// The expected counts further down are fractions of this value. They come out exact because 20000
// divides evenly by the 5 exchanges and by the 200 product ids: 4000 records per exchange, 100 per
// product. The id i19999 in the last-record lookup is spelled out by hand and has to follow any
// change here.
constexpr int kInstruments = 20000;
constexpr int kProducts = 1000;
constexpr int kOrders = 10000;
// The generators index this array modulo 5, so a new entry means changing them and the expected
// counts. Two entries start with C, CZCE and CFFEX, which is what the prefix case counts on.
const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "INE", "CFFEX"};

// Copies at most width - 1 bytes, so a longer text is cut and the field's last byte keeps the zero
// it was created with. The width must be at least 1, or the subtraction wraps around.
void Put(std::vector<std::uint8_t>& rec, std::size_t at, FieldSpec f, const std::string& text) {
  std::memcpy(rec.data() + at + f.offset, text.data(), std::min(text.size(), f.width - 1));
}

// Pads the number to five digits, so 123 with prefix p becomes p00123. Equal length means that,
// below 100000, no id is a prefix of another, and a filter on a full id hits one id even where
// lookups match prefixes.
std::string Id(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%05d", prefix, n);
  return buf;
}

// Since 200 is a multiple of 5, a product's instruments all land on one exchange: records 123,
// 323, 523 and so on are p00123 and, with remainder 3, INE.
std::vector<std::uint8_t> Instruments(int n) {
  std::vector<std::uint8_t> all(static_cast<std::size_t>(n) * kInstrumentRecordSize, 0);
  for (int i = 0; i < n; ++i) {
    std::size_t at = static_cast<std::size_t>(i) * kInstrumentRecordSize;
    Put(all, at, field::kInstrumentExchangeId, kExchanges[i % 5]);
    Put(all, at, field::kInstrumentProductId, Id("p", i % 200));
    Put(all, at, field::kInstrumentInstrumentId, Id("i", i));
  }
  return all;
}

// Exchange and id both follow the absolute number first + i, so overlapping ranges agree on their
// shared products. Record 0 of Products(500, n) and record 500 of Products(0, n) are both p00500
// on SHFE.
std::vector<std::uint8_t> Products(int first, int n) {
  std::vector<std::uint8_t> all(static_cast<std::size_t>(n) * kProductRecordSize, 0);
  for (int i = 0; i < n; ++i) {
    std::size_t at = static_cast<std::size_t>(i) * kProductRecordSize;
    Put(all, at, field::kProductExchangeId, kExchanges[(first + i) % 5]);
    Put(all, at, field::kProductProductId, Id("p", first + i));
  }
  return all;
}

// One scratch directory for the whole run, filled once.
struct Fixture {
  std::string dir;
  Fixture() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which then
    // holds the real directory name.
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvex_storage_bench_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    // The writers report on stdout; keep the benchmark table clean.
    std::fflush(stdout);
    // Keeps a second descriptor for the real stdout, as dup2 is about to replace descriptor 1 and
    // this copy is the way back.
    int saved = ::dup(1);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    auto inst = Instruments(kInstruments);
    auto prod = Products(0, kProducts);
    bool ok = RewriteInstrumentFile(dir, inst.data(), kInstruments) && MergeProductFile(dir, prod.data(), kProducts);
    // Flushed while descriptor 1 still points at /dev/null. Text left in the stdio buffer would
    // otherwise come out on the real stdout after the restore.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(devnull);
    // Checked after stdout is restored and the spare descriptors are closed.
    if (!ok) std::abort();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::string Path(const char* name) const { return dir + "/" + name; }
};

// The directory is created and filled on the first call, by whichever benchmark gets here first,
// and removed when the static is destroyed at normal exit.
Fixture& F() {
  static Fixture f;
  return f;
}

// Baseline: the whole file into a fresh malloc'ed buffer with one read.
void ReadWholeFile(benchmark::State& state, const char* name) {
  // Path and size are worked out before the loop, so the timed part is open, allocate, read, free
  // and close.
  const std::string path = F().Path(name);
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    void* buf = std::malloc(size);
    ssize_t n = ::read(fd, buf, size);
    // Without these two calls the compiler could treat the results as unused and drop work that is
    // meant to be measured.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
    std::free(buf);
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_Baseline_ReadInstrumentFile(benchmark::State& s) { ReadWholeFile(s, "instrument_info.dat"); }
void BM_Baseline_ReadProductFile(benchmark::State& s) { ReadWholeFile(s, "product_info.dat"); }

// A null filter leaves that field unrestricted, as the All case shows by expecting the full record
// count. The count is compared on each pass, so a fast but wrong lookup is reported as an error
// and not as a good time.
void BM_LookupInstruments(benchmark::State& state, const char* exch, const char* prod, const char* inst, int expected) {
  for (auto _ : state) {
    // Reset on each pass, so the free below is harmless if a lookup with no match leaves the
    // pointer alone.
    void* out = nullptr;
    int n = LookupInstruments(F().dir, exch, prod, inst, &out);
    if (n != expected) state.SkipWithError("unexpected count");
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
}

void BM_LookupProducts(benchmark::State& state, const char* exch, const char* prod, int expected) {
  for (auto _ : state) {
    void* out = nullptr;
    int n = LookupProducts(F().dir, exch, prod, &out);
    if (n != expected) state.SkipWithError("unexpected count");
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
}

BENCHMARK(BM_Baseline_ReadInstrumentFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupInstruments, All, nullptr, nullptr, nullptr, kInstruments)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupInstruments, ExchangeSHFE_20pct, "SHFE", nullptr, nullptr, kInstruments / 5)
    ->Unit(benchmark::kMicrosecond);
// CZCE and CFFEX together hold 2 * 20000 / 5 = 8000 records.
BENCHMARK_CAPTURE(BM_LookupInstruments, ExchangePrefixC_40pct, "C", nullptr, nullptr, 2 * kInstruments / 5)
    ->Unit(benchmark::kMicrosecond);
// Matches records 123, 323, up to 19923, which makes 20000 / 200 = 100.
BENCHMARK_CAPTURE(BM_LookupInstruments, Product_0_5pct, nullptr, "p00123", nullptr, kInstruments / 200)
    ->Unit(benchmark::kMicrosecond);
// The match is the final record of the file, so a front-to-back search passes the other 19999
// first.
BENCHMARK_CAPTURE(BM_LookupInstruments, InstrumentLastRecord, nullptr, nullptr, "i19999", 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupInstruments, InstrumentMissing, nullptr, nullptr, "nope", 0)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Baseline_ReadProductFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupProducts, All, nullptr, nullptr, kProducts)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupProducts, ExchangeDCE_20pct, "DCE", nullptr, kProducts / 5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookupProducts, ProductLastRecord, nullptr, "p00999", 1)->Unit(benchmark::kMicrosecond);

// ---- product merge: 1,000 records (half known, half new) into a file of 1,000 ----

const std::vector<std::uint8_t>& MergeInput() {
  // Covers p00500 to p01499: 500 ids the stored file already has and 500 new ones, so a merge ends
  // with 1500 records.
  static const auto v = Products(kProducts / 2, kProducts);
  return v;
}

void ResetProductFile(const std::string& dir) {
  // The file image is built once and reused, so a reset costs one open, one write and one close.
  static const std::string content = [] {
    auto prod = Products(0, kProducts);
    // Zero-filled to the 84 bytes that precede the first record; the header is copied over the
    // front and must not be longer than that.
    std::string c(84, '\0');
    auto h = MakeHeader(RecordKind::Product, kProducts, "20260105093000000");
    std::memcpy(c.data(), h.data(), h.size());
    c.append(reinterpret_cast<const char*>(prod.data()), prod.size());
    return c;
  }();
  // Truncation drops what the previous merge added. Without it, later passes would find all 1000
  // input ids already stored.
  int fd = ::open((dir + "/product_info.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
  ::close(fd);
}

struct MergeDir {
  std::string dir;
  // A subdirectory of its own keeps the merges away from the product file that the lookup
  // benchmarks read and count.
  MergeDir() : dir(F().dir + "/merge") { std::filesystem::create_directories(dir); }
};

void BM_MergeProducts1000Into1000(benchmark::State& state) {
  MergeDir m;
  std::fflush(stdout);
  int saved = ::dup(1), devnull = ::open("/dev/null", O_WRONLY);
  ::dup2(devnull, 1);
  for (auto _ : state) {
    // Restoring the starting file is kept out of the measured time.
    state.PauseTiming();
    ResetProductFile(m.dir);
    state.ResumeTiming();
    if (!MergeProductFile(m.dir, MergeInput().data(), kProducts)) state.SkipWithError("merge failed");
  }
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(devnull);
}

// Plain I/O of the same bytes: read the stored 1,000 records, write the 1,500-record result.
void MergeBaseline(benchmark::State& state, bool sync) {
  MergeDir m;
  const std::string path = m.dir + "/product_info.dat";
  const std::string out = m.dir + "/baseline.dat";
  const std::size_t inSize = 84 + kProducts * kProductRecordSize;
  // 1000 stored records plus the 500 new ones, behind the 84 leading bytes.
  const std::size_t outSize = 84 + (kProducts + kProducts / 2) * kProductRecordSize;
  // Sized for the larger output. The read fills the front and the rest stays x, since the byte
  // count matters here and not the content.
  std::vector<char> buf(outSize, 'x');
  for (auto _ : state) {
    state.PauseTiming();
    ResetProductFile(m.dir);
    state.ResumeTiming();
    int in = ::open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(in, buf.data(), inSize));
    ::close(in);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, buf.data(), outSize));
    // Makes the pass wait until the data has been handed to the storage device, which separates
    // the two merge baselines.
    if (sync) ::fsync(fd);
    ::close(fd);
  }
}

void BM_Baseline_MergeBytes_NoSync(benchmark::State& s) { MergeBaseline(s, false); }
void BM_Baseline_MergeBytes_Fsync(benchmark::State& s) { MergeBaseline(s, true); }

BENCHMARK(BM_Baseline_MergeBytes_NoSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_MergeBytes_Fsync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeProducts1000Into1000)->Unit(benchmark::kMicrosecond);

// ---- 10,000 order appends ----

void BM_Append10000Orders(benchmark::State& state) {
  const std::string dir = F().dir + "/orders";
  std::filesystem::create_directories(dir);
  std::vector<std::uint8_t> rec(kOrderRecordSize, 0x31);
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts without the file, so the appends grow it from nothing to 10000 records and
    // not from where the last pass ended.
    std::filesystem::remove(dir + "/order_record.dat");
    state.ResumeTiming();
    for (int i = 0; i < kOrders; ++i)
      if (!AppendOrderRecord(dir, rec.data())) state.SkipWithError("append failed");
  }
}

// Plain I/O of the same bytes: each append opens the file, writes record and header, closes.
void BM_Baseline_Append10000_OpenWriteClose(benchmark::State& state) {
  const std::string path = F().dir + "/orders_baseline.dat";
  std::vector<char> rec(kOrderRecordSize, 0x31), header(84, 0);
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(path.c_str());
    state.ResumeTiming();
    for (int i = 0; i < kOrders; ++i) {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      benchmark::DoNotOptimize(::write(fd, rec.data(), rec.size()));
      benchmark::DoNotOptimize(::pwrite(fd, header.data(), header.size(), 0));
      ::close(fd);
    }
  }
}

// Plain I/O of the same record bytes in one open file.
void BM_Baseline_Append10000_OneOpen(benchmark::State& state) {
  // Shares its path with the open-write-close baseline; both unlink the file at the start of a
  // pass, so neither sees the other's records.
  const std::string path = F().dir + "/orders_baseline.dat";
  std::vector<char> rec(kOrderRecordSize, 0x31);
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(path.c_str());
    state.ResumeTiming();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    for (int i = 0; i < kOrders; ++i) benchmark::DoNotOptimize(::write(fd, rec.data(), rec.size()));
    ::close(fd);
  }
}

// The time shown is for a whole batch of 10000 appends: 20 ms in the table means 2 microseconds
// per append.
BENCHMARK(BM_Baseline_Append10000_OneOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Append10000_OpenWriteClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append10000Orders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
