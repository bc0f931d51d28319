// The store's durability rules: the flow journal's record format, a batch secured by the
// journal and never committed (the front killed in between), and batches that must commit.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"
#include "sdk/tests/temp_dir.h"
#include "simfront/store/flow_body.h"
#include "simfront/store/flow_journal.h"
#include "simfront/store/store.h"

namespace orvex::sim {
namespace {

FlowRow Row(int n, Topic topic = Topic::kPrivate) {
  FlowRow r;
  r.topic = topic;
  r.broker = "9999";
  r.investor = topic == Topic::kPrivate ? "100001" : "";
  r.trading_day = "20261214";
  r.type = 500 + n;
  r.body = std::string(static_cast<std::size_t>(100 + n), static_cast<char>('a' + n % 26));
  r.body[0] = '\0';  // bodies are binary structures
  return r;
}

void ExpectSameRow(const FlowRow& a, const FlowRow& b) {
  EXPECT_EQ(a.seq, b.seq);
  EXPECT_EQ(a.topic, b.topic);
  EXPECT_EQ(a.broker, b.broker);
  EXPECT_EQ(a.investor, b.investor);
  EXPECT_EQ(a.trading_day, b.trading_day);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.body, b.body);
}

// The table-driven CRC against the standard check value and a bit-by-bit reference.
TEST(FlowJournalRecords, ChecksumIsTheIeeeCrc32) {
  EXPECT_EQ(JournalCrc32("123456789", 9), 0xCBF43926u);
  std::string data;
  for (int i = 0; i < 1003; ++i) data += static_cast<char>((i * 131 + 7) & 0xFF);
  std::uint32_t ref = 0xFFFFFFFFu;
  for (unsigned char ch : data) {
    ref ^= ch;
    for (int k = 0; k < 8; ++k) ref = (ref & 1) ? 0xEDB88320u ^ (ref >> 1) : ref >> 1;
  }
  EXPECT_EQ(JournalCrc32(data.data(), data.size()), ref ^ 0xFFFFFFFFu);
}

TEST(FlowJournalRecords, DecodingStopsAtATornOrDamagedRecord) {
  std::vector<FlowRow> rows;
  std::string bytes;
  for (int n = 0; n < 3; ++n) {
    rows.push_back(Row(n));
    rows.back().seq = 10 + n;
    bytes += EncodeFlowRecord(rows.back());
  }
  const std::size_t two = EncodeFlowRecord(rows[0]).size() + EncodeFlowRecord(rows[1]).size();

  auto all = DecodeFlowRecords(bytes);
  ASSERT_EQ(all.size(), 3u);
  for (int n = 0; n < 3; ++n) ExpectSameRow(all[static_cast<std::size_t>(n)], rows[static_cast<std::size_t>(n)]);

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"torn in the third record's body", bytes.substr(0, bytes.size() - 7)},
      {"torn in the third record's head", bytes.substr(0, two + 5)},
      {"a flipped byte in the third record", [&] {
         std::string b = bytes;
         b[two + 30] ^= 0x40;
         return b;
       }()},
      {"an absurd length in the third record", [&] {
         std::string b = bytes;
         b[two + 3] = '\x7f';
         return b;
       }()},
  };
  for (const Case& c : cases) {
    auto got = DecodeFlowRecords(c.bytes);
    EXPECT_EQ(got.size(), 2u) << c.what;
  }
}

class StoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<Store> OpenStore(bool power_safe = false) {
    std::string error;
    auto s = Store::Open(dir_.Sub("front.db"), &error, power_safe);
    EXPECT_TRUE(s) << error;
    return s;
  }
  test::TempDir dir_;
};

// Renames a column of a table of a closed database: every read of it fails from then on.
void RenameColumn(const std::string& db, const std::string& table, const std::string& from, const std::string& to) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  const std::string sql = "ALTER TABLE " + table + " RENAME COLUMN " + from + " TO " + to;
  const int r = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(h);
  ASSERT_EQ(r, SQLITE_OK) << sql;
}

// Every list read tells a read that failed from one that found no rows.
TEST_F(StoreTest, AFailedListReadIsToldApartFromAnEmptyOne) {
  const struct {
    const char* table;
    const char* column;
    std::function<bool(Store&)> read;  // the read's `ok`
  } cases[] = {
      {"investors", "open_date", [](Store& s) { return s.accounts().ListInvestors("").ok; }},
      {"flow", "body", [](Store& s) { return s.flow().Read(Topic::kPrivate, "9999", "100001", "20261214", 0).ok; }},
      {"flow", "body", [](Store& s) { return s.flow().ReadPrivateDay("20261214").ok; }},
      {"flow", "body", [](Store& s) { return s.flow().ReadNotices("9999", "100001", "20261214").ok; }},
      {"settled_prices", "close", [](Store& s) { return s.day().ListSettledPrices().ok; }},
      {"market", "body", [](Store& s) { return s.day().ListMarket("20261214").ok; }},
      {"instrument_status", "status", [](Store& s) { return s.day().InstrumentStatuses().ok; }},
      {"parked", "body", [](Store& s) { return s.day().ListParked().ok; }},
      {"lots", "volume", [](Store& s) { return s.day().ListLots().ok; }},
  };
  const std::string db = dir_.Sub("front.db");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_TRUE(c.read(*OpenStore())) << "no rows is not a failure";
    RenameColumn(db, c.table, c.column, std::string("broken_") + c.column);
    {
      auto store = OpenStore();
      EXPECT_FALSE(c.read(*store));
      EXPECT_NE(store->last_error().find(std::string("no such column: ") + c.column), std::string::npos)
          << store->last_error();
    }
    RenameColumn(db, c.table, std::string("broken_") + c.column, c.column);
  }
}

