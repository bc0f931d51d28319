#include "simfront/store/flow_journal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace orvex::sim {
namespace {

// CRC-32 (IEEE), eight bytes a step: a record is checked whole on every write and read.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t i = 0; i < 256; ++i)
    for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}
constexpr CrcTables kCrc = MakeCrcTables();

std::uint32_t Crc32(const char* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    lo ^= c;
    c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^ kCrc[4][lo >> 24] ^
        kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^ kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
  }
  for (; n > 0; ++p, --n) c = kCrc[0][(c ^ static_cast<unsigned char>(*p)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian fixed-width integers, as the x86 front writes and reads them.
template <typename T>
void Put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}
void PutText(std::string& out, const std::string& s) {
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(s.size()));
  out += s;
}

class Reader {
 public:
  Reader(const char* p, std::size_t n) : p_(p), n_(n) {}
  template <typename T>
  bool Get(T* v) {
    if (n_ < sizeof(T)) return false;
    std::memcpy(v, p_, sizeof(T));
    p_ += sizeof(T);
    n_ -= sizeof(T);
    return true;
  }
  bool GetText(std::string* s) {
    std::uint32_t len = 0;
    if (!Get(&len) || n_ < len) return false;
    s->assign(p_, len);
    p_ += len;
    n_ -= len;
    return true;
  }
  bool done() const { return n_ == 0; }

 private:
  const char* p_;
  std::size_t n_;
};

// A record: payload length, CRC-32 of the payload, payload.
constexpr std::size_t kRecordHead = 8;
// No row comes near this; a larger length is damage, not a row.
constexpr std::uint32_t kMaxPayload = 1u << 20;

}  // namespace

std::uint32_t JournalCrc32(const char* p, std::size_t n) { return Crc32(p, n); }

// Written in place at the end of `out`: rows are journaled on every order's way.
void AppendFlowRecord(std::string& out, const FlowRow& row) {
  const std::size_t head = out.size();
  out.resize(head + kRecordHead);
  Put<std::int64_t>(out, row.seq);
  Put<std::int32_t>(out, static_cast<std::int32_t>(row.topic));
  Put<std::int32_t>(out, row.type);
  PutText(out, row.broker);
  PutText(out, row.investor);
  PutText(out, row.trading_day);
  PutText(out, row.body);
  const std::size_t len = out.size() - head - kRecordHead;
  const std::uint32_t fields[2] = {static_cast<std::uint32_t>(len), Crc32(out.data() + head + kRecordHead, len)};
  std::memcpy(out.data() + head, fields, sizeof(fields));
}

std::string EncodeFlowRecord(const FlowRow& row) {
  std::string out;
  AppendFlowRecord(out, row);
  return out;
}

namespace {

// The record at `at`, if a whole and intact one starts there; `*end` is where it stops.
bool DecodeRecord(const std::string& bytes, std::size_t at, FlowRow* row, std::size_t* end) {
  if (bytes.size() - at < kRecordHead) return false;
  std::uint32_t len = 0, crc = 0;
  std::memcpy(&len, bytes.data() + at, 4);
  std::memcpy(&crc, bytes.data() + at + 4, 4);
  if (len > kMaxPayload || bytes.size() - at - kRecordHead < len) return false;
  const char* payload = bytes.data() + at + kRecordHead;
  if (Crc32(payload, len) != crc) return false;
  Reader r(payload, len);
  std::int32_t topic = 0;
  if (!r.Get(&row->seq) || !r.Get(&topic) || !r.Get(&row->type) || !r.GetText(&row->broker) ||
      !r.GetText(&row->investor) || !r.GetText(&row->trading_day) || !r.GetText(&row->body) || !r.done())
    return false;
  row->topic = static_cast<Topic>(topic);
  *end = at + kRecordHead + len;
  return true;
}

}  // namespace

JournalScan ScanFlowRecords(const std::string& bytes, const std::function<bool(std::int64_t)>& belongs) {
  JournalScan scan;
  std::size_t at = 0;
  FlowRow row;
  std::size_t end = 0;
  const auto record_at = [&](std::size_t k) {
    return DecodeRecord(bytes, k, &row, &end) && (!belongs || belongs(row.seq));
  };
  while (at < bytes.size() && record_at(at)) {
    scan.last_seq_before = row.seq;
    scan.rows.push_back(std::move(row));
    at = end;
  }
  scan.bad_at = at;
  // Past bad bytes, every offset may start a record: a CRC-checked record there is no accident.
  for (std::size_t k = at + 1; k < bytes.size();) {
    if (!record_at(k)) {
      ++k;
      continue;
    }
    if (scan.records_after++ == 0) scan.first_seq_after = row.seq;
    scan.rows.push_back(std::move(row));
    k = end;
  }
  return scan;
}

std::vector<FlowRow> DecodeFlowRecords(const std::string& bytes) {
  JournalScan scan = ScanFlowRecords(bytes);
  scan.rows.resize(scan.rows.size() - scan.records_after);
  return std::move(scan.rows);
}

std::unique_ptr<FlowJournal> FlowJournal::Open(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FlowJournal>(new FlowJournal(path, fd, static_cast<std::uint64_t>(st.st_size)));
}

FlowJournal::~FlowJournal() { ::close(fd_); }

