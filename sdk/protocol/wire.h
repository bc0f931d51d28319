// Our wire protocol between the SDK stand-in (thosttraderapi_se) and the simulated front.
//
// A frame is a fixed 28-byte header followed by its payload:
//   magic u32 "OVX1" | version u16 | type u16 | flags u16 | reserved u16 | length u32 |
//   request_id i32 | error_id i32 | ref u32                      (all little-endian)
//   payload = [error message, 81 bytes GBK, when kHasInfo] [structure bytes, when kHasBody]
// The structure bytes are the CTP structure as laid out by the shared SDK headers, so both ends
// must be built from the same headers for the same ABI. `ref` is the client's serial number of a
// request, echoed in every frame that answers it, and the flow sequence number of a push.
// Every frame is checked against the message table: a known type, sent in the right direction,
// with exactly the length its flags and type call for. Fixed-width text fields of what a client
// sends are checked for their terminator there too, so that no handler reads past a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ThostFtdcUserApiStruct.h"
#include "sdk/protocol/messages.h"

namespace orvex::wire {

constexpr std::uint32_t kMagic = 0x3158564F;  // "OVX1" on the wire
constexpr std::uint16_t kProtocolVersion = 1;
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kInfoSize = sizeof(TThostFtdcErrorMsgType);
// Above any structure plus its error block; a header announcing more is refused before reading.
constexpr std::uint32_t kMaxPayload = 8192;

enum Flag : std::uint16_t {
  kLast = 0x01,          // last frame answering a request
  kHasInfo = 0x02,       // payload starts with the error message
  kHasBody = 0x04,       // payload holds the structure
  kPrivateTopic = 0x08,  // push of the investor's private flow; ref = its sequence number
  kPublicTopic = 0x10,   // push of the public flow; ref = its sequence number
};

enum Type : std::uint16_t {
  kHello = 1,      // client -> front, first frame: protocol versions and flow positions
  kHelloAck = 2,   // front -> client: chosen version and session settings, or a refusal
  kHeartbeat = 3,  // both ways, empty
  kCaughtUp = 4,   // front -> client, empty: the flows a login replays have all been sent
  kRequestBase = 100,
  kRspError = 299,  // OnRspError: error block, no structure
  kResponseBase = 300,
  kReturnBase = 500,
};

// Named types generated from the message table: kReqUserLogin, kRspUserLogin, kOnRtnBulletin...
enum RequestType : std::uint16_t {
#define ORVEX_ENUM(n, Name, ReqT, RspT, IsQuery) kReq##Name = kRequestBase + n,
  ORVEX_WIRE_REQUESTS(ORVEX_ENUM)
#undef ORVEX_ENUM
};
enum ResponseType : std::uint16_t {
#define ORVEX_ENUM(n, Name, ReqT, RspT, IsQuery) kRsp##Name = kResponseBase + n,
  ORVEX_WIRE_REQUESTS(ORVEX_ENUM)
#undef ORVEX_ENUM
};
enum ReturnType : std::uint16_t {
#define ORVEX_ENUM(n, Callback, Struct) k##Callback = kReturnBase + n,
  ORVEX_WIRE_RETURNS(ORVEX_ENUM) ORVEX_WIRE_ERROR_RETURNS(ORVEX_ENUM)
#undef ORVEX_ENUM
};

enum class Kind : std::uint8_t { kControl, kRequest, kResponse, kRspError, kReturn, kErrorReturn };
enum class Sender : std::uint8_t { kClient, kFront };

// A char-array member of a structure.
struct TextField {
  std::uint16_t offset;
  std::uint16_t size;
  const char* name;  // null ends a list
};

struct MessageInfo {
  std::uint16_t type;
  Kind kind;
  std::uint32_t body_size;
  bool is_query;  // requests only
  const char* name;
  const TextField* text_fields;  // of what the client sends (Hello and requests), else null
};

// The entry of a type, or null for a type the protocol does not know.
const MessageInfo* FindMessage(std::uint16_t type);
// Response type answering a request type (same n).
constexpr std::uint16_t ResponseFor(std::uint16_t request_type) {
  return static_cast<std::uint16_t>(request_type - kRequestBase + kResponseBase);
}

struct Header {
  std::uint16_t version = kProtocolVersion;
  std::uint16_t type = 0;
  std::uint16_t flags = 0;
  std::uint32_t length = 0;
  std::int32_t request_id = 0;
  std::int32_t error_id = 0;
  std::uint32_t ref = 0;
};

void EncodeHeader(const Header& h, unsigned char* out);

enum class Check : std::uint8_t {
  kOk,
  kNeedMore,
  kBadMagic,
  kBadVersion,
  kTooLong,
  kUnknownType,
  kWrongDirection,
  kBadLength,
  kBadFlags,
};
const char* CheckName(Check c);

// Decodes a header from the first kHeaderSize bytes; checks magic, version and payload limit.
Check DecodeHeader(const unsigned char* p, std::size_t n, Header* h);
// Checks a decoded header against the message table for frames coming from `from`.
Check Validate(const Header& h, Sender from);

// The first text field of `body` (of the type's structure) without a NUL, or null when all
// have one.
const char* FirstUnterminated(const MessageInfo& m, const char* body);

// Session set-up bodies. Plain fixed-width members, copied as bytes like the CTP structures.
struct HelloBody {
  std::uint16_t min_version;
  std::uint16_t max_version;
  std::uint8_t private_resume;  // THOST_TE_RESUME_TYPE
  std::uint8_t public_resume;
  std::uint8_t features;  // kFeature* bits the client understands
  std::uint8_t reserved;
  std::uint32_t private_seq;  // last sequence number received, for RESUME
  std::uint32_t public_seq;
  char private_broker[11];  // whose private flow private_seq belongs to
  char private_investor[13];
  char private_day[9];  // trading day the positions belong to
  char public_day[9];
  char client_version[32];
};

// Sent only to clients that ask for it in their Hello: older clients do not know the frame.
constexpr std::uint8_t kFeatureCaughtUp = 0x01;

struct HelloAckBody {
  std::uint16_t version;
  std::uint16_t reserved;
  std::int32_t front_id;
  std::uint32_t heartbeat_ms;         // both sides send a heartbeat after this much silence
  std::uint32_t heartbeat_timeout_ms;  // silence after which a side gives the link up
  std::uint32_t max_requests_per_sec;  // client-side limit (-3); 0 = none
  char trading_day[9];
  char front_name[41];
  char reserved2[2];
};

// A parsed frame. The pointers point into the reader's buffer and stay valid until its next call.
struct Frame {
  Header header;
  const char* info = nullptr;  // kInfoSize bytes
  const char* body = nullptr;  // header's type body_size bytes
  std::size_t body_size = 0;
  // A text field of a client's frame that lacks its terminator: the request is to be refused.
  const char* unterminated = nullptr;
};

// Accumulates bytes of a stream and cuts them into checked frames.
class FrameReader {
 public:
  explicit FrameReader(Sender peer) : peer_(peer) {}
  // Room for at least `want` more bytes; returns where to write them.
  char* Reserve(std::size_t want);
  void Commit(std::size_t n) { end_ += n; }
  // kOk with `out` filled, kNeedMore, or the reason the stream is bad (then give the link up).
  Check Next(Frame* out);
  void Clear() { begin_ = end_ = 0; }
  std::size_t Buffered() const { return end_ - begin_; }

 private:
  Sender peer_;
  std::vector<char> buf_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Appends one frame. `info` may be null (no error block), `body` may be null (no structure).
void AppendFrame(std::string& out, std::uint16_t type, std::uint16_t flags, std::int32_t request_id,
                 std::uint32_t ref, const CThostFtdcRspInfoField* info, const void* body,
                 std::size_t body_size);

// Copies text into a fixed-width field, cut to leave a terminating NUL; the rest is zeroed.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}
// Text of a fixed-width field up to its NUL (or its full width when unterminated).
template <std::size_t N>
std::string GetText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}

}  // namespace orvex::wire
