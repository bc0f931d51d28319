// The store's durability rules: the flow journal's record format, a batch secured by the
// journal and never committed (the front killed in between), and batches that must commit.
#include <gtest/gtest.h>

#include <fstream>

#include "sdk/tests/temp_dir.h"
#include "simfront/flow_journal.h"
#include "simfront/store.h"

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

// The front sends a journal-secured batch, then dies before the commit: the rows are back after
// a restart, and numbering goes on after them.
TEST_F(StoreTest, ReturnsSecuredByTheJournalSurviveADeathBeforeTheCommit) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    EXPECT_EQ(store->AppendFlow(Row(0)), 1);
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->Commit());
    ASSERT_TRUE(store->Begin());
    EXPECT_EQ(store->AppendFlow(Row(1)), 2);
    EXPECT_EQ(store->AppendFlow(Row(2, Topic::kPublic)), 3);
    ASSERT_TRUE(store->Secure());
    // no Commit: closing the database rolls the open transaction back
  }
  auto store = OpenStore();
  auto priv = store->ReadPrivateDay("20261214");
  ASSERT_EQ(priv.size(), 2u);
  EXPECT_EQ(priv[1].seq, 2);
  EXPECT_EQ(priv[1].body, Row(1).body);
  auto pub = store->ReadFlow(Topic::kPublic, "9999", "100001", "20261214", 0);
  ASSERT_EQ(pub.size(), 1u);
  EXPECT_EQ(pub[0].seq, 3);
  ASSERT_TRUE(store->Begin());
  EXPECT_EQ(store->AppendFlow(Row(3)), 4);
  ASSERT_TRUE(store->Commit());
}

// Rows wait for the database until the batch is sent, but every read of the flow sees them.
TEST_F(StoreTest, ReadsOfTheFlowSeeRowsOfTheOpenBatch) {
  auto store = OpenStore();
  ASSERT_TRUE(store->Begin());
  store->AppendFlow(Row(0));
  store->AppendFlow(Row(1, Topic::kPublic));
  EXPECT_EQ(store->ReadPrivateDay("20261214").size(), 1u);
  EXPECT_EQ(store->ReadFlow(Topic::kPublic, "9999", "100001", "20261214", 0).size(), 1u);
  ASSERT_TRUE(store->Secure());
  store->AppendFlow(Row(2));
  EXPECT_EQ(store->LastFlowSeq(), 3);
  ASSERT_TRUE(store->Secure());
  ASSERT_TRUE(store->CommitIfDue(true));
  EXPECT_EQ(store->ReadPrivateDay("20261214").size(), 2u);
}

// Any other change is committed by Secure itself: the journal holds flow rows only.
TEST_F(StoreTest, ABatchWithOtherChangesIsCommittedWhenSecured) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    store->AppendFlow(Row(0));
    ASSERT_TRUE(store->SetMeta("trading_day", "20261214"));
    ASSERT_TRUE(store->Secure());
  }
  auto store = OpenStore();
  EXPECT_EQ(store->GetMeta("trading_day").value_or(""), "20261214");
  EXPECT_EQ(store->ReadPrivateDay("20261214").size(), 1u);
}

// A batch not secured before the death was never sent: it is gone, and so is a torn tail the
// journal may have been left with.
TEST_F(StoreTest, UnsecuredRowsAndATornJournalTailAreNotRestored) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Begin());
    store->AppendFlow(Row(0));
    ASSERT_TRUE(store->Secure());
    ASSERT_TRUE(store->Commit());
    ASSERT_TRUE(store->Begin());
    store->AppendFlow(Row(1));  // the batch is never secured
  }
  {
    std::ofstream tail(dir_.Sub("front.db.flow"), std::ios::binary | std::ios::app);
    FlowRow torn = Row(5);
    torn.seq = 9;
    const std::string rec = EncodeFlowRecord(torn);
    tail << rec.substr(0, rec.size() / 2);
  }
  auto store = OpenStore();
  auto rows = store->ReadPrivateDay("20261214");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].seq, 1);
}

}  // namespace
}  // namespace orvex::sim
