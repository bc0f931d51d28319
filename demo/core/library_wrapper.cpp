#include "demo/core/library_wrapper.h"

#include <dlfcn.h>

#include <cstring>

#include "ThostFtdcUserApiDataType.h"
#include "demo/core/gbk.h"

namespace orvex::client {
namespace {

// A client text as the library takes it: GBK, NUL-terminated, "" for empty.
struct Gbk {
  explicit Gbk(const std::string& utf8) : text(Utf8ToGbk(utf8)) {}
  const char* c_str() const { return text.c_str(); }
  std::string text;
};

}  // namespace

LibraryWrapper::LibraryWrapper(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) return;
  auto create = reinterpret_cast<void* (*)()>(dlsym(handle_, "CreateTuObject"));
  deleteObject_ = reinterpret_cast<void (*)(void*)>(dlsym(handle_, "DeleteTuObject"));
  setMessageHandler_ = reinterpret_cast<SetMessageHandlerFn>(dlsym(handle_, "OrvexSetMessageHandler"));
  if (create != nullptr) object_ = create();
}

LibraryWrapper::LibraryWrapper(void* serviceObject) : object_(serviceObject) {}

LibraryWrapper::~LibraryWrapper() {
  if (handle_ == nullptr) return;
  if (object_ != nullptr && deleteObject_ != nullptr) deleteObject_(object_);
  dlclose(handle_);
}

// Slot N of the object's table, called with the object as first argument.
template <class R, class... A>
R LibraryWrapper::Call(int slot, A... args) {
  if (object_ == nullptr) return R{};
  using Fn = R (*)(void*, A...);
  return reinterpret_cast<Fn>((*static_cast<void***>(object_))[slot])(object_, args...);
}

using I32 = std::int32_t;
using CStr = const char*;

I32 LibraryWrapper::Initialize(const Text& flowDir, const Text& dataDir, NotificationCallback callback,
                               int recordFiles, int textMode, int tradeLog) {
  return Call<I32>(ORVEX_SLOT_INITIALIZE, Gbk(flowDir).c_str(), Gbk(dataDir).c_str(), callback,
                   static_cast<std::uint8_t>(recordFiles), static_cast<std::uint8_t>(textMode),
                   static_cast<std::uint8_t>(tradeLog));
}

I32 LibraryWrapper::Connect(const Text& front, const Text& appId, const Text& authCode, const Text& brokerId,
                            const Text& investorId) {
  return Call<I32>(ORVEX_SLOT_CONNECT, Gbk(front).c_str(), Gbk(appId).c_str(), Gbk(authCode).c_str(),
                   Gbk(brokerId).c_str(), Gbk(investorId).c_str());
}

