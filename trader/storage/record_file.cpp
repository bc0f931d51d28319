/*
 * Stores the record files in two ways. Product and instrument files are rebuilt beside the old
 * file and swapped in whole, while order and trade files grow in place under an exclusive lock. An
 * append writes the record first and the header second, so the header's count commits it, and the
 * next append repairs whatever an interrupted one left. Both ways rely on EnsureRecordFile to
 * create a missing file, and both build and parse the header from the same offsets. Exceptions do
 * not leave the writing functions: they become false or Failed.
 */
#include "trader/storage/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "trader/storage/file_io.h"

namespace orvex::storage {

namespace {

// The return after the switch covers a value outside the enumeration, so Msg never builds a string
// from null.
const char* Prefix(RecordKind kind) {
  switch (kind) {
    case RecordKind::Product: return "[品种文件]";
    case RecordKind::Instrument: return "[合约文件]";
    case RecordKind::Order: return "[报单文件]";
    case RecordKind::Trade: return "[成交文件]";
  }
  return "";
}

std::string Msg(RecordKind kind, std::string_view text) {
  std::string s = Prefix(kind);
  s += ' ';
  s += text;
  return s;
}

// Shifting makes the stored order independent of the host's byte order: 847 in four bytes becomes
// 4F 03 00 00.
void PutLe(std::uint8_t* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each byte is widened to 64 bits before the shift; as a plain int it could not be shifted by up
// to 56 bits.
std::uint64_t GetLe(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

// Copies at most width - 1 bytes into a zeroed field, so a terminating NUL remains however long
// the text is. Longer text is cut by bytes, not characters. The width must be at least 1.
void PutText(std::uint8_t* p, std::size_t width, std::string_view text) {
  std::memset(p, 0, width);
  std::memcpy(p, text.data(), std::min(text.size(), width - 1));
}

bool UsableDataDir(std::string_view dataDir) { return io::UsablePath(dataDir); }

}  // namespace

// The result points into the record and lives only as long as that buffer. A field filled to its
// width without a NUL yields all its bytes, so a 9-byte field holding eight digits and a NUL gives
// 8.
std::string_view FieldText(const std::uint8_t* record, FieldSpec field) {
  const char* p = reinterpret_cast<const char*>(record + field.offset);
  const void* nul = std::memchr(p, 0, field.width);
  std::size_t len = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : field.width;
  return {p, len};
}

// The emptiness test must come before back(), which is undefined on an empty string. An empty
// directory gives a path at the root.
std::string DataFilePath(std::string_view dataDir, std::string_view fileName) {
  std::string path(dataDir);
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  path += fileName;
  return path;
}

std::string RecordFilePath(std::string_view dataDir, RecordKind kind) {
  return DataFilePath(dataDir, KindInfo(kind).fileName);
}

std::string UpdateTimeNow() {
  const platform::LocalTime t = platform::NowLocal();
  // A four-digit year gives 4 + 5 * 2 + 3 = 17 characters, which fits this buffer and, with its
  // NUL, the header's 20-byte time field.
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d000", t.year, t.month, t.day, t.hour,
                              t.minute, t.second);
  return std::string(buf, static_cast<std::size_t>(n));
}

// The six fields fill the header without gaps: 32 + 16 + 8 + 4 + 4 + 20 = 84 bytes. A new field
// would therefore change the header size that readers check.
std::array<std::uint8_t, kHeaderSize> MakeHeader(RecordKind kind, std::int32_t count,
                                                 std::string_view updateTime) {
  const RecordKindInfo& info = KindInfo(kind);
  std::array<std::uint8_t, kHeaderSize> h{};
  PutText(h.data() + kHeaderNameOffset, kHeaderNameWidth, info.headerName);
  PutText(h.data() + kHeaderVersionOffset, kHeaderVersionWidth, kFormatVersion);
  PutLe(h.data() + kHeaderSizeOffset, kHeaderSize, 8);
  PutLe(h.data() + kRecordSizeOffset, static_cast<std::uint32_t>(info.recordSize), 4);
  PutLe(h.data() + kCountOffset, static_cast<std::uint32_t>(count), 4);
  PutText(h.data() + kUpdateTimeOffset, kUpdateTimeWidth, updateTime);
  return h;
}

// Only decodes: callers must supply 84 bytes and check the values themselves. The 4-byte numbers
// regain their sign in the casts, so FF FF FF FF as a count reads as -1, which the callers reject.
HeaderFields ParseHeader(const std::uint8_t* h) {
  HeaderFields f;
  f.name = std::string(FieldText(h, {kHeaderNameOffset, kHeaderNameWidth}));
  f.version = std::string(FieldText(h, {kHeaderVersionOffset, kHeaderVersionWidth}));
  f.headerSize = static_cast<std::int64_t>(GetLe(h + kHeaderSizeOffset, 8));
  f.recordSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLe(h + kRecordSizeOffset, 4)));
  f.count = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLe(h + kCountOffset, 4)));
  f.updateTime = std::string(FieldText(h, {kUpdateTimeOffset, kUpdateTimeWidth}));
  return f;
}

