// Prints python/orvex/_generated.py: the operation table (ORVEX_SLOTS), the notification codes
// with their labels and deliveries (the header's enum, the label table, the delivery rows), the
// byte-record layouts (the record tables) and the CTP character codes the records carry.
//
// Everything is read from the library's own lists, so the Python package types nothing again.
// Names come from the compiler (a template's __PRETTY_FUNCTION__ spells its arguments: an
// enumerator, a member pointer, a type), not from parsing source text.
//
// Compiled with GBK literals like the library; every text is printed as UTF-8.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ThostFtdcUserApiDataType.h"
#include "ThostFtdcUserApiStruct.h"
#include "trader/config.h"
#include "trader/notify_codes.h"
#include "trader/orvex_ctp.h"
#include "trader/records/record_layouts.h"
#include "trader/records/record_types.h"
#include "trader/spi/delivery_table.h"

namespace {

namespace rec = orvex::records;
namespace dl = orvex::trader::delivery;

// ---- Names from the compiler -------------------------------------------------------------

// GCC and Clang both print "[with auto V = <value>]" / "[T = <type>]" (Clang without "with").
constexpr std::string_view Argument(std::string_view pretty, std::string_view key) {
  const std::size_t at = pretty.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + key.size();
  const std::size_t end = pretty.find_first_of(";]", start);
  return pretty.substr(start, end - start);
}

template <auto V>
constexpr std::string_view ValueName() {
  return Argument(__PRETTY_FUNCTION__, "V = ");
}

template <class T>
constexpr std::string_view TypeName() {
  return Argument(__PRETTY_FUNCTION__, "T = ");
}

// "&CThostFtdcOrderField::BrokerID" -> "BrokerID".
template <auto M>
constexpr std::string_view MemberName() {
  const std::string_view full = ValueName<M>();
  return full.substr(full.rfind(':') + 1);
}

static_assert(MemberName<&CThostFtdcOrderField::OrderSysID>() == "OrderSysID",
              "this compiler spells template arguments differently");
static_assert(TypeName<CThostFtdcTradeField>() == "CThostFtdcTradeField",
              "this compiler spells template arguments differently");
static_assert(ValueName<NOTIFY_RTN_ORDER>() == "NOTIFY_RTN_ORDER",
              "this compiler spells template arguments differently");

// ---- Output ------------------------------------------------------------------------------

std::string Utf8(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "python_tables: no GBK converter (iconv)\n");
    std::exit(1);
  }
  std::string out(gbk.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(gbk.data());
  std::size_t left = gbk.size();
  char* dst = out.data();
  std::size_t room = out.size();
  const std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) {
    std::fprintf(stderr, "python_tables: a library text is not GBK\n");
    std::exit(1);
  }
  out.resize(out.size() - room);
  return out;
}

// A Python string literal of a GBK text.
std::string Literal(const char* gbk) {
  if (gbk == nullptr) return "None";
  std::string out = "\"";
  for (const char c : Utf8(gbk)) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(c));
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Quoted(std::string_view ascii) { return "\"" + std::string(ascii) + "\""; }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "python_tables: %s\n", why.c_str());
  std::exit(1);
}

// ---- Slots -------------------------------------------------------------------------------

// The few C types of the operation table, as the package's ctypes layer names them.
template <class T>
constexpr std::string_view CType() {
  if constexpr (std::is_same_v<T, void>) return "void";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "int32";
  else if constexpr (std::is_same_v<T, std::uint8_t>) return "uint8";
  else if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, const char*>) return "text";
  else if constexpr (std::is_same_v<T, void*>) return "pointer";
  else if constexpr (std::is_same_v<T, void**>) return "pointer_out";
  else if constexpr (std::is_same_v<T, char**>) return "text_out";
  else if constexpr (std::is_same_v<T, NotificationCallback>) return "callback";
  else static_assert(!sizeof(T), "an operation uses a C type the Python tables do not know yet");
}

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R(A...)> {
  static std::vector<std::string_view> Params() { return {CType<A>()...}; }
  static constexpr std::string_view Result() { return CType<R>(); }
};