I32 LibraryWrapper::ReqUserLogin(const Text& password) {
  return Call<I32>(ORVEX_SLOT_REQ_USER_LOGIN, Gbk(password).c_str());
}
I32 LibraryWrapper::ReqQrySettlementInfoConfirm() { return Call<I32>(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO_CONFIRM); }
I32 LibraryWrapper::ReqQrySettlementInfo() { return Call<I32>(ORVEX_SLOT_REQ_QRY_SETTLEMENT_INFO); }
I32 LibraryWrapper::ReqSettlementInfoConfirm(int settlementId) {
  return Call<I32>(ORVEX_SLOT_REQ_SETTLEMENT_INFO_CONFIRM, static_cast<I32>(settlementId));
}
I32 LibraryWrapper::ReqUserLogout() { return Call<I32>(ORVEX_SLOT_REQ_USER_LOGOUT); }
I32 LibraryWrapper::ReqQryInvestor() { return Call<I32>(ORVEX_SLOT_REQ_QRY_INVESTOR); }
I32 LibraryWrapper::ReqQryTradingCode() { return Call<I32>(ORVEX_SLOT_REQ_QRY_TRADING_CODE, I32{0}, I32{0}); }
I32 LibraryWrapper::ReqQryTradingAccount() { return Call<I32>(ORVEX_SLOT_REQ_QRY_TRADING_ACCOUNT); }
I32 LibraryWrapper::ReqQryInvestorPosition(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryInvestorPositionDetail(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_DETAIL, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryInvestorPositionCombineDetail(const Text& combInstrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INVESTOR_POSITION_COMBINE_DETAIL, Gbk(combInstrument).c_str());
}
I32 LibraryWrapper::ReqQryOrder(const Text& instrument, const Text& orderSysId, const Text& start, const Text& end) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_ORDER, Gbk(instrument).c_str(), Gbk(orderSysId).c_str(), Gbk(start).c_str(),
                   Gbk(end).c_str());
}
I32 LibraryWrapper::ReqQryTrade(const Text& instrument, const Text& tradeId, const Text& start, const Text& end) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_TRADE, Gbk(instrument).c_str(), Gbk(tradeId).c_str(), Gbk(start).c_str(),
                   Gbk(end).c_str());
}
I32 LibraryWrapper::ReqQryParkedOrder(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_PARKED_ORDER, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryParkedOrderAction(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_PARKED_ORDER_ACTION, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQrySecAgentTradingAccount() { return Call<I32>(ORVEX_SLOT_REQ_QRY_SEC_AGENT_TRADING_ACCOUNT); }
I32 LibraryWrapper::ReqQryTransferBank() { return Call<I32>(ORVEX_SLOT_REQ_QRY_TRANSFER_BANK); }
I32 LibraryWrapper::ReqQryTransferSerial() { return Call<I32>(ORVEX_SLOT_REQ_QRY_TRANSFER_SERIAL); }
I32 LibraryWrapper::ReqQryAccountregister() { return Call<I32>(ORVEX_SLOT_REQ_QRY_ACCOUNTREGISTER); }
I32 LibraryWrapper::ReqQryContractBank() { return Call<I32>(ORVEX_SLOT_REQ_QRY_CONTRACT_BANK); }
I32 LibraryWrapper::ReqQryBrokerTradingParams() { return Call<I32>(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_PARAMS); }
I32 LibraryWrapper::ReqQryBrokerTradingAlgos(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_BROKER_TRADING_ALGOS, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqUserPasswordUpdate(const Text& oldPassword, const Text& newPassword) {
  return Call<I32>(ORVEX_SLOT_REQ_USER_PASSWORD_UPDATE, Gbk(oldPassword).c_str(), Gbk(newPassword).c_str());
}
I32 LibraryWrapper::ReqTradingAccountPasswordUpdate(const Text& oldPassword, const Text& newPassword) {
  return Call<I32>(ORVEX_SLOT_REQ_TRADING_ACCOUNT_PASSWORD_UPDATE, Gbk(oldPassword).c_str(),
                   Gbk(newPassword).c_str());
}
I32 LibraryWrapper::ReqFromBankToFutureByFuture() { return Call<I32>(ORVEX_SLOT_REQ_FROM_BANK_TO_FUTURE_BY_FUTURE); }
I32 LibraryWrapper::ReqFromFutureToBankByFuture() { return Call<I32>(ORVEX_SLOT_REQ_FROM_FUTURE_TO_BANK_BY_FUTURE); }
I32 LibraryWrapper::ReqQueryBankAccountMoneyByFuture() {
  return Call<I32>(ORVEX_SLOT_REQ_QUERY_BANK_ACCOUNT_MONEY_BY_FUTURE);
}
I32 LibraryWrapper::ReqQryMaxOrderVolume(const Text& instrument, const Text& exchange, int direction,
                                         int offsetFlag) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_MAX_ORDER_VOLUME, Gbk(instrument).c_str(), Gbk(exchange).c_str(),
                   static_cast<I32>(direction), static_cast<I32>(offsetFlag));
}
I32 LibraryWrapper::ReqOrderInsert(const Text& instrument, const Text& exchange, const Text& orderRef,
                                   const Text& investUnit, int direction, double limitPrice, int volume,
                                   int offsetFlag, int goodForDay, int priceType, int contingentCondition) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, direction, limitPrice, volume, offsetFlag,
                     goodForDay, priceType, contingentCondition, 0.0);
}
I32 LibraryWrapper::ReqOrderAction(const Text& key1, const Text& key2, int sessionId) {
  return Call<I32>(ORVEX_SLOT_REQ_ORDER_ACTION, Gbk(key1).c_str(), Gbk(key2).c_str(), static_cast<I32>(sessionId));
}
I32 LibraryWrapper::Reserved34() { return Call<I32>(ORVEX_SLOT_RESERVED34, I32{0}, I32{0}); }
I32 LibraryWrapper::ReqParkedOrderAction(const Text& key1, const Text& key2, int byExchange) {
  return Call<I32>(ORVEX_SLOT_REQ_PARKED_ORDER_ACTION, Gbk(key1).c_str(), Gbk(key2).c_str(),
                   static_cast<I32>(byExchange));
}
I32 LibraryWrapper::ReqRemoveParkedOrder(const Text& parkedOrderId) {
  return Call<I32>(ORVEX_SLOT_REQ_REMOVE_PARKED_ORDER, Gbk(parkedOrderId).c_str());
}
I32 LibraryWrapper::ReqRemoveParkedOrderAction(const Text& parkedOrderActionId) {
  return Call<I32>(ORVEX_SLOT_REQ_REMOVE_PARKED_ORDER_ACTION, Gbk(parkedOrderActionId).c_str());
}
I32 LibraryWrapper::ReqQryExchange(const Text& exchange) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_EXCHANGE, Gbk(exchange).c_str());
}
I32 LibraryWrapper::ReqQryProduct(const Text& exchange, int productClass, const Text& product) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_PRODUCT, Gbk(exchange).c_str(), static_cast<I32>(productClass),
                   Gbk(product).c_str());
}
I32 LibraryWrapper::ReqQryInstrument(const Text& exchange, const Text& product, const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INSTRUMENT, Gbk(exchange).c_str(), Gbk(product).c_str(),
                   Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryDepthMarketData(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_DEPTH_MARKET_DATA, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryInstrumentMarginRate(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INSTRUMENT_MARGIN_RATE, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryInstrumentCommissionRate(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INSTRUMENT_COMMISSION_RATE, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryExchangeMarginRate(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_EXCHANGE_MARGIN_RATE, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryExchangeMarginRateAdjust(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_EXCHANGE_MARGIN_RATE_ADJUST, Gbk(instrument).c_str());
}
I32 LibraryWrapper::ReqQryInstrumentOrderCommRate(const Text& instrument) {
  return Call<I32>(ORVEX_SLOT_REQ_QRY_INSTRUMENT_ORDER_COMM_RATE, Gbk(instrument).c_str());
}

namespace {
std::string TextOf(const char* gbk) { return gbk == nullptr ? std::string() : GbkToUtf8(gbk); }
}  // namespace

std::string LibraryWrapper::GetTradingDay() { return TextOf(Call<CStr>(ORVEX_SLOT_GET_TRADING_DAY)); }
std::string LibraryWrapper::GetApiVersion() { return TextOf(Call<CStr>(ORVEX_SLOT_GET_API_VERSION)); }
std::string LibraryWrapper::GetLibraryVersion() { return TextOf(Call<CStr>(ORVEX_SLOT_GET_LIBRARY_VERSION)); }

I32 LibraryWrapper::OrderInsert(const Text& instrument, const Text& exchange, const Text& orderRef,
                                const Text& investUnit, int direction, double limitPrice, int volume, int offsetFlag,
                                int goodForDay, int priceType, int contingentCondition, double stopPrice) {
  return Call<I32>(ORVEX_SLOT_REQ_ORDER_INSERT, Gbk(instrument).c_str(), Gbk(exchange).c_str(),
                   Gbk(orderRef).c_str(), Gbk(investUnit).c_str(), static_cast<I32>(direction), limitPrice,
                   static_cast<I32>(volume), static_cast<I32>(offsetFlag), static_cast<I32>(goodForDay),
                   static_cast<I32>(priceType), static_cast<I32>(contingentCondition), stopPrice);
}

namespace {
int GoodForDay(int immediate) { return immediate == 1 ? 0 : 1; }
constexpr int kLimit = THOST_FTDC_OPT_LimitPrice;
}  // namespace

I32 LibraryWrapper::BuyOpen(const Text& instrument, const Text& exchange, const Text& orderRef,
                            const Text& investUnit, double price, int volume, int immediate) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Buy, price, volume,
                     THOST_FTDC_OF_Open, GoodForDay(immediate), kLimit, THOST_FTDC_CC_Immediately, 0.0);
}
I32 LibraryWrapper::SellOpen(const Text& instrument, const Text& exchange, const Text& orderRef,
                             const Text& investUnit, double price, int volume, int immediate) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Sell, price, volume,
                     THOST_FTDC_OF_Open, GoodForDay(immediate), kLimit, THOST_FTDC_CC_Immediately, 0.0);
}
I32 LibraryWrapper::BuyClose(const Text& instrument, const Text& exchange, const Text& orderRef,
                             const Text& investUnit, double price, int volume, int immediate) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Buy, price, volume,
                     THOST_FTDC_OF_Close, GoodForDay(immediate), kLimit, THOST_FTDC_CC_Immediately, 0.0);
}
I32 LibraryWrapper::SellClose(const Text& instrument, const Text& exchange, const Text& orderRef,
                              const Text& investUnit, double price, int volume, int immediate) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, THOST_FTDC_D_Sell, price, volume,
                     THOST_FTDC_OF_Close, GoodForDay(immediate), kLimit, THOST_FTDC_CC_Immediately, 0.0);
}
I32 LibraryWrapper::CloseWithOffset(const Text& instrument, const Text& exchange, const Text& orderRef,
                                    const Text& investUnit, int direction, int offsetFlag, double price, int volume,
                                    int immediate) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, direction, price, volume, offsetFlag,
                     GoodForDay(immediate), kLimit, THOST_FTDC_CC_Immediately, 0.0);
}
I32 LibraryWrapper::StopLossOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                  const Text& investUnit, double price, int volume, int direction) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, direction, price, volume, THOST_FTDC_OF_Close, 1,
                     kLimit, THOST_FTDC_CC_Touch, price);
}
I32 LibraryWrapper::TakeProfitOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                    const Text& investUnit, double price, int volume, int direction) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, direction, price, volume, THOST_FTDC_OF_Close, 1,
                     kLimit, THOST_FTDC_CC_TouchProfit, price);
}
I32 LibraryWrapper::ConditionalOrder(const Text& instrument, const Text& exchange, const Text& orderRef,
                                     const Text& investUnit, double limitPrice, int volume, int direction,
                                     int offsetFlag, int contingentCondition, double stopPrice) {
  return OrderInsert(instrument, exchange, orderRef, investUnit, direction, limitPrice, volume, offsetFlag, 1,
                     kLimit, contingentCondition, stopPrice);
}
I32 LibraryWrapper::ReqParkedOrderInsert(const Text& instrument, const Text& exchange, const Text& businessUnit,
                                         double limitPrice, int volume, int direction, int offsetFlag) {
  return Call<I32>(ORVEX_SLOT_REQ_PARKED_ORDER_INSERT, Gbk(instrument).c_str(), Gbk(exchange).c_str(),
                   Gbk(businessUnit).c_str(), limitPrice, static_cast<I32>(volume), static_cast<I32>(direction),
                   static_cast<I32>(offsetFlag));
}