// The front sends a journal-secured batch, then dies before the commit: the rows are back after
// a restart, and numbering goes on after them.
TEST_F(StoreTest, ReturnsSecuredByTheJournalSurviveADeathBeforeTheCommit) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    EXPECT_EQ(store->flow().Append(Row(0)), 1);
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->Commit());
    ASSERT_TRUE(store->Begin());
    EXPECT_EQ(store->flow().Append(Row(1)), 2);
    EXPECT_EQ(store->flow().Append(Row(2, Topic::kPublic)), 3);
    ASSERT_TRUE(store->Secure());
    // no Commit: closing the database rolls the open transaction back
  }
  auto store = OpenStore();
  auto priv = store->flow().ReadPrivateDay("20261214");
  ASSERT_EQ(priv.size(), 2u);
  EXPECT_EQ(priv[1].seq, 2);
  EXPECT_EQ(priv[1].body, Row(1).body);
  auto pub = store->flow().Read(Topic::kPublic, "9999", "100001", "20261214", 0);
  ASSERT_EQ(pub.size(), 1u);
  EXPECT_EQ(pub[0].seq, 3);
  ASSERT_TRUE(store->Begin());
  EXPECT_EQ(store->flow().Append(Row(3)), 4);
  ASSERT_TRUE(store->Commit());
}

// An investor's private flow and notices are read by their own indexes: its rows and those to
// every investor of its broker, merged in order, and nothing of other investors, brokers, days or
// the public flow; `after` and `limit` page through it.
TEST_F(StoreTest, AnInvestorsFlowAndNoticesAreItsOwnAndItsBrokersInOrder) {
  constexpr int kNotice = wire::kOnRtnTradingNotice;
  constexpr int kOrder = wire::kOnRtnOrder;
  const struct {
    const char* broker;
    const char* investor;
    const char* day;
    Topic topic;
    int type;
    bool mine;  // in 100001's flow
  } rows[] = {
      {"9999", "100001", "20261214", Topic::kPrivate, kOrder, true},
      {"9999", "100002", "20261214", Topic::kPrivate, kNotice, false},
      {"9999", "", "20261214", Topic::kPrivate, kNotice, true},
      {"9999", "100001", "20261214", Topic::kPrivate, kNotice, true},
      {"8888", "100001", "20261214", Topic::kPrivate, kNotice, false},
      {"9999", "100001", "20261211", Topic::kPrivate, kNotice, false},
      {"", "", "20261214", Topic::kPublic, kNotice, false},
      {"9999", "100002", "20261214", Topic::kPrivate, kOrder, false},
      {"9999", "", "20261214", Topic::kPrivate, kOrder, true},
      {"9999", "100001", "20261214", Topic::kPrivate, kOrder, true},
      {"8888", "100001", "20261214", Topic::kPrivate, kOrder, false},
      {"9999", "100001", "20261211", Topic::kPrivate, kOrder, false},
  };
  auto seqs = [](const Rows<FlowRow>& v) {
    std::vector<std::int64_t> out;
    for (const FlowRow& r : v) out.push_back(r.seq);
    return out;
  };
  // Appended outside a batch, each row is kept on its own; a group on the commit thread keeps
  // an investor's returns in blocks. Either way, and after a start that read the journal back.
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "committed as a group" : "each row on its own");
    test::TempDir dir;
    const std::string db = dir.Sub("front.db");
    std::string error;
    std::vector<std::int64_t> mine, notices, all;
    {
      auto store = Store::Open(db, &error, false);
      ASSERT_TRUE(store) << error;
      if (group) {
        ASSERT_TRUE(store->Begin());
      }
      for (const auto& r : rows) {
        FlowRow row = Row(0, r.topic);
        row.broker = r.broker;
        row.investor = r.investor;
        row.trading_day = r.day;
        row.type = r.type;
        const std::int64_t seq = store->flow().Append(row);
        ASSERT_GT(seq, 0);
        if (r.mine) mine.push_back(seq);
        if (r.mine && r.type == kNotice) notices.push_back(seq);
        if (r.topic == Topic::kPrivate && std::string(r.day) == "20261214") all.push_back(seq);
      }
      if (group) {
        ASSERT_TRUE(store->Secure());
        ASSERT_TRUE(store->WriteSpooled());
        ASSERT_TRUE(store->CommitIfDue(true));
        EXPECT_EQ(store->background_commits(), 1u);
      }
    }
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start == 0 ? "first start" : "second start");
      auto store = Store::Open(db, &error, false);
      ASSERT_TRUE(store) << error;
      EXPECT_EQ(seqs(store->flow().Read(Topic::kPrivate, "9999", "100001", "20261214", 0)), mine);
      EXPECT_EQ(seqs(store->flow().ReadNotices("9999", "100001", "20261214")), notices);
      EXPECT_EQ(seqs(store->flow().Read(Topic::kPrivate, "9999", "100001", "20261214", mine[1], 2)),
                (std::vector<std::int64_t>{mine[2], mine[3]}));
      EXPECT_EQ(seqs(store->flow().ReadPrivateDay("20261214")), all);
      EXPECT_EQ(store->flow().LastSeq(), static_cast<std::int64_t>(std::size(rows)));
      const auto noticeRow = store->flow().ReadNotices("9999", "100001", "20261214");
      ASSERT_FALSE(noticeRow.empty());
      EXPECT_EQ(noticeRow[0].body, Row(0).body);
      EXPECT_EQ(store->flow().ReadNotices("9999", "100003", "20261214").size(), 1u) << "the broker's notice only";
    }
  }
}

// An investor's many returns of one group fill several blocks: a replay pages through them in
// order, each row once, and a block damaged in the database fails the read that meets it.
TEST_F(StoreTest, ReturnsKeptInBlocksPageInOrderAndADamagedBlockFailsTheRead) {
  const std::string db = dir_.Sub("front.db");
  std::vector<std::int64_t> mine;
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    for (int n = 0; n < 700; ++n) {
      FlowRow r = Row(n);
      if (n % 7 == 3) r.investor = "";  // to every investor of the broker: a row of its own
      if (n % 5 == 1) r.investor = "100002";
      const std::int64_t seq = store->flow().Append(r);
      if (r.investor != "100002") mine.push_back(seq);
    }
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->WriteSpooled());
    ASSERT_TRUE(store->CommitIfDue(true));
    std::vector<std::int64_t> paged;
    for (std::int64_t after = 0;;) {
      const auto page = store->flow().Read(Topic::kPrivate, "9999", "100001", "20261214", after, 256);
      ASSERT_TRUE(page.ok);
      if (page.empty()) break;
      EXPECT_LE(page.size(), 256u);
      for (const FlowRow& r : page) {
        paged.push_back(r.seq);
        EXPECT_EQ(r.body, Row(static_cast<int>(r.seq - 1)).body) << r.seq;
      }
      after = page.back().seq;
    }
    EXPECT_EQ(paged, mine);
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "UPDATE flow_blocks SET records = substr(records, 1, 50) || x'00' || substr(records, 52) "
                            "WHERE investor = '100001' AND last_seq = (SELECT MAX(last_seq) FROM flow_blocks)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  auto store = OpenStore();
  EXPECT_FALSE(store->flow().Read(Topic::kPrivate, "9999", "100001", "20261214", 0).ok);
  EXPECT_FALSE(store->flow().ReadPrivateDay("20261214").ok);
}