// True means only that a file is there. The header of an existing one is not examined, so whoever
// reads or extends it has to do that.
bool EnsureRecordFile(std::string_view dataDir, RecordKind kind) {
  try {
    std::string path = RecordFilePath(dataDir, kind);
    auto fail = [&] {
      io::PrintErr(Msg(kind, "初始化失败：") + path);
      return false;
    };
    if (!UsableDataDir(dataDir)) return fail();
    if (io::PathExists(path)) return true;

    // The header is built aside and linked into place, so a reader or a crash never meets a
    // file that exists without its header, and a file created meanwhile is never clobbered.
    auto header = MakeHeader(kind, 0, UpdateTimeNow());
    {
      io::ReplacementFile tmp(path);
      if (tmp.Open() && tmp.Write(header.data(), header.size()) && tmp.Commit(/*linkOnly=*/true))
        return true;
    }
    // File systems without hard links: create in place.
    io::Fd fd = platform::Open(path, platform::OpenMode::kCreateNew);
    // EEXIST means another writer created the file after the PathExists check, which may also be
    // why the link failed. The file being there is all that was asked for.
    if (!fd) return errno == EEXIST ? true : fail();
    // A file with a partial header must not stay behind: later calls would accept it as existing,
    // and every append would then fail on its header. It is closed first because some platforms
    // refuse to remove an open file.
    if (!io::WriteAll(fd, header.data(), header.size())) {
      fd.Close();
      platform::RemoveFile(path);
      return fail();
    }
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

// What each step of replacing an information file says when it fails (after the file's prefix).
struct ReplaceTexts {
  std::string open;
  std::string header;
  std::string body;
  std::string commit;
};

// The checks both information files make before anything is read or written.
bool PrepareInformationFile(std::string_view dataDir, RecordKind kind, const std::uint8_t* records,
                            std::size_t count) {
  // Null records are fine with a count of zero: a merge then keeps what is stored, and a rewrite
  // leaves a file with no records.
  if (count > 0 && records == nullptr) {
    io::PrintErr(Msg(kind, "参数无效：记录为空"));
    return false;
  }
  // The header holds the count as an int32, so 2147483647 is the limit. Testing it here comes
  // before any file is created.
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    io::PrintErr(Msg(kind, "写入失败：") + RecordFilePath(dataDir, kind));
    return false;
  }
  return EnsureRecordFile(dataDir, kind);
}

// The whole records stored in `path`, read in one go. A count beyond the records on disk belongs
// to a damaged file and must not size an allocation; a torn tail record is not carried over.
// `vanished` is set when the file is gone (removed after it was ensured): start afresh.
bool ReadStoredRecords(RecordKind kind, const std::string& path, std::vector<std::uint8_t>& out, bool& vanished) {
  const std::size_t rs = KindInfo(kind).recordSize;
  io::Fd fd = io::OpenRead(path);
  if (!fd) {
    // Only a missing file may count as an empty store. Treating another failure, such as denied
    // access, the same way would replace all stored products with just the new ones.
    if (errno != ENOENT) {
      io::PrintErr(Msg(kind, "打开失败：") + path);
      return false;
    }
    vanished = true;
    return true;
  }
  std::uint8_t header[kHeaderSize];
  HeaderFields h{};
  const bool headerRead = io::ReadAt(fd, header, kHeaderSize, 0) == kHeaderSize;
  if (headerRead) h = ParseHeader(header);
  // The sizes are checked before any record is read, because every later offset is a multiple of
  // the record size. After a short header read, h still holds zeros and the first test rejects it.
  if (!headerRead || h.recordSize != static_cast<std::int32_t>(rs) ||
      h.headerSize != static_cast<std::int64_t>(kHeaderSize) || h.count < 0) {
    io::PrintErr(Msg(kind, "记录长度不匹配，文件损坏"));
    return false;
  }
  const std::int64_t size = io::FileSize(fd);
  // A failed size query (negative) counts as no records. For a product file of 1087 bytes whose
  // header claims 5 records, 1003 bytes follow the header; 1003 / 301 = 3, so 903 bytes are read
  // and the torn 100 are dropped.
  const std::size_t onDisk =
      size > static_cast<std::int64_t>(kHeaderSize) ? static_cast<std::size_t>(size) - kHeaderSize : 0;
  out.resize(std::min(static_cast<std::size_t>(h.count), onDisk / rs) * rs);
  const std::size_t got = io::ReadAt(fd, out.data(), out.size(), kHeaderSize);
  // Trims again to whole records in case the read returned less than the size promised.
  out.resize(got / rs * rs);
  return true;
}

// Counts incoming records, not distinct keys, so the two numbers add up to the size of the
// incoming list.
struct MergeCount {
  std::size_t replaced = 0;
  std::size_t added = 0;
};

// Merges `count` records into `stored` by `key`: a stored record with the same key is replaced
// in place, a new one is appended.
MergeCount MergeByKey(std::vector<std::uint8_t>& stored, std::size_t rs, FieldSpec key,
                      const std::uint8_t* records, std::size_t count) {
  // The keys are copies, not views, because the reserve below may move the stored bytes and leave
  // views dangling.
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(stored.size() / rs + count);
  // emplace keeps the first position for a key, so if the stored file already repeats one, its
  // first record receives the update and the later ones stay as they are.
  for (std::size_t i = 0; i < stored.size() / rs; ++i) index.emplace(FieldText(stored.data() + i * rs, key), i);
  stored.reserve(stored.size() + count * rs);
  MergeCount n;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t* rec = records + k * rs;
    // An empty key is a key like any other: records without an ID all land in one slot.
    std::string id(FieldText(rec, key));
    if (auto it = index.find(id); it != index.end()) {
      std::memcpy(stored.data() + it->second * rs, rec, rs);
      ++n.replaced;
    } else {
      // The position must be taken before the insert, while the size still equals the new record's
      // index. Registering it lets a repeat in the same list overwrite it: stored A, B with
      // incoming B, C, C gives A, B, C, with 2 replaced and 1 added.
      index.emplace(std::move(id), stored.size() / rs);
      stored.insert(stored.end(), rec, rec + rs);
      ++n.added;
    }
  }
  return n;
}

