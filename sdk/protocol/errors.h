// The front's error table: every refusal the simulated front sends is one of these, with a
// CTP-style error ID and a GBK message. IDs that brokers' fronts are known to use keep their
// numbers; the 9000 range is ours.
#pragma once

#include <string>

#include "ThostFtdcUserApiStruct.h"

namespace orvex::wire {

enum ErrorId : int {
  kErrNone = 0,
  kErrInvalidLogin = 3,           // wrong user or password
  kErrDuplicateLogin = 5,         // login again on a logged-in session
  kErrNotLoggedIn = 6,
  kErrNoPrivilege = 9,            // another investor's data
  kErrChangeOtherPassword = 10,
  kErrInvestorNotFound = 13,
  kErrOldPasswordMismatch = 14,
  kErrInstrumentNotFound = 16,
  kErrInstrumentNotTrading = 17,
  kErrDuplicateOrderRef = 22,
  kErrBadActionField = 23,
  kErrOrderNotFound = 25,
  kErrUnsuitableOrderStatus = 26,  // already filled or cancelled
  kErrUnsupportedFunction = 27,
  kErrOverClosePosition = 30,
  kErrInsufficientMoney = 31,
  kErrSettlementNotConfirmed = 42,
  kErrParkedOrderNotFound = 45,
  kErrParkedOrderSent = 46,
  kErrParkedOrderDeleted = 47,
  kErrOverCloseTodayPosition = 50,
  kErrOverCloseYesterdayPosition = 51,
  kErrAuthFailed = 63,
  kErrTooManyLoginFailures = 75,
  kErrQueryNotReady = 90,
  kErrNotAuthenticated = 9001,    // login before authentication
  kErrNotSupported = 9002,        // a request the simulated front does not serve
  kErrWeakPassword = 9003,
  kErrSamePassword = 9004,
  kErrBadField = 9005,            // a required field is empty or malformed
  kErrNoStatement = 9006,         // confirmation without a statement to confirm
  kErrTransferNotSupported = 9007,
  kErrPriceNotOnTick = 9008,
  kErrPriceOutsideLimits = 9009,
  kErrVolumeOutOfRange = 9010,
  kErrMarketOrderNotAllowed = 9011,  // SHFE and INE take limit orders only
};

struct ErrorEntry {
  int id;
  const char* message;  // GBK
  const char* english;  // for logs and the README
};

// The entry of an ID; unknown IDs give a generic entry carrying that ID.
ErrorEntry FindError(int id);
// The whole table, for documentation and tests.
const ErrorEntry* ErrorTable(std::size_t* count);
// Error block for an ID, message from the table.
CThostFtdcRspInfoField MakeRspInfo(int id);

}  // namespace orvex::wire