I32 LibraryWrapper::GetCachedProducts(const Text& exchange, const Text& product, void** result) {
  *result = nullptr;
  return Call<I32>(ORVEX_SLOT_GET_CACHED_PRODUCTS, Gbk(exchange).c_str(), Gbk(product).c_str(), result);
}
I32 LibraryWrapper::GetCachedInstruments(const Text& exchange, const Text& product, const Text& instrument,
                                         void** result) {
  *result = nullptr;
  return Call<I32>(ORVEX_SLOT_GET_CACHED_INSTRUMENTS, Gbk(exchange).c_str(), Gbk(product).c_str(),
                   Gbk(instrument).c_str(), result);
}
I32 LibraryWrapper::GetCachedOrders(const Text& tradingDay, const Text& instrument, const Text& orderSysId,
                                    void** result) {
  *result = nullptr;
  return Call<I32>(ORVEX_SLOT_GET_CACHED_ORDERS, Gbk(tradingDay).c_str(), Gbk(instrument).c_str(),
                   Gbk(orderSysId).c_str(), result);
}
I32 LibraryWrapper::GetCachedTrades(const Text& tradingDay, const Text& instrument, const Text& tradeId,
                                    void** result) {
  *result = nullptr;
  return Call<I32>(ORVEX_SLOT_GET_CACHED_TRADES, Gbk(tradingDay).c_str(), Gbk(instrument).c_str(),
                   Gbk(tradeId).c_str(), result);
}

bool LibraryWrapper::File_GetSettlementText(const Text& tradingDay, std::string* text) {
  char* block = nullptr;
  const bool found = Call<bool>(ORVEX_SLOT_FILE_GET_SETTLEMENT_TEXT, Gbk(tradingDay).c_str(), &block);
  text->clear();
  if (block != nullptr) {
    *text = GbkToUtf8(block);
    ReleaseBlock(block);
  }
  return found && block != nullptr;
}

void LibraryWrapper::ReleaseBlock(void* block) {
  if (block != nullptr) Call<void>(ORVEX_SLOT_RELEASE_BLOCK, block);
}

}  // namespace orvex::client