// Writes a header for `total` records and `body` in place of `path`, all or nothing.
bool ReplaceInformationFile(RecordKind kind, const std::string& path, std::size_t total, const std::uint8_t* body,
                            const ReplaceTexts& texts) {
  const auto fail = [&](const std::string& text) {
    io::PrintErr(Msg(kind, text));
    return false;
  };
  // Needed besides the check on the incoming count, since stored and new records together can pass
  // the limit.
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return fail(texts.commit);
  io::ReplacementFile out(path);
  if (!out.Open()) return fail(texts.open);
  const auto header = MakeHeader(kind, static_cast<std::int32_t>(total), UpdateTimeNow());
  if (!out.Write(header.data(), header.size())) return fail(texts.header);
  // With no records the body pointer may be null, so the write is skipped and the file is just its
  // header.
  if (total > 0 && !out.Write(body, total * KindInfo(kind).recordSize)) return fail(texts.body);
  if (!out.Commit()) return fail(texts.commit);
  return true;
}

}  // namespace

bool MergeProductFile(std::string_view dataDir, const std::uint8_t* records, std::size_t count) {
  constexpr RecordKind kind = RecordKind::Product;
  try {
    if (!PrepareInformationFile(dataDir, kind, records, count)) return false;
    const std::string path = RecordFilePath(dataDir, kind);
    std::vector<std::uint8_t> merged;
    // Becomes true only if the file disappears between the check and the read. A file that
    // PrepareInformationFile has just created reads as zero records and gets the other message.
    bool firstCreation = false;
    if (!ReadStoredRecords(kind, path, merged, firstCreation)) return false;
    const MergeCount n = MergeByKey(merged, kProductRecordSize, field::kProductProductId, records, count);
    const std::size_t total = merged.size() / kProductRecordSize;
    const std::string written = "写入失败：" + path;
    if (!ReplaceInformationFile(kind, path, total, merged.data(), {"打开失败：" + path, written, written, written}))
      return false;
    if (firstCreation) {
      io::PrintOut(Msg(kind, "首次创建，批量写入 ") + std::to_string(total) + " 条品种信息");
    } else {
      io::PrintOut(Msg(kind, "处理完成：替换 ") + std::to_string(n.replaced) + " 条，新增 " +
                   std::to_string(n.added) + " 条，总计 " + std::to_string(total) + " 条");
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The stored records are not read, so a damaged old file does not block the rewrite. The list is
// written as given: order and repeats are kept.
bool RewriteInstrumentFile(std::string_view dataDir, const std::uint8_t* records,
                           std::size_t count) {
  constexpr RecordKind kind = RecordKind::Instrument;
  try {
    if (!PrepareInformationFile(dataDir, kind, records, count)) return false;
    const std::string path = RecordFilePath(dataDir, kind);
    if (!ReplaceInformationFile(kind, path, count, records,
                                {"打开失败（覆盖模式）：" + path, "写入文件头失败", "写入合约数据失败", "写入失败：" + path}))
      return false;
    io::PrintOut(Msg(kind, "覆盖写入完成：总计写入 ") + std::to_string(count) + " 条合约信息");
    return true;
  } catch (...) {
    return false;
  }
}

// Any kind but Order is read with the trade layout, so this is meant for those two kinds only. The
// view points into the record.
std::string_view RecordTradingDay(RecordKind kind, const std::uint8_t* record) {
  return FieldText(record, kind == RecordKind::Order ? field::kOrderTradingDay : field::kTradeTradingDay);
}

// A field's text cannot contain a NUL, so the separators keep the parts apart: without them "AB" +
// "C" and "A" + "BC" would give the same key. The day is not part of the key; the index holds one
// day at a time instead. An order returned with a new status has a new key and gets its own
// record.
std::string RecordKey(RecordKind kind, const std::uint8_t* record) {
  const bool order = kind == RecordKind::Order;
  std::string key(FieldText(record, order ? field::kOrderExchangeId : field::kTradeExchangeId));
  key += '\0';
  key += FieldText(record, order ? field::kOrderOrderSysId : field::kTradeTradeId);
  key += '\0';
  key += static_cast<char>(record[order ? field::kOrderStatusOffset : field::kTradeDirectionOffset]);
  return key;
}

namespace {

// Holds an exclusive lock on the file for the whole append, so that two processes appending
// to one data directory never claim the same slot.
class FileLock {
 public:
  // Keeps a reference, so the Fd must outlive the lock. AppendRecord declares the Fd first, which
  // makes the unlock run before the file closes.
  explicit FileLock(const io::Fd& fd) : fd_(fd), locked_(platform::LockExclusive(fd)) {}
  ~FileLock() {
    if (locked_) platform::Unlock(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return locked_; }

 private:
  const io::Fd& fd_;
  bool locked_ = false;
};

// Brings the index up to the file's `committed` records: keys of the index's day only.
bool CatchUp(const io::Fd& fd, RecordKind kind, std::int64_t committed, RecordAppender::Index& index) {
  const auto rs = static_cast<std::size_t>(KindInfo(kind).recordSize);
  // About 1 MiB per read, in whole records: 1048576 / 847 = 1237 orders at a time. The minimum of
  // 1 keeps the loop advancing if a record were ever larger than that.
  const std::size_t perRead = std::max<std::size_t>(1, (1024 * 1024) / rs);
  std::vector<std::uint8_t> buf;
  while (index.scanned < committed) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(committed - index.scanned,
                                                                          static_cast<std::int64_t>(perRead)));
    buf.resize(n * rs);
    const std::int64_t at = static_cast<std::int64_t>(kHeaderSize) + index.scanned * static_cast<std::int64_t>(rs);
    if (io::ReadAt(fd, buf.data(), buf.size(), at) != buf.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* rec = buf.data() + i * rs;
      // Records of other days are passed over but still count as scanned, so they are not read
      // again.
      if (RecordTradingDay(kind, rec) == index.day) index.keys.insert(RecordKey(kind, rec));
    }
    index.scanned += static_cast<std::int64_t>(n);
  }
  return true;
}

// Common path of all appends. Without an index no keys are compared, repeats are written again and
// AlreadyRecorded cannot occur.
AppendResult AppendRecord(std::string_view dataDir, RecordKind kind, const std::uint8_t* record,
                          RecordAppender::Index* index) {
  const RecordKindInfo& info = KindInfo(kind);
  const auto rs = static_cast<std::int64_t>(info.recordSize);
  try {
    const std::string path = RecordFilePath(dataDir, kind);
    if (record == nullptr) {
      io::PrintErr(Msg(kind, "参数无效：记录为空"));
      return AppendResult::Failed;
    }
    auto fail = [&] {
      io::PrintErr(Msg(kind, "追加失败：") + path);
      return AppendResult::Failed;
    };
    // Open first: the file nearly always exists, and this spares a lookup per append.
    io::Fd fd = io::UsablePath(dataDir) ? io::OpenReadWrite(path) : io::Fd();
    // An unusable directory ends up here too, so that EnsureRecordFile reports it.
    if (!fd) {
      if (!EnsureRecordFile(dataDir, kind)) return AppendResult::Failed;
      fd = io::OpenReadWrite(path);
      if (!fd) return fail();
    }
    // Header and size must be read after the lock is held; another process may have appended while
    // this one waited.
    FileLock lock(fd);
    if (!lock.locked()) return fail();

    std::uint8_t header[kHeaderSize];
    if (io::ReadAt(fd, header, kHeaderSize, 0) != kHeaderSize) return fail();
    HeaderFields h = ParseHeader(header);
    // Appending to a header of another kind or shape would only bury the record.
    if (std::memcmp(header, info.headerName, info.headerNameBytes) != 0 ||
        h.headerSize != static_cast<std::int64_t>(kHeaderSize) || h.recordSize != rs ||
        h.count < 0 || h.count >= std::numeric_limits<std::int32_t>::max() - 1)
      return fail();

    platform::FileIdentity identity;
    const std::int64_t size = io::FileSize(fd);
    if (size < 0 || !platform::Identify(fd, &identity)) return fail();
    // The limit on the count leaves room for two more: 2147483645 plus a recovered record plus the
    // new one is exactly the int32 maximum.
    std::int64_t committed = h.count;
    std::int64_t end = static_cast<std::int64_t>(kHeaderSize) + committed * rs;
    // Past the counted records there may be a torn record, or one whole record whose header
    // update was cut short. Anything else means the header no longer describes the file:
    // cutting or overwriting by it would destroy records.
    if (size == end + rs) {
      ++committed;
      end += rs;
    } else if (size < end || size > end + rs) {
      io::PrintErr(Msg(kind, "文件头与文件长度不符，未追加：") + path);
      return AppendResult::Failed;
    }
    // Only the torn tail gets here, as a recovered record has already moved end up to the size.
    if (size != end && !platform::Truncate(fd, end)) return fail();

    std::string key;
    if (index != nullptr) {
      const std::string_view day = RecordTradingDay(kind, record);
      // Keys are valid only for the same path, the same file behind it and the same day. More
      // scanned than committed records means the file has shrunk. Starting over costs a full scan,
      // so records alternating between two days rescan on every append.
      if (index->path != path || index->file != identity || index->day != day || index->scanned > committed) {
        *index = RecordAppender::Index{path, identity, std::string(day), 0, {}};
      }
      if (!CatchUp(fd, kind, committed, *index)) {
        *index = RecordAppender::Index{};
        return fail();
      }
      key = RecordKey(kind, record);
      // The header stays untouched here; a recovered record stays uncounted until an append goes
      // through, and is recognised again each time.
      if (index->keys.count(key) != 0) return AppendResult::AlreadyRecorded;
    }

    // The record must go before the header. A stop between the two writes leaves one whole
    // uncounted record, which the next append adopts; the other order would leave a count for a
    // record that is not there.
    if (!io::WriteAt(fd, record, static_cast<std::size_t>(rs), end)) return fail();
    // Only count and time change; name and version are written back as they were read.
    PutLe(header + kCountOffset, static_cast<std::uint32_t>(committed + 1), 4);
    PutText(header + kUpdateTimeOffset, kUpdateTimeWidth, UpdateTimeNow());
    // If this write fails and leaves the old header, the record is still in the file. The next
    // indexed append counts it and reads its key, so offering it again gives AlreadyRecorded.
    if (!io::WriteAt(fd, header, kHeaderSize, 0)) return fail();
    if (index != nullptr) {
      // Updated only after both writes, so the index never claims a record the file lacks.
      // Counting it as scanned spares reading it back.
      index->keys.insert(std::move(key));
      index->scanned = committed + 1;
    }
    return AppendResult::Appended;
  } catch (...) {
    // The exception may have come halfway through an index update. Dropping the index only costs a
    // rescan on the next append.
    if (index != nullptr) *index = RecordAppender::Index{};
    return AppendResult::Failed;
  }
}

}  // namespace

bool AppendOrderRecord(std::string_view dataDir, const std::uint8_t* record847) {
  return AppendRecord(dataDir, RecordKind::Order, record847, nullptr) == AppendResult::Appended;
}

bool AppendTradeRecord(std::string_view dataDir, const std::uint8_t* record491) {
  return AppendRecord(dataDir, RecordKind::Trade, record491, nullptr) == AppendResult::Appended;
}

// The index lives on between calls, so an append normally reads just the records that others have
// added since the last one.
AppendResult RecordAppender::Append(std::string_view dataDir, const std::uint8_t* record) {
  return AppendRecord(dataDir, kind_, record, &index_);
}

}  // namespace orvex::storage
