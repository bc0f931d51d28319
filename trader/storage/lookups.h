// Lookups in the record files. Each returns the number of records handed out in *out: a
// malloc'ed array of whole records in file order, owned by the caller (released with free).
// Zero, with *out null, when nothing matched or the file is missing or invalid.
//
// Filter arguments are NUL-terminated GBK texts, null meaning empty. Only the first non-empty
// argument filters; later ones are ignored.
#pragma once

#include <string_view>

namespace orvex::storage {

// exchangeId: every product whose ExchangeID starts with it; productId: the first product
// with that ProductID.
int LookupProducts(std::string_view dataDir, const char* exchangeId, const char* productId,
                   void** out);

// exchangeId: prefix of ExchangeID; productId: every instrument of that product; instrumentId:
// the first instrument with that InstrumentID.
int LookupInstruments(std::string_view dataDir, const char* exchangeId, const char* productId,
                      const char* instrumentId, void** out);

// tradingDay, instrumentId: every matching order; orderSysId: the first matching order.
int LookupOrders(std::string_view dataDir, const char* tradingDay, const char* instrumentId,
                 const char* orderSysId, void** out);

// tradingDay, instrumentId: every matching trade; tradeId: the first matching trade.
int LookupTrades(std::string_view dataDir, const char* tradingDay, const char* instrumentId,
                 const char* tradeId, void** out);

}  // namespace orvex::storage