using test::ReadFile;
// Writes bytes over a file's, in place.
void Overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(at));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// Sequence numbers of the private flow of the test's day, in order.
std::vector<std::int64_t> PrivateSeqs(Store& store) {
  std::vector<std::int64_t> seqs;
  for (const FlowRow& r : store.flow().ReadPrivateDay("20261214")) seqs.push_back(r.seq);
  return seqs;
}

// The length of each body as the database keeps it, by sequence number.
std::vector<std::int64_t> KeptBodyLengths(const std::string& db) {
  sqlite3* h = nullptr;
  std::vector<std::int64_t> lengths;
  if (sqlite3_open(db.c_str(), &h) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT length(body) FROM flow ORDER BY seq", -1, &st, nullptr);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) lengths.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return lengths;
}

template <class T>
std::string BodyOf(const T& t) {
  return std::string(reinterpret_cast<const char*>(&t), sizeof(t));
}

// Returns are kept packed and read back as they were sent: from the open batch, from the
// database, and from the journal after a death before the commit. A body that packing would not
// shorten, or that is not its type's structure, is kept as it is; so are rows kept before bodies
// were packed, even one that starts like a packed body.
TEST_F(StoreTest, BodiesAreKeptPackedAndReadBackAsSent) {
  CThostFtdcOrderField order{};
  wire::SetText(order.BrokerID, "9999");
  wire::SetText(order.InvestorID, "100001");
  wire::SetText(order.OrderRef, "           7");
  wire::SetText(order.StatusMsg, "rest");
  order.LimitPrice = 3512.5;
  order.VolumeTotalOriginal = 3;
  order.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
  CThostFtdcInputOrderField refused{};
  wire::SetText(refused.InstrumentID, "rb2610");
  refused.VolumeTotalOriginal = 1;
  const std::string info = BodyOf(wire::MakeRspInfo(wire::kErrInstrumentNotFound));
  std::string marked = BodyOf(order);
  marked[0] = '\xFE';
  std::string sparse(sizeof(CThostFtdcOrderField), 'Z');
  for (std::size_t i = 1; i < sparse.size(); i += 2) sparse[i] = '\0';
  std::string long_runs(sizeof(CThostFtdcOrderField), 'b');
  std::fill_n(long_runs.begin(), 300, 'a');
  std::fill_n(long_runs.begin() + 300, 400, '\0');
  const struct {
    const char* what;
    int type;
    std::string body;
    bool packed;
  } cases[] = {
      {"an order return", wire::kOnRtnOrder, BodyOf(order), true},
      {"an error return, its error block first", wire::kOnErrRtnOrderInsert, info + BodyOf(refused), true},
      {"an all-zero structure", wire::kOnRtnOrder, BodyOf(CThostFtdcOrderField{}), true},
      {"a structure without zeros", wire::kOnRtnOrder, std::string(sizeof(CThostFtdcOrderField), 'Z'), false},
      {"single zeros between its bytes", wire::kOnRtnOrder, sparse, false},
      {"runs longer than a run's head can count", wire::kOnRtnOrder, long_runs, true},
      {"a structure that starts like a packed body", wire::kOnRtnOrder, marked, true},
      {"not its type's structure", wire::kOnRtnOrder, std::string(100, '\0'), false},
      {"a type of no known structure", 499, std::string(64, '\0'), false},
  };
  std::vector<FlowRow> rows;
  for (const auto& c : cases) {
    rows.push_back(Row(0));
    rows.back().type = c.type;
    rows.back().body = c.body;
    rows.back().seq = static_cast<std::int64_t>(rows.size());
  }
  const auto expect_rows = [&](const Rows<FlowRow>& back, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      ExpectSameRow(back[i], rows[i]);
    }
  };
  const std::string db = dir_.Sub("front.db");
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    for (const FlowRow& r : rows) store->flow().Append(r);
    ASSERT_TRUE(store->Secure());
    expect_rows(store->flow().ReadPrivateDay("20261214"), "the open batch");
    ASSERT_TRUE(store->Commit());
    expect_rows(store->flow().Read(Topic::kPrivate, "9999", "100001", "20261214", 0), "committed");
    // Died before the commit: the journal puts these back.
    ASSERT_TRUE(store->Begin());
    for (FlowRow r : rows) store->flow().Append(r);
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->WriteSpooled());
  }
  {
    auto store = OpenStore();
    const auto back = store->flow().ReadPrivateDay("20261214");
    ASSERT_EQ(back.size(), 2 * rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      FlowRow again = rows[i];
      again.seq += static_cast<std::int64_t>(rows.size());
      ExpectSameRow(back[rows.size() + i], again);
    }
  }
  const std::vector<std::int64_t> kept = KeptBodyLengths(db);
  ASSERT_EQ(kept.size(), 2 * rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto sent = static_cast<std::int64_t>(rows[i].body.size());
    EXPECT_EQ(kept[i] < sent, cases[i].packed) << kept[i] << " of " << sent;
    EXPECT_EQ(kept[rows.size() + i], kept[i]);
  }
  // A row of a front that kept bodies as sent: the one that starts like a packed body too.
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO flow VALUES (100, 1, '9999', '100001', '20261214', ?, ?)", -1, &st,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_int(st, 1, wire::kOnRtnOrder);
    sqlite3_bind_blob(st, 2, marked.data(), static_cast<int>(marked.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(h);
  }
  auto store = OpenStore();
  const auto back = store->flow().Read(Topic::kPrivate, "9999", "100001", "20261214", 99);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].body, marked);
}