// Parameter names, from the list's own spelling: "(const char* a, int32_t b)" -> a, b.
std::vector<std::string> ParamNames(std::string_view list) {
  std::vector<std::string> names;
  list = list.substr(1, list.size() - 2);
  if (list == "void") return names;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view one = list.substr(start, end - start);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    const std::size_t space = one.find_last_of(" *");
    names.emplace_back(one.substr(space + 1));
    start = end + 1;
  }
  return names;
}

void PrintSlots() {
  std::printf("# Operations of the service object: (slot, name, method, result, ((parameter, type), ...), runs).\n");
  std::printf("SLOTS = (\n");
#define ORVEX_PY_SLOT(slot, NAME, Method, Res, Args, Runs)                                                   \
  {                                                                                                      \
    using Fn = Res Args;                                                                                 \
    const auto types = Signature<Fn>::Params();                                                          \
    const auto names = ParamNames(#Args);                                                                \
    if (types.size() != names.size()) Fail("cannot read the parameter names of " #NAME);                 \
    std::string params;                                                                                  \
    for (std::size_t i = 0; i < types.size(); ++i)                                                       \
      params += "(" + Quoted(names[i]) + ", " + Quoted(types[i]) + "), ";                                \
    std::printf("    (%d, \"%s\", \"%s\", \"%s\", (%s), \"%s\"),\n", slot, #NAME, #Method,               \
                std::string(Signature<Fn>::Result()).c_str(),                                            \
                params.empty() ? "" : params.substr(0, params.size() - 2 + (types.size() == 1)).c_str(), \
                #Runs);                                                                                  \
  }
  ORVEX_SLOTS(ORVEX_PY_SLOT)
#undef ORVEX_PY_SLOT
  std::printf(")\n\n");
}

// ---- Notification codes ------------------------------------------------------------------

struct CodeFacts {
  std::string name;
  const char* label = nullptr;
  std::string record;                 // the structure a delivered record is packed from
  const char* emptyAnswer = nullptr;  // the text that announces an empty answer
  bool quietWhenEmpty = false;        // an empty answer raises nothing at all
  bool hostOwned = false;             // the record is a block the host releases
};

template <class S>
std::string RecordOf(const dl::Row<S>&) {
  return std::string(TypeName<S>());
}

// The header's enumerators, found by walking a window of values around them.
constexpr int kFirstCode = 97000;
constexpr int kCodeWindow = 2000;

template <int... I>
void CollectNames(std::map<int, CodeFacts>& codes, std::integer_sequence<int, I...>) {
  const std::pair<int, std::string_view> all[] = {
      {kFirstCode + I, ValueName<static_cast<OrvexNotification>(kFirstCode + I)>()}...};
  for (const auto& [code, name] : all)
    if (!name.empty() && name.front() != '(' && name.find_first_of("0123456789") != 0) codes[code].name = name;
}

std::map<int, CodeFacts> Codes() {
  std::map<int, CodeFacts> codes;
  CollectNames(codes, std::make_integer_sequence<int, kCodeWindow>{});
  if (codes.empty() || codes.begin()->first == kFirstCode || codes.rbegin()->first == kFirstCode + kCodeWindow - 1)
    Fail("the notification codes left the window the tables walk");
  for (const auto& entry : orvex::trader::LabelTable()) {
    auto it = codes.find(entry.code);
    if (it == codes.end()) Fail("label of code " + std::to_string(entry.code) + ", which the header does not name");
    it->second.label = entry.label;
  }
  dl::WithRows([&](const auto&... rows) {
    auto one = [&](const auto& row) {
      auto it = codes.find(row.code);
      if (it == codes.end()) Fail("a delivery row of code " + std::to_string(row.code) + ", which the header does not name");
      CodeFacts& c = it->second;
      if (row.errors == dl::Errors::BeforeRecordCheck) c.emptyAnswer = row.emptyAnswer;
      else c.quietWhenEmpty = true;
      const std::string record = RecordOf(row);
      if (row.refusal != 0) {
        auto refused = codes.find(row.refusal);
        if (refused == codes.end()) Fail("a refusal code the header does not name: " + std::to_string(row.refusal));
        if (!refused->second.record.empty() && refused->second.record != record)
          Fail("refusal code " + refused->second.name + " carries two kinds of record");
        refused->second.record = record;
      }
      if (row.info == nullptr) return;  // never delivers its record
      if (!c.record.empty() && c.record != record) Fail("code " + c.name + " delivers two kinds of record");
      c.record = record;
      c.hostOwned = c.hostOwned || row.form == dl::Form::HostOwnedBlock;
    };
    (one(rows), ...);
    return true;
  });
  return codes;
}

void PrintCodes(const std::map<int, CodeFacts>& codes) {
  std::printf("# Notification codes: (code, name, label, record structure, empty-answer text,\n");
  std::printf("# an empty answer raises nothing, the record is a block the host releases).\n");
  std::printf("NOTIFICATIONS = (\n");
  for (const auto& [code, c] : codes) {
    std::printf("    (%d, \"%s\", %s, %s, %s, %s, %s),\n", code, c.name.c_str(), Literal(c.label).c_str(),
                c.record.empty() ? "None" : Quoted(c.record).c_str(), Literal(c.emptyAnswer).c_str(),
                c.quietWhenEmpty ? "True" : "False", c.hostOwned ? "True" : "False");
  }
  std::printf(")\n\n");
}

// ---- Byte-record layouts -----------------------------------------------------------------

template <class F>
struct IsLowByte : std::false_type {};
template <auto M>
struct IsLowByte<rec::LowByteField<M>> : std::true_type {};
template <class F>
struct IsInt64 : std::false_type {};
template <auto M>
struct IsInt64<rec::Int64Field<M>> : std::true_type {};

// How a field's bytes read: its kind and width in the record.
template <class F>
std::pair<std::string_view, std::size_t> FieldKind() {
  using T = typename rec::MemberOf<F::kMember>::Type;
  if constexpr (IsLowByte<F>::value) {
    return {"uint8", F::kSize};
  } else if constexpr (IsInt64<F>::value) {
    return {"int64", F::kSize};
  } else {
    static_assert(F::kSize == sizeof(T), "a field packed with another width than its member's");
    if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) return {"text", F::kSize};
    else if constexpr (std::is_same_v<T, char>) return {"char", 1};
    else if constexpr (std::is_same_v<T, int>) return {"int32", 4};
    else if constexpr (std::is_same_v<T, short>) return {"int16", 2};
    else if constexpr (std::is_same_v<T, double>) return {"double", 8};
    else static_assert(!sizeof(T), "a record field of a type the Python tables do not know yet");
  }
}

template <class L>
struct PrintLayout;
template <class... Fs>
struct PrintLayout<rec::Layout<Fs...>> {
  static void Fields() {
    std::size_t offset = 0;
    auto one = [&offset](std::string_view name, std::pair<std::string_view, std::size_t> kind) {
      std::printf("        (\"%.*s\", %zu, \"%.*s\", %zu),\n", static_cast<int>(name.size()), name.data(), offset,
                  static_cast<int>(kind.first.size()), kind.first.data(), kind.second);
      offset += kind.second;
    };
    (one(MemberName<Fs::kMember>(), FieldKind<Fs>()), ...);
  }
};

template <class... S>
void PrintLayouts(rec::TypeList<S...>) {
  std::printf("# Byte records: structure -> (size, ((field, offset, kind, width), ...)).\n");
  std::printf("RECORDS = {\n");
  auto one = [](auto tag) {
    using T = typename decltype(tag)::type;
    using L = typename rec::ByteLayout<T>::type;
    const std::string_view name = TypeName<T>();
    std::printf("    \"%.*s\": (%zu, (\n", static_cast<int>(name.size()), name.data(), L::kSize);
    PrintLayout<L>::Fields();
    std::printf("    )),\n");
  };
  (one(std::type_identity<S>{}), ...);
  std::printf("}\n\n");
}

// ---- CTP character codes -----------------------------------------------------------------

struct Constant {
  const char* name;
  char value;
};
struct CharCodes {
  const char* name;
  std::vector<Constant> members;
};

#define C(constant) Constant{#constant, constant}
// The character codes hosts meet in records and pass to orders, each group as the SDK's data
// type header lists it.
const CharCodes kCharCodes[] = {
    {"Direction", {C(THOST_FTDC_D_Buy), C(THOST_FTDC_D_Sell)}},
    {"OffsetFlag",
     {C(THOST_FTDC_OF_Open), C(THOST_FTDC_OF_Close), C(THOST_FTDC_OF_ForceClose), C(THOST_FTDC_OF_CloseToday),
      C(THOST_FTDC_OF_CloseYesterday), C(THOST_FTDC_OF_ForceOff), C(THOST_FTDC_OF_LocalForceClose)}},
    {"HedgeFlag",
     {C(THOST_FTDC_HF_Speculation), C(THOST_FTDC_HF_Arbitrage), C(THOST_FTDC_HF_Hedge), C(THOST_FTDC_HF_MarketMaker),
      C(THOST_FTDC_HF_SpecHedge), C(THOST_FTDC_HF_HedgeSpec)}},
    {"OrderPriceType",
     {C(THOST_FTDC_OPT_AnyPrice), C(THOST_FTDC_OPT_LimitPrice), C(THOST_FTDC_OPT_BestPrice),
      C(THOST_FTDC_OPT_LastPrice), C(THOST_FTDC_OPT_LastPricePlusOneTicks), C(THOST_FTDC_OPT_LastPricePlusTwoTicks),
      C(THOST_FTDC_OPT_LastPricePlusThreeTicks), C(THOST_FTDC_OPT_AskPrice1),
      C(THOST_FTDC_OPT_AskPrice1PlusOneTicks), C(THOST_FTDC_OPT_AskPrice1PlusTwoTicks),
      C(THOST_FTDC_OPT_AskPrice1PlusThreeTicks), C(THOST_FTDC_OPT_BidPrice1), C(THOST_FTDC_OPT_BidPrice1PlusOneTicks),
      C(THOST_FTDC_OPT_BidPrice1PlusTwoTicks), C(THOST_FTDC_OPT_BidPrice1PlusThreeTicks),
      C(THOST_FTDC_OPT_FiveLevelPrice)}},
    {"TimeCondition",
     {C(THOST_FTDC_TC_IOC), C(THOST_FTDC_TC_GFS), C(THOST_FTDC_TC_GFD), C(THOST_FTDC_TC_GTD), C(THOST_FTDC_TC_GTC),
      C(THOST_FTDC_TC_GFA)}},
    {"VolumeCondition", {C(THOST_FTDC_VC_AV), C(THOST_FTDC_VC_MV), C(THOST_FTDC_VC_CV)}},
    {"ContingentCondition",
     {C(THOST_FTDC_CC_Immediately), C(THOST_FTDC_CC_Touch), C(THOST_FTDC_CC_TouchProfit),
      C(THOST_FTDC_CC_ParkedOrder), C(THOST_FTDC_CC_LastPriceGreaterThanStopPrice),
      C(THOST_FTDC_CC_LastPriceGreaterEqualStopPrice), C(THOST_FTDC_CC_LastPriceLesserThanStopPrice),
      C(THOST_FTDC_CC_LastPriceLesserEqualStopPrice), C(THOST_FTDC_CC_AskPriceGreaterThanStopPrice),
      C(THOST_FTDC_CC_AskPriceGreaterEqualStopPrice), C(THOST_FTDC_CC_AskPriceLesserThanStopPrice),
      C(THOST_FTDC_CC_AskPriceLesserEqualStopPrice), C(THOST_FTDC_CC_BidPriceGreaterThanStopPrice),
      C(THOST_FTDC_CC_BidPriceGreaterEqualStopPrice), C(THOST_FTDC_CC_BidPriceLesserThanStopPrice),
      C(THOST_FTDC_CC_BidPriceLesserEqualStopPrice)}},
    {"ForceCloseReason",
     {C(THOST_FTDC_FCC_NotForceClose), C(THOST_FTDC_FCC_LackDeposit), C(THOST_FTDC_FCC_ClientOverPositionLimit),
      C(THOST_FTDC_FCC_MemberOverPositionLimit), C(THOST_FTDC_FCC_NotMultiple), C(THOST_FTDC_FCC_Violation),
      C(THOST_FTDC_FCC_Other), C(THOST_FTDC_FCC_PersonDeliv)}},
    {"ActionFlag", {C(THOST_FTDC_AF_Delete), C(THOST_FTDC_AF_Modify)}},
    {"OrderStatus",
     {C(THOST_FTDC_OST_AllTraded), C(THOST_FTDC_OST_PartTradedQueueing), C(THOST_FTDC_OST_PartTradedNotQueueing),
      C(THOST_FTDC_OST_NoTradeQueueing), C(THOST_FTDC_OST_NoTradeNotQueueing), C(THOST_FTDC_OST_Canceled),
      C(THOST_FTDC_OST_Unknown), C(THOST_FTDC_OST_NotTouched), C(THOST_FTDC_OST_Touched)}},
    {"OrderSubmitStatus",
     {C(THOST_FTDC_OSS_InsertSubmitted), C(THOST_FTDC_OSS_CancelSubmitted), C(THOST_FTDC_OSS_ModifySubmitted),
      C(THOST_FTDC_OSS_Accepted), C(THOST_FTDC_OSS_InsertRejected), C(THOST_FTDC_OSS_CancelRejected),
      C(THOST_FTDC_OSS_ModifyRejected)}},
    {"OrderActionStatus", {C(THOST_FTDC_OAS_Submitted), C(THOST_FTDC_OAS_Accepted), C(THOST_FTDC_OAS_Rejected)}},
    {"OrderSource", {C(THOST_FTDC_OSRC_Participant), C(THOST_FTDC_OSRC_Administrator)}},
    {"OrderType",
     {C(THOST_FTDC_ORDT_Normal), C(THOST_FTDC_ORDT_DeriveFromQuote), C(THOST_FTDC_ORDT_DeriveFromCombination),
      C(THOST_FTDC_ORDT_Combination), C(THOST_FTDC_ORDT_ConditionalOrder), C(THOST_FTDC_ORDT_Swap)}},
    {"TradeType",
     {C(THOST_FTDC_TRDT_SplitCombination), C(THOST_FTDC_TRDT_Common), C(THOST_FTDC_TRDT_OptionsExecution),
      C(THOST_FTDC_TRDT_OTC), C(THOST_FTDC_TRDT_EFPDerived), C(THOST_FTDC_TRDT_CombinationDerived),
      C(THOST_FTDC_TRDT_BlockTrade)}},
    {"TradingRole", {C(THOST_FTDC_ER_Broker), C(THOST_FTDC_ER_Host), C(THOST_FTDC_ER_Maker)}},
    {"PriceSource",
     {C(THOST_FTDC_PSRC_LastPrice), C(THOST_FTDC_PSRC_Buy), C(THOST_FTDC_PSRC_Sell), C(THOST_FTDC_PSRC_OTC)}},
    {"TradeSource", {C(THOST_FTDC_TSRC_NORMAL), C(THOST_FTDC_TSRC_QUERY)}},
    {"PosiDirection", {C(THOST_FTDC_PD_Net), C(THOST_FTDC_PD_Long), C(THOST_FTDC_PD_Short)}},
    {"PositionDate", {C(THOST_FTDC_PSD_Today), C(THOST_FTDC_PSD_History)}},
    {"PositionDateType", {C(THOST_FTDC_PDT_UseHistory), C(THOST_FTDC_PDT_NoUseHistory)}},
    {"PositionType", {C(THOST_FTDC_PT_Net), C(THOST_FTDC_PT_Gross)}},
    {"ProductClass",
     {C(THOST_FTDC_PC_Futures), C(THOST_FTDC_PC_Options), C(THOST_FTDC_PC_Combination), C(THOST_FTDC_PC_Spot),
      C(THOST_FTDC_PC_EFP), C(THOST_FTDC_PC_SpotOption), C(THOST_FTDC_PC_TAS), C(THOST_FTDC_PC_MI)}},
    {"InstLifePhase",
     {C(THOST_FTDC_IP_NotStart), C(THOST_FTDC_IP_Started), C(THOST_FTDC_IP_Pause), C(THOST_FTDC_IP_Expired)}},
    {"OptionsType", {C(THOST_FTDC_CP_CallOptions), C(THOST_FTDC_CP_PutOptions)}},
    {"InstrumentStatus",
     {C(THOST_FTDC_IS_BeforeTrading), C(THOST_FTDC_IS_NoTrading), C(THOST_FTDC_IS_Continous),
      C(THOST_FTDC_IS_AuctionOrdering), C(THOST_FTDC_IS_AuctionBalance), C(THOST_FTDC_IS_AuctionMatch),
      C(THOST_FTDC_IS_Closed)}},
    {"InstStatusEnterReason", {C(THOST_FTDC_IER_Automatic), C(THOST_FTDC_IER_Manual), C(THOST_FTDC_IER_Fuse)}},
    {"ParkedOrderStatus", {C(THOST_FTDC_PAOS_NotSend), C(THOST_FTDC_PAOS_Send), C(THOST_FTDC_PAOS_Deleted)}},
};
#undef C

void PrintCharCodes() {
  std::printf("# CTP character codes: group -> ((constant, character), ...).\n");
  std::printf("CHAR_CODES = {\n");
  std::set<std::string> seen;
  for (const CharCodes& group : kCharCodes) {
    std::printf("    \"%s\": (\n", group.name);
    for (const Constant& c : group.members) {
      if (c.value < 0x20 || c.value > 0x7e || c.value == '"' || c.value == '\\') Fail(std::string("odd character of ") + c.name);
      if (!seen.insert(c.name).second) Fail(std::string("listed twice: ") + c.name);
      std::printf("        (\"%s\", \"%c\"),\n", c.name, c.value);
    }
    std::printf("    ),\n");
  }
  std::printf("}\n");
}

// The session's built-in values: a process keeps the last values Connect was given, so a host
// that means "the default" passes these.
void PrintDefaults() {
  namespace cfg = orvex::trader::config;
  std::printf("# The library's built-in session values.\n");
  std::printf("DEFAULTS = {\n");
  std::printf("    \"front\": %s,\n", Literal(cfg::kDefaultFrontAddress).c_str());
  std::printf("    \"app_id\": %s,\n", Literal(cfg::kDefaultAppId).c_str());
  std::printf("    \"auth_code\": %s,\n", Literal(cfg::kDefaultAuthCode).c_str());
  std::printf("    \"broker\": %s,\n", Literal(cfg::kDefaultBrokerId).c_str());
  std::printf("    \"investor\": %s,\n", Literal(cfg::kDefaultInvestorId).c_str());
  std::printf("}\n\n");
}

// The texts a host takes apart: error reports and the status note of a lost connection.
void PrintTexts() {
  namespace tr = orvex::trader;
  std::printf("# Texts of the notifications that hosts take apart.\n");
  std::printf("TEXTS = {\n");
  std::printf("    \"unknown_label\": %s,\n", Literal(tr::kUnknownLabel).c_str());
  std::printf("    \"error_id_lead\": %s,\n", Literal(tr::kErrorIdLead).c_str());
  std::printf("    \"error_message_lead\": %s,\n", Literal(tr::kErrorMessageLead).c_str());
  std::printf("    \"disconnected_tag\": %s,\n", Literal(tr::kDisconnectedTag).c_str());
  std::printf("    \"caught_up\": %s,\n", Literal(tr::kCaughtUpText).c_str());
  std::printf("    \"caught_up_unknown\": %s,\n", Literal(tr::kCaughtUpUnknownText).c_str());
  std::printf("}\n\n");
}

}  // namespace

int main() {
  std::printf("# Generated by orvex_python_tables (python/tables/python_tables.cpp) from the library's own\n");
  std::printf("# lists: trader/orvex_ctp.h, trader/config.h, the label table, the delivery rows and the\n");
  std::printf("# record layouts.\n");
  std::printf("# Do not edit; after a change of those lists run\n");
  std::printf("#   cmake --build build --target orvex_python_tables_update\n\n");
  PrintSlots();
  PrintDefaults();
  PrintTexts();
  PrintCodes(Codes());
  PrintLayouts(rec::RecordTypes{});
  PrintCharCodes();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
