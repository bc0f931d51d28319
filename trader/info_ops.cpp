// Operations answered without CTP: versions, the trading day, the file lookups, the stored
// settlement statements, and the release of blocks handed to the host.
#include <cstdlib>

#include "ThostFtdcTraderApi.h"
#include "trader/config.h"
#include "trader/service_object.h"
#include "trader/session_state.h"
#include "trader/storage/lookups.h"
#include "trader/storage/settlement_file.h"

using namespace orvex::trader;

// Answers the host on its own thread without sending a request: the lookups pass the session's
// data directory and the host's keys to the storage functions, and the version and trading day
// calls return texts directly. Lookup results come back through the caller's pointer, and a null
// pointer ends the call before storage is reached. Blocks the host receives this way are given
// back through ReleaseBlock.
void TraderServiceObject::Reserved0() {}

void TraderServiceObject::Reserved1() {}

// Keeps slot 34 of the operation table occupied, so that the slots after it keep their numbers;
// both arguments are ignored.
std::int32_t TraderServiceObject::Reserved34(std::int32_t, std::int32_t) { return 0; }

const char* TraderServiceObject::GetTradingDay() {
  // Loaded once, so the null test and the call use the same pointer. It is null when the session
  // has no API instance, as after DeleteTuObject, and the host then gets null instead of a day.
  CThostFtdcTraderApi* api = TheSession().api.load();
  return api == nullptr ? nullptr : api->GetTradingDay();
}

// A static CTP call, so it needs no API instance and works before Initialize.
const char* TraderServiceObject::GetApiVersion() { return CThostFtdcTraderApi::GetApiVersion(); }

const char* TraderServiceObject::GetLibraryVersion() { return config::kLibraryVersion; }

std::int32_t TraderServiceObject::GetCachedProducts(const char* exchangeId, const char* productId, void** result) {
  if (result == nullptr) return 0;
  return orvex::storage::LookupProducts(TheSession().dataDir, exchangeId, productId, result);
}

std::int32_t TraderServiceObject::GetCachedInstruments(const char* exchangeId, const char* productId,
                                                       const char* instrumentId, void** result) {
  if (result == nullptr) return 0;
  return orvex::storage::LookupInstruments(TheSession().dataDir, exchangeId, productId, instrumentId, result);
}

std::int32_t TraderServiceObject::GetCachedOrders(const char* tradingDay, const char* instrumentId,
                                                  const char* orderSysId, void** result) {
  if (result == nullptr) return 0;
  return orvex::storage::LookupOrders(TheSession().dataDir, tradingDay, instrumentId, orderSysId, result);
}

std::int32_t TraderServiceObject::GetCachedTrades(const char* tradingDay, const char* instrumentId,
                                                  const char* tradeId, void** result) {
  if (result == nullptr) return 0;
  return orvex::storage::LookupTrades(TheSession().dataDir, tradingDay, instrumentId, tradeId, result);
}

// Reports success as a bool, where the other lookups return a number; a null result pointer counts
// as failure.
bool TraderServiceObject::File_GetSettlementText(const char* tradingDay, char** result) {
  if (result == nullptr) return false;
  return orvex::storage::GetSettlementText(TheSession().dataDir, tradingDay, result);
}

// Every block handed over for good is allocated with malloc.
void TraderServiceObject::ReleaseBlock(void* block) { std::free(block); }