// A kept body that does not fill its structure exactly (damaged, or cut short) is never unpacked
// past the structure: it is given back as it is kept.
TEST(FlowBodies, APackedBodyThatDoesNotFillItsStructureIsGivenBackAsKept) {
  const std::size_t size = FlowBodySize(wire::kOnRtnOrder);
  ASSERT_EQ(size, sizeof(CThostFtdcOrderField));
  const std::string packed = PackFlowBody(wire::kOnRtnOrder, std::string(size, '\0'));
  ASSERT_LT(packed.size(), size);
  ASSERT_EQ(UnpackFlowBody(wire::kOnRtnOrder, packed), std::string(size, '\0'));
  const struct {
    const char* what;
    std::string kept;
  } cases[] = {
      {"cut short", packed.substr(0, packed.size() - 1)},
      {"a run too many", packed + "\x80"},
      {"bytes past the end", packed + std::string("\x03" "abcd")},
      {"a run of bytes that the body does not hold", std::string("\xFE\x7F" "ab")},
      {"only the mark", std::string("\xFE")},
      {"bytes past the structure", std::string("\xFE") + std::string(6, '\xFF') + '\x7F' + std::string(128, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(UnpackFlowBody(wire::kOnRtnOrder, c.kept), c.kept) << c.what;
}

// Where a secured batch is when the front dies before its commit, and that a start puts it back
// from there: under --sync normal a batch that fits is held by the spool until it is sent, then
// written to the journal; a larger one, or any batch under --sync full, is journaled at once.
TEST_F(StoreTest, ASecuredBatchSurvivesADeathWhereverItIsHeld) {
  const struct {
    const char* what;
    bool power_safe;
    std::size_t body;  // of each of the batch's three rows
    bool sent;         // the death comes after WriteSpooled
    bool in_journal;   // at the death
  } cases[] = {
      {"normal, died before the send", false, 100, false, false},
      {"normal, died after the send", false, 100, true, true},
      {"normal, a batch larger than the spool", false, FlowSpool::kBytes / 2, false, true},
      {"full", true, 100, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string db = dir.Sub("front.db");
    std::vector<FlowRow> rows;
    for (int n = 0; n < 3; ++n) {
      rows.push_back(Row(n));
      rows.back().body.resize(c.body, 'z');
    }
    std::string error;
    {
      auto store = Store::Open(db, &error, c.power_safe);
      ASSERT_TRUE(store) << error;
      ASSERT_TRUE(store->Begin());
      for (const FlowRow& r : rows) store->flow().Append(r);
      ASSERT_TRUE(store->Secure());
      if (c.sent) {
        ASSERT_TRUE(store->WriteSpooled());
      }
      EXPECT_EQ(!ReadFile(db + ".flow").empty(), c.in_journal);
    }
    auto store = Store::Open(db, &error, c.power_safe);
    ASSERT_TRUE(store) << error;
    const auto back = store->flow().ReadPrivateDay("20261214");
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].seq = static_cast<std::int64_t>(i + 1);
      ExpectSameRow(back[i], rows[i]);
    }
    // The start emptied the spool: the next batch is held there again.
    ASSERT_TRUE(store->Begin());
    EXPECT_EQ(store->flow().Append(Row(3)), 4);
    ASSERT_TRUE(store->Secure());
    EXPECT_EQ(ReadFile(db + ".flow").empty(), !c.power_safe);
  }
}

// The journal cannot take a sent batch, nor can the database: the spool keeps it, a batch after
// it that cannot be journaled either is refused (never sent), and a start puts the kept one back.
TEST_F(StoreTest, TheSpoolKeepsASentBatchNeitherTheJournalNorTheDatabaseTook) {
  const std::string db = dir_.Sub("front.db");
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    store->flow().Append(Row(0));
    store->flow().Append(Row(1));
    ASSERT_TRUE(store->Secure());
    // No file may grow from here: the journal's write and the database's commit fail.
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = was;
    none.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const bool written = store->WriteSpooled();
    ASSERT_TRUE(store->Begin());
    store->flow().Append(Row(2));
    const bool next_secured = store->Secure();
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(next_secured) << "neither journaled nor stored: must not be sent";
    EXPECT_TRUE(ReadFile(db + ".flow").empty());
  }
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(PrivateSeqs(*store), (std::vector<std::int64_t>{1, 2}));
}

// A spool whose held records do not decode whole was damaged after they were marked held: the
// start is refused with what was lost, every whole record is stored, and the file stays for the
// operator; moved away, the front starts.
TEST_F(StoreTest, ADamagedSpoolRefusesTheStartUntilMovedAway) {
  const std::string spool = dir_.Sub("front.db.flow.spool");
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    for (int n = 0; n < 3; ++n) store->flow().Append(Row(n));
    ASSERT_TRUE(store->Secure());  // held, never sent on
  }
  const std::size_t first = EncodeFlowRecord(Row(0)).size();
  Overwrite(spool, FlowSpool::kHeadBytes + first + 30, "\xde\xad");

  for (int start = 0; start < 2; ++start) {
    std::string error;
    EXPECT_FALSE(Store::Open(dir_.Sub("front.db"), &error, false));
    EXPECT_NE(error.find("damaged at byte " + std::to_string(first)), std::string::npos) << error;
    EXPECT_NE(error.find("after 1 and before 3 may be lost"), std::string::npos) << error;
  }
  std::filesystem::rename(spool, dir_.Sub("inspected.spool"));
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(PrivateSeqs(*store), (std::vector<std::int64_t>{1, 3}));
}

