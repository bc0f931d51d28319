// Text and byte records of the two busiest notifications (order returns and market data)
// against the baselines they replace: one snprintf of the same fields, and a plain memcpy of
// the structure.
#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "trader/records/byte_record.h"
#include "trader/records/text_record.h"

namespace orvex::records {
namespace {

// ---- Baseline: the same table rendered by one snprintf call --------------------------

template <class F>
constexpr std::string_view Conversion() {
  // Code and integer kinds both fall to the default: Argument widens them to int, which is what %d
  // reads.
  switch (F::kKind) {
    case FieldKind::kText:
      return "%s";
    case FieldKind::kFixed:
      return "%f";
    default:
      return "%d";
  }
}

// A variadic call checks no types, so what this returns must agree with Conversion for the same
// kind: a char pointer for %s, a double for %f, an int for %d. A new field kind needs both
// functions changed together.
template <class F, class S>
auto Argument(const S& s) {
  if constexpr (F::kKind == FieldKind::kText) {
    return static_cast<const char*>(s.*F::kMember);
  } else if constexpr (F::kKind == FieldKind::kFixed) {
    return s.*F::kMember;
  } else if constexpr (F::kKind == FieldKind::kCode) {
    // Going through signed char gives the same number whether plain char is signed or not: '0'
    // renders as 48, and a byte of 0xC8 as -56.
    return static_cast<int>(static_cast<signed char>(s.*F::kMember));
  } else if constexpr (F::kKind == FieldKind::kFirstCode) {
    // Only the first character of the array counts; an empty array gives 0.
    return static_cast<int>(static_cast<signed char>((s.*F::kMember)[0]));
  } else {
    return static_cast<int>(s.*F::kMember);
  }
}

// Left undefined on purpose of matching: the default argument hands the table's field list to the
// specialization below, which unpacks it. A table whose Fields is not a TypeList fails to compile.
template <class Table, class L = typename Table::Fields>
struct Snprintf;
template <class Table, class... Fs>
struct Snprintf<Table, TypeList<Fs...>> {
  // Conversions, separators between them, and one byte for the terminator. Three fields with a
  // one-character separator need 6 + 2 + 1 = 9. The list must hold at least one field.
  static constexpr std::size_t kFormatSize =
      (Conversion<Fs>().size() + ...) + (sizeof...(Fs) - 1) * Table::kSeparator.size() + 1;

  static constexpr std::array<char, kFormatSize> MakeFormat() {
    // The zero fill supplies the terminator, since put never writes the last byte.
    std::array<char, kFormatSize> f{};
    std::size_t at = 0;
    bool first = true;
    // The fold below runs left to right, so conversions stand in the same order as the arguments
    // in Render. The separator is copied raw; a percent sign in it would be read by snprintf as a
    // conversion.
    auto put = [&](std::string_view s) {
      for (char c : s) f[at++] = c;
    };
    ((first ? void() : put(Table::kSeparator), put(Conversion<Fs>()), first = false), ...);
    return f;
  }
  // Built at compile time, so the timed loop pays only for snprintf itself, and a write past
  // kFormatSize would stop the build.
  static constexpr std::array<char, kFormatSize> kFormat = MakeFormat();

