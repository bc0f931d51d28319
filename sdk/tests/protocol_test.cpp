/*
 * Checks the wire format shared by client and front, without sockets: frames are built in a string
 * and fed to a FrameReader. One test sends a good stream through a single reader byte by byte, so
 * its state has to survive between calls. The malformed cases go through RawFrame and Read
 * instead, where a header can claim what its payload does not hold and a fresh reader gives its
 * first verdict. The last test looks at the error table and at the texts MakeRspInfo takes for
 * known and unknown IDs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sdk/protocol/errors.h"
#include "sdk/protocol/wire.h"

namespace wire = orvex::wire;

namespace {

// Raw frame bytes: a header as given and `payload` zero bytes.
std::string RawFrame(const wire::Header& h, std::size_t payload) {
  // The payload size is taken apart from h.length, so a frame may announce more bytes than it
  // carries.
  std::string s(wire::kHeaderSize + payload, '\0');
  wire::EncodeHeader(h, reinterpret_cast<unsigned char*>(s.data()));
  return s;
}

wire::Check Read(const std::string& bytes, wire::Sender peer) {
  // A new reader for each call: a refused frame leaves nothing behind for the next case. Only the
  // verdict leaves this function, as the frame's pointers would not outlive the reader.
  wire::FrameReader r(peer);
  std::memcpy(r.Reserve(bytes.size()), bytes.data(), bytes.size());
  r.Commit(bytes.size());
  wire::Frame f;
  return r.Next(&f);
}

TEST(WireFrames, SurviveAStreamCutAnywhere) {
  CThostFtdcInstrumentField inst{};
  wire::SetText(inst.InstrumentID, "rb2601");
  inst.PriceTick = 1.0;
  CThostFtdcRspInfoField info = wire::MakeRspInfo(wire::kErrQueryNotReady);
  std::string stream;
  // Two answers interleaved: request 7 is still open when the error for request 8 arrives, and
  // ends with an empty frame that carries just the last flag.
  wire::AppendFrame(stream, wire::kRspQryInstrument, 0, 7, 41, nullptr, &inst, sizeof(inst));
  wire::AppendFrame(stream, wire::kRspError, wire::kLast, 8, 42, &info, nullptr, 0);
  wire::AppendFrame(stream, wire::kRspQryInstrument, wire::kLast, 7, 41, nullptr, nullptr, 0);

  // Fed one byte at a time, the reader must give back exactly the three frames.
  wire::FrameReader r(wire::Sender::kFront);
  std::vector<wire::Header> headers;
  std::string firstBody, errorText;
  for (char c : stream) {
    *r.Reserve(1) = c;
    r.Commit(1);
    wire::Frame f;
    wire::Check k;
    // Drained after each byte; the loop ends on the first verdict other than kOk, and that has to
    // be kNeedMore, since a prefix of a good stream is no error.
    while ((k = r.Next(&f)) == wire::Check::kOk) {
      headers.push_back(f.header);
      // Copied at once, because the frame points at bytes held by the reader, which takes more
      // input on the next turn.
      if (headers.size() == 1) firstBody.assign(f.body, f.body_size);
      if (headers.size() == 2) errorText = f.info;
    }
    ASSERT_EQ(k, wire::Check::kNeedMore);
  }
  // Fatal on purpose: the lines below index three headers.
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].request_id, 7);
  EXPECT_EQ(headers[0].ref, 41u);
  EXPECT_EQ(headers[0].flags & wire::kLast, 0);
  EXPECT_EQ(std::memcmp(firstBody.data(), &inst, sizeof(inst)), 0);
  EXPECT_EQ(headers[1].error_id, wire::kErrQueryNotReady);
  EXPECT_EQ(errorText, std::string(info.ErrorMsg));
  EXPECT_NE(headers[2].flags & wire::kLast, 0);
  // The length counts the payload without the header, so a frame with neither error block nor
  // structure has 0.
  EXPECT_EQ(headers[2].length, 0u);
  EXPECT_EQ(r.Buffered(), 0u);
}

struct BadCase {
  const char* name;
  wire::Header header;
  std::size_t payload;
  wire::Sender from;
  wire::Check expected;
};

// The version defaults to the one the reader accepts here; rows about versions pass 0 or 2.
wire::Header H(std::uint16_t type, std::uint16_t flags, std::uint32_t length, std::uint16_t version = 1) {
  wire::Header h;
  h.type = type;
  h.flags = flags;
  h.length = length;
  h.version = version;
  return h;
}

TEST(WireFrames, MalformedFramesAreNamed) {
  // Rows one byte off use login - 1 and login + 1 for both the announced length and the payload,
  // so the frame is complete and its size alone is wrong.
  const std::uint32_t login = sizeof(CThostFtdcReqUserLoginField);
  const BadCase cases[] = {
      {"unknown type", H(243, wire::kHasBody, 0), 0, wire::Sender::kClient, wire::Check::kUnknownType},
      {"request one byte short", H(wire::kReqUserLogin, wire::kHasBody, login - 1), login - 1, wire::Sender::kClient,
       wire::Check::kBadLength},
      {"request one byte long", H(wire::kReqUserLogin, wire::kHasBody, login + 1), login + 1, wire::Sender::kClient,
       wire::Check::kBadLength},
      {"request without its structure", H(wire::kReqUserLogin, 0, 0), 0, wire::Sender::kClient, wire::Check::kBadFlags},
      {"request with an error block", H(wire::kReqUserLogin, wire::kHasBody | wire::kHasInfo, login + 81), login + 81,
       wire::Sender::kClient, wire::Check::kBadFlags},
      {"response sent by a client", H(wire::kRspUserLogin, wire::kHasBody, sizeof(CThostFtdcRspUserLoginField)),
       sizeof(CThostFtdcRspUserLoginField), wire::Sender::kClient, wire::Check::kWrongDirection},
      {"request sent by a front", H(wire::kReqUserLogin, wire::kHasBody, login), login, wire::Sender::kFront,
       wire::Check::kWrongDirection},
      {"error without its block", H(wire::kRspError, wire::kLast, 0), 0, wire::Sender::kFront, wire::Check::kBadFlags},
      {"replay's end sent by a client", H(wire::kCaughtUp, 0, 0), 0, wire::Sender::kClient,
       wire::Check::kWrongDirection},
      {"replay's end with a structure", H(wire::kCaughtUp, wire::kHasBody, 0), 0, wire::Sender::kFront,
       wire::Check::kBadFlags},
      {"undefined flag bit", H(wire::kHeartbeat, 0x8000, 0), 0, wire::Sender::kClient, wire::Check::kBadFlags},
      {"topic flag on a response", H(wire::kRspQryExchange, wire::kPublicTopic, 0), 0, wire::Sender::kFront,
       wire::Check::kBadFlags},
      {"length above the limit", H(wire::kReqUserLogin, wire::kHasBody, wire::kMaxPayload + 1), 0,
       wire::Sender::kClient, wire::Check::kTooLong},
      {"version zero", H(wire::kHeartbeat, 0, 0, 0), 0, wire::Sender::kClient, wire::Check::kBadVersion},
      {"other version after hello", H(wire::kHeartbeat, 0, 0, 2), 0, wire::Sender::kClient, wire::Check::kBadVersion},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(RawFrame(c.header, c.payload), c.from), c.expected) << c.name;
  }
  // A valid heartbeat but for its first byte, so the verdict can come from nothing else.
  std::string garbage = RawFrame(H(wire::kHeartbeat, 0, 0), 0);
  garbage[0] = 'X';
  EXPECT_EQ(Read(garbage, wire::Sender::kClient), wire::Check::kBadMagic);
  // A newer client's hello still reads, so the front can answer with its own version.
  EXPECT_EQ(Read(RawFrame(H(wire::kHello, wire::kHasBody, sizeof(wire::HelloBody), 2), sizeof(wire::HelloBody)),
                 wire::Sender::kClient),
            wire::Check::kOk);
}

TEST(WireErrors, TableHasUniqueIdsAndUnknownIdsKeepTheirNumber) {
  std::size_t n = 0;
  const wire::ErrorEntry* table = wire::ErrorTable(&n);
  std::set<int> ids;
  for (std::size_t i = 0; i < n; ++i) {
    // insert reports false in its second member when the ID was there already.
    EXPECT_TRUE(ids.insert(table[i].id).second) << "duplicate error ID " << table[i].id;
    EXPECT_GT(std::strlen(table[i].message), 4u);
  }
  CThostFtdcRspInfoField info = wire::MakeRspInfo(123456);
  EXPECT_EQ(info.ErrorID, 123456);
  EXPECT_STREQ(info.ErrorMsg, "CTP:未知错误");
  EXPECT_STREQ(wire::MakeRspInfo(wire::kErrInvalidLogin).ErrorMsg, "CTP:不合法的登录");
}

}  // namespace