// A spool that cannot say what it held (gone, empty, zeroed, its head cut), or whose length runs
// past its batch into older ones, where a sent batch was held: the start is refused, naming only
// rows that may really be lost, again at the next start, and the front starts once the file is
// moved away (a missing one gets an empty stand-in to move, which the next start finds empty).
// After that, the spool is watched again.
TEST_F(StoreTest, ASpoolThatCannotSayWhatItHeldRefusesTheStartUntilMovedAway) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const std::string&)> damage;
    const char* says;
    std::vector<std::int64_t> kept;  // once the loss is accepted
  } cases[] = {
      {"deleted", [](const std::string& p) { fs::remove(p); }, "is missing, where this store kept sent batches on "
       "their way to the journal: flow rows after 3 may be lost", {1, 2, 3}},
      {"emptied", [](const std::string& p) { fs::resize_file(p, 0); }, "is empty", {1, 2, 3}},
      {"zeroed", [](const std::string& p) { Overwrite(p, 0, std::string(FlowSpool::kBytes, '\0')); },
       "has lost its head", {1, 2, 3}},
      {"head cut", [](const std::string& p) { fs::resize_file(p, 12); }, "has lost its head", {1, 2, 3}},
      // Rows 2 and 3 of the batch before are still whole past the held one.
      {"length past the batch", [](const std::string& p) { Overwrite(p, 0, std::string("\x00\x10\x00\x00", 4)); },
       "its length is wrong: the batch it held (flow rows up to 4) is whole", {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string db = dir.Sub("front.db");
    const std::string spool = db + ".flow.spool";
    std::string error;
    {
      auto store = Store::Open(db, &error, false);
      ASSERT_TRUE(store) << error;
      ASSERT_TRUE(store->Begin());
      for (int n = 0; n < 3; ++n) {
        FlowRow r = Row(n);
        r.body.resize(300, 'y');
        store->flow().Append(r);
      }
      ASSERT_TRUE(store->Secure());
      ASSERT_TRUE(store->WriteSpooled());  // in the journal; the spool's bytes stay behind
      ASSERT_TRUE(store->Begin());
      store->flow().Append(Row(3));
      ASSERT_TRUE(store->Secure());  // held, sent, then the front dies
    }
    c.damage(spool);
    for (int start = 0; start < 2; ++start) {
      EXPECT_FALSE(Store::Open(db, &error, false));
      if (start == 0) {
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
      }
      EXPECT_NE(error.find("move it away to start without it"), std::string::npos) << error;
      EXPECT_EQ(error.find("before"), std::string::npos) << "no row of an older batch is named: " << error;
    }
    fs::rename(spool, dir.Sub("inspected.spool"));
    {
      auto store = Store::Open(db, &error, false);
      ASSERT_TRUE(store) << error;
      EXPECT_EQ(PrivateSeqs(*store), c.kept);
    }
    fs::remove(spool);
    EXPECT_FALSE(Store::Open(db, &error, false)) << "a spool lost after the loss was accepted";
  }
}

// One damaged field of the spool's head (its length, or its first or last sequence number) is
// found against the held batch's own records: the start is refused, saying the batch is whole,
// only once every row of it is in the database. Taking the head's word lost the rows past a
// lowered last number, or before a raised first one.
TEST_F(StoreTest, ASpoolHeadFieldItsRecordsContradictIsFoundAndNoRowIsLost) {
  const auto seq = [](std::int64_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof(v)); };
  const auto length = [](std::uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof(v)); };
  std::size_t batch = 0;  // the held records' length
  for (int n = 0; n < 5; ++n) batch += EncodeFlowRecord(Row(n)).size();
  const struct {
    const char* what;
    std::size_t at;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"last number lowered", 24, seq(3), "its last sequence number is wrong"},
      {"last number raised", 24, seq(24), "its last sequence number is wrong"},
      {"first number raised", 16, seq(3), "its first sequence number is wrong"},
      {"length short of the batch", 0, length(batch - 40), "its length is wrong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string db = dir.Sub("front.db");
    std::string error;
    {
      auto store = Store::Open(db, &error, false);
      ASSERT_TRUE(store) << error;
      ASSERT_TRUE(store->Begin());
      for (int n = 0; n < 5; ++n) store->flow().Append(Row(n));
      ASSERT_TRUE(store->Secure());  // held, sent, then the front dies
    }
    Overwrite(db + ".flow.spool", c.at, c.bytes);
    EXPECT_FALSE(Store::Open(db, &error, false));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("the batch it held (flow rows up to 5) is whole and now in the database"), std::string::npos)
        << error;
    std::filesystem::rename(db + ".flow.spool", dir.Sub("inspected.spool"));
    auto store = Store::Open(db, &error, false);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(PrivateSeqs(*store), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  }
}

// A spool written before it had a head (and a store that never noted one) is read as it is.
TEST_F(StoreTest, ASpoolFromBeforeTheHeadIsTakenAsItIs) {
  const std::string db = dir_.Sub("front.db");
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    for (int n = 0; n < 2; ++n) store->flow().Append(Row(n));
    ASSERT_TRUE(store->Secure());
  }
  Overwrite(db + ".flow.spool", 8, std::string(FlowSpool::kHeadBytes - 8, '\0'));
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  const int r = sqlite3_exec(h, "DELETE FROM meta WHERE key = 'flow_spool'", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  ASSERT_EQ(r, SQLITE_OK);
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(PrivateSeqs(*store), (std::vector<std::int64_t>{1, 2}));
}

// Rows wait for the database until the batch is sent, but every read of the flow sees them.
TEST_F(StoreTest, ReadsOfTheFlowSeeRowsOfTheOpenBatch) {
  auto store = OpenStore();
  ASSERT_TRUE(store->Begin());
  store->flow().Append(Row(0));
  store->flow().Append(Row(1, Topic::kPublic));
  EXPECT_EQ(store->flow().ReadPrivateDay("20261214").size(), 1u);
  EXPECT_EQ(store->flow().Read(Topic::kPublic, "9999", "100001", "20261214", 0).size(), 1u);
  ASSERT_TRUE(store->Secure());
  store->flow().Append(Row(2));
  EXPECT_EQ(store->flow().LastSeq(), 3);
  ASSERT_TRUE(store->Secure());
  ASSERT_TRUE(store->CommitIfDue(true));
  EXPECT_EQ(store->flow().ReadPrivateDay("20261214").size(), 2u);
}