JournalScan FlowJournal::ReadAll() const {
  std::string bytes(size_, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return ScanFlowRecords(bytes);
}

void FlowJournal::Add(const FlowRow& row) {
  if (pending_.empty()) pending_first_seq_ = row.seq;
  pending_last_seq_ = row.seq;
  AppendFlowRecord(pending_, row);
}

bool FlowJournal::Write(bool sync) {
  if (broken_) return false;
  std::size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  size_ += done;
  if (done < pending_.size()) {
    // A part written is a torn record: the reader stops there, and the next rows must not follow it.
    if (::ftruncate(fd_, static_cast<off_t>(size_ - done)) == 0) size_ -= done;
    else broken_ = true;
    return false;
  }
  pending_.clear();
  return !sync || ::fdatasync(fd_) == 0;
}

bool FlowJournal::Clear() {
  if (::ftruncate(fd_, 0) != 0) return false;
  size_ = 0;
  committed_by_ = 0;
  return true;
}

namespace {
constexpr std::size_t kSpoolHead = FlowSpool::kHeadBytes;
// The head: the held length, the mark, the held batch's first and last sequence numbers. A file
// without the mark is all zeros or cut short, or was written before the mark was (it is added).
constexpr std::size_t kMarkAt = 8, kFirstSeqAt = 16, kLastSeqAt = 24;
constexpr char kMark[8] = {'o', 'r', 'v', 'x', 's', 'p', 'l', '1'};
std::atomic_ref<std::uint64_t> SpoolLength(char* map) {
  return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(map));
}
std::int64_t HeadSeq(const char* map, std::size_t at) {
  std::int64_t seq = 0;
  std::memcpy(&seq, map + at, sizeof(seq));
  return seq;
}
}  // namespace

FlowSpool::Found FlowSpool::Inspect(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Found::kMissing : Found::kHeadless;
  struct stat st {};
  char mark[sizeof(kMark)] = {};
  const bool stated = ::fstat(fd, &st) == 0;
  const bool marked = ::pread(fd, mark, sizeof(mark), kMarkAt) == static_cast<ssize_t>(sizeof(mark)) &&
                      std::memcmp(mark, kMark, sizeof(mark)) == 0;
  ::close(fd);
  if (stated && st.st_size == 0) return Found::kEmpty;
  return marked && st.st_size >= static_cast<off_t>(kSpoolHead) ? Found::kWithHead : Found::kHeadless;
}

std::unique_ptr<FlowSpool> FlowSpool::Open(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const auto fail = [&](const char* what, int code) {
    *error = std::string("cannot ") + what + " " + path + ": " + std::strerror(code);
    if (fd >= 0) ::close(fd);
    return nullptr;
  };
  if (fd < 0) return fail("open", errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("read", errno);
  if (static_cast<std::uint64_t>(st.st_size) < kBytes) {
    if (const int e = ::posix_fallocate(fd, 0, kBytes); e != 0) return fail("allocate", e);
  }
  void* map = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return fail("map", errno);
  return std::unique_ptr<FlowSpool>(new FlowSpool(path, fd, static_cast<char*>(map)));
}

FlowSpool::FlowSpool(std::string path, int fd, char* map) : path_(std::move(path)), fd_(fd), map_(map) {
  const std::uint64_t held = std::min<std::uint64_t>(SpoolLength(map_).load(), kBytes - kSpoolHead);
  held_at_open_.assign(map_ + kSpoolHead, held);
  held_ = held > 0;
  if (std::memcmp(map_ + kMarkAt, kMark, sizeof(kMark)) == 0) {
    held_first_seq_ = HeadSeq(map_, kFirstSeqAt);
    held_last_seq_ = HeadSeq(map_, kLastSeqAt);
  } else {
    // Once: the store notes the spool in use next, and the mark should not trail that note.
    std::memcpy(map_ + kMarkAt, kMark, sizeof(kMark));
    std::memset(map_ + kFirstSeqAt, 0, kSpoolHead - kFirstSeqAt);
    ::msync(map_, kSpoolHead, MS_SYNC);
  }
  if (held_ && held_first_seq_ != 0) CheckHead();
  // Each page's first write after mapping costs a fault of several microseconds: taken here.
  const long page = ::sysconf(_SC_PAGESIZE);
  for (std::size_t at = 0; at < kBytes; at += static_cast<std::size_t>(page > 0 ? page : 4096)) {
    volatile char* p = map_ + at;
    *p = *p;
  }
}

void FlowSpool::CheckHead() {
  // Records of older batches past this one's end are numbered below its first: the run stops there.
  const std::string body(map_ + kSpoolHead, kBytes - kSpoolHead);
  std::size_t end = 0, next = 0;
  std::int64_t first = 0, last = 0;
  FlowRow row;
  while (DecodeRecord(body, end, &row, &next) && (first == 0 || row.seq == last + 1)) {
    if (first == 0) first = row.seq;
    last = row.seq;
    end = next;
  }
  if (first == 0) return;  // no record at the start: the records are damaged
  const bool length = end == held_at_open_.size(), starts = first == held_first_seq_, ends = last == held_last_seq_;
  if (length + starts + ends != 2) return;
  wrong_head_field_ = !length ? "length" : !starts ? "first sequence number" : "last sequence number";
  held_run_ = body.substr(0, end);
}

FlowSpool::~FlowSpool() {
  ::munmap(map_, kBytes);
  ::close(fd_);
}

bool FlowSpool::Hold(const std::string& records, std::int64_t first_seq, std::int64_t last_seq) {
  if (held_ || records.empty() || records.size() > kBytes - kSpoolHead) return false;
  std::memcpy(map_ + kFirstSeqAt, &first_seq, sizeof(first_seq));
  std::memcpy(map_ + kLastSeqAt, &last_seq, sizeof(last_seq));
  std::memcpy(map_ + kSpoolHead, records.data(), records.size());
  // The length last: a death in between leaves the previous state, nothing held.
  SpoolLength(map_).store(records.size(), std::memory_order_release);
  held_ = true;
  return true;
}

void FlowSpool::Release() {
  SpoolLength(map_).store(0, std::memory_order_release);
  held_ = false;
}

}  // namespace orvex::sim
