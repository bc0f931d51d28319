/*
 * Builds, parses and checks the frames that client and front exchange, driven by one message table
 * expanded from the lists in messages.h. On the way in, the owner of a FrameReader calls Reserve,
 * writes the bytes, calls Commit, and then calls Next until it stops returning kOk. Next decodes
 * the header, validates it against the table and waits for the full payload before it hands out
 * pointers into its buffer. On the way out, AppendFrame derives the header from its arguments and
 * adds the frame to a string.
 */
#include "sdk/protocol/wire.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "sdk/protocol/messages.h"
#include "text_fields.inc"  // generated from the SDK headers

namespace orvex::wire {
namespace {

// HelloBody is declared in wire.h and not in the SDK headers, so its list is written by hand in
// the shape of the generated ones. A text field added to HelloBody must be added here too, or its
// terminator goes unchecked.
#define ORVEX_TEXT_FIELDS_HelloBody(X) \
  X(HelloBody, private_broker) X(HelloBody, private_investor) X(HelloBody, private_day) \
  X(HelloBody, public_day) X(HelloBody, client_version)

// The trailing comma lets the null end mark follow the list. That mark also keeps the array from
// being empty for a structure without text fields.
#define ORVEX_TEXT_FIELD(Struct, Field)                                                        \
  TextField{static_cast<std::uint16_t>(offsetof(Struct, Field)),                               \
            static_cast<std::uint16_t>(sizeof(Struct::Field)), #Field},
// The fields of a structure's list are char arrays by construction; this keeps it so.
#define ORVEX_CHECK_TEXT_FIELD(Struct, Field)                                                  \
  static_assert(std::is_same_v<std::remove_extent_t<decltype(Struct::Field)>, char> &&         \
                std::is_array_v<decltype(Struct::Field)>);

constexpr TextField kHelloText[] = {ORVEX_TEXT_FIELDS_HelloBody(ORVEX_TEXT_FIELD){0, 0, nullptr}};
ORVEX_TEXT_FIELDS_HelloBody(ORVEX_CHECK_TEXT_FIELD)
#define ORVEX_REQ_TEXT(n, Name, ReqT, RspT, IsQuery)                                           \
  constexpr TextField kText##Name[] = {ORVEX_TEXT_FIELDS_##ReqT(ORVEX_TEXT_FIELD){0, 0, nullptr}}; \
  ORVEX_TEXT_FIELDS_##ReqT(ORVEX_CHECK_TEXT_FIELD)
ORVEX_WIRE_REQUESTS(ORVEX_REQ_TEXT)
#undef ORVEX_REQ_TEXT
#undef ORVEX_CHECK_TEXT_FIELD
#undef ORVEX_TEXT_FIELD

constexpr MessageInfo kMessages[] = {
    {kHello, Kind::kControl, sizeof(HelloBody), false, "Hello", kHelloText},
    {kHelloAck, Kind::kControl, sizeof(HelloAckBody), false, "HelloAck", nullptr},
    {kHeartbeat, Kind::kControl, 0, false, "Heartbeat", nullptr},
    {kCaughtUp, Kind::kControl, 0, false, "CaughtUp", nullptr},
    {kRspError, Kind::kRspError, 0, false, "RspError", nullptr},
#define ORVEX_REQ(n, Name, ReqT, RspT, IsQuery)                                     \
  {kRequestBase + n, Kind::kRequest, sizeof(ReqT), IsQuery, "Req" #Name, kText##Name}, \
      {kResponseBase + n, Kind::kResponse, sizeof(RspT), false, "OnRsp" #Name, nullptr},
    ORVEX_WIRE_REQUESTS(ORVEX_REQ)
#undef ORVEX_REQ
#define ORVEX_RTN(n, Callback, Struct) \
  {kReturnBase + n, Kind::kReturn, sizeof(Struct), false, #Callback, nullptr},
    ORVEX_WIRE_RETURNS(ORVEX_RTN)
#undef ORVEX_RTN
#define ORVEX_ERRRTN(n, Callback, Struct) \
  {kReturnBase + n, Kind::kErrorReturn, sizeof(Struct), false, #Callback, nullptr},
    ORVEX_WIRE_ERROR_RETURNS(ORVEX_ERRRTN)
#undef ORVEX_ERRRTN
};

// Dense index by type; built once.
struct Index {
  // Types index this array directly, so each must stay below 1024, the bound FindMessage tests.
  // The bases limit n further: a request with n = 199 would collide with kRspError at 299. Slots
  // without a message stay null.
  const MessageInfo* by_type[1024] = {};
  Index() {
    for (const auto& m : kMessages) by_type[m.type] = &m;
  }
};
const Index& TheIndex() {
  // Initialization of a local static is thread-safe, so the first lookups may come from several
  // threads at once; afterwards the index is only read.
  static const Index index;
  return index;
}

void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
// Writing byte by byte, lowest first, gives the same wire order on any host: kMagic 0x3158564F
// goes out as 4F 56 58 31.
void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const unsigned char* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // shifted by 24 would not fit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

const MessageInfo* FindMessage(std::uint16_t type) {
  return type < 1024 ? TheIndex().by_type[type] : nullptr;
}

const char* FirstUnterminated(const MessageInfo& m, const char* body) {
  if (m.text_fields == nullptr || body == nullptr) return nullptr;
  // The search stays within each field's own width, so a NUL in the next field cannot hide a
  // missing one here.
  for (const TextField* f = m.text_fields; f->name != nullptr; ++f)
    if (std::memchr(body + f->offset, '\0', f->size) == nullptr) return f->name;
  return nullptr;
}

const char* CheckName(Check c) {
  switch (c) {
    case Check::kOk: return "ok";
    case Check::kNeedMore: return "incomplete";
    case Check::kBadMagic: return "bad magic";
    case Check::kBadVersion: return "unsupported protocol version";
    case Check::kTooLong: return "frame too long";
    case Check::kUnknownType: return "unknown message type";
    case Check::kWrongDirection: return "message type not allowed from this side";
    case Check::kBadLength: return "length does not match the message type";
    case Check::kBadFlags: return "flags do not match the message type";
  }
  return "?";
}

void EncodeHeader(const Header& h, unsigned char* out) {
  Put32(out, kMagic);
  Put16(out + 4, h.version);
  Put16(out + 6, h.type);
  Put16(out + 8, h.flags);
  Put16(out + 10, 0);
  Put32(out + 12, h.length);
  Put32(out + 16, static_cast<std::uint32_t>(h.request_id));
  Put32(out + 20, static_cast<std::uint32_t>(h.error_id));
  Put32(out + 24, h.ref);
}

// The magic is compared before anything is written to h, while a version or length failure leaves
// h filled in. The reserved bytes at offset 10 are not looked at.
Check DecodeHeader(const unsigned char* p, std::size_t n, Header* h) {
  if (n < kHeaderSize) return Check::kNeedMore;
  if (Get32(p) != kMagic) return Check::kBadMagic;
  h->version = Get16(p + 4);
  h->type = Get16(p + 6);
  h->flags = Get16(p + 8);
  h->length = Get32(p + 12);
  h->request_id = static_cast<std::int32_t>(Get32(p + 16));
  h->error_id = static_cast<std::int32_t>(Get32(p + 20));
  h->ref = Get32(p + 24);
  // Hello may come from a newer client (versions are settled by its body); see Validate.
  if (h->version == 0) return Check::kBadVersion;
  // Refusing here keeps a reader from buffering towards a huge announced length.
  if (h->length > kMaxPayload) return Check::kTooLong;
  return Check::kOk;
}

namespace {

// Whether a frame may, must or must not carry a part (the error block, the structure).
enum class Part : std::uint8_t { kNever, kMay, kMust };

// What a frame of one message may carry and who may send it.
struct FrameRule {
  bool fromClient;
  bool fromFront;
  Part info;
  Part body;
  bool topics;          // may carry a flow's sequence number
  bool lastFromClient;  // kLast allowed on a client's frame
};

// One row per kind but the control messages, which differ by type.
constexpr FrameRule RuleOfKind(Kind kind) {
  switch (kind) {
    //                            client front  error block   structure    topics last
    case Kind::kRequest:     return {true,  false, Part::kNever, Part::kMust,  false, false};
    case Kind::kResponse:    return {false, true,  Part::kMay,   Part::kMay,   false, true};
    case Kind::kRspError:    return {false, true,  Part::kMust,  Part::kNever, false, true};
    case Kind::kReturn:      return {false, true,  Part::kNever, Part::kMust,  true,  true};
    case Kind::kErrorReturn: return {false, true,  Part::kMust,  Part::kMust,  true,  true};
    case Kind::kControl:     break;
  }
  // An empty rule has both directions false, so Validate would refuse such a frame from either
  // side.
  return {};
}

// Hello goes one way, HelloAck and CaughtUp the other (a refused HelloAck carries only the error
// block), Heartbeat both ways.
FrameRule RuleOf(const MessageInfo& m, std::uint16_t flags) {
  if (m.kind != Kind::kControl) return RuleOfKind(m.kind);
  const bool ack = m.type == kHelloAck;
  // A message with no structure may never carry one. A Hello must have its body, and so must a
  // HelloAck without an error block; with the error block the body becomes optional.
  const Part body = m.body_size == 0 ? Part::kNever : (ack && (flags & kHasInfo) != 0 ? Part::kMay : Part::kMust);
  return {!ack && m.type != kCaughtUp, m.type != kHello, ack ? Part::kMay : Part::kNever, body, false, true};
}

// A part that is present fails only under kNever, and one that is absent fails only under kMust.
bool Allowed(Part part, bool present) {
  return present ? part != Part::kNever : part != Part::kMust;
}

}  // namespace

// The type is looked up first because the later checks need its table entry. When several things
// are wrong, the first failing check decides the result: a client's HelloAck with a missing body
// reports kWrongDirection, not kBadFlags.
Check Validate(const Header& h, Sender from) {
  const MessageInfo* m = FindMessage(h.type);
  if (m == nullptr) return Check::kUnknownType;
  if (h.type != kHello && h.version != kProtocolVersion) return Check::kBadVersion;
  const std::uint16_t known = kLast | kHasInfo | kHasBody | kPrivateTopic | kPublicTopic;
  if ((h.flags & ~known) != 0) return Check::kBadFlags;
  const FrameRule rule = RuleOf(*m, h.flags);
  const bool client = from == Sender::kClient;
  if (!(client ? rule.fromClient : rule.fromFront)) return Check::kWrongDirection;
  const bool info = (h.flags & kHasInfo) != 0;
  const bool body = (h.flags & kHasBody) != 0;
  const bool topic = (h.flags & (kPrivateTopic | kPublicTopic)) != 0;
  if (!Allowed(rule.info, info) || !Allowed(rule.body, body) || (topic && !rule.topics) ||
      (client && (h.flags & kLast) != 0 && !rule.lastFromClient))
    return Check::kBadFlags;
  // The length must match exactly, with no room for trailing bytes. A HelloAck with only the error
  // block needs 81, and one with its 72-byte body as well needs 153.
  const std::size_t want = (info ? kInfoSize : 0) + (body ? m->body_size : 0);
  if (h.length != want) return Check::kBadLength;
  return Check::kOk;
}

char* FrameReader::Reserve(std::size_t want) {
  // Unread bytes move to the front only when nothing is left to move or the tail is too short.
  // With a buffer of 100, begin_ 60, end_ 90 and want 20, the tail of 10 is too small, so 30 bytes
  // move down and 70 become free without growing.
  if (begin_ > 0 && (begin_ == end_ || buf_.size() - end_ < want)) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Growing may reallocate, and the move above overwrites old bytes, so pointers from an earlier
  // Next must not be used after this call.
  if (buf_.size() - end_ < want) buf_.resize(end_ + want);
  return buf_.data() + end_;
}

// begin_ advances only on kOk. After kNeedMore the same header is decoded again on the next call,
// and after a bad frame the same error comes back until Clear.
Check FrameReader::Next(Frame* out) {
  const std::size_t avail = end_ - begin_;
  const auto* p = reinterpret_cast<const unsigned char*>(buf_.data() + begin_);
  Header h;
  Check c = DecodeHeader(p, avail, &h);
  if (c != Check::kOk) return c;
  // Validating before the payload has arrived rejects a bad header at once instead of waiting for
  // bytes that may never come.
  c = Validate(h, peer_);
  if (c != Check::kOk) return c;
  if (avail < kHeaderSize + h.length) return Check::kNeedMore;
  out->header = h;
  const char* payload = buf_.data() + begin_ + kHeaderSize;
  out->info = (h.flags & kHasInfo) ? payload : nullptr;
  if (h.flags & kHasBody) {
    // With an error block the structure starts at byte 28 + 81 = 109 of the frame, so it may be
    // unaligned and should be copied out before its members are read.
    out->body = payload + ((h.flags & kHasInfo) ? kInfoSize : 0);
    out->body_size = FindMessage(h.type)->body_size;
  } else {
    out->body = nullptr;
    out->body_size = 0;
  }
  out->unterminated = peer_ == Sender::kClient ? FirstUnterminated(*FindMessage(h.type), out->body) : nullptr;
  begin_ += kHeaderSize + h.length;
  return Check::kOk;
}

void AppendFrame(std::string& out, std::uint16_t type, std::uint16_t flags, std::int32_t request_id,
                 std::uint32_t ref, const CThostFtdcRspInfoField* info, const void* body,
                 std::size_t body_size) {
  Header h;
  h.type = type;
  // The presence bits follow from the pointers, whatever the caller passed, so flags and payload
  // cannot disagree. body_size is taken as given and must equal the table's size for the type, or
  // the receiver's Validate answers kBadLength.
  h.flags = static_cast<std::uint16_t>(flags & ~(kHasInfo | kHasBody));
  if (info != nullptr) {
    h.flags |= kHasInfo;
    h.error_id = info->ErrorID;
  }
  if (body != nullptr) h.flags |= kHasBody;
  h.request_id = request_id;
  h.ref = ref;
  h.length = static_cast<std::uint32_t>((info ? kInfoSize : 0) + (body ? body_size : 0));
  const std::size_t at = out.size();
  out.resize(at + kHeaderSize + h.length);
  // Taken only after the resize, which may move the string's storage.
  auto* p = reinterpret_cast<unsigned char*>(out.data() + at);
  EncodeHeader(h, p);
  p += kHeaderSize;
  if (info != nullptr) {
    // Only the message text travels in the payload; the error number went into the header as
    // error_id.
    std::memcpy(p, info->ErrorMsg, kInfoSize);
    p += kInfoSize;
  }
  if (body != nullptr) std::memcpy(p, body, body_size);
}

}  // namespace orvex::wire