// A due group of journaled rows is committed on the commit thread, and the batches after it go
// on without waiting for it: here the commit waits for a lock this test holds while the next
// batch runs (had that batch waited for the commit, the commit would have failed as busy, and the
// failure would be reported). Reads wait for it and see every row.
TEST_F(StoreTest, AGroupCommitRunsOnItsThreadWhileTheNextBatchGoesOn) {
  auto store = OpenStore();
  auto batch = [&](int row) {
    ASSERT_TRUE(store->Begin());
    store->flow().Append(Row(row));
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->WriteSpooled());
  };
  batch(0);
  ASSERT_TRUE(store->CommitIfDue(true));
  batch(1);  // begun while the first commit may still run: left to its first use
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.Sub("front.db").c_str(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 10000);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(store->CommitIfDue(true));  // this commit waits for `other`
  batch(2);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(store->CommitIfDue(true)) << store->last_error();
  EXPECT_EQ(store->background_commits(), 3u);
  const auto rows = store->flow().ReadPrivateDay("20261214");
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) ExpectSameRow(rows[static_cast<std::size_t>(i)], [&] {
    FlowRow r = Row(i);
    r.seq = i + 1;
    return r;
  }());
}

// A commit that fails on the commit thread is reported by the next CommitIfDue, and its rows
// are committed again, in order, once the database takes them.
TEST_F(StoreTest, RowsOfACommitThatFailedOnItsThreadAreCommittedAgain) {
  auto store = OpenStore();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir_.Sub("front.db").c_str(), &other), SQLITE_OK);
  auto exec = [&](const char* sql) { ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
  // Refused whether it is kept as a row or in a block.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON flow WHEN NEW.seq = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  exec("CREATE TRIGGER refuse_block BEFORE INSERT ON flow_blocks WHEN NEW.first_seq <= 2 AND NEW.last_seq >= 2 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ASSERT_TRUE(store->Begin());
  store->flow().Append(Row(0));
  store->flow().Append(Row(1));
  ASSERT_TRUE(store->Secure());
  ASSERT_TRUE(store->WriteSpooled());
  ASSERT_TRUE(store->CommitIfDue(true));  // handed over
  ASSERT_TRUE(store->Begin());
  store->flow().Append(Row(2));
  ASSERT_TRUE(store->Secure());
  ASSERT_TRUE(store->WriteSpooled());
  EXPECT_FALSE(store->CommitIfDue(true));
  EXPECT_NE(store->last_error().find("refused"), std::string::npos) << store->last_error();
  exec("DROP TRIGGER refuse");
  exec("DROP TRIGGER refuse_block");
  sqlite3_close(other);
  ASSERT_TRUE(store->Begin());
  EXPECT_TRUE(store->CommitIfDue(true)) << store->last_error();
  const auto rows = store->flow().ReadPrivateDay("20261214");
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)].seq, i + 1);
}

// The state a kill -9 leaves in `db` after `groups` group commits of 64 KiB rows on the commit
// thread, past the journal's 16 MiB, while a reader keeps the checkpoint from copying any of
// them into the database file: the write-ahead log holds the only copy of their pages. The rows
// appended, in order.
int KilledWithCommitsInTheLog(const std::string& db, int groups) {
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    auto store = Store::Open(db, &error, false);
    int rows = 0;
    auto group = [&] {
      for (int k = 0; k < 8; ++k) {
        if (!store->Begin()) _exit(3);
        FlowRow r = Row(rows++);
        r.body.assign(64 << 10, static_cast<char>('a' + rows % 26));
        store->flow().Append(r);
        if (!store->Secure() || !store->WriteSpooled()) _exit(4);
      }
      if (!store->CommitIfDue(true)) _exit(5);
    };
    if (!store) _exit(2);
    group();
    store->flow().LastSeq();  // the first group is committed
    sqlite3* reader = nullptr;
    sqlite3_open(db.c_str(), &reader);
    if (sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM flow", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(6);
    for (int g = 1; g < groups; ++g) group();
    store->flow().LastSeq();
    _exit(0);  // nothing closed, as after a kill -9
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return groups * 8;
}

// A frame of the write-ahead log that the database file does not hold yet is damaged: SQLite
// would take the log up to it as all there is. The start says the database is behind, with what
// may be lost, keeps a copy of the log and refuses until the copy is moved away; then the flow
// rows come back from the journals, which kept them though one was full and retired. A log cut
// short in its last frame (the front died writing it) is not damage.
TEST_F(StoreTest, ADamagedLogFrameNotYetCopiedIsToldAndItsRowsComeBack) {
  const struct {
    const char* what;
    bool cut;  // the last frame cut short, else a byte of a frame in the middle flipped
    bool refused;
  } cases[] = {
      {"a frame in the middle damaged", false, true},
      {"the last frame cut short", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string db = dir.Sub("front.db"), wal = db + "-wal", aside = wal + ".damaged";
    const int rows = KilledWithCommitsInTheLog(db, 40);
    EXPECT_GT(std::filesystem::file_size(db + ".flow.2"), 0u) << "a journal was retired";
    const std::string log = ReadFile(wal);
    ASSERT_GT(log.size(), 32u);
    const std::size_t page = static_cast<unsigned char>(log[10]) << 8 | static_cast<unsigned char>(log[11]);
    const std::size_t frames = (log.size() - 32) / (24 + page);
    ASSERT_GT(frames, 100u);
    if (c.cut) {
      std::filesystem::resize_file(wal, 32 + (frames - 1) * (24 + page) + 100);
    } else {
      const std::size_t at = 32 + frames / 2 * (24 + page) + 24 + 1000;  // in the middle frame's page
      Overwrite(wal, at, std::string(1, static_cast<char>(log[at] ^ 0x10)));
    }
    std::string error;
    if (c.refused) {
      EXPECT_FALSE(Store::Open(db, &error, false));
      for (const char* said : {"write-ahead log", "is damaged at byte", "commit(s) after it", "behind what it committed",
                               "go back in at the next start", "may be lost", "copied to"})
        EXPECT_NE(error.find(said), std::string::npos) << said << " in: " << error;
      EXPECT_TRUE(std::filesystem::exists(aside));
      EXPECT_FALSE(Store::Open(db, &error, false)) << "refused while the copy is there";
      EXPECT_NE(error.find(aside), std::string::npos) << error;
      std::filesystem::rename(aside, dir.Sub("inspected"));
    }
    auto store = Store::Open(db, &error, false);
    ASSERT_TRUE(store) << error;
    const auto back = store->flow().ReadPrivateDay("20261214");
    ASSERT_EQ(back.size(), static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)].seq, i + 1);
  }
}