  // Returns the length without the terminator. If size is too small, that is still the full
  // length, not the number of characters stored.
  static int Render(const typename Table::Struct& s, char* out, std::size_t size) {
    return std::snprintf(out, size, kFormat.data(), Argument<Fs>(s)...);
  }
};

// ---- Sample records --------------------------------------------------------------------

CThostFtdcOrderField SampleOrder() {
  // Fields not set below stay zero or empty, so both renderers see defined values.
  CThostFtdcOrderField o{};
  std::strcpy(o.BrokerID, "9999");
  std::strcpy(o.InvestorID, "123456");
  std::strcpy(o.InstrumentID, "rb2410");
  std::strcpy(o.ExchangeInstID, "rb2410");
  std::strcpy(o.ExchangeID, "SHFE");
  // Padded on the left to 12 characters, as are OrderSysID and OrderLocalID below.
  std::strcpy(o.OrderRef, "        1024");
  std::strcpy(o.UserID, "123456");
  std::strcpy(o.CombOffsetFlag, "0");
  std::strcpy(o.CombHedgeFlag, "1");
  std::strcpy(o.OrderSysID, "     2318853");
  std::strcpy(o.OrderLocalID, "        5702");
  std::strcpy(o.ParticipantID, "9999");
  std::strcpy(o.ClientID, "9999123456");
  std::strcpy(o.TraderID, "9999cac");
  std::strcpy(o.TradingDay, "20240611");
  std::strcpy(o.InsertDate, "20240611");
  std::strcpy(o.InsertTime, "21:03:17");
  // Twelve bytes, all above 0x7F, so the text path also meets non-ASCII input.
  std::strcpy(o.StatusMsg, "\xC8\xAB\xB2\xBF\xB3\xC9\xBD\xBB\xB1\xA8\xB5\xA5");
  std::strcpy(o.CurrencyID, "CNY");
  std::strcpy(o.AccountID, "123456");
  std::strcpy(o.MacAddress, "00:1A:2B:3C:4D:5E");
  std::strcpy(o.IPAddress, "192.168.1.20");
  o.OrderPriceType = '2';
  o.Direction = '0';
  o.LimitPrice = 3512.0;
  o.VolumeTotalOriginal = 3;
  o.TimeCondition = '3';
  o.VolumeCondition = '1';
  o.MinVolume = 1;
  o.ContingentCondition = '1';
  o.ForceCloseReason = '0';
  o.RequestID = 17;
  o.InstallID = 1;
  o.OrderSubmitStatus = '3';
  o.NotifySequence = 1;
  o.SettlementID = 1;
  o.OrderSource = '0';
  o.OrderStatus = '0';
  o.OrderType = '0';
  // Equal to VolumeTotalOriginal, so the sample is a completely filled order.
  o.VolumeTraded = 3;
  o.SequenceNo = 4127;
  o.FrontID = 1;
  o.SessionID = 1732573183;
  o.BrokerOrderSeq = 30211;
  return o;
}

CThostFtdcDepthMarketDataField SampleMarketData() {
  CThostFtdcDepthMarketDataField m{};
  std::strcpy(m.TradingDay, "20240611");
  // A day before TradingDay: the 21:03 night session belongs to the next trading day.
  std::strcpy(m.ActionDay, "20240610");
  std::strcpy(m.InstrumentID, "rb2410");
  std::strcpy(m.ExchangeID, "SHFE");
  std::strcpy(m.UpdateTime, "21:03:17");
  m.UpdateMillisec = 500;
  m.LastPrice = 3512;
  m.PreSettlementPrice = 3498;
  m.PreClosePrice = 3501;
  m.PreOpenInterest = 1873412;
  m.OpenPrice = 3503;
  m.HighestPrice = 3519;
  m.LowestPrice = 3497;
  m.Volume = 412873;
  m.Turnover = 14503829120.0;
  m.OpenInterest = 1879221;
  m.ClosePrice = DBL_MAX;  // not settled yet, as CTP sends it intraday
  // Under %f each DBL_MAX takes 309 digits, a point and six decimals, 316 characters, which makes
  // the market data text far longer than its ordinary prices would.
  m.SettlementPrice = DBL_MAX;
  m.UpperLimitPrice = 3777;
  m.LowerLimitPrice = 3218;
  m.PreDelta = 0;
  m.CurrDelta = DBL_MAX;
  m.BidPrice1 = 3511;
  m.BidVolume1 = 212;
  m.AskPrice1 = 3512;
  m.AskVolume1 = 87;
  m.AveragePrice = 35128.4213;
  return m;
}

// ---- Text ------------------------------------------------------------------------------

template <class S>
void AppendText(benchmark::State& state, const S& record) {
  std::string out;
  // Reserved before timing, and clear() keeps the capacity, so the loop measures formatting rather
  // than allocation.
  out.reserve(kTextCapacity<S>);
  for (auto _ : state) {
    out.clear();
    AppendTextRecord(record, out);
    // Exposing the pointer and then clobbering memory forces the characters to be written in every
    // iteration.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(out.size()) + " chars");
}

template <class S>
void SnprintfText(benchmark::State& state, const S& record) {
  char buf[kTextCapacity<S>];
  int n = 0;
  for (auto _ : state) {
    n = Snprintf<typename TextLayout<S>::type>::Render(record, buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
  }
  // Same output, or the comparison means nothing.
  if (std::string(buf, static_cast<std::size_t>(n)) != FormatTextRecord(record)) {
    state.SkipWithError("snprintf baseline renders a different text");
  }
}

void BM_OrderText_Append(benchmark::State& state) { AppendText(state, SampleOrder()); }
void BM_OrderText_Format(benchmark::State& state) {
  const auto order = SampleOrder();
  // Unlike AppendText, this makes a new result each time, so creating and destroying it is part of
  // the figure.
  for (auto _ : state) benchmark::DoNotOptimize(FormatTextRecord(order));
}
void BM_OrderText_Snprintf(benchmark::State& state) { SnprintfText(state, SampleOrder()); }
void BM_MarketDataText_Append(benchmark::State& state) { AppendText(state, SampleMarketData()); }
void BM_MarketDataText_Snprintf(benchmark::State& state) {
  SnprintfText(state, SampleMarketData());
}

// ---- Bytes -----------------------------------------------------------------------------

template <class S>
void Pack(benchmark::State& state, const S& record) {
  alignas(8) std::uint8_t out[kByteRecordSize<S>];
  for (auto _ : state) {
    PackByteRecord(record, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

template <class S>
void Memcpy(benchmark::State& state, const S& record) {
  alignas(8) std::uint8_t out[sizeof(S)];
  for (auto _ : state) {
    // Lets the compiler assume the source may have changed, so the copy cannot be moved out of the
    // loop.
    benchmark::DoNotOptimize(&record);
    // Copies the whole structure including any padding, while Pack fills kByteRecordSize bytes.
    std::memcpy(out, &record, sizeof record);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}

void BM_OrderBytes_Pack(benchmark::State& state) { Pack(state, SampleOrder()); }
void BM_OrderBytes_Memcpy(benchmark::State& state) { Memcpy(state, SampleOrder()); }
void BM_MarketDataBytes_Pack(benchmark::State& state) { Pack(state, SampleMarketData()); }
void BM_MarketDataBytes_Memcpy(benchmark::State& state) { Memcpy(state, SampleMarketData()); }

BENCHMARK(BM_OrderText_Append);
BENCHMARK(BM_OrderText_Format);
BENCHMARK(BM_OrderText_Snprintf);
BENCHMARK(BM_MarketDataText_Append);
BENCHMARK(BM_MarketDataText_Snprintf);
BENCHMARK(BM_OrderBytes_Pack);
BENCHMARK(BM_OrderBytes_Memcpy);
BENCHMARK(BM_MarketDataBytes_Pack);
BENCHMARK(BM_MarketDataBytes_Memcpy);

}  // namespace
}  // namespace orvex::records

// Stays outside the namespaces because it defines main.
BENCHMARK_MAIN();