// A full journal is retired when its rows go to the commit thread, which empties it once they
// are committed and copied out of the write-ahead log; the other journal takes the writes
// meanwhile. Whether that commit succeeds or fails, a death before the next commit loses no row:
// a start reads both journals.
TEST_F(StoreTest, AFullJournalIsEmptiedOnTheCommitThreadAndNoRowIsLost) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "the commit that retires the journal fails" : "it succeeds");
    const std::string db = dir_.Sub(fail ? "failing.db" : "front.db");
    const std::string first = db + ".flow", second = db + ".flow.2";
    std::string error;
    int rows = 0;
    {
      auto store = Store::Open(db, &error, false);
      ASSERT_TRUE(store) << error;
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
      auto exec = [&](const char* sql) { ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
      if (fail) exec("CREATE TRIGGER refuse BEFORE INSERT ON flow WHEN NEW.type = 99 BEGIN SELECT RAISE(ABORT, 'refused'); END");
      auto batch = [&](int type) {
        ASSERT_TRUE(store->Begin());
        FlowRow r = Row(rows);
        r.type = type;
        if (type == 99) r.investor = "";  // to every investor of the broker: a row of its own, which the trigger sees
        r.body.assign(64 << 10, static_cast<char>('a' + rows % 26));
        store->flow().Append(r);
        ++rows;
        ASSERT_TRUE(store->Secure());
        ASSERT_TRUE(store->WriteSpooled());
      };
      // Batches of a 64 KiB row until the journal passes its 16 MiB.
      while (std::filesystem::file_size(first) <= (16u << 20)) batch(1);
      EXPECT_EQ(std::filesystem::file_size(second), 0u);
      batch(99);  // goes with the full journal's last rows to the commit that retires it
      EXPECT_TRUE(store->CommitIfDue(true));
      batch(2);  // written to the other journal meanwhile
      EXPECT_EQ(store->flow().LastSeq(), rows);  // waits for the commit
      if (fail) {
        EXPECT_FALSE(store->CommitIfDue(true)) << "the failure is reported";
        exec("DROP TRIGGER refuse");
      }
      EXPECT_GT(std::filesystem::file_size(first), 0u) << "kept until the database file holds its rows";
      EXPECT_GT(std::filesystem::file_size(second), 0u);
      sqlite3_close(other);
      // Once the checkpointer (at idle priority) has copied the log, a later commit empties it.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::filesystem::file_size(first) > 0 && std::chrono::steady_clock::now() < until) {
        batch(2);
        EXPECT_TRUE(store->CommitIfDue(true));
        store->flow().LastSeq();  // waits for the commit
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(std::filesystem::file_size(first), 0u) << "emptied once its rows are in the database file";
      batch(3);  // no commit: closing the database rolls the open transaction back
    }
    auto store = Store::Open(db, &error, false);
    ASSERT_TRUE(store) << error;
    const auto got = store->flow().ReadPrivateDay("20261214");
    ASSERT_EQ(got.size(), static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].seq, i + 1);
    EXPECT_EQ(std::filesystem::file_size(first), 0u);
    EXPECT_EQ(std::filesystem::file_size(second), 0u);
  }
}

// The write-ahead log is copied into the database by the checkpointer's thread, not inside a
// commit on the event loop; after its copy the log starts again from the beginning.
TEST_F(StoreTest, TheLogIsCheckpointedOffTheCommitAndStartsAgain) {
  auto store = OpenStore();
  FlowRow big = Row(0);
  big.body.resize(3000, 'x');
  // About 5 MiB, in batches as the front commits them.
  for (int batch = 0; batch < 40; ++batch) {
    ASSERT_TRUE(store->Begin());
    for (int k = 0; k < 40; ++k) ASSERT_GT(store->flow().Append(big), 0);
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->Commit());
  }
  EXPECT_GT(store->checkpoints().log_bytes, 4096 * 1000);
  // Each write outside a batch commits at once; the first after a full copy starts the log again.
  // The copy runs at idle priority: on a machine busy with other work it may wait for seconds.
  for (int n = 0; n < 3000 && store->checkpoints().log_bytes >= 4096 * 100; ++n) {
    ASSERT_TRUE(store->SetMeta("n", std::to_string(n)));
    usleep(10000);
  }
  EXPECT_LT(store->checkpoints().log_bytes, 4096 * 100) << "the log went on growing";
  EXPECT_GE(store->checkpoints().background, 1u);
  EXPECT_EQ(store->checkpoints().in_commit, 0u);
  EXPECT_EQ(store->flow().ReadPrivateDay("20261214").size(), 1600u);
}

// Commits back to back overtake every copy of the thread, so the log would never start again:
// past its bound a commit finishes the copy itself, and the log stays bounded.
TEST_F(StoreTest, BackToBackCommitsKeepTheLogBounded) {
  auto store = OpenStore();
  FlowRow big = Row(0);
  big.body.resize(3000, 'x');
  std::int64_t most = 0;
  for (int batch = 0; batch < 700; ++batch) {  // about 110 MiB
    ASSERT_TRUE(store->Begin());
    for (int k = 0; k < 40; ++k) ASSERT_GT(store->flow().Append(big), 0);
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->Commit());
    most = std::max(most, store->checkpoints().log_bytes);
  }
  EXPECT_LT(most, 4096 * 17000) << "the log went on growing";
  EXPECT_GE(store->checkpoints().in_commit, 1u);
}

// Failure rows of one account shrink to those with the most failures, then the most recently
// written, never losing a lock in force: rows of one failure each cannot push out a count one
// short of its lock. The rows of other accounts and of other kinds stay.
TEST_F(StoreTest, TrimmedFailureRowsKeepTheMostFailedTheLatestAndTheLocked) {
  auto store = OpenStore();
  const std::int64_t now = 1'800'000'000;
  const auto address = [](int n) { return "9999/100001@10.0.0." + std::to_string(n); };
  for (int n = 0; n < 9; ++n) {
    // 1 locked, 2 lock expired (a lock starts its count again), 3 a guesser one short of its lock
    const std::int64_t until = n == 1 ? now + 60 : n == 2 ? now - 1 : 0;
    ASSERT_TRUE(store->accounts().SetLockout("login", address(n), {n == 1 || n == 2 ? 0 : n == 3 ? 4 : 1, until}));
  }
  ASSERT_TRUE(store->accounts().SetLockout("login", address(0), {2, 0}));  // failed again: now the latest
  ASSERT_TRUE(store->accounts().SetLockout("login", "9999/100002@10.0.0.9", {1, 0}));
  ASSERT_TRUE(store->accounts().SetLockout("app", "9999/100001@10.0.0.9", {1, 0}));
  ASSERT_TRUE(store->accounts().TrimLockouts("login", "9999/100001@", 5, now));
  const std::vector<std::pair<std::string, std::string>> expected_rows = {
      {"app", "9999/100001@10.0.0.9"}, {"login", address(0)}, {"login", address(1)}, {"login", address(3)},
      {"login", address(7)},           {"login", address(8)}, {"login", "9999/100002@10.0.0.9"}};
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& r : store->accounts().ListLocks()) rows.emplace_back(r.kind, r.key);
  EXPECT_EQ(rows, expected_rows);
  EXPECT_EQ(store->accounts().FindLockout("login", address(0)).failures, 2);
}

// Any other change is committed by Secure itself: the journal holds flow rows only.
TEST_F(StoreTest, ABatchWithOtherChangesIsCommittedWhenSecured) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    store->flow().Append(Row(0));
    ASSERT_TRUE(store->SetMeta("trading_day", "20261214"));
    ASSERT_TRUE(store->Secure());
  }
  auto store = OpenStore();
  EXPECT_EQ(store->GetMeta("trading_day").value_or(""), "20261214");
  EXPECT_EQ(store->flow().ReadPrivateDay("20261214").size(), 1u);
}

// A batch not secured before the death was never sent: it is gone, and so is a torn tail the
// journal may have been left with.
TEST_F(StoreTest, UnsecuredRowsAndATornJournalTailAreNotRestored) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    store->flow().Append(Row(0));
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->Commit());
    ASSERT_TRUE(store->Begin());
    store->flow().Append(Row(1));  // the batch is never secured
  }
  {
    std::ofstream tail(dir_.Sub("front.db.flow"), std::ios::binary | std::ios::app);
    FlowRow torn = Row(5);
    torn.seq = 9;
    const std::string rec = EncodeFlowRecord(torn);
    tail << rec.substr(0, rec.size() / 2);
  }
  auto store = OpenStore();
  auto rows = store->flow().ReadPrivateDay("20261214");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].seq, 1);
}

// Damage in the middle of the journal is not a torn tail: the front refuses to start, puts what
// it can read into the database, and keeps the journal, moved aside, until the operator acts.
TEST_F(StoreTest, AJournalDamagedInTheMiddleRefusesTheStartAndIsKeptAside) {
  const std::string journal = dir_.Sub("front.db.flow");
  {
    auto store = OpenStore();
    for (int n = 0; n < 6; ++n) {
      ASSERT_TRUE(store->Begin());
      store->flow().Append(Row(n));
      ASSERT_TRUE(store->Secure());  // journaled, never committed
    }
  }
  const std::string clean = ReadFile(journal);
  const std::size_t third = EncodeFlowRecord(Row(0)).size() + EncodeFlowRecord(Row(1)).size();
  Overwrite(journal, third + 40, "\xde\xad\xbe\xef");
  const std::string damaged = ReadFile(journal);
  ASSERT_NE(damaged, clean);

  std::string error;
  EXPECT_FALSE(Store::Open(dir_.Sub("front.db"), &error, false));
  EXPECT_NE(error.find("damaged at byte " + std::to_string(third)), std::string::npos) << error;
  EXPECT_NE(error.find("after 2 and before 4"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(journal + ".damaged"), damaged) << "kept whole for inspection";

  // It stays refused while the journal waits aside, whatever is in the journal's place now.
  error.clear();
  EXPECT_FALSE(Store::Open(dir_.Sub("front.db"), &error, false));
  EXPECT_NE(error.find(".damaged"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(journal + ".damaged"), damaged);

  // The operator moves it away: every whole record is in the database, the damaged one missing.
  std::filesystem::rename(journal + ".damaged", dir_.Sub("inspected.flow"));
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(PrivateSeqs(*store), (std::vector<std::int64_t>{1, 2, 4, 5, 6}));
}

// Pages of a database file: its page size and a page's offset.
std::size_t PageSize(const std::string& db) {
  const std::string head = ReadFile(db).substr(0, 100);
  return (static_cast<unsigned char>(head[16]) << 8) | static_cast<unsigned char>(head[17]);
}

class DamagedDatabaseTest : public StoreTest {
 protected:
  // A cleanly closed database of many flow rows; returns the offset of a page in its middle.
  std::size_t FillAndClose() {
    auto store = OpenStore();
    EXPECT_TRUE(store->Begin());
    for (int n = 0; n < 2000; ++n) store->flow().Append(Row(n % 50));
    EXPECT_TRUE(store->Commit());
    store.reset();
    const std::size_t page = PageSize(dir_.Sub("front.db"));
    const std::size_t pages = ReadFile(dir_.Sub("front.db")).size() / page;
    EXPECT_GT(pages, 20u);
    return page * (pages / 2);
  }
  void Damage(std::size_t at) {
    Overwrite(dir_.Sub("front.db"), at, std::string(PageSize(dir_.Sub("front.db")), '\xA5'));
  }
};

TEST_F(DamagedDatabaseTest, AStartOnADamagedPageIsRefusedWithSqlitesFindings) {
  Damage(FillAndClose());
  std::string error;
  EXPECT_FALSE(Store::Open(dir_.Sub("front.db"), &error, false));
  EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
  EXPECT_GT(error.size(), std::string("the database is damaged ()").size() + dir_.Sub("front.db").size()) << error;
}

// A page damaged while the front runs: the read that meets it marks the store damaged, so that
// the front stops rather than serve what is left.
TEST_F(DamagedDatabaseTest, APageDamagedWhileOpenMarksTheStoreDamaged) {
  const std::size_t middle = FillAndClose();
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->damaged());
  Damage(middle);
  const auto rows = store->flow().ReadPrivateDay("20261214");
  EXPECT_LT(rows.size(), 2000u);
  EXPECT_TRUE(store->damaged());
  EXPECT_NE(store->last_error().find("malformed"), std::string::npos) << store->last_error();
}

}  // namespace
}  // namespace orvex::sim
